// SphereCapsuleFaceTests.cpp
#include "kq/collision/SphereCapsuleFaceTests.h"
#include "kq/collision/CollisionObjectCapsule.h"
#include "kq/collision/CollisionObjectConvex.h"
#include "kq/collision/CollisionObjectSphere.h"
#include "kq/maths/Geometry.h"
#include "collision/SphereFace.h"
#include <math.h>

namespace KQ
{
namespace
{
// The filter's lists: a sphere and a capsule's first end use list 1, the capsule's second end list 2, its axis
// list 0. Covered corners always go to covered-vertex list 0.
constexpr int k_nSphereEdgeList = 1;
constexpr int k_nSecondEndEdgeList = 2;
constexpr int k_nAxisEdgeList = 0;
// An axis and an edge nearer than about 0.001 (squared) give no direction: the face's normal stands in.
constexpr float k_fAxisEdgeCoincidentSqrd = 1.0000001e-6f;

// A capsule in B's space over the step: its axis ends at the start (a0, a1) and at the end (b0, b1).
struct CapsuleMotion
{
    Vec3 v3StartA, v3StartB;
    Vec3 v3EndA, v3EndB;
    float fRadius;
    const MFrame* pStart;
    const MFrame* pEnd;
    bool bMoving;
};

CapsuleMotion GetCapsuleMotion(const CollisionObjectCapsule& capsule, const MFrame& start, const MFrame& end,
                               bool moving)
{
    return CapsuleMotion{ capsule.v3PointA * start, capsule.v3PointB * start, capsule.v3PointA * end,
                          capsule.v3PointB * end, capsule.fRadius, &start, &end, moving };
}

// The axis crossing the face's plane at the start pose, inside the face: a face contact a radius deep.
void TestAxisThroughFace(const FlatFace& face, const CapsuleMotion& capsule, CollisionCallData* callData)
{
    const Vec3& normal = face.GetNormal();
    const float u = Dot(capsule.v3StartA - face.GetFirstCorner(), normal);
    const float w = Dot(capsule.v3StartB - face.GetFirstCorner(), normal);
    if (!((u > 0.0f && w < 0.0f) || (u < 0.0f && w > 0.0f)))
        return;
    const Vec3 crossing = capsule.v3StartA + (capsule.v3StartB - capsule.v3StartA) * (u / (u - w));
    if (face.IsInside(crossing))
        face.ReportContact(crossing, normal, 0.0f, capsule.fRadius, callData);
}

// The axis against each edge: nearer than the radius at the start pose, else its first touch over the step.
void TestAxisAgainstEdges(const FlatFace& face, const CapsuleMotion& capsule, CollisionCallData* callData)
{
    const float radius = capsule.fRadius;
    for (int k = 0; k < face.GetNumCorners(); ++k)
    {
        const Vec3& corner = face.GetPosition(k);
        const Vec3& next = face.GetPosition(face.GetNext(k));
        Vec3 onAxis, onEdge, position, normal;
        float time = 0.0f;
        float depth = 0.0f;
        if (Geometry::FindClosestPointOnLineToLineUnClamped(capsule.v3StartA, capsule.v3StartB, corner, next, onAxis,
                                                            onEdge) &&
            DistanceSqrd(onAxis, onEdge) < radius * radius)
        {
            const float distanceSqrd = DistanceSqrd(onAxis, onEdge);
            const float distance = sqrtf(distanceSqrd);
            position = onEdge;
            normal = distanceSqrd <= k_fAxisEdgeCoincidentSqrd ? face.GetNormal()
                                                                : (onAxis - onEdge) * (1.0f / distance);
            depth = radius - distance;
        }
        else if (!capsule.bMoving ||
                 !Geometry::TestLineMovementAgainstCapsule(capsule.v3StartA, capsule.v3StartB, capsule.v3EndA,
                                                           capsule.v3EndB, corner, next, radius, time, position,
                                                           normal))
        {
            continue;
        }
        HandOffAxisEdgeContact(face, k, k_nAxisEdgeList, position, normal, time, depth, callData);
    }
}

// The corners neither end sphere handled, against the axis: nearer than the radius at the start pose, else the
// corner's first touch as it moves relative to the capsule over the step. A polygon queues them with the normal
// correction of the filter.
void TestCornersAgainstAxis(const FlatFace& face, const CapsuleMotion& capsule, unsigned int handledCorners,
                            CollisionCallData* callData)
{
    const float radius = capsule.fRadius;
    for (int k = 0; k < face.GetNumCorners(); ++k)
    {
        if ((handledCorners & (1u << k)) != 0)
            continue;
        const Vec3& corner = face.GetPosition(k);
        Vec3 onAxis;
        if (Geometry::FindClosestPointOnLineUnClamped(corner, capsule.v3StartA, capsule.v3StartB, onAxis))
        {
            float distance;
            const Vec3 normal = face.GetDirectionOrNormal(onAxis - corner, distance);
            if (distance < radius)
            {
                face.QueueVertexContact(k, true, corner, normal, 0.0f, radius - distance, callData);
                continue;
            }
        }
        if (!capsule.bMoving)
            continue;
        // Where the corner lies relative to the capsule at the end of the step, carried back by the start frame.
        const Vec3 cornerAtEnd = (corner / *capsule.pEnd) * *capsule.pStart;
        float time;
        Vec3 direction;
        if (Geometry::TestSphereMovementAgainstLine(corner, cornerAtEnd, capsule.v3StartA, capsule.v3StartB, radius,
                                                    time, onAxis, direction))
            face.QueueVertexContact(k, true, onAxis + direction * radius, -direction, time, 0.0f, callData);
    }
}

// Both end spheres, first the end at v3PointA, then the axis.
void TestCapsuleAgainstFace(const FlatFace& face, const CapsuleMotion& capsule, CollisionCallData* callData)
{
    const SphereFaceRun::InsideEdges insideEdges =
        face.IsPolygon() ? SphereFaceRun::INSIDE_EDGES_COVER_AND_MARK : SphereFaceRun::INSIDE_EDGES_MARK;
    const SphereFaceRun endA = { capsule.v3StartA, capsule.v3EndA, capsule.fRadius, k_nSphereEdgeList,
                                 &capsule.v3StartB, insideEdges, true };
    const SphereFaceRun endB = { capsule.v3StartB, capsule.v3EndB, capsule.fRadius, k_nSecondEndEdgeList,
                                 &capsule.v3StartA, insideEdges, true };
    unsigned int handledCorners = TestSphereAgainstFace(face, endA, callData).m_nVertices;
    handledCorners |= TestSphereAgainstFace(face, endB, callData).m_nVertices;
    TestAxisThroughFace(face, capsule, callData);
    TestAxisAgainstEdges(face, capsule, callData);
    TestCornersAgainstAxis(face, capsule, handledCorners, callData);
}

} // namespace

void TestSphereAgainstPolygons(const MFrame& start, const MFrame& end, CollisionCallData* callData)
{
    const CollisionObjectSphere& sphere = *static_cast<const CollisionObjectSphere*>(callData->m_pCollisionObjectA);
    const SphereFaceRun run = { sphere.v3Point * start, sphere.v3Point * end, sphere.fRadius, k_nSphereEdgeList,
                                nullptr, SphereFaceRun::INSIDE_EDGES_COVER_AND_MARK, true };
    TestCachedPolygons(callData, [&](const FlatFace& face) { TestSphereAgainstFace(face, run, callData); });
}

void TestCapsuleAgainstPolygons(const MFrame& start, const MFrame& end, CollisionCallData* callData)
{
    const CollisionObjectCapsule& capsule =
        *static_cast<const CollisionObjectCapsule*>(callData->m_pCollisionObjectA);
    const CapsuleMotion motion = GetCapsuleMotion(capsule, start, end, callData->m_bMoving);
    TestCachedPolygons(callData, [&](const FlatFace& face) { TestCapsuleAgainstFace(face, motion, callData); });
}

void TestSphereAgainstConvex(const MFrame& start, const MFrame& end, CollisionCallData* callData)
{
    const CollisionObjectSphere& sphere = *static_cast<const CollisionObjectSphere*>(callData->m_pCollisionObjectA);
    const CollisionObjectConvex& convex = *static_cast<const CollisionObjectConvex*>(callData->m_pCollisionObjectB);
    // A convex never built, or finalised while a part, has no faces.
    if (convex.pData == nullptr)
        return;
    const Vec3 c0 = sphere.v3Point * start;
    const int best = ChooseConvexFace(*convex.pData, [&](const Vec3& normal, const Vec3& firstCorner)
                                      { return Dot(c0 - firstCorner, normal); });
    FlatFace face;
    if (best < 0 || !face.InitialiseFromConvex(*convex.pData, best))
        return;
    const SphereFaceRun run = { c0, sphere.v3Point * end, sphere.fRadius, k_nSphereEdgeList, nullptr,
                                SphereFaceRun::INSIDE_EDGES_IGNORE, false };
    TestSphereAgainstFace(face, run, callData);
}

void TestCapsuleAgainstConvex(const MFrame& start, const MFrame& end, CollisionCallData* callData)
{
    const CollisionObjectCapsule& capsule =
        *static_cast<const CollisionObjectCapsule*>(callData->m_pCollisionObjectA);
    const CollisionObjectConvex& convex = *static_cast<const CollisionObjectConvex*>(callData->m_pCollisionObjectB);
    if (convex.pData == nullptr)
        return;
    const CapsuleMotion motion = GetCapsuleMotion(capsule, start, end, callData->m_bMoving);
    const int best = ChooseConvexFaceAbove(*convex.pData, motion.v3StartA, motion.v3StartB);
    FlatFace face;
    if (best < 0 || !face.InitialiseFromConvex(*convex.pData, best))
        return;
    TestCapsuleAgainstFace(face, motion, callData);
}
} // namespace KQ
