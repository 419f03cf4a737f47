// DiscContacts.cpp
#include "kq/collision/DiscContacts.h"
#include "kq/maths/Geometry.h"
#include "collision/PairTestRecords.h"

namespace KQ
{
namespace
{
// Centres of parallel discs closer than this count as one; a rim point's path closer than this to the axis touches
// it.
constexpr float k_fCoincident = 0.0001f;
// 0.707 (bits 0x3F34FDF4): the larger part of a unit normal picks the axis its in-plane direction avoids.
constexpr float k_fMostlyAlong = 0.707f;
// 9.999999e-9 (0x322BCC76, the float just below 1e-8): shorter cross products have no direction.
constexpr float k_fNoDirection = 9.999999e-9f;
// A rim point's height over a cap plane must change sign by more than this either side to cross it.
constexpr float k_fCrossing = 0.0001f;

// Points of the smaller rim at the ends of two perpendicular diameters across the unit normal, for concentric
// discs.
void ConcentricPoints(const Vec3& centre, float radius, const Vec3& normal, Vec3* points)
{
    const Vec3 e1 = fabsf(normal.x) < k_fMostlyAlong ? GetNormalised(Vec3(0.0f, normal.z, -normal.y))
                                                     : GetNormalised(Vec3(-normal.z, 0.0f, normal.x));
    const Vec3 e2 = Cross(e1, normal);
    points[0] = centre + e1 * radius;
    points[1] = centre - e1 * radius;
    points[2] = centre + e2 * radius;
    points[3] = centre - e2 * radius;
}

// The four candidate points of two parallel discs, all in A's plane; false when the rims neither cross nor nest.
bool ParallelDiscPoints(const Vec3& centreA, const Vec3& normalA, float radiusA, const Vec3& centreB,
                        float radiusB, Vec3* points)
{
    const Vec3 movedB = centreB + normalA * Dot(normalA, centreA - centreB);   // B's centre in A's plane
    const Vec3 e = movedB - centreA;
    const float D = e.GetMagnitude();
    const bool smallerIsA = radiusB > radiusA;
    const Vec3& smallCentre = smallerIsA ? centreA : movedB;
    const float smallRadius = smallerIsA ? radiusA : radiusB;
    if (D < k_fCoincident)
    {
        ConcentricPoints(smallCentre, smallRadius, normalA, points);
        return true;
    }
    const Vec3 u = e * (1.0f / D);
    const Vec3 p = Cross(u, normalA);
    // -j is the distance from A's centre, along u, to the line through the rims' crossings.
    const float j = (radiusB * radiusB - radiusA * radiusA - D * D) / D * 0.5f;
    const Vec3 low = radiusA < radiusB - D ? centreA - u * radiusA : movedB - u * radiusB;
    const Vec3 high = radiusA < D + radiusB ? centreA + u * radiusA : movedB + u * radiusB;
    if (j >= 0.0f || j <= -D)
    {
        // One centre lies within the other's reach: the overlap's ends and the smaller rim across u.
        points[0] = low;
        points[1] = high;
        points[2] = smallCentre + p * smallRadius;
        points[3] = smallCentre - p * smallRadius;
        return true;
    }
    const float w = radiusA * radiusA - j * j;
    if (w < 0.0f)
        return false;
    const Vec3 chordMiddle = centreA - u * j;
    const float halfChord = sqrtf(w);
    points[0] = chordMiddle + p * halfChord;
    points[1] = chordMiddle - p * halfChord;
    points[2] = low;
    points[3] = high;
    return true;
}

void ReportSweptContact(const Vec3& position, const Vec3& normal, float time, CollisionCallData* callData)
{
    Collision contact = MakeShapeContact(position, normal, time, 0.0f);
    CollisionShared_NewCollision(contact, callData);
}

// The offset from the disc's centre to the rim point that leads towards the axis, or false when the geometry gives
// it no direction. d runs from the axis to the centre's path at their nearest.
bool FindLeadingRimOffset(const Vec3& c0, const Vec3& c1, const Vec3& b0, const Vec3& b1, const Vec3& discNormal,
                          float discRadius, Vec3& offset)
{
    Vec3 P, Q;
    Geometry::FindClosestPointOnLineToLine(c0, c1, b0, b1, P, Q);
    Vec3 d = P - Q;
    bool touching = false;
    if (d.GetMagnitude() < k_fCoincident)
    {
        // The path meets the axis: the direction across both instead, or across the disc's normal and the axis.
        touching = true;
        d = Cross(c1 - c0, b1 - b0);
        if (d.GetMagnitude() < k_fNoDirection)
        {
            d = Cross(discNormal, b1 - b0);
            if (d.GetMagnitude() < k_fNoDirection)
            {
                offset = Vec3();            // the centre's own path stands for the rim
                return true;
            }
        }
    }
    const float length = d.GetMagnitude();
    if (length < k_fCoincident)
        return false;
    const Vec3 k = Cross(d, discNormal);
    const Vec3 m = Cross(k, discNormal);    // in the disc's plane, from the centre's path towards the axis
    const float lengthM = m.GetMagnitude();
    if (lengthM < k_fNoDirection)
        return false;
    const Vec3 dn = d * (1.0f / length);
    const float distance = touching ? 0.0f : length;
    const Vec3 mn = m * (1.0f / lengthM);
    Vec3 kn = GetNormalised(k);
    if (Dot(c1 - c0, kn) < 0.0f)
        kn = -kn;                           // the side the disc moves towards
    const float U = -Dot(mn, dn);
    float s = discRadius, h = 0.0f;
    if (distance < discRadius * U)
    {
        // The rim crosses the plane through the axis across d on the leading side.
        s = distance / U;
        h = sqrtf(discRadius * discRadius - s * s);
    }
    offset = mn * s + kn * h;
    return true;
}

// The rim point's path start-end crossing the plane of a cap from outside (above is the height along the cap's
// outward direction), inside its radius: the fraction and the point.
bool CrossesCap(const Vec3& start, const Vec3& end, float startAbove, float endAbove, const Vec3& capCentre,
                float radius, float& fraction, Vec3& point)
{
    if (!(startAbove > k_fCrossing && endAbove < -k_fCrossing))
        return false;
    fraction = startAbove / (startAbove - endAbove);
    point = start + (end - start) * fraction;
    return (point - capCentre).GetMagnitudeSqrd() < radius * radius;
}
} // namespace

void NewParallelDiscCollisions(const Vec3& centreA, const Vec3& normalA, float radiusA, const Vec3& centreB,
                               const Vec3& normalB, float radiusB, CollisionCallData* callData)
{
    Vec3 points[4];
    if (!ParallelDiscPoints(centreA, normalA, radiusA, centreB, radiusB, points))
        return;
    for (const Vec3& point : points)
    {
        const float depth = Dot(normalB, point - centreB);
        if (!(depth > 0.0f))
            continue;
        Collision contact = MakeShapeContact(point, normalA, 0.0f, depth);
        if (!CollisionShared_NewCollision(contact, callData))
            return;
    }
}

void TestDiscRimMovementAgainstCylinder(const Vec3& centreStart, const Vec3& centreEnd, const Vec3& b0,
                                        const Vec3& b1, const Vec3& axis, const Vec3& discNormal, float discRadius,
                                        float cylinderRadius, float normalSign, bool testCaps,
                                        CollisionCallData* callData)
{
    Vec3 offset;
    if (!FindLeadingRimOffset(centreStart, centreEnd, b0, b1, discNormal, discRadius, offset))
        return;
    const Vec3 start = centreStart + offset;
    const Vec3 end = centreEnd + offset;
    float fraction;
    Vec3 point;
    if (testCaps)
    {
        const float startHeight = Dot(axis, start);
        const float endHeight = Dot(axis, end);
        const float height1 = Dot(axis, b1);
        const float height0 = Dot(axis, b0);
        if (CrossesCap(start, end, startHeight - height1, endHeight - height1, b1, cylinderRadius, fraction, point))
        {
            ReportSweptContact(point, axis * normalSign, fraction, callData);
            return;
        }
        if (CrossesCap(start, end, height0 - startHeight, height0 - endHeight, b0, cylinderRadius, fraction, point))
        {
            ReportSweptContact(point, -axis * normalSign, fraction, callData);
            return;
        }
    }
    Vec3 axisPoint, normal;
    if (Geometry::TestSphereMovementAgainstLine(start, end, b0, b1, cylinderRadius, fraction, axisPoint, normal))
        ReportSweptContact(axisPoint + normal * cylinderRadius, normal * normalSign, fraction, callData);
}
} // namespace KQ
