// SphereCapsulePairTests.cpp
#include "kq/collision/SphereCapsulePairTests.h"
#include "kq/collision/CollisionObjectCapsule.h"
#include "kq/collision/CollisionObjectSphere.h"
#include "kq/maths/Geometry.h"
#include "collision/PairTestRecords.h"

namespace KQ
{
namespace
{
// Cores closer than 0.01 give no static contact: the normal would have no direction.
constexpr float k_fCoincidentSqrd = 0.0001f;

// The static contact of two cores whose radii sum to reach: when reach² > d² > 0.0001, with d = coreA − coreB,
// reports the midpoint, the unit d and the depth reach − |d|, and returns true.
bool ReportStaticContact(const Vec3& coreA, const Vec3& coreB, float reach, CollisionCallData* callData)
{
    const Vec3 offset = coreA - coreB;
    const float distanceSqrd = offset.GetMagnitudeSqrd();
    if (!(distanceSqrd < reach * reach && distanceSqrd > k_fCoincidentSqrd))
        return false;
    const float distance = sqrtf(distanceSqrd);
    Collision contact = MakeShapeContact((coreA + coreB) * 0.5f, offset * (1.0f / distance), 0.0f, reach - distance);
    CollisionShared_NewCollision(contact, callData);
    return true;
}

// A swept contact: the first touch at time, on B's surface, with depth 0.
void ReportSweptContact(const Vec3& position, const Vec3& normal, float time, CollisionCallData* callData)
{
    Collision contact = MakeShapeContact(position, normal, time, 0.0f);
    CollisionShared_NewCollision(contact, callData);
}

// A's centre moving from c0 to c1 (radius of A already in reach) against one end sphere of B's axis, at end, whose
// other end is otherEnd. Only a touch on the outer half of that end sphere counts; the side test takes the rest.
bool ReportEndTouch(const Vec3& c0, const Vec3& c1, const Vec3& end, const Vec3& otherEnd, float reach,
                    float radiusB, CollisionCallData* callData)
{
    float time;
    Vec3 point, normal;
    if (!Geometry::TestPointMovementAgainstSphere(c0, c1, end, reach, time, point, normal))
        return false;
    if (!(Dot(end - otherEnd, normal) > 0.0f))
        return false;
    ReportSweptContact(end + normal * radiusB, normal, time, callData);
    return true;
}
} // namespace

void TestSphereAgainstSphere(const MFrame& start, const MFrame& end, CollisionCallData* callData)
{
    const CollisionObjectSphere& sphereA = *static_cast<const CollisionObjectSphere*>(callData->m_pCollisionObjectA);
    const CollisionObjectSphere& sphereB = *static_cast<const CollisionObjectSphere*>(callData->m_pCollisionObjectB);
    const float reach = sphereA.fRadius + sphereB.fRadius;
    const Vec3 c0 = sphereA.v3Point * start;
    if (ReportStaticContact(c0, sphereB.v3Point, reach, callData) || !callData->m_bMoving)
        return;
    const Vec3 c1 = sphereA.v3Point * end;
    float time;
    Vec3 point, normal;
    if (Geometry::TestPointMovementAgainstSphere(c0, c1, sphereB.v3Point, reach, time, point, normal))
        ReportSweptContact(sphereB.v3Point + normal * sphereB.fRadius, normal, time, callData);
}

void TestSphereAgainstCapsule(const MFrame& start, const MFrame& end, CollisionCallData* callData)
{
    const CollisionObjectSphere& sphere = *static_cast<const CollisionObjectSphere*>(callData->m_pCollisionObjectA);
    const CollisionObjectCapsule& capsule =
        *static_cast<const CollisionObjectCapsule*>(callData->m_pCollisionObjectB);
    const float reach = sphere.fRadius + capsule.fRadius;
    const Vec3& p0 = capsule.v3PointA;
    const Vec3& p1 = capsule.v3PointB;
    const Vec3 c0 = sphere.v3Point * start;
    const Vec3 nearest = Geometry::FindClosestPointOnLine(c0, p0, p1);
    if (ReportStaticContact(c0, nearest, reach, callData) || !callData->m_bMoving)
        return;
    // The swept phase stops at the first feature that reports: the end at p0, the end at p1, the side.
    const Vec3 c1 = sphere.v3Point * end;
    if (ReportEndTouch(c0, c1, p0, p1, reach, capsule.fRadius, callData) ||
        ReportEndTouch(c0, c1, p1, p0, reach, capsule.fRadius, callData))
        return;
    float time;
    Vec3 axisPoint, normal;
    if (Geometry::TestSphereMovementAgainstLine(c0, c1, p0, p1, reach, time, axisPoint, normal))
        ReportSweptContact(axisPoint + normal * capsule.fRadius, normal, time, callData);
}

void TestCapsuleAgainstCapsule(const MFrame& start, const MFrame& end, CollisionCallData* callData)
{
    const CollisionObjectCapsule& capsuleA =
        *static_cast<const CollisionObjectCapsule*>(callData->m_pCollisionObjectA);
    const CollisionObjectCapsule& capsuleB =
        *static_cast<const CollisionObjectCapsule*>(callData->m_pCollisionObjectB);
    const float reach = capsuleA.fRadius + capsuleB.fRadius;
    const Vec3 a0 = capsuleA.v3PointA * start;
    const Vec3 a1 = capsuleA.v3PointB * start;
    Vec3 nearestA, nearestB;
    Geometry::FindClosestPointOnLineToLine(a0, a1, capsuleB.v3PointA, capsuleB.v3PointB, nearestA, nearestB);
    if (ReportStaticContact(nearestA, nearestB, reach, callData) || !callData->m_bMoving)
        return;
    const Vec3 e0 = capsuleA.v3PointA * end;
    const Vec3 e1 = capsuleA.v3PointB * end;
    float time;
    Vec3 position, normal;
    if (Geometry::TestLineMovementAgainstCapsule(a0, a1, e0, e1, capsuleB.v3PointA, capsuleB.v3PointB, reach, time,
                                                 position, normal))
        ReportSweptContact(position, normal, time, callData);
}
} // namespace KQ
