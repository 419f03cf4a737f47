// Near.h
//
// Tolerance comparisons of the maths types for tests, as gtest assertion results that print both values:
// EXPECT_TRUE(KQTest::Vec3Near(expected, actual, 1e-5f)).
#pragma once
#include "kq/maths/AABB.h"
#include <gtest/gtest.h>
#include <math.h>

namespace KQTest
{
// These comparisons build on one another: frames use matrices and vectors, matrices go row by row,
// and vectors come down to this absolute test. The bound is inclusive, so tolerance 0 accepts
// equal finite values. A NaN on either side fails, and so do two equal infinities, whose
// difference is NaN.
inline bool FloatNear(float a, float b, float tolerance)
{
    return fabsf(a - b) <= tolerance;
}

inline ::testing::AssertionResult Vec3Near(const KQ::Vec3& expected, const KQ::Vec3& actual, float tolerance)
{
    // Each component is held to the tolerance by itself, so the distance between accepted vectors
    // can reach about 1.73 times it.
    if (FloatNear(expected.x, actual.x, tolerance) && FloatNear(expected.y, actual.y, tolerance) &&
        FloatNear(expected.z, actual.z, tolerance))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "expected (" << expected.x << ", " << expected.y << ", " << expected.z
                                         << "), got (" << actual.x << ", " << actual.y << ", " << actual.z
                                         << "), tolerance " << tolerance;
}

inline ::testing::AssertionResult Mat33Near(const KQ::Mat33& expected, const KQ::Mat33& actual, float tolerance)
{
    for (int i = 0; i < 3; ++i)
    {
        ::testing::AssertionResult row = Vec3Near(expected[i], actual[i], tolerance);
        if (!row)
            return ::testing::AssertionFailure() << "row " << i << ": " << row.message();
    }
    return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult FrameNear(const KQ::MFrame& expected, const KQ::MFrame& actual, float tolerance)
{
    ::testing::AssertionResult rotation = Mat33Near(expected.m_m33Rotation, actual.m_m33Rotation, tolerance);
    // One tolerance serves both the unitless rotation entries and the translation; a rotation
    // mismatch returns first, so the translation is then not reported.
    if (!rotation)
        return rotation;
    return Vec3Near(expected.m_v3Translation, actual.m_v3Translation, tolerance);
}

// A proper rotation: orthonormal rows and determinant +1.
inline ::testing::AssertionResult IsRotation(const KQ::Mat33& m, float tolerance)
{
    KQ::Mat33 product;
    // Entry (i, j) is the dot product of rows i and j. Lengths enter squared: rows 1.001 long give
    // about 1.002 on the diagonal.
    KQ::Mat33::MulByTranspose(m, m, product);
    ::testing::AssertionResult orthonormal = Mat33Near(KQ::k_m33Identity, product, tolerance);
    if (!orthonormal)
        return ::testing::AssertionFailure() << "M·Mᵀ is not the identity: " << orthonormal.message();
    // Orthonormal rows alone would let a reflection through: diag(1, 1, -1) passes the product
    // test but has determinant -1.
    if (!FloatNear(1.0f, m.GetDeterminant(), tolerance))
        return ::testing::AssertionFailure() << "determinant " << m.GetDeterminant();
    return ::testing::AssertionSuccess();
}
} // namespace KQTest
