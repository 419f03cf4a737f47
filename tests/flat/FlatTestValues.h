// FlatTestValues.h
//
// Values for the flat maths tests. Every input and output starts with a sentinel (7) in its fourth floats, so that
// a test sees whether a function kept a fourth float or wrote 0; comparisons are bit for bit where the result is
// exact, since the flat functions promise the class operations' own bits.
#pragma once
#include "support/Near.h"
#include "kq/maths/EulerAngles.h"
#include "kq/kqflat.h"
#include <random>
#include <string.h>

namespace FlatTest
{
constexpr float k_fSentinel = 7.0f;

inline KQ::Vec3 Marked(float x, float y, float z)
{
    KQ::Vec3 v(x, y, z);
    v.w = k_fSentinel;
    return v;
}

inline KQ::Vec3 Marked(const KQ::Vec3& v)
{
    return Marked(v.x, v.y, v.z);
}

inline KQ::Mat33 Marked(const KQ::Mat33& m)
{
    return KQ::Mat33(Marked(m[0]), Marked(m[1]), Marked(m[2]));
}

inline KQ::MFrame Marked(const KQ::MFrame& f)
{
    return KQ::MFrame(Marked(f.m_m33Rotation), Marked(f.m_v3Translation));
}

inline KQ::AABB Marked(const KQ::AABB& box)
{
    return KQ::AABB(Marked(box.m_v3Centre), Marked(box.m_v3HalfExtent));
}

inline KQ::Mat33 Rows(float a, float b, float c, float d, float e, float f, float g, float h, float i)
{
    return KQ::Mat33(KQ::Vec3(a, b, c), KQ::Vec3(d, e, f), KQ::Vec3(g, h, i));
}

// The vectors of a value, copied out in memory order: one for a Vec3, three for a Mat33, four for a frame, two for
// a box.
template <typename T>
struct Vectors
{
    static constexpr int k_nCount = static_cast<int>(sizeof(T) / sizeof(KQ::Vec3));
    static_assert(sizeof(T) == k_nCount * sizeof(KQ::Vec3), "a value made of vectors");
    explicit Vectors(const T& value) { memcpy(static_cast<void*>(m_vectors), &value, sizeof(T)); }
    KQ::Vec3 m_vectors[k_nCount];
};

// Every fourth float of the value equals expected.
template <typename T>
::testing::AssertionResult FourthFloatsAre(float expected, const T& value)
{
    const Vectors<T> vectors(value);
    for (int i = 0; i < Vectors<T>::k_nCount; ++i)
    {
        const float w = vectors.m_vectors[i].w;
        if (memcmp(&w, &expected, sizeof expected) != 0)
            return ::testing::AssertionFailure() << "fourth float of vector " << i << " is " << w << ", expected "
                                                 << expected;
    }
    return ::testing::AssertionSuccess();
}

// x, y and z of every vector equal bit for bit; the fourth floats are not compared.
template <typename T>
::testing::AssertionResult SameValues(const T& expected, const T& actual)
{
    const Vectors<T> e(expected);
    const Vectors<T> a(actual);
    for (int i = 0; i < Vectors<T>::k_nCount; ++i)
    {
        const KQ::Vec3& ev = e.m_vectors[i];
        const KQ::Vec3& av = a.m_vectors[i];
        if (memcmp(&ev, &av, 3 * sizeof(float)) != 0)
            return ::testing::AssertionFailure() << "vector " << i << ": expected (" << ev.x << ", " << ev.y << ", "
                                                 << ev.z << "), got (" << av.x << ", " << av.y << ", " << av.z << ")";
    }
    return ::testing::AssertionSuccess();
}

// The whole value, fourth floats included, equal bit for bit.
template <typename T>
::testing::AssertionResult SameBits(const T& expected, const T& actual)
{
    ::testing::AssertionResult values = SameValues(expected, actual);
    if (!values)
        return values;
    if (memcmp(&expected, &actual, sizeof(T)) != 0)
        return ::testing::AssertionFailure() << "the values agree but their fourth floats differ";
    return ::testing::AssertionSuccess();
}

// operation(r, x, y) with r aimed at x, and then at y, gives bit for bit what it gives into a separate result.
template <typename T, typename Operation>
::testing::AssertionResult AliasedEqualsUnaliased(Operation operation, const T& x, const T& y)
{
    T expected;
    operation(&expected, &x, &y);
    T first = x, second = y;
    operation(&first, &first, &second);
    ::testing::AssertionResult aliasingFirst = SameBits(expected, first);
    if (!aliasingFirst)
        return aliasingFirst << " (result aliasing the first argument)";
    first = x;
    operation(&second, &first, &second);
    ::testing::AssertionResult aliasingSecond = SameBits(expected, second);
    if (!aliasingSecond)
        return aliasingSecond << " (result aliasing the second argument)";
    return ::testing::AssertionSuccess();
}

inline unsigned BitsOf(float x)
{
    unsigned bits;
    memcpy(&bits, &x, sizeof bits);
    return bits;
}

inline float FromBits(unsigned bits)
{
    float x;
    memcpy(&x, &bits, sizeof x);
    return x;
}

// Random values from a fixed seed, so that every run tries the same cases.
class Random
{
public:
    float Uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(m_engine); }
    int Integer(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(m_engine); }
    KQ::Vec3 Vector(float lo, float hi) { return KQ::Vec3(Uniform(lo, hi), Uniform(lo, hi), Uniform(lo, hi)); }
    KQ::Mat33 Rotation()
    {
        return KQ::EulerAngles(Uniform(-3.0f, 3.0f), Uniform(-3.0f, 3.0f), Uniform(-3.0f, 3.0f)).GetAsMat33();
    }
    KQ::MFrame Frame() { return KQ::MFrame(Rotation(), Vector(-10.0f, 10.0f)); }

private:
    std::mt19937 m_engine{ 20240611u };
};
} // namespace FlatTest
