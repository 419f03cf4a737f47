// FlatGeometry.cpp
//
// The flat forms of the geometry functions: the Hermite cubic and closest points on segments. The flat
// closest-point functions take the segment first and the point third, unlike KQ::Geometry. The inputs are copied
// before the call: the geometry functions write their outputs before they have read all of their inputs, and a
// flat result may be one of the inputs. The outputs are passed straight through, so that what a function leaves
// unwritten (an unclamped point that is not found) stays as the host had it.
#include "flat/FlatConvert.h"
#include "kq/maths/Geometry.h"

using KQ::Vec3;

float KQ_CubicInterpolate(float p0, float p1, float tangent0, float tangent1, float t)
{
    return KQ::Geometry::CubicInterpolate(p0, p1, tangent0, tangent1, t);
}

float KQ_CubicInterpolateGradient(float p0, float p1, float tangent0, float tangent1, float t)
{
    return KQ::Geometry::CubicInterpolateGradient(p0, p1, tangent0, tangent1, t);
}

void KQ_CubicInterpolateVec3(const KQ::Vec3* p0, const KQ::Vec3* p1, const KQ::Vec3* tangent0,
                             const KQ::Vec3* tangent1, float t, KQ::Vec3* out)
{
    *out = KQ::Geometry::CubicInterpolate(*p0, *p1, *tangent0, *tangent1, t);
}

void KQ_FindClosestPointOnLineToLine(const KQ::Vec3* a0, const KQ::Vec3* a1, const KQ::Vec3* b0, const KQ::Vec3* b1,
                                     KQ::Vec3* onA, KQ::Vec3* onB)
{
    const Vec3 startA = *a0, endA = *a1, startB = *b0, endB = *b1;
    KQ::Geometry::FindClosestPointOnLineToLine(startA, endA, startB, endB, *onA, *onB);
}

int KQ_FindClosestPointOnLineToLineUnClamped(const KQ::Vec3* a0, const KQ::Vec3* a1, const KQ::Vec3* b0,
                                             const KQ::Vec3* b1, KQ::Vec3* onA, KQ::Vec3* onB)
{
    const Vec3 startA = *a0, endA = *a1, startB = *b0, endB = *b1;
    return KQ::Flat::ToFlatBool(
        KQ::Geometry::FindClosestPointOnLineToLineUnClamped(startA, endA, startB, endB, *onA, *onB));
}

void KQ_FindClosestPointOnLine(const KQ::Vec3* a, const KQ::Vec3* b, const KQ::Vec3* p, KQ::Vec3* out)
{
    *out = KQ::Geometry::FindClosestPointOnLine(*p, *a, *b);
}

float KQ_FindShortestDistanceToLineSqrd(const KQ::Vec3* a, const KQ::Vec3* b, const KQ::Vec3* p)
{
    return KQ::Geometry::FindShortestDistanceToLineSqrd(*p, *a, *b);
}

float KQ_FindShortestDistanceToLine(const KQ::Vec3* a, const KQ::Vec3* b, const KQ::Vec3* p)
{
    return KQ::Geometry::FindShortestDistanceToLine(*p, *a, *b);
}

int KQ_FindClosestPointOnLineUnClamped(const KQ::Vec3* a, const KQ::Vec3* b, const KQ::Vec3* p, KQ::Vec3* out)
{
    const Vec3 start = *a, end = *b, point = *p;
    return KQ::Flat::ToFlatBool(KQ::Geometry::FindClosestPointOnLineUnClamped(point, start, end, *out));
}
