// DiscGeometry.cpp
#include "kq/collision/DiscGeometry.h"
#include "collision/DiscAgainstCylinder.h"
#include <float.h>

namespace KQ
{
namespace
{
// Below this (a squared length, or a plain one where said) a direction or a divisor counts as vanishing.
constexpr float k_fVanishing = 0.0001f;
// A diameter point nearer the axis than this gives the normal no direction.
constexpr float k_fOnAxis = 1.0e-5f;
// Caps are weighed only for discs that do not face the cap the same way (|nA·nB| below this, by sign).
constexpr float k_fCapFacing = 0.1f;
// A direction from the cylinder towards the disc this little past the disc's plane (a dot product with its normal)
// still lies in it: for a disc whose plane holds the direction, as for parallel cylinders side by side, rounding
// alone would otherwise decide whether the contact counts.
constexpr float k_fInPlane = 1.0e-5f;
// Planes whose normals' cross product is shorter than this do not meet in a line.
constexpr float k_fParallelPlanes = 1.0e-9f;
// A disc without a deepest point has this depth, the largest float.
constexpr float k_fNoCandidate = FLT_MAX;

// The chord of a disc on the line X0 + u·t: its middle and half-length in t. False when the line misses the disc.
bool FindChord(const Vec3& X0, const Vec3& u, const Vec3& centre, float radius, float& middle, float& halfLength)
{
    middle = Dot(u, centre - X0);
    const float gapSqrd = (X0 + u * middle - centre).GetMagnitudeSqrd();
    if (gapSqrd > radius * radius)
        return false;
    halfLength = sqrtf(radius * radius - gapSqrd);
    return true;
}

// P was reached from M along the unit direction k; where that line leaves the cylinder of the given radius around
// the axis through c along the unit a before P, P moves there. Each degenerate case leaves P as it is.
void ClampIntoCylinder(Vec3& P, const Vec3& M, const Vec3& k, const Vec3& c, const Vec3& a, float radius)
{
    if (1.0f - fabsf(Dot(k, a)) < k_fVanishing)
        return;                                 // along the axis: the line never leaves through the side
    const Vec3 e = P - M;
    const Vec3 m = Cross(Cross(e, a), a);
    const float mP = Dot(m, P - c);
    const float mM = Dot(m, M - c);
    if (fabsf(mP - mM) < k_fVanishing)
        return;
    // X is the point of the line nearest the axis; o runs from it to the axis.
    const Vec3 X = M + e * (mM / (mM - mP));
    const Vec3 o = c + a * Dot(a, X - c) - X;
    const float offAxisSqrd = o.GetMagnitudeSqrd();
    if (offAxisSqrd > radius * radius)
        return;
    const float across = Cross(k, a).GetMagnitude();
    if (across < k_fVanishing)
        return;
    const Vec3 exit = X + k * (sqrtf(radius * radius - offAxisSqrd) / across);
    if (Dot(exit - P, k) <= 0.0f)
        P = exit;
}

// The deepest point of a disc (centre, radius, unit normal) past the other disc's plane, found from M on the line
// where the planes meet along k = u × normal, turned towards the other solid; kept within the other's cylinder.
// Returns its depth along the other's normal, or k_fNoCandidate when the line from M along k misses the disc.
float FindDeepestPoint(const Vec3& M, const Vec3& u, const Vec3& centre, float radius, const Vec3& normal,
                       const Vec3& otherCentre, float otherRadius, const Vec3& otherNormal, Vec3& point)
{
    Vec3 k = Cross(u, normal);
    if (Dot(otherNormal, k) < 0.0f)
        k = -k;
    const float s0 = Dot(k, centre - M);
    const float gapSqrd = (M + k * s0 - centre).GetMagnitudeSqrd();
    if (gapSqrd > radius * radius)
        return k_fNoCandidate;
    point = M + k * (s0 + sqrtf(radius * radius - gapSqrd));
    ClampIntoCylinder(point, M, k, otherCentre, otherNormal, otherRadius);
    return Dot(otherNormal, point - otherCentre);
}
} // namespace

bool FindClosestPointsOnDiameterAndLine(const Vec3& centre, const Vec3& rimPoint, const Vec3& b0, const Vec3& b1,
                                        Vec3& onDiameter, Vec3& onLine)
{
    const Vec3 dA = rimPoint - centre;
    const Vec3 dB = b1 - b0;
    // m is the normal of the plane through the segment that holds the common perpendicular; m·dA = -|dA × dB|².
    const Vec3 m = Cross(Cross(dA, dB), dB);
    const float mRim = Dot(m, rimPoint - b0);
    const float mCentre = Dot(m, centre - b0);
    if (fabsf(mRim - mCentre) < k_fVanishing)
        return false;
    float s = mCentre / (mCentre - mRim);
    if (s > 1.0f)
        s = 1.0f;
    else if (s < -1.0f)
        s = -1.0f;
    const Vec3 pointA = centre + dA * s;
    onDiameter = pointA;
    const float lengthSqrdB = dB.GetMagnitudeSqrd();
    if (lengthSqrdB < k_fVanishing)
        return false;
    const float q = Dot(dB, pointA - b0) / lengthSqrdB;
    if (!(q >= 0.0f && q <= 1.0f))
        return false;
    onLine = b0 + dB * q;
    return true;
}

float TestDiscAgainstCylinder(const Vec3& discNormal, const Vec3& discCentre, float discRadius, const Vec3& axis,
                              const Vec3& b0, const Vec3& b1, float cylinderRadius, Vec3& position, Vec3& normal,
                              bool& wrote)
{
    wrote = false;
    const Vec3& nA = discNormal;
    const Vec3& cA = discCentre;
    const Vec3& nB = axis;
    // The rim point of the disc aimed at the cylinder's axis, within the disc's plane.
    Vec3 v = b1 - cA;
    v -= nB * Dot(v, nB);
    v -= nA * Dot(v, nA);
    const float aim = v.GetMagnitude();
    if (aim < k_fVanishing)
        return -1.0f;
    const Vec3 rimPoint = cA + v * (discRadius / aim);
    Vec3 P1, P2;
    if (!FindClosestPointsOnDiameterAndLine(cA, rimPoint, b0, b1, P1, P2))
        return -1.0f;
    const Vec3 d = P1 - P2;
    const float distance = d.GetMagnitude();
    if (distance > cylinderRadius || distance < k_fOnAxis)
        return -1.0f;
    Vec3 n = d * (1.0f / distance);
    float depth;
    if (Dot(cA - b1, n) < 0.0f)
    {
        // P1 lies across the axis from the disc's centre: it is that much deeper.
        depth = distance + cylinderRadius;
        n = -n;
    }
    else
        depth = cylinderRadius - distance;
    if (Dot(nA, n) < -k_fInPlane)
        return -1.0f;                           // the disc's solid lies on the far side from the cylinder
    if (depth <= 0.0f)
        return depth;
    // A cap of the cylinder that P1 lies less deep past gives the shorter way out.
    const float facing = Dot(nA, nB);
    if (facing < k_fCapFacing)
    {
        const float pastCap0 = Dot(P1 - b0, nB);
        if (depth > pastCap0 && Dot(P1 - cA, nB) > 0.0f)
        {
            depth = pastCap0;
            n = -nB;
        }
    }
    if (facing > -k_fCapFacing)
    {
        const float pastCap1 = Dot(b1 - P1, nB);
        if (depth > pastCap1 && Dot(P1 - cA, nB) < 0.0f)
        {
            depth = pastCap1;
            n = nB;
        }
    }
    position = P1;
    normal = n;
    wrote = true;
    return depth;
}

float TestDiscAgainstCylinder(const Vec3& discNormal, const Vec3& discCentre, float discRadius, const Vec3& axis,
                              const Vec3& b0, const Vec3& b1, float cylinderRadius, Vec3& position, Vec3& normal)
{
    bool wrote;
    return TestDiscAgainstCylinder(discNormal, discCentre, discRadius, axis, b0, b1, cylinderRadius, position,
                                   normal, wrote);
}

float TestDiscAgainstDisc(const Vec3& normalA, const Vec3& centreA, float radiusA, const Vec3& normalB,
                          const Vec3& centreB, float radiusB, Vec3& position, Vec3& normal)
{
    if (Dot(normalA, normalB) > k_fCapFacing)
        return -1.0f;
    const Vec3 L = Cross(normalA, normalB);
    const float length = L.GetMagnitude();
    if (length < k_fParallelPlanes)
        return -1.0f;
    // The line where the planes meet: X0 + u·t.
    const Vec3 u = L * (1.0f / length);
    const Vec3 X0 = centreA - Cross(normalA, u) * (Dot(normalB, centreB - centreA) / length);
    float middleA, halfA, middleB, halfB;
    if (!FindChord(X0, u, centreA, radiusA, middleA, halfA) || !FindChord(X0, u, centreB, radiusB, middleB, halfB))
        return -1.0f;
    if (!(middleB - halfB < middleA + halfA && middleA - halfA < middleB + halfB))
        return -1.0f;
    const float low = fmaxf(middleA - halfA, middleB - halfB);
    const float high = fminf(middleA + halfA, middleB + halfB);
    const Vec3 M = X0 + u * ((low + high) * 0.5f);
    Vec3 pointA, pointB;
    const float depthA = FindDeepestPoint(M, u, centreA, radiusA, normalA, centreB, radiusB, normalB, pointA);
    const float depthB = FindDeepestPoint(M, u, centreB, radiusB, normalB, centreA, radiusA, normalA, pointB);
    if (depthA == k_fNoCandidate && depthB == k_fNoCandidate)
        return -1.0f;
    if (depthA <= depthB)
    {
        position = pointA;
        normal = -normalB;
        return depthA;
    }
    position = pointB;
    normal = normalA;
    return depthB;
}
} // namespace KQ
