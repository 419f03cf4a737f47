// Vec2.h
//
// A two-component vector with no fourth float; used only by the box-against-line test of the geometry functions.
#pragma once
#include "kq/Export.h"

namespace KQ
{
struct KQ_API Vec2
{
    float x, y;

    constexpr Vec2() : x(0.0f), y(0.0f) {}
    constexpr Vec2(float xIn, float yIn) : x(xIn), y(yIn) {}
};

static_assert(sizeof(Vec2) == 8, "Vec2 is two floats on both builds");

inline Vec2 operator+(const Vec2& a, const Vec2& b) { return Vec2(a.x + b.x, a.y + b.y); }
inline Vec2 operator-(const Vec2& a, const Vec2& b) { return Vec2(a.x - b.x, a.y - b.y); }
inline Vec2 operator*(const Vec2& a, float s) { return Vec2(a.x * s, a.y * s); }
} // namespace KQ
