// FlatSegmentShapes.h
//
// The initialisers that the cylinder and the capsule share: both are a segment from v3PointA to v3PointB with a
// radius, set up by Initialise(pointA, pointB, radius). A null shape changes nothing.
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
} // namespace Flat
} // namespace KQ
