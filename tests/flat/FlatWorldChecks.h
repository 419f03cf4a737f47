// FlatWorldChecks.h
//
// Support for the flat world tests: a fixture that creates the world through PhysicsCreateInstance and destroys
// whatever world is left at the end (so that a failed assertion leaks nothing), and boxes built through the class
// interface and held for the test's scope.
#pragma once
#include "kq/dynamics/DynamicObject.h"
#include "kq/dynamics/Physics.h"
#include "kq/kqflat.h"
#include "support/Held.h"
#include <gtest/gtest.h>
#include <string.h>

namespace FlatTest
{
typedef KQTest::Held<KQ::DynamicObject> HeldBody;

// Ends every world: the one in pPhysics through the flat call, then any the class interface still holds, and
// clears the register.
inline void EndEveryWorld()
{
    PhysicsDestroyInstance();
    KQ::Physics::DestroyInstance();
    pPhysics = nullptr;
}

class FlatWorldTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(nullptr, pPhysics);
        ASSERT_EQ(1, PhysicsCreateInstance());
        ASSERT_NE(nullptr, pPhysics);
    }
    void TearDown() override { EndEveryWorld(); }
};

// Every field of the two records equal, bit for bit (the padding between fields is not compared).
inline ::testing::AssertionResult SameRecord(const KQ::Collision& a, const KQ::Collision& b)
{
    const bool same = memcmp(&a.v3Position, &b.v3Position, sizeof a.v3Position) == 0 &&
                      memcmp(&a.v3Normal, &b.v3Normal, sizeof a.v3Normal) == 0 &&
                      memcmp(a.fAngularResponseA, b.fAngularResponseA, sizeof a.fAngularResponseA) == 0 &&
                      memcmp(&a.fNormalResponseA, &b.fNormalResponseA, sizeof(float)) == 0 &&
                      memcmp(a.fAngularResponseB, b.fAngularResponseB, sizeof a.fAngularResponseB) == 0 &&
                      memcmp(&a.fNormalResponseB, &b.fNormalResponseB, sizeof(float)) == 0 && a.nFlags == b.nFlags &&
                      a.pObjectA == b.pObjectA && a.pObjectB == b.pObjectB && a.pNext == b.pNext &&
                      memcmp(&a.fRestitution, &b.fRestitution, sizeof(float)) == 0 &&
                      memcmp(&a.fCorrectionSpeed, &b.fCorrectionSpeed, sizeof(float)) == 0 &&
                      memcmp(&a.fImpulse, &b.fImpulse, sizeof(float)) == 0 &&
                      memcmp(&a.fFrictionCoefficient, &b.fFrictionCoefficient, sizeof(float)) == 0 &&
                      memcmp(&a.fTime, &b.fTime, sizeof(float)) == 0 &&
                      memcmp(&a.fIntersectingDepth, &b.fIntersectingDepth, sizeof(float)) == 0 &&
                      a.nPolygonIndex == b.nPolygonIndex && a.pCollisionObjectA == b.pCollisionObjectA &&
                      a.pCollisionObjectB == b.pCollisionObjectB && a.nAttributeA == b.nAttributeA &&
                      a.nAttributeB == b.nAttributeB;
    return same ? ::testing::AssertionSuccess() : ::testing::AssertionFailure() << "the records differ";
}

// A box body of the given half extent, centred at the position, outside any world; held by the test.
inline KQ::DynamicObject* NewBox(const KQ::Vec3& position, float halfExtent = 0.5f)
{
    KQ::DynamicObject* pBody = KQ::DynamicObject::CreateNew();
    if (pBody == nullptr)
        return nullptr;
    pBody->InitialiseAsABox(KQ::AABB(KQ::Vec3(), KQ::Vec3(halfExtent, halfExtent, halfExtent)));
    pBody->SetPosition(position);
    return pBody;
}
} // namespace FlatTest
