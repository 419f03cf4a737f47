// QuarterTorus.cpp
#include "kq/collision/QuarterTorus.h"
#include "kq/collision/PolynomialSolvers.h"
#include "kq/maths/Geometry.h"
#include "collision/RimQuartic.h"
#include "collision/RoundShapes.h"

namespace KQ
{
namespace
{
// Below this squared length the segment's direction gives no usable quartic.
constexpr float k_fShortestLineSqrd = 1.0e-5f;
} // namespace

bool RimQuartic::Initialise(const Vec3& start, const Vec3& end, const Vec3& centre, const Vec3& axis,
                            float ringRadius, float tubeRadius)
{
    m_v3Centre = centre;
    m_v3Axis = axis;
    m_fRingRadius = ringRadius;
    m_v3E1 = GetNormalised(Cross(axis, GetCrossReference(axis)));
    m_v3E2 = Cross(axis, m_v3E1);
    const Vec3 direction = end - start;
    m_fG = Dot(m_v3E1, direction);
    m_fH = Dot(m_v3E2, direction);
    m_fF = Dot(axis, direction);
    const float I = m_fG * m_fG + m_fH * m_fH + m_fF * m_fF;
    if (I < k_fShortestLineSqrd)
        return false;
    // Move the line's base point from start to the point nearest the centre, which keeps the coefficients small.
    const Vec3 offset = start - centre;
    m_fK = Dot(m_v3E1, offset);
    m_fE = Dot(m_v3E2, offset);
    m_fJ = Dot(axis, offset);
    m_fLambda = (m_fF * m_fJ + m_fG * m_fK + m_fH * m_fE) / I;
    m_fK -= m_fG * m_fLambda;
    m_fE -= m_fH * m_fLambda;
    m_fJ -= m_fF * m_fLambda;
    // With A(s) = |X(s)|² - R² - r², the torus is A² + 4R²(z² - r²) = 0; the coefficients are divided by I².
    const float R = ringRadius;
    const float P2 = 2.0f * (m_fE * m_fH + m_fK * m_fG + m_fJ * m_fF);
    const float K2 = m_fK * m_fK + m_fE * m_fE + m_fJ * m_fJ - R * R - tubeRadius * tubeRadius;
    const float RF = R * m_fF;
    const float I2 = I * I;
    m_afCoefficients[0] = 2.0f * I * P2 / I2;
    m_afCoefficients[1] = (2.0f * I * K2 + P2 * P2 + 4.0f * RF * RF) / I2;
    m_afCoefficients[2] = (2.0f * P2 * K2 + 8.0f * R * R * m_fJ * m_fF) / I2;
    m_afCoefficients[3] = (K2 * K2 + 4.0f * R * R * (m_fJ * m_fJ - tubeRadius * tubeRadius)) / I2;
    return true;
}

int RimQuartic::Solve(float* roots) const
{
    return CollisionShared_SolveQuartic(m_afCoefficients[0], m_afCoefficients[1], m_afCoefficients[2],
                                        m_afCoefficients[3], roots);
}

RimPoint RimQuartic::GetPoint(float s) const
{
    RimPoint point;
    point.m_fX = s * m_fG + m_fK;
    point.m_fY = s * m_fH + m_fE;
    point.m_fZ = s * m_fF + m_fJ;
    point.m_fRho = sqrtf(point.m_fX * point.m_fX + point.m_fY * point.m_fY);
    return point;
}

Vec3 RimQuartic::GetPosition(const RimPoint& point) const
{
    return m_v3Centre + m_v3E1 * point.m_fX + m_v3E2 * point.m_fY + m_v3Axis * point.m_fZ;
}

Vec3 RimQuartic::GetNormal(const RimPoint& point) const
{
    const float across = 1.0f - m_fRingRadius / point.m_fRho;
    return GetNormalised(m_v3E1 * (point.m_fX * across) + m_v3E2 * (point.m_fY * across) + m_v3Axis * point.m_fZ);
}

bool RimQuartic::TakeFirstQuarterHit(const float* roots, int count, float& fraction, Vec3& position,
                                     Vec3& normal) const
{
    fraction = 1.0f;
    bool hit = false;
    for (int i = 0; i < count; ++i)
    {
        const float f = GetFraction(roots[i]);
        if (!(f >= 0.0f && f <= fraction))
            continue;
        const RimPoint point = GetPoint(roots[i]);
        if (point.m_fZ < 0.0f || !(point.m_fRho > m_fRingRadius))
            continue;
        fraction = f;
        position = GetPosition(point);
        normal = GetNormal(point);
        hit = true;
    }
    return hit;
}

bool CollisionShared_LineVsQuarterTorus(const Vec3& start, const Vec3& end, const Vec3& centre, const Vec3& axis,
                                        float ringRadius, float tubeRadius, float& fraction, Vec3& position,
                                        Vec3& normal)
{
    // Exact early outs: a segment that never comes within R + r of the centre, or stays below the ring's plane,
    // cannot meet the quarter. (The ring point in the plane of the segment and the centre is not the one nearest
    // the segment, so a test against that point alone would turn real hits away.)
    const float reach = ringRadius + tubeRadius;
    if (Geometry::FindShortestDistanceToLineSqrd(centre, start, end) > reach * reach)
        return false;
    if (Dot(axis, start - centre) < 0.0f && Dot(axis, end - centre) < 0.0f)
        return false;
    RimQuartic quartic;
    if (!quartic.Initialise(start, end, centre, axis, ringRadius, tubeRadius))
        return false;
    float roots[4];
    const int count = quartic.Solve(roots);
    return quartic.TakeFirstQuarterHit(roots, count, fraction, position, normal);
}
} // namespace KQ
