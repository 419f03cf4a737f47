// CylinderCylinderPairTest.cpp
//
// Cylinder against cylinder. Nearly parallel axes whose facing caps overlap give the parallel-disc contacts of
// those caps alone; otherwise eight cap tests (disc against disc, disc against cylinder) run, then the sides; a
// moving pair without a static contact sweeps the four caps' rims and the sides.
#include "kq/collision/CylinderPairTests.h"
#include "kq/collision/DiscContacts.h"
#include "kq/collision/DiscGeometry.h"
#include "kq/maths/Geometry.h"
#include "collision/CylinderShared.h"
#include "collision/DiscAgainstCylinder.h"
#include <float.h>

namespace KQ
{
namespace
{
// |u·v| beyond this: the axes count as parallel.
constexpr float k_fParallelAxes = 0.988f;
// Axes nearer each other than this give the side contact no direction.
constexpr float k_fAxesMeet = 0.0001f;
// A facing cap pair without an overlap to weigh.
constexpr float k_fNoOverlap = FLT_MAX;

// A cap: its centre and its outward unit normal.
struct Cap
{
    Vec3 m_v3Centre;
    Vec3 m_v3Outward;
};

// The caps of both cylinders, A's placed by the start frame.
struct CylinderPair
{
    CylinderAxis m_cylinderA, m_cylinderB;

