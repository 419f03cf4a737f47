// Vec3.h
//
// The library's three-component vector: x, y, z and a fourth float that every constructor sets to 0 and that copies
// carry unchanged, so that a vector always takes four floats (16 bytes, 16-aligned) in arrays and records. Sums,
// differences and scalings produce whole results with the fourth float 0; the in-place forms (+=, -=, *=) leave it.
#pragma once
#include "kq/Export.h"
#include <math.h>

namespace KQ
{
struct KQ_API Vec3
{
    alignas(16) float x;                            // the whole vector is 16-aligned
    float y, z;
    float w;                                        // the fourth float: no operation gives it a meaning

    constexpr Vec3() : x(0.0f), y(0.0f), z(0.0f), w(0.0f) {}
    constexpr Vec3(float xIn, float yIn, float zIn) : x(xIn), y(yIn), z(zIn), w(0.0f) {}

    void Set(float xIn, float yIn, float zIn) { x = xIn; y = yIn; z = zIn; }   // leaves the fourth float

    float& operator[](int i) { return (&x)[i]; }
    const float& operator[](int i) const { return (&x)[i]; }

    float GetMagnitudeSqrd() const { return x * x + y * y + z * z; }
    float GetMagnitude() const { return sqrtf(x * x + y * y + z * z); }

    // Scales by the reciprocal of the length, formed once; a zero vector becomes non-finite.
    void Normalise();

    Vec3& operator+=(const Vec3& b) { x += b.x; y += b.y; z += b.z; return *this; }
    Vec3& operator-=(const Vec3& b) { x -= b.x; y -= b.y; z -= b.z; return *this; }
    Vec3& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
};

static_assert(sizeof(Vec3) == 16 && alignof(Vec3) == 16, "Vec3 is four floats on both builds");

inline Vec3 operator+(const Vec3& a, const Vec3& b) { return Vec3(a.x + b.x, a.y + b.y, a.z + b.z); }
inline Vec3 operator-(const Vec3& a, const Vec3& b) { return Vec3(a.x - b.x, a.y - b.y, a.z - b.z); }
inline Vec3 operator-(const Vec3& a) { return Vec3(-a.x, -a.y, -a.z); }
inline Vec3 operator*(const Vec3& a, float s) { return Vec3(a.x * s, a.y * s, a.z * s); }
inline Vec3 operator*(float s, const Vec3& a) { return Vec3(a.x * s, a.y * s, a.z * s); }

inline float Dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

inline Vec3 Cross(const Vec3& a, const Vec3& b)
{
    return Vec3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

inline float DistanceSqrd(const Vec3& a, const Vec3& b) { return (b - a).GetMagnitudeSqrd(); }
inline float Distance(const Vec3& a, const Vec3& b) { return (b - a).GetMagnitude(); }

// The returned vector is a normalised copy; the argument is left alone.
inline Vec3 GetNormalised(const Vec3& a)
{
    Vec3 n = a;
    n.Normalise();
    return n;
}

// Constants, set before any code of the library runs and never written afterwards.
extern KQ_API const Vec3 k_v3Zero;
extern KQ_API const Vec3 k_v3UnitX;
extern KQ_API const Vec3 k_v3UnitY;
extern KQ_API const Vec3 k_v3UnitZ;

// The angle constants of the angle functions: a little below pi (float bits 0x40490FD0) and twice that.
constexpr float k_fPI = 3.14159f;
constexpr float k_f2PI = 6.28318f;
} // namespace KQ
