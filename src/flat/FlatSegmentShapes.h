// FlatSegmentShapes.h
//
// The flat functions that the cylinder and the capsule share: both are a segment from v3PointA to v3PointB with a
// radius. Each instance reads and writes the fields of its own class, never those of the other through a shared
// layout. A null shape changes nothing and reports zero.
#pragma once
#include "flat/FlatHandleRules.h"

namespace KQ
{
namespace Flat
{
template <class Shape>
void InitialiseSegmentShape(Shape* pShape, float x0, float y0, float z0, float x1, float y1, float z1, float radius)
{
    if (pShape != nullptr)
        pShape->Initialise(Vec3(x0, y0, z0), Vec3(x1, y1, z1), radius);
}

template <class Shape>
void V3InitialiseSegmentShape(Shape* pShape, const Vec3* p0, const Vec3* p1, float radius)
{
    if (pShape != nullptr)
        pShape->Initialise(*p0, *p1, radius);
}

template <class Shape>
void GetSegmentPointA(const Shape* pShape, float* x, float* y, float* z)
{
    WritePlainVec3OrZero(FieldOf(pShape, &Shape::v3PointA), x, y, z);
}

template <class Shape>
void V3GetSegmentPointA(const Shape* pShape, Vec3* out)
{
    WriteV3OrZero(FieldOf(pShape, &Shape::v3PointA), out);
}

template <class Shape>
void GetSegmentPointB(const Shape* pShape, float* x, float* y, float* z)
{
    WritePlainVec3OrZero(FieldOf(pShape, &Shape::v3PointB), x, y, z);
}

template <class Shape>
void V3GetSegmentPointB(const Shape* pShape, Vec3* out)
{
    WriteV3OrZero(FieldOf(pShape, &Shape::v3PointB), out);
}

template <class Shape>
float GetSegmentRadius(const Shape* pShape)
{
    return ValueOf(pShape, &Shape::fRadius);
}
} // namespace Flat
} // namespace KQ
