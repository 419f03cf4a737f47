// Geometry.cpp
//
// The Hermite cubic, closest points on segments, the point-in-cone test and the 2-D segment-against-box test. The
// swept tests are in GeometrySwept.cpp.
#include "kq/maths/Geometry.h"
#include "maths/GeometryHelpers.h"
#include <math.h>

namespace KQ
{
namespace
{
// The parameter of the point of the segment start-end nearest to point, limited to [0, 1]. A segment of zero
// length has one point: parameter 0, where the plain quotient would be NaN.
float ClampedProjection(const Vec3& point, const Vec3& start, const Vec3& end)
{
    const Vec3 direction = end - start;
    const float lengthSqrd = Dot(direction, direction);
    if (!(lengthSqrd > 0.0f))
        return 0.0f;
    return ClampToUnitRange(Dot(point - start, direction) / lengthSqrd);
}

// The point of the segment nearest to point, as FindClosestPointOnLine gives it, but an end of the segment exactly
// (not start + (end - start)·1) when the projection falls on or beyond it.
Vec3 NearestPointOfSegment(const Vec3& point, const Vec3& start, const Vec3& end)
{
    const float t = ClampedProjection(point, start, end);
    if (t <= 0.0f)
        return start;
    if (t >= 1.0f)
        return end;
    return start + (end - start) * t;
}

// The parallel branch of FindClosestPointOnLineToLine. The branch is chosen by an absolute threshold on
// |dA × dB|², so short segments arrive here at any angle: each outA is therefore the point of a nearest to outB
// (which for truly parallel segments is what the middle-of-overlap rule gives anyway), never a point off a.
void ClosestPointsOfParallelSegments(const Vec3& a0, const Vec3& a1, const Vec3& b0, const Vec3& b1, Vec3& outA,
                                     Vec3& outB)
{
    const Vec3 dA = a1 - a0;
    const Vec3 dB = b1 - b0;
    const float lengthB = dB.GetMagnitude();
    if (lengthB < Geometry::k_fDegenerate)
    {
        const Vec3 middleB = (b0 + b1) * 0.5f;
        outA = NearestPointOfSegment(middleB, a0, a1);
        outB = middleB;
        return;
    }
    // S and E are the ends of b ordered along dA, and along is the unit direction from S to E.
    Vec3 along(dB.x / lengthB, dB.y / lengthB, dB.z / lengthB);
    Vec3 start = b0;
    Vec3 end = b1;
    if (!(Dot(dA, along) >= 0.0f))
    {
        start = b1;
        end = b0;
        along = -along;
    }
    const float a1Along = Dot(a1 - start, along);
    if (a1Along < 0.0f)
    {
        outA = NearestPointOfSegment(start, a0, a1);   // all of a lies before b
        outB = start;
        return;
    }
    if (Dot(a0 - end, along) > 0.0f)
    {
        outA = NearestPointOfSegment(end, a0, a1);     // all of a lies beyond b
        outB = end;
        return;
    }
    // The middle of the overlap of a's projection with b: parallel capsules touch along it.
    const float a0Along = Dot(a0 - start, along);
    const float middle = (fminf(lengthB, a1Along) + fmaxf(0.0f, a0Along)) * 0.5f;
    Vec3 pointB = start + along * middle;
    Vec3 pointA;
    const float lengthSqrdA = Dot(dA, dA);
    if (lengthSqrdA < Geometry::k_fDegenerate)
        pointA = (a0 + a1) * 0.5f;
    else
    {
        const float s = Dot(pointB - a0, dA) / lengthSqrdA;
        if (IsWithinUnitRange(s))
            pointA = a0 + dA * s;
        else
        {
            // b's middle projects off a, so a is not parallel to b after all: b's point follows a's end.
            pointA = s < 0.0f ? a0 : a1;
            pointB = NearestPointOfSegment(pointA, b0, b1);
        }
    }
    outA = pointA;
    outB = pointB;
}
} // namespace

float Geometry::CubicInterpolate(float p0, float p1, float g0, float g1, float t)
{
    const float a = g0 + g1 + 2.0f * (p0 - p1);
    const float b = p1 - p0 - g0 - a;
    return p0 + g0 * t + b * t * t + a * t * t * t;
}

Vec3 Geometry::CubicInterpolate(const Vec3& p0, const Vec3& p1, const Vec3& g0, const Vec3& g1, float t)
{
    return Vec3(CubicInterpolate(p0.x, p1.x, g0.x, g1.x, t), CubicInterpolate(p0.y, p1.y, g0.y, g1.y, t),
                CubicInterpolate(p0.z, p1.z, g0.z, g1.z, t));
}

float Geometry::CubicInterpolateGradient(float p0, float p1, float g0, float g1, float t)
{
    const float a = g0 + g1 + 2.0f * (p0 - p1);
    return 3.0f * a * t * t + (g1 - 3.0f * a - g0) * t + g0;
}

Vec3 Geometry::FindClosestPointOnLine(const Vec3& point, const Vec3& lineStart, const Vec3& lineEnd)
{
    return lineStart + (lineEnd - lineStart) * ClampedProjection(point, lineStart, lineEnd);
}

bool Geometry::FindClosestPointOnLineUnClamped(const Vec3& point, const Vec3& lineStart, const Vec3& lineEnd,
                                               Vec3& out)
{
    // A zero-length segment makes the quotient NaN or infinite, which the range test refuses.
    const Vec3 direction = lineEnd - lineStart;
    const float t = Dot(point - lineStart, direction) / Dot(direction, direction);
    if (!IsWithinUnitRange(t))
        return false;
    out = lineStart + direction * t;
    return true;
}

float Geometry::FindShortestDistanceToLineSqrd(const Vec3& point, const Vec3& lineStart, const Vec3& lineEnd)
{
    return DistanceSqrd(point, FindClosestPointOnLine(point, lineStart, lineEnd));
}

float Geometry::FindShortestDistanceToLine(const Vec3& point, const Vec3& lineStart, const Vec3& lineEnd)
{
    return sqrtf(FindShortestDistanceToLineSqrd(point, lineStart, lineEnd));
}

void Geometry::FindClosestPointOnLineToLine(const Vec3& a0, const Vec3& a1, const Vec3& b0, const Vec3& b1,
                                            Vec3& outA, Vec3& outB)
{
    const Vec3 dA = a1 - a0;
    const Vec3 dB = b1 - b0;
    const Vec3 n = Cross(dA, dB);
    if (Dot(n, n) < k_fDegenerate)
    {
        ClosestPointsOfParallelSegments(a0, a1, b0, b1, outA, outB);
        return;
    }
    const float s = ClampToUnitRange(NearestParameterToLine(a0, dA, b0, dB, n));
    Vec3 pointA = a0 + dA * s;
    const float lengthSqrdB = Dot(dB, dB);
    const float u = lengthSqrdB < k_fDegenerate ? 0.0f : Dot(pointA - b0, dB) / lengthSqrdB;
    Vec3 pointB;
    if (IsWithinUnitRange(u))
        pointB = b0 + dB * u;
    else
    {
        pointB = u < 0.0f ? b0 : b1;
        const float lengthSqrdA = Dot(dA, dA);
        const float sB = lengthSqrdA < k_fDegenerate ? 0.0f : ClampToUnitRange(Dot(pointB - a0, dA) / lengthSqrdA);
        pointA = a0 + dA * sB;
    }
    outA = pointA;
    outB = pointB;
}

bool Geometry::FindClosestPointOnLineToLineUnClamped(const Vec3& a0, const Vec3& a1, const Vec3& b0,
                                                     const Vec3& b1, Vec3& outA, Vec3& outB)
{
    const Vec3 dA = a1 - a0;
    const Vec3 dB = b1 - b0;
    const Vec3 n = Cross(dA, dB);
    if (Dot(n, n) < k_fDegenerate)
        return false;
    const float s = NearestParameterToLine(a0, dA, b0, dB, n);
    if (!IsWithinUnitRange(s))
        return false;
    // outA is written before b's point is known; copy b0 first in case outA is b0.
    const Vec3 startB = b0;
    const Vec3 pointA = a0 + dA * s;
    outA = pointA;
    const float lengthSqrdB = Dot(dB, dB);
    if (lengthSqrdB < k_fDegenerate)
        return false;
    const float u = Dot(pointA - startB, dB) / lengthSqrdB;
    if (!IsWithinUnitRange(u))
        return false;
    outB = startB + dB * u;
    return true;
}

bool Geometry::TestPointAgainstCone(const Vec3& point, const Vec3& apex, const Vec3& baseCentre, float baseRadius)
{
    const Vec3 axis = baseCentre - apex;
    const float t = Dot(point - apex, axis) / Dot(axis, axis);
    if (!IsWithinUnitRange(t))
        return false;
    const float radius = baseRadius * t;
    return DistanceSqrd(point, apex + axis * t) <= radius * radius;
}

bool Geometry::LineIntersectsBox(const Vec2& p0, const Vec2& p1, const Vec2& centre, const Vec2& halfExtent)
{
    const Vec2 boxMin = centre - halfExtent;
    const Vec2 boxMax = centre + halfExtent;
    if ((p0.x > boxMax.x && p1.x > boxMax.x) || (p0.x < boxMin.x && p1.x < boxMin.x) ||
        (p0.y > boxMax.y && p1.y > boxMax.y) || (p0.y < boxMin.y && p1.y < boxMin.y))
        return false;
    const Vec2 d = p1 - p0;
    const float length = sqrtf(d.x * d.x + d.y * d.y);
    if (length < k_fSmallestNormal)
        return false;
    const Vec2 normal(d.y / length, -d.x / length);
    // The corner furthest along the normal, and its opposite: the segment's line passes between them or misses.
    const Vec2 corner(normal.x * halfExtent.x < 0.0f ? -halfExtent.x : halfExtent.x,
                      normal.y * halfExtent.y < 0.0f ? -halfExtent.y : halfExtent.y);
    const Vec2 high = centre + corner - p0;
    if (normal.x * high.x + normal.y * high.y < 0.0f)
        return false;
    const Vec2 low = centre - corner - p0;
    return normal.x * low.x + normal.y * low.y <= 0.0f;
}
} // namespace KQ
