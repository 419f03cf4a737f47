// CollisionObjectLineList.cpp
#include "kq/collision/CollisionObjectLineList.h"
#include "collision/ShapeMaths.h"
#include "kq/maths/PhysicsRender.h"
#include "maths/Construct.h"

namespace KQ
{
// Keeps a list of line segments that can be drawn and boxed but never hit, and that weighs
// nothing. Both array forms of Initialise get room through PrepareLines, then copy the end points
// in. Wherever the lines change, UpdateBaseBox follows once the new values are in place, since the
// box is worked out from them.
CollisionObjectLineList* CollisionObjectLineList::CreateNew()
{
    return ConstructNew<CollisionObjectLineList>();
}

CollisionObjectLineList::CollisionObjectLineList() : CollisionObjectSimple(COLLISION_OBJECT_TYPE_LINE_LIST), aLines()
{
}

CollisionObjectLineList::~CollisionObjectLineList()
{
    Finalise();
}

// Room for count lines, the old ones given back; false when the input is unusable (nothing changed) or when no
// block came back (the list is then empty).
bool CollisionObjectLineList::PrepareLines(int count, const void* source)
{
    if (count < 0 || (count > 0 && !source))
        return false;
    aLines.Initialise(count, count, -1);
    if (aLines.GetCount() == count)
        return true;
    // The old lines are gone by now, so the box must follow even though the call fails.
    UpdateBaseBox();
    return false;
}

void CollisionObjectLineList::Initialise(const Vec3* points, int count)
{
    if (!PrepareLines(count, points))
        return;
    for (int i = 0; i < count; ++i)
    {
        aLines[i].v3Start = points[2 * i];
        aLines[i].v3End = points[2 * i + 1];
    }
    UpdateBaseBox();
}

void CollisionObjectLineList::Initialise(const float* values, int count)
{
    if (!PrepareLines(count, values))
        return;
    for (int i = 0; i < count; ++i)
    {
        const float* v = values + 6 * i;
        aLines[i].v3Start = Vec3(v[0], v[1], v[2]);
        aLines[i].v3End = Vec3(v[3], v[4], v[5]);
    }
    UpdateBaseBox();
}

void CollisionObjectLineList::SetLine(int i, const Vec3& start, const Vec3& end)
{
    // An index outside the list is ignored; this call never makes the list longer.
    if (i < 0 || i >= aLines.GetCount())
        return;
    aLines[i].v3Start = start;
    aLines[i].v3End = end;
    UpdateBaseBox();
}

void CollisionObjectLineList::SetLine(int i, float sx, float sy, float sz, float ex, float ey, float ez)
{
    SetLine(i, Vec3(sx, sy, sz), Vec3(ex, ey, ez));
}

void CollisionObjectLineList::Finalise()
{
    aLines.Finalise();
    UpdateBaseBox();
}

void CollisionObjectLineList::Render(const MFrame& frame)
{
    for (int i = 0; i < aLines.GetCount(); ++i)
    {
        // Read again for every line: the host's function may clear the pointer.
        PhysicsRender::RenderLineCallBack pLine = PhysicsRender::pRenderLineCallBack;
        if (pLine)
            pLine(aLines[i].v3Start * frame, aLines[i].v3End * frame, 1.0f, 1.0f, 0.0f);
    }
}

bool CollisionObjectLineList::TestLineForCollision(const Vec3&, const Vec3&, float, Collision&) const
{
    return false;
}

AABB CollisionObjectLineList::CalculateBoundingBox() const
{
    const int count = aLines.GetCount();
    if (count == 0)
        return AABB();
    // Seeded with a real end point, so the box doesn't stretch to the origin when the lines lie
    // far from it. The empty list has returned already, which makes aLines[0] valid here.
    Bounds bounds(aLines[0].v3Start);
    for (int i = 0; i < count; ++i)
    {
        bounds.Add(aLines[i].v3Start);
        bounds.Add(aLines[i].v3End);
    }
    return bounds.GetBox();
}

void CollisionObjectLineList::CalculateMass(float, float& mass, Vec3& centreOfMass, Mat33& inertia) const
{
    mass = 0.0f;
    centreOfMass = Vec3();
    inertia = Mat33();
}
} // namespace KQ
