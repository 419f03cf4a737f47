// GeometryReference.h
//
// Double-precision reference geometry for the tests of Geometry: plain formulas and searches that share no code
// with the library's float functions, so that agreement means something.
#pragma once
#include "kq/maths/Vec3.h"
#include <cmath>
#include <random>

namespace GeometryReference
{
struct D3
{
    double x, y, z;
};

inline D3 ToD3(const KQ::Vec3& v)
{
    return { v.x, v.y, v.z };
}

inline D3 operator+(const D3& a, const D3& b) { return { a.x + b.x, a.y + b.y, a.z + b.z }; }
inline D3 operator-(const D3& a, const D3& b) { return { a.x - b.x, a.y - b.y, a.z - b.z }; }
inline D3 operator*(const D3& a, double s) { return { a.x * s, a.y * s, a.z * s }; }
inline double Dot(const D3& a, const D3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline D3 Cross(const D3& a, const D3& b)
{
    return { a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x };
}
inline double Length(const D3& a) { return std::sqrt(Dot(a, a)); }
inline double Distance(const D3& a, const D3& b) { return Length(a - b); }
inline D3 Lerp(const D3& a, const D3& b, double t) { return a + (b - a) * t; }

// The projection parameter of p on the line a-b, not limited (0 for a line of zero length).
inline double Projection(const D3& p, const D3& a, const D3& b)
{
    const double lengthSqrd = Dot(b - a, b - a);
    return lengthSqrd > 0.0 ? Dot(p - a, b - a) / lengthSqrd : 0.0;
}

inline double DistanceToSegment(const D3& p, const D3& a, const D3& b)
{
    const double t = Projection(p, a, b);
    return Distance(p, Lerp(a, b, t < 0.0 ? 0.0 : (t > 1.0 ? 1.0 : t)));
}

// The distance between two segments: a ternary search along a, which the convexity of the distance allows. The
// parameter found on a is written to sA.
inline double SegmentDistance(const D3& a0, const D3& a1, const D3& b0, const D3& b1, double* sA = nullptr)
{
    double low = 0.0, high = 1.0;
    for (int i = 0; i < 80; ++i)
    {
        const double left = low + (high - low) / 3.0;
        const double right = high - (high - low) / 3.0;
        if (DistanceToSegment(Lerp(a0, a1, left), b0, b1) < DistanceToSegment(Lerp(a0, a1, right), b0, b1))
            high = right;
        else
            low = left;
    }
    if (sA)
        *sA = 0.5 * (low + high);
    return DistanceToSegment(Lerp(a0, a1, 0.5 * (low + high)), b0, b1);
}

// The first time in [0, 1] at which f(t) falls from above 0 to 0 or below, by a sweep of `samples` steps refined
// by bisection; -1 when f starts at or below 0 or never gets there.
template <class Function>
double FirstFall(const Function& f, int samples)
{
    double previous = f(0.0);
    if (!(previous > 0.0))
        return -1.0;
    for (int i = 1; i <= samples; ++i)
    {
        const double t = double(i) / samples;
        if (f(t) <= 0.0)
        {
            double low = double(i - 1) / samples, high = t;
            for (int j = 0; j < 60; ++j)
                (f(0.5 * (low + high)) > 0.0 ? low : high) = 0.5 * (low + high);
            return 0.5 * (low + high);
        }
    }
    return -1.0;
}

inline KQ::Vec3 RandomVec3(std::mt19937& rng, float scale)
{
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    const float x = unit(rng), y = unit(rng), z = unit(rng);
    return KQ::Vec3(x * scale, y * scale, z * scale);
}
} // namespace GeometryReference
