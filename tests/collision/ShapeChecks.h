// ShapeChecks.h
//
// Checks shared by the shape tests: field-by-field equality of two contact records (padding left out), for tests
// that a record was left alone; a line-query record preset as a miss; the zero box; and mass properties that are all
// zero.
#pragma once
#include "kq/collision/Collision.h"
#include "support/Near.h"
#include <gtest/gtest.h>

namespace KQTest
{
// The record as a line query presets it before the shapes test the segment: a miss at the segment's end.
inline KQ::Collision PresetMiss(float length)
{
    KQ::Collision collision;
    collision.fTime = 1.0f;
    collision.fIntersectingDepth = length;
    return collision;
}

inline bool SameVec3(const KQ::Vec3& a, const KQ::Vec3& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}

inline ::testing::AssertionResult SameCollision(const KQ::Collision& a, const KQ::Collision& b)
{
    for (int i = 0; i < 3; ++i)
    {
        if (a.fAngularResponseA[i] != b.fAngularResponseA[i] || a.fAngularResponseB[i] != b.fAngularResponseB[i])
            return ::testing::AssertionFailure() << "angular responses differ";
    }
    if (!SameVec3(a.v3Position, b.v3Position) || !SameVec3(a.v3Normal, b.v3Normal))
        return ::testing::AssertionFailure() << "position or normal differs";
    if (a.fNormalResponseA != b.fNormalResponseA || a.fNormalResponseB != b.fNormalResponseB ||
        a.fRestitution != b.fRestitution || a.fCorrectionSpeed != b.fCorrectionSpeed ||
        a.fImpulse != b.fImpulse || a.fFrictionCoefficient != b.fFrictionCoefficient || a.fTime != b.fTime ||
        a.fIntersectingDepth != b.fIntersectingDepth)
        return ::testing::AssertionFailure() << "a float field differs";
    if (a.nFlags != b.nFlags || a.nPolygonIndex != b.nPolygonIndex || a.nAttributeA != b.nAttributeA ||
        a.nAttributeB != b.nAttributeB)
        return ::testing::AssertionFailure() << "flags, polygon index or attributes differ";
    if (a.pObjectA != b.pObjectA || a.pObjectB != b.pObjectB || a.pNext != b.pNext ||
        a.pCollisionObjectA != b.pCollisionObjectA || a.pCollisionObjectB != b.pCollisionObjectB)
        return ::testing::AssertionFailure() << "a pointer differs";
    return ::testing::AssertionSuccess();
}
inline void ExpectZeroBox(const KQ::AABB& box)
{
    EXPECT_TRUE(Vec3Near(KQ::Vec3(), box.m_v3Centre, 0.0f));
    EXPECT_TRUE(Vec3Near(KQ::Vec3(), box.m_v3HalfExtent, 0.0f));
}

// Any shape with CalculateMass: the results start from values that a forgotten output would leave visible.
template <class Shape>
void ExpectNoMass(const Shape& shape)
{
    float mass = -1.0f;
    KQ::Vec3 centre(1, 1, 1);
    KQ::Mat33 inertia = KQ::k_m33Identity;
    shape.CalculateMass(10.0f, mass, centre, inertia);
    EXPECT_EQ(0.0f, mass);
    EXPECT_TRUE(Vec3Near(KQ::Vec3(), centre, 0.0f));
    EXPECT_TRUE(Mat33Near(KQ::Mat33(), inertia, 0.0f));
}
} // namespace KQTest