    Cap CapA(bool atP1) const
    {
        return atP1 ? Cap{m_cylinderA.m_v3P1, m_cylinderA.m_v3Axis} : Cap{m_cylinderA.m_v3P0, -m_cylinderA.m_v3Axis};
    }
    Cap CapB(bool atP1) const
    {
        return atP1 ? Cap{m_cylinderB.m_v3P1, m_cylinderB.m_v3Axis} : Cap{m_cylinderB.m_v3P0, -m_cylinderB.m_v3Axis};
    }
};

// How far A's cap a and B's cap b overlap along the axes (a gap is positive), by the shallower axis whose cap
// centre, moved onto the other's plane, lies within the other's radius; k_fNoOverlap when neither does or the
// overlap runs deeper than a quarter of the length. separated: both gaps are positive.
float WeighFacingCaps(const CylinderPair& pair, const Cap& a, const Cap& b, bool& separated)
{
    const float gapB = Dot(b.m_v3Outward, a.m_v3Centre - b.m_v3Centre);
    const float gapA = Dot(a.m_v3Outward, b.m_v3Centre - a.m_v3Centre);
    separated = gapB > 0.0f && gapA > 0.0f;
    const float radiusBSqrd = pair.m_cylinderB.m_fRadius * pair.m_cylinderB.m_fRadius;
    const float radiusASqrd = pair.m_cylinderA.m_fRadius * pair.m_cylinderA.m_fRadius;
    float value = k_fNoOverlap;
    if (gapB > -pair.m_cylinderB.m_fLength * 0.25f && gapB <= 0.0f &&
        (a.m_v3Centre - b.m_v3Outward * gapB - b.m_v3Centre).GetMagnitudeSqrd() <= radiusBSqrd)
        value = gapB;
    if (gapA > 0.0f)
        return value;
    if (gapA > -pair.m_cylinderA.m_fLength * 0.25f &&
        (b.m_v3Centre - a.m_v3Outward * gapA - a.m_v3Centre).GetMagnitudeSqrd() <= radiusASqrd)
        value = fminf(value, gapA);
    return value;
}

// Nearly parallel axes: when one pair of facing caps overlaps, reports their parallel-disc contacts and returns
// true (the test ends there).
bool TestParallelCaps(const CylinderPair& pair, float facing, CollisionCallData* callData)
{
    // The caps that can face each other: A's at p0 with B's at p1 and A's at p1 with B's at p0 for axes running
    // the same way, the caps at the same ends for opposed axes.
    const bool sameWay = facing > 0.0f;
    const Cap firstA = pair.CapA(false), firstB = pair.CapB(sameWay);
    const Cap secondA = pair.CapA(true), secondB = pair.CapB(!sameWay);
    bool separated;
    const float K = WeighFacingCaps(pair, firstA, firstB, separated);
    if (separated)
        return false;
    const float V = WeighFacingCaps(pair, secondA, secondB, separated);
    if (separated || (K > 0.0f && V > 0.0f))
        return false;
    // The shallower overlap; the second pair on a tie.
    const bool takeFirst = K <= 0.0f && (V > 0.0f || K > V);
    const Cap& capA = takeFirst ? firstA : secondA;
    const Cap& capB = takeFirst ? firstB : secondB;
    NewParallelDiscCollisions(capA.m_v3Centre, -capA.m_v3Outward, pair.m_cylinderA.m_fRadius, capB.m_v3Centre,
                              -capB.m_v3Outward, pair.m_cylinderB.m_fRadius, callData);
    return true;
}

// The outcome of the static phase.
enum StaticOutcome
{
    STATIC_NOTHING,         // nothing reported: a moving pair goes on to the sweep
    STATIC_REPORTED,        // reported, the test ends
    STATIC_STOPPED          // the callback asked to stop
};

// A cap test's result: reported only when it wrote and is not negative, its normal turned round when the disc was
// B's.
StaticOutcome ReportCapResult(float depth, bool wrote, const Vec3& position, const Vec3& normal, bool negate,
                              CollisionCallData* callData)
{
    if (!(wrote && depth >= 0.0f))
        return STATIC_NOTHING;
    return ReportCylinderContact(position, negate ? -normal : normal, 0.0f, depth, callData) ? STATIC_REPORTED
                                                                                               : STATIC_STOPPED;
}

// The eight cap tests in order: A's caps against B's, A's caps against B's solid, B's caps against A's solid.
// Returns whether anything was reported, or that the callback stopped the test (as does a report of the last).
StaticOutcome TestCaps(const CylinderPair& pair, CollisionCallData* callData)
{
    const CylinderAxis& A = pair.m_cylinderA;
    const CylinderAxis& B = pair.m_cylinderB;
    const Vec3& u = A.m_v3Axis;
    const Vec3& v = B.m_v3Axis;
    struct DiscPair
    {
        Vec3 m_v3NormalA;
        const Vec3* m_pCentreA;
        Vec3 m_v3NormalB;
        const Vec3* m_pCentreB;
    };
    const DiscPair discPairs[4] =
    {
        { u, &A.m_v3P0, v, &B.m_v3P0 },
        { -u, &A.m_v3P1, -v, &B.m_v3P1 },
        { u, &A.m_v3P0, -v, &B.m_v3P1 },
        { -u, &A.m_v3P1, v, &B.m_v3P0 },
    };
    bool reported = false;
    for (const DiscPair& discs : discPairs)
    {
        Vec3 position, normal;
        const float depth = TestDiscAgainstDisc(discs.m_v3NormalA, *discs.m_pCentreA, A.m_fRadius, discs.m_v3NormalB,
                                                *discs.m_pCentreB, B.m_fRadius, position, normal);
        const StaticOutcome outcome = ReportCapResult(depth, depth != -1.0f, position, normal, false, callData);
        if (outcome == STATIC_STOPPED)
            return STATIC_STOPPED;
        reported = reported || outcome == STATIC_REPORTED;
    }
    // A disc (normal, centre) of one cylinder against the solid other; B's discs give normals from A to B.
    struct DiscSolid
    {
        Vec3 m_v3Normal;
        const Vec3* m_pCentre;
        bool m_bDiscOfB;
    };
    const DiscSolid discSolids[4] =
    {
        { -u, &A.m_v3P1, false },
        { u, &A.m_v3P0, false },
        { -v, &B.m_v3P1, true },
        { v, &B.m_v3P0, true },
    };
    for (const DiscSolid& disc : discSolids)
    {
        const CylinderAxis& discOwner = disc.m_bDiscOfB ? B : A;
        const CylinderAxis& solid = disc.m_bDiscOfB ? A : B;
        Vec3 position, normal;
        bool wrote;
        const float depth = TestDiscAgainstCylinder(disc.m_v3Normal, *disc.m_pCentre, discOwner.m_fRadius, solid.m_v3Axis,
                                                    solid.m_v3P0, solid.m_v3P1, solid.m_fRadius, position, normal,
                                                    wrote);
        const StaticOutcome outcome = ReportCapResult(depth, wrote, position, normal, disc.m_bDiscOfB, callData);
        if (outcome == STATIC_STOPPED)
            return STATIC_STOPPED;
        if (outcome == STATIC_REPORTED && &disc == &discSolids[3])
            return STATIC_STOPPED;      // the last cap test ends the test when it reports
        reported = reported || outcome == STATIC_REPORTED;
    }
    return reported ? STATIC_REPORTED : STATIC_NOTHING;
}

// The sides where the axes come nearest within both segments; the contact sits on B's surface.
StaticOutcome TestSides(const CylinderPair& pair, CollisionCallData* callData)
{
    Vec3 onB, onA;
    if (!Geometry::FindClosestPointOnLineToLineUnClamped(pair.m_cylinderB.m_v3P0, pair.m_cylinderB.m_v3P1, pair.m_cylinderA.m_v3P0, pair.m_cylinderA.m_v3P1,
                                                         onB, onA))
        return STATIC_NOTHING;
    const Vec3 d = onA - onB;
    const float distance = d.GetMagnitude();
    const float depth = pair.m_cylinderA.m_fRadius + pair.m_cylinderB.m_fRadius - distance;
    if (!(distance > k_fAxesMeet && depth > 0.0f))
        return STATIC_NOTHING;
    const Vec3 normal = d * (1.0f / distance);
    return ReportCylinderContact(onB + normal * pair.m_cylinderB.m_fRadius, normal, 0.0f, depth, callData) ? STATIC_REPORTED
                                                                                                  : STATIC_STOPPED;
}

// A's caps moving against B, B's caps moving against A held at its start pose, then the sides.
void SweepCylinders(const CylinderPair& pair, const Vec3& e0, const Vec3& e1, const MFrame& start,
                    const MFrame& end, CollisionCallData* callData)
{
    const CylinderAxis& A = pair.m_cylinderA;
    const CylinderAxis& B = pair.m_cylinderB;
    const Vec3& u = A.m_v3Axis;
    const Vec3& v = B.m_v3Axis;
    TestDiscRimMovementAgainstCylinder(A.m_v3P1, e1, B.m_v3P0, B.m_v3P1, v, u, A.m_fRadius, B.m_fRadius, 1.0f, true,
                                       callData);
    TestDiscRimMovementAgainstCylinder(A.m_v3P0, e0, B.m_v3P0, B.m_v3P1, v, -u, A.m_fRadius, B.m_fRadius, 1.0f, true,
                                       callData);
    TestDiscRimMovementAgainstCylinder(B.m_v3P1, MoveIntoStartPose(B.m_v3P1, start, end), A.m_v3P0, A.m_v3P1, u, v,
                                       B.m_fRadius, A.m_fRadius, -1.0f, true, callData);
    TestDiscRimMovementAgainstCylinder(B.m_v3P0, MoveIntoStartPose(B.m_v3P0, start, end), A.m_v3P0, A.m_v3P1, u, -v,
                                       B.m_fRadius, A.m_fRadius, -1.0f, true, callData);
    float time;
    Vec3 point, normal;
    if (Geometry::TestLineMovementAgainstCapsule(A.m_v3P0, A.m_v3P1, e0, e1, B.m_v3P0, B.m_v3P1,
                                                 A.m_fRadius + B.m_fRadius, time, point, normal))
        ReportCylinderContact(point + normal * B.m_fRadius, normal, time, 0.0f, callData);
}
} // namespace

void TestCylinderAgainstCylinder(const MFrame& start, const MFrame& end, CollisionCallData* callData)
{
    const CollisionObjectCylinder& cylinderA =
        *static_cast<const CollisionObjectCylinder*>(callData->m_pCollisionObjectA);
    CylinderPair pair;
    if (!pair.m_cylinderA.Initialise(cylinderA.v3PointA * start, cylinderA.v3PointB * start, cylinderA.fRadius) ||
        !pair.m_cylinderB.Initialise(*static_cast<const CollisionObjectCylinder*>(callData->m_pCollisionObjectB)))
        return;
    const float facing = Dot(pair.m_cylinderA.m_v3Axis, pair.m_cylinderB.m_v3Axis);
    if ((facing > k_fParallelAxes || facing < -k_fParallelAxes) && TestParallelCaps(pair, facing, callData))
        return;
    StaticOutcome outcome = TestCaps(pair, callData);
    if (outcome == STATIC_NOTHING)
        outcome = TestSides(pair, callData);
    if (outcome != STATIC_NOTHING || !callData->m_bMoving)
        return;
    SweepCylinders(pair, cylinderA.v3PointA * end, cylinderA.v3PointB * end, start, end, callData);
}
} // namespace KQ
