// The height-sorted iterative path on hand-built groups: the sort items and their order, the sweeps of the plain
// kernel, and the side each propagated application holds fixed, with its scales, recorded through the world's
// kernel pointers.
#include "kq/dynamics/Physics.h"
#include "kq/dynamics/Globals.h"
#include "kq/dynamics/ImpulseFunctions.h"
#include "kq/maths/RandFunc.h"
#include "dynamics/GroupTestSupport.h"
#include "dynamics/HeapSort.h"
#include "dynamics/TestWorld.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
using KQ::Collision;
using KQ::CollisionGroup;
using KQ::DynamicObject;
using KQ::Physics;
using KQ::Vec3;
using KQTest::EndFinding;
using KQTest::KernelCall;
using KQTest::KernelRecorder;
using KQTest::TestWorld;
using KQTest::Touch;

// The points of a stack of four on a resting ground, two of them chained to their contact, sorted: every point
// appears once, lowest first, and the list took exactly three random draws.
TEST(SortedList, PointsAreSortedLowestFirstAfterThreeDraws)
{
    TestWorld world;
    ASSERT_NE(nullptr, world.Get());
    DynamicObject* pBelow = world.AddSphere(Vec3(0, 0, 0), false);
    std::vector<Collision*> points;
    for (int i = 1; i <= 4; ++i)
    {
        DynamicObject* pBody = world.AddSphere(Vec3(0, static_cast<float>(i), 0), true);
        const float y = static_cast<float>(i) - 0.5f;
        const std::vector<Vec3> chained = (i % 2) ? std::vector<Vec3>{ Vec3(0.25f, y + 0.1f, 0) } : std::vector<Vec3>{};
        Collision* pContact = KQTest::StoreContact(*world, *pBody->GetPair(*pBelow, true), Vec3(0, y, 0),
                                                   KQ::k_v3UnitY, 0, chained);
        for (Collision* pPoint = pContact; pPoint; pPoint = pPoint->pNext)
            points.push_back(pPoint);
        pBelow = pBody;
    }
    EndFinding(*world);
    CollisionGroup& group = *pBelow->m_pCollisionGroup;
    ASSERT_EQ(6, group.m_nNumCollisions);
    KQ::RandFunc::KqRandSeed(7);
    for (int i = 0; i < 3; ++i)
        KQ::RandFunc::KqRandInt();
    const unsigned int fourth = KQ::RandFunc::KqRandInt();
    KQ::RandFunc::KqRandSeed(7);
    Physics::HeapSortItem items[8];
    world->InitialiseSortedList(group, items, 8);
    EXPECT_EQ(fourth, KQ::RandFunc::KqRandInt());
    for (int i = 6; i < 8; ++i)
        EXPECT_EQ(nullptr, items[i].m_pCollision) << "item " << i;
    KQ::HeapSort(items, 6);
    std::vector<Collision*> sorted;
    for (int i = 0; i < 6; ++i)
    {
        sorted.push_back(items[i].m_pCollision);
        if (i > 0)
        {
            EXPECT_LT(items[i - 1].m_pCollision->v3Position.y, items[i].m_pCollision->v3Position.y);
        }
    }
    EXPECT_TRUE(std::is_permutation(points.begin(), points.end(), sorted.begin()));
    // Fewer items than points: the first of the walk only.
    Physics::HeapSortItem few[2];
    world->InitialiseSortedList(group, few, 2);
    EXPECT_NE(nullptr, few[0].m_pCollision);
    EXPECT_NE(nullptr, few[1].m_pCollision);
}

