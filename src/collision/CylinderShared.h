// CylinderShared.h
//
// What the cylinder pair tests share: a cylinder's axis read once, the sphere-against-cylinder contact at one pose
// and over a step (the sphere test, and the capsule test's end spheres and zero-length capsules, use them), and
// where a point of shape B lies relative to shape A held at its start pose.
#pragma once
#include "kq/collision/CollisionObjectCylinder.h"
#include "kq/collision/PairTest.h"

namespace KQ
{
// A cylinder's cap centres, its unit axis from p0 to p1, its length and radius, in whatever space the points are.
struct CylinderAxis
{
    Vec3 m_v3P0, m_v3P1;
    Vec3 m_v3Axis;
    float m_fLength;
    float m_fRadius;

    // False for coincident cap centres (the squared length 0 in float): such a cylinder has no volume, no mass and
    // no line hits, and the pair tests give it no contacts rather than divide by its zero length.
    bool Initialise(const Vec3& p0, const Vec3& p1, float radius)
    {
        m_v3P0 = p0;
        m_v3P1 = p1;
        m_fRadius = radius;
        const Vec3 delta = p1 - p0;
        const float lengthSqrd = delta.GetMagnitudeSqrd();
        if (!(lengthSqrd > 0.0f))
            return false;
        m_fLength = sqrtf(lengthSqrd);
        m_v3Axis = delta * (1.0f / m_fLength);
        return true;
    }

    bool Initialise(const CollisionObjectCylinder& cylinder)
    {
        return Initialise(cylinder.v3PointA, cylinder.v3PointB, cylinder.fRadius);
    }
};

// Hands a shape contact to CollisionShared_NewCollision and returns the callback's answer.
bool ReportCylinderContact(const Vec3& position, const Vec3& normal, float time, float depth,
                           CollisionCallData* callData);

// The static contact of the sphere (centre, radius) with the cylinder, reported; false when there is none.
bool ReportStaticSphereAgainstCylinder(const Vec3& centre, float radius, const CylinderAxis& cylinder,
                                       CollisionCallData* callData);

// The first touch of the sphere whose centre moves from c0 to c1 on the still cylinder: a cap, else the side, else
// the earlier of the two rims; reported with depth 0; false when there is none. The first two stages alone are the
// second function.
bool SweepSphereAgainstCylinder(const Vec3& c0, const Vec3& c1, float radius, const CylinderAxis& cylinder,
                                CollisionCallData* callData);
bool SweepSphereAgainstCapsAndSide(const Vec3& c0, const Vec3& c1, float radius, const CylinderAxis& cylinder,
                                   CollisionCallData* callData);

// Where the point of B lies at the end of the step relative to A, expressed through A's start pose:
// ((point - T1)·R1ᵀ)·R0 + T0. Sweeping it from point to there over the step tests B's feature against A held still.
inline Vec3 MoveIntoStartPose(const Vec3& point, const MFrame& start, const MFrame& end)
{
    return (point / end) * start;
}
} // namespace KQ
