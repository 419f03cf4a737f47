// SmallestAxis.h
//
// The coordinate axis furthest from parallel to a vector, for building a frame around it.
#pragma once
#include "kq/maths/Vec3.h"
#include <math.h>

namespace KQ
{
// The unit axis along which v has its smallest absolute component; on equal values x goes before y, y before z.
// Its cross product with a non-zero v never vanishes.
inline Vec3 SmallestAxis(const Vec3& v)
{
    const float ax = fabsf(v.x);
    const float ay = fabsf(v.y);
    const float az = fabsf(v.z);
    if (ax <= ay && ax <= az)
        return Vec3(1.0f, 0.0f, 0.0f);
    if (ay <= az)
        return Vec3(0.0f, 1.0f, 0.0f);
    return Vec3(0.0f, 0.0f, 1.0f);
}
} // namespace KQ