// Backward then forward with the plain kernel, as many times as asked; empty items are passed over.
TEST(SortedList, TheCollisionSweepsRunBackThenForward)
{
    TestWorld world;
    ASSERT_NE(nullptr, world.Get());
    DynamicObject* pGround = world.AddSphere(Vec3(0, 0, 0), false);
    DynamicObject* pA = world.AddSphere(Vec3(0, 1, 0), true);
    DynamicObject* pB = world.AddSphere(Vec3(3, 1, 0), true);
    Collision* c1 = Touch(*world, *pA, *pGround, Vec3(0, 0.5f, 0), KQ::k_v3UnitY);
    Collision* c2 = Touch(*world, *pB, *pGround, Vec3(3, 0.5f, 0), KQ::k_v3UnitY);
    EndFinding(*world);
    KernelRecorder::Install(*world);
    KQ::g_fAngularImpulseScale = 0.5f;
    Physics::HeapSortItem items[3] = { { 0.0f, c1 }, { 0.0f, nullptr }, { 0.0f, c2 } };
    world->ApplySortedCollisionImpulses(items, 3, 2, world->m_v3Gravity);
    std::vector<Collision*> order;
    for (const KernelCall& call : KernelRecorder::s_calls)
    {
        order.push_back(call.pPoint);
        EXPECT_EQ('c', call.cKernel);
        EXPECT_EQ(1.0f, call.fAngularScale);
    }
    EXPECT_EQ((std::vector<Collision*>{ c2, c1, c1, c2, c2, c1, c1, c2 }), order);
    EXPECT_EQ(1.0f, KQ::g_fAngularImpulseScale);
}

// One contact of each kind the propagated sweeps tell apart, with gravity (0, -10, 0) and so a level band of 2:
//   ground: a body on a resting ground, normal up: the ground is held in the forward sweeps only;
//   under: a moving body below another, normal down: the lower is held, forward and backward;
//   side: a level normal: never applied;
//   joint: a bilateral row below both bodies' origins: each side held in turn, at half the factor.
class SortedPropagation : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(nullptr, m_world.Get());
        m_world->SetGravity(Vec3(0, -10, 0));
        DynamicObject* pGround = m_world.AddSphere(Vec3(0, 0, 0), false);
        DynamicObject* pOnGround = m_world.AddSphere(Vec3(0, 1, 0), true);
        DynamicObject* pLower = m_world.AddSphere(Vec3(5, 1, 0), true);
        DynamicObject* pUpper = m_world.AddSphere(Vec3(5, 2, 0), true);
        DynamicObject* pLeft = m_world.AddSphere(Vec3(10, 1, 0), true);
        DynamicObject* pRight = m_world.AddSphere(Vec3(11, 1, 0), true);
        DynamicObject* pHungA = m_world.AddSphere(Vec3(20, 10, 0), true);
        DynamicObject* pHungB = m_world.AddSphere(Vec3(21, 10, 0), true);
        m_pGround = Touch(*m_world, *pOnGround, *pGround, Vec3(0, 0.5f, 0), KQ::k_v3UnitY);
        m_pUnder = Touch(*m_world, *pLower, *pUpper, Vec3(5, 1.5f, 0), -KQ::k_v3UnitY);
        m_pSide = Touch(*m_world, *pLeft, *pRight, Vec3(10.5f, 1, 0), KQ::k_v3UnitX);
        m_pJoint = Touch(*m_world, *pHungA, *pHungB, Vec3(20.5f, 9, 0), KQ::k_v3UnitX,
                         KQ::COLLISION_FLAG_JOINT | KQ::COLLISION_FLAG_BILATERAL);
        EndFinding(*m_world);
        pLeft->m_nFlags |= DynamicObject::DYNAMIC_OBJECT_FLAG_LAYER_FROZEN;     // left over by an earlier pass
        KernelRecorder::Install(*m_world);
    }

    TestWorld m_world;
    Collision* m_pGround = nullptr;
    Collision* m_pUnder = nullptr;
    Collision* m_pSide = nullptr;
    Collision* m_pJoint = nullptr;
};

