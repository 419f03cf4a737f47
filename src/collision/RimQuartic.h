// RimQuartic.h
//
// Where a line comes within a given distance of a circle: the quartic whose roots are those places. The circle is a
// cylinder's cap rim (centre, unit axis, ring radius R) and the distance the radius r of a sphere or capsule that
// touches it, so the roots are where the line crosses the torus of tube radius r around the rim. The quarter-torus
// test and the capsule's rim stage both build on it.
#pragma once
#include "kq/maths/Vec3.h"

namespace KQ
{
// A place on the line in the rim's frame: x and y across the axis, z along it, ρ the distance from the axis.
struct RimPoint
{
    float m_fX, m_fY, m_fZ;
    float m_fRho;
};

class RimQuartic
{
public:
    // The line from start along end - start. False when that direction is too short to solve on (its squared
    // length below 1e-5).
    bool Initialise(const Vec3& start, const Vec3& end, const Vec3& centre, const Vec3& axis, float ringRadius,
                    float tubeRadius);

    // The roots s of the quartic into roots (four floats); the count of CollisionShared_SolveQuartic.
    int Solve(float* roots) const;

    // The quartic's coefficients below the leading 1: cubic, square, linear and constant terms.
    const float* GetCoefficients() const { return m_afCoefficients; }

    // The fraction of the segment from start at the root s.
    float GetFraction(float s) const { return s - m_fLambda; }
    RimPoint GetPoint(float s) const;
    Vec3 GetPosition(const RimPoint& point) const;
    // The unit normal of the tube at the point, away from the rim circle.
    Vec3 GetNormal(const RimPoint& point) const;

    // Of count roots, the one at the smallest fraction in [0, 1] on the quarter (at or above the ring's plane and
    // outside its radius), a later root at an equal fraction replacing an earlier: writes fraction (1 when none
    // qualifies) and, for a hit, the point on the torus and its normal.
    bool TakeFirstQuarterHit(const float* roots, int count, float& fraction, Vec3& position, Vec3& normal) const;

private:
    Vec3 m_v3Centre, m_v3Axis;
    Vec3 m_v3E1, m_v3E2;        // unit, across the axis, with m_v3E2 = m_v3Axis × m_v3E1
    float m_fRingRadius;
    float m_fG, m_fH, m_fF;     // end - start in the frame
    float m_fK, m_fE, m_fJ;     // the line's point nearest the centre, in the frame
    float m_fLambda;            // the root s at start
    float m_afCoefficients[4];
};
} // namespace KQ
