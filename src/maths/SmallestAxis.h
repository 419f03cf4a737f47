// SmallestAxis.h
//
// The auxiliary axis of the look-down and mirror constructions.
#pragma once
#include "kq/Vec3.h"

namespace KQ
{
// The unit axis along which v has its smallest absolute component; on equal values x goes before y, y before z.
inline const Vec3& SmallestAxis(const Vec3& v)
{
    const float ax = fabsf(v.x);
    const float ay = fabsf(v.y);
    const float az = fabsf(v.z);
    if (ax <= ay && ax <= az)
        return k_v3UnitX;
    if (ay <= az)
        return k_v3UnitY;
    return k_v3UnitZ;
}
} // namespace KQ