TEST_F(SortedPropagation, EachContactHoldsTheSideBelowAlongGravity)
{
    Physics::HeapSortItem items[4] = { { 0, m_pGround }, { 0, m_pUnder }, { 0, m_pSide }, { 0, m_pJoint } };
    KQ::g_fAngularImpulseScale = 0.5f;
    m_world->ApplySortedPropagatedImpulses(items, 4, 3, m_world->m_v3Gravity);
    // s = -1 over the smaller radius r: x = 1/r - 0.5 sets the scale k = 9/(x⁴ + 10) + 0.1.
    const float x = 1.0f / m_pGround->pObjectA->m_fRadius - 0.5f;
    const float k = 9.0f / (x * x * x * x + 10.0f) + 0.1f;
    struct Expected { Collision* pPoint; bool bFrozenA; bool bFrozenB; float fNormalScale; float fFrictionScale;
                      float fAngular; float fCorrection; };
    auto forward = [&](float factor, float angular, float correction) {
        const float n = k * factor;
        const float j = k * factor * 0.5f;
        return std::vector<Expected>{ { m_pGround, false, true, n, 0.4f * n, angular, correction },
                                      { m_pUnder, true, false, n, 0.4f * n, angular, correction },
                                      { m_pJoint, false, true, j, 0.4f * j, angular, correction },
                                      { m_pJoint, true, false, j, 0.4f * j, angular, correction } };
    };
    std::vector<Expected> expected;
    for (float angular : { 1.05f, 0.65f })
    {
        const std::vector<Expected> sweep = forward(0.25f, angular, 3.5f);
        expected.insert(expected.end(), sweep.begin(), sweep.end());
        expected.push_back({ m_pUnder, true, false, 0.3f, 0.0f, angular, 0.05f });
    }
    const std::vector<Expected> last = forward(0.65f, 0.05f, 0.05f);
    expected.insert(expected.end(), last.begin(), last.end());
    const std::vector<KernelCall>& calls = KernelRecorder::s_calls;
    ASSERT_EQ(expected.size(), calls.size());
    for (size_t i = 0; i < calls.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ('p', calls[i].cKernel);
        EXPECT_EQ(expected[i].pPoint, calls[i].pPoint);
        EXPECT_EQ(expected[i].bFrozenA, calls[i].bFrozenA);
        EXPECT_EQ(expected[i].bFrozenB, calls[i].bFrozenB);
        EXPECT_FLOAT_EQ(expected[i].fNormalScale, calls[i].fNormalScale);
        EXPECT_FLOAT_EQ(expected[i].fFrictionScale, calls[i].fFrictionScale);
        EXPECT_FLOAT_EQ(expected[i].fAngular, calls[i].fAngularScale);
        EXPECT_FLOAT_EQ(expected[i].fCorrection, calls[i].fCorrectionScale);
    }
    for (Collision* pContact : { m_pGround, m_pUnder, m_pSide, m_pJoint })
    {
        EXPECT_FALSE(KernelRecorder::Frozen(pContact->pObjectA));
        EXPECT_FALSE(KernelRecorder::Frozen(pContact->pObjectB));
    }
    EXPECT_EQ(1.0f, KQ::g_fAngularImpulseScale);
    EXPECT_EQ(1.0f, KQ::g_fTargetSpeedCorrectionScale);
}

// A joint row above both origins is worked only by the backward sweeps, each side held in turn at 0.15.
TEST_F(SortedPropagation, AJointRowAboveItsBodiesIsWorkedBackward)
{
    m_pJoint->v3Position = Vec3(20.5f, 11, 0);
    Physics::HeapSortItem items[1] = { { 0, m_pJoint } };
    m_world->ApplySortedPropagatedImpulses(items, 1, 3, m_world->m_v3Gravity);
    const std::vector<KernelCall>& calls = KernelRecorder::s_calls;
    ASSERT_EQ(4u, calls.size());
    for (size_t i = 0; i < calls.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(i % 2 == 0, calls[i].bFrozenA);
        EXPECT_EQ(i % 2 == 1, calls[i].bFrozenB);
        EXPECT_EQ(0.15f, calls[i].fNormalScale);
        EXPECT_EQ(0.0f, calls[i].fFrictionScale);
    }
}
} // namespace
