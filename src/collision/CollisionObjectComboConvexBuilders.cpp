// CollisionObjectComboConvexBuilders.cpp
//
// The compound builders that make one convex part. The convex is made and set up before the compound lets go of
// its old parts, since the arguments may lie in those parts' data.
#include "kq/collision/CollisionObjectCombo.h"
#include "kq/collision/CollisionObjectConvex.h"

namespace KQ
{
void CollisionObjectCombo::InitialiseAsSingleConvex(CollisionObjectConvex* convex)
{
    if (convex && !convex->pData)
    {
        convex->Release();                          // refused: the compound is left empty
        convex = nullptr;
    }
    if (!BeginSinglePart())
    {
        if (convex)
            convex->Release();
        return;
    }
    EndSinglePart(convex);
}

void CollisionObjectCombo::InitialiseAsABox(float width, float height, float depth)
{
    CollisionObjectConvex* convex = CollisionObjectConvex::CreateNew();
    if (convex)
        convex->InitialiseAsABox(width, height, depth);
    InitialiseAsSingleConvex(convex);
}

void CollisionObjectCombo::InitialiseAsABox(const AABB& box)
{
    CollisionObjectConvex* convex = CollisionObjectConvex::CreateNew();
    if (convex)
        convex->InitialiseAsABox(box);
    InitialiseAsSingleConvex(convex);
}

void CollisionObjectCombo::InitialiseAsAnOrientedBox(const AABB& box, const MFrame& frame)
{
    CollisionObjectConvex* convex = CollisionObjectConvex::CreateNew();
    if (convex)
        convex->InitialiseAsAnOrientedBox(box, frame);
    InitialiseAsSingleConvex(convex);
}

bool CollisionObjectCombo::InitialiseFromPointList(const Vec3* points, int count)
{
    CollisionObjectConvex* convex = CollisionObjectConvex::CreateNew();
    const bool built = convex && convex->InitialiseFromPointList(points, count);
    InitialiseAsSingleConvex(convex);
    return built && GetNumCollisionObjects() == 1;      // not when the compound found no block to hold it
}
} // namespace KQ
