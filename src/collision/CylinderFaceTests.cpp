// CylinderFaceTests.cpp
#include "kq/collision/CylinderFaceTests.h"
#include "kq/collision/CollisionObjectConvex.h"
#include "collision/CylinderFace.h"

namespace KQ
{
namespace
{
// Each test's moved face corners for the swept stage, filled and read within one call.
Vec3 s_av3PolygonMovedCorners[FlatFace::k_nMaxCorners];
// Kept apart from the polygon test's array, so neither test overwrites the other's corners; two
// calls of the same test must not overlap.
Vec3 s_av3ConvexMovedCorners[FlatFace::k_nMaxCorners];
} // namespace

void TestCylinderAgainstPolygons(const MFrame& start, const MFrame& end, CollisionCallData* callData)
{
    CylinderMotion cylinder;
    if (!cylinder.Initialise(*static_cast<const CollisionObjectCylinder*>(callData->m_pCollisionObjectA), start, end,
                             callData->m_bMoving))
        return;
    // The cylinder's motion is set up once and shared by the faces, while the corner array is
    // scratch that a later face may overwrite.
    TestCachedPolygons(callData, [&](const FlatFace& face)
                       { TestCylinderAgainstFace(face, cylinder, s_av3PolygonMovedCorners, callData); });
}

void TestCylinderAgainstConvex(const MFrame& start, const MFrame& end, CollisionCallData* callData)
{
    const CollisionObjectConvex& convex = *static_cast<const CollisionObjectConvex*>(callData->m_pCollisionObjectB);
    CylinderMotion cylinder;
    // The null check comes first because the face choice below dereferences pData.
    if (convex.pData == nullptr ||
        !cylinder.Initialise(*static_cast<const CollisionObjectCylinder*>(callData->m_pCollisionObjectA), start, end,
                             callData->m_bMoving))
        return;
    // Only the start pose's cap centres choose the face, so the whole step is tested against that
    // one face, wherever the cylinder ends; a negative index gives no contacts.
    const int best = ChooseConvexFaceAbove(*convex.pData, cylinder.m_v3Start0, cylinder.m_v3Start1);
    FlatFace face;
    if (best >= 0 && face.InitialiseFromConvex(*convex.pData, best))
        TestCylinderAgainstFace(face, cylinder, s_av3ConvexMovedCorners, callData);
}
} // namespace KQ
