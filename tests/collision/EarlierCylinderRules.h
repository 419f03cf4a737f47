// EarlierCylinderRules.h
//
// Rules the cylinder tests once followed and no longer do, kept in the tests to measure what replacing them
// changed: the quartic solver's first attempt alone, the quarter torus's early outs by the ring point in the plane
// of the segment and the centre, and the sphere's swept rims tried only towards the cap it moves to.
#pragma once
#include "kq/collision/PolynomialSolvers.h"
#include "kq/maths/Geometry.h"
#include "collision/QuarticSteps.h"
#include "collision/RimQuartic.h"

namespace KQTest
{
// The quartic on the resolvent root the cubic solver returns, without the second attempt.
inline int SolveQuarticFirstAttempt(float a, float b, float c, float d, float* roots)
{
    const float g = KQ::CollisionShared_SolveCubic(b, a * c - 4.0f * d, (a * a - 4.0f * b) * d + c * c);
    const int count = KQ::FactoriseQuartic(a, b, c, d, g, false, roots);
    return count < 0 ? 0 : count;
}

// The early outs once used: the ring point in the plane of the segment and the centre, and whether the segment
// passes within the tube's radius of it. That point is not the ring point nearest the segment.
inline bool IsTurnedAwayByTheRingPointInThePlane(const KQ::Vec3& start, const KQ::Vec3& end, const KQ::Vec3& centre,
                                                 const KQ::Vec3& axis, float ringRadius, float tubeRadius)
{
    const KQ::Vec3 nearest = KQ::Geometry::FindClosestPointOnLine(centre, start, end);
    const KQ::Vec3 M = KQ::Cross(KQ::Cross(end - start, centre - nearest), axis);
    if (M.GetMagnitudeSqrd() < 9.999999e-16f)
        return true;
    const KQ::Vec3 ringPoint = centre + M * (ringRadius / M.GetMagnitude());
    return KQ::Geometry::FindShortestDistanceToLineSqrd(ringPoint, start, end) > tubeRadius * tubeRadius;
}

// The quarter-torus test with both earlier rules.
inline bool EarlierLineVsQuarterTorus(const KQ::Vec3& start, const KQ::Vec3& end, const KQ::Vec3& centre,
                                      const KQ::Vec3& axis, float ringRadius, float tubeRadius, float& fraction,
                                      KQ::Vec3& position, KQ::Vec3& normal)
{
    if (IsTurnedAwayByTheRingPointInThePlane(start, end, centre, axis, ringRadius, tubeRadius))
        return false;
    KQ::RimQuartic quartic;
    if (!quartic.Initialise(start, end, centre, axis, ringRadius, tubeRadius))
        return false;
    const float* q = quartic.GetCoefficients();
    float roots[4];
    const int count = SolveQuarticFirstAttempt(q[0], q[1], q[2], q[3], roots);
    return quartic.TakeFirstQuarterHit(roots, count, fraction, position, normal);
}
} // namespace KQTest
