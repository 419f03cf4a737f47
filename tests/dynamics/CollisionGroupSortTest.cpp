// Ordering a group for the solver: the heap sort against std::sort and its fixed order among equal keys, the three
// random draws of every call, pairs by height along the jittered gravity, and members by object number.
#include "kq/dynamics/CollisionGroupMgr.h"
#include "kq/dynamics/PhysicsJoint.h"
#include "kq/maths/RandFunc.h"
#include "dynamics/HeapSort.h"
#include "dynamics/PairWorld.h"
#include "maths/Construct.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <random>

namespace
{
using KQ::CollisionGroup;
using KQ::DynamicObject;
using KQ::DynamicObjectPair;
using KQ::Vec3;
using KQTest::PairWorld;

struct Keyed
{
    float m_fKey;
    int nId;
};

// ---- The heap sort --------------------------------------------------------------------------------------------

TEST(HeapSort, AgreesWithStdSortOnKeysAndKeepsEveryRecord)
{
    std::mt19937 rng(4104);
    int withTies = 0;
    for (int trial = 0; trial < 400; ++trial)
    {
        const int count = trial % 70;
        std::vector<Keyed> records(count);
        const bool bFewKeys = trial % 2 == 0;               // half the trials have many equal keys
        for (int i = 0; i < count; ++i)
        {
            records[i].m_fKey = bFewKeys ? static_cast<float>(rng() % 4) - 1.5f
                                         : std::uniform_real_distribution<float>(-100.0f, 100.0f)(rng);
            records[i].nId = i;
        }
        std::vector<Keyed> expected = records;
        std::sort(expected.begin(), expected.end(), [](const Keyed& a, const Keyed& b) { return a.m_fKey < b.m_fKey; });
        KQ::HeapSort(records.data(), count);
        for (int i = 0; i < count; ++i)
            ASSERT_EQ(expected[i].m_fKey, records[i].m_fKey);
        std::vector<int> ids;
        for (const Keyed& record : records)
            ids.push_back(record.nId);
        std::sort(ids.begin(), ids.end());
        for (int i = 0; i < count; ++i)
            ASSERT_EQ(i, ids[i]);
        withTies += bFewKeys && count > 4;
    }
    EXPECT_GT(withTies, 100);
}

// Equal keys come out in an order fixed by the two comparisons, traced by hand: the right child only when strictly
// greater, and a sift stops at a child that is not greater.
struct TieCase
{
    const char* pName;
    std::vector<float> keys;
    std::vector<int> order;     // ids after the sort
};
const TieCase k_tieCases[] = {
    { "a sift stops at an equal child", { 2, 2, 1 }, { 2, 1, 0 } },
    { "the left child wins a tie", { 1, 2, 2 }, { 0, 2, 1 } },
    { "one record", { 5 }, { 0 } },
};

TEST(HeapSort, EqualKeysComeOutInTheOrderOfItsComparisons)
{
    for (const TieCase& c : k_tieCases)
    {
        SCOPED_TRACE(c.pName);
        std::vector<Keyed> records;
        for (size_t i = 0; i < c.keys.size(); ++i)
            records.push_back({ c.keys[i], static_cast<int>(i) });
        KQ::HeapSort(records.data(), static_cast<int>(records.size()));
        std::vector<int> order;
        for (const Keyed& record : records)
            order.push_back(record.nId);
        EXPECT_EQ(c.order, order);
    }
}

// ---- SortForSolver --------------------------------------------------------------------------------------------

// Groups of every kind: each call draws three numbers, sorted or not, so the draws that follow are the same.
TEST(CollisionGroupSort, EveryCallDrawsThreeRandomNumbers)
{
    PairWorld world;
    world.m_world.m_globals.m_nSlowSolverMaxNumCollisions = 1;    // groups of two contacts are too large
    DynamicObject* pA = world.AddBody();
    world.AddContact(*world.Pair(*pA, *world.AddBody()));
    DynamicObject* pB = world.AddBody();
    world.AddContact(*world.Pair(*pB, *world.AddBody()), Vec3(), Vec3(0, 1, 0), 1);
    world.EndFinding();
    ASSERT_EQ(2u, world.Groups().size());
    CollisionGroup unbound;                     // no settings: sorts nothing
    std::vector<std::pair<CollisionGroup*, int>> calls = {
        { pA->m_pCollisionGroup, 0 }, { pB->m_pCollisionGroup, 0 }, { pB->m_pCollisionGroup, 1 }, { &unbound, 0 },
    };
    ASSERT_FALSE(pA->m_pCollisionGroup->IsTooLargeForSlowSolver());
    ASSERT_TRUE(pB->m_pCollisionGroup->IsTooLargeForSlowSolver());
    KQ::RandFunc::KqRandSeed(99);
    std::vector<unsigned int> reference;
    for (size_t i = 0; i < 3 * calls.size() + 1; ++i)
        reference.push_back(KQ::RandFunc::KqRandInt());
    KQ::RandFunc::KqRandSeed(99);
    for (size_t i = 0; i < calls.size(); ++i)
        calls[i].first->SortForSolver(false, calls[i].second);
    EXPECT_EQ(reference.back(), KQ::RandFunc::KqRandInt());
}

// A stack of bodies, each pair touching at its own height, made in a shuffled order: however the gravity is
// jittered, the pairs come out lowest first. Gravity is turned to run along -x for half the trials.
TEST(CollisionGroupSort, AStacksLowestContactsComeFirst)
{
    std::mt19937 rng(7);
    for (int trial = 0; trial < 40; ++trial)
    {
        SCOPED_TRACE(trial);
        const bool bSideways = trial % 2 == 1;
        PairWorld world;
        world.m_world.m_physics.m_v3Gravity = bSideways ? Vec3(-20.0f, 0.0f, 0.0f) : Vec3(0.0f, -9.81f, 0.0f);
        std::vector<DynamicObject*> stack;
        for (int i = 0; i < 8; ++i)
            stack.push_back(world.AddBody());
        std::vector<int> levels = { 0, 1, 2, 3, 4, 5, 6 };
        std::shuffle(levels.begin(), levels.end(), rng);
        for (int level : levels)
        {
            const float height = static_cast<float>(level) + 0.5f;
            const Vec3 at = bSideways ? Vec3(height, 0.3f, -0.2f) : Vec3(0.3f, height, -0.2f);
            world.AddContact(*world.Pair(*stack[level + 1], *stack[level]), at, Vec3(0, 1, 0), 2);
        }
        world.EndFinding();
        ASSERT_EQ(1u, world.Groups().size());
        CollisionGroup& group = *world.Groups()[0];
        group.SortForSolver(false, 0);
        const std::vector<DynamicObjectPair*> order = PairWorld::Pairs(group.m_pPairList);
        ASSERT_EQ(7u, order.size());
        for (int i = 0; i < 7; ++i)
            EXPECT_EQ(stack[i], order[i]->m_pObjectB);
        EXPECT_TRUE(world.CheckManager());
    }
}

// A pair's key is its mean height over its contacts' first points (chained points do not count); a pair without
// contacts has key 0, between the pairs below and above the origin.
TEST(CollisionGroupSort, PairsAreKeyedByTheMeanHeightOfTheirFirstPoints)
{
    PairWorld world;
    world.m_world.m_physics.m_v3Gravity = Vec3(0, -1, 0);
    DynamicObject* pHub = world.AddBody();
    DynamicObjectPair* pMean = world.Pair(*pHub, *world.AddBody());
    world.AddContact(*pMean, Vec3(0, -9, 0));
    world.AddContact(*pMean, Vec3(0, 13, 0));           // mean 2
    DynamicObjectPair* pChained = world.Pair(*pHub, *world.AddBody());
    KQ::Collision* pHighest = world.AddContact(*pChained, Vec3(0, 3, 0));
    KQ::Collision deep;
    deep.v3Position = Vec3(0, -100, 0);                 // would put the pair first if chained points counted
    world.m_mgr.AddChainedCollision(*pHighest, deep);
    world.m_mgr.AddChainedCollision(*pHighest, deep);
    DynamicObjectPair* pEmpty = world.Pair(*pHub, *world.AddBody());
    world.AddContact(*pEmpty);
    DynamicObjectPair* pLow = world.Pair(*pHub, *world.AddBody());
    world.AddContact(*pLow, Vec3(0, -1, 0));
    world.EndFinding();
    world.m_mgr.FreePairCollisions(*pEmpty);
    CollisionGroup& group = *pHub->m_pCollisionGroup;
    // The jitter moves each component of g = (0, -1, 0) by up to 0.2; with every point on the y axis the keys are
    // the heights times one factor in [0.8, 1.2].
    group.SortForSolver(false, 0);
    EXPECT_EQ((std::vector<DynamicObjectPair*>{ pLow, pEmpty, pMean, pChained }), PairWorld::Pairs(group.m_pPairList));
    EXPECT_TRUE(world.CheckManager());
}

// The scratch is sized from the manager's own pools: a star of four pairs has five members, more than the pair
// limit and the moving limit, and they are all sorted.
TEST(CollisionGroupSort, TheScratchHoldsEveryMemberWhateverTheOtherLimits)
{
    KQTest::PairLimits limits;
    limits.nMaxNumObjectPairs = 4;
    PairWorld world(limits);
    world.m_world.m_globals.m_nMaxNumMovingObjects = 0;
    std::vector<DynamicObject*> bodies;
    for (int i = 0; i < 5; ++i)
        bodies.push_back(world.AddBody());
    for (int i : { 3, 1, 4, 2 })
        world.AddContact(*world.Pair(*bodies[0], *bodies[i]));
    world.EndFinding();
    ASSERT_EQ(1u, world.Groups().size());
    CollisionGroup& group = *world.Groups()[0];
    ASSERT_EQ(5, group.m_nNumObjects);
    EXPECT_GE(world.m_mgr.m_nNumSortRecords, 5);
    group.SortForSolver(false, 0);
    EXPECT_EQ(bodies, PairWorld::Members(group));
    EXPECT_TRUE(world.CheckManager());
}

// Members by object number: all of them in a group the matrix solver takes; in a larger one only in the second
// pass, and then only the jointed ones, placed first, the others following in their order.
class MemberSortTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_pOutsider = m_world.AddBody(false);
        for (int i = 0; i < 5; ++i)
            m_members.push_back(m_world.AddBody());
        // A ring of pairs made in an order that leaves the member list unsorted.
        for (int i : { 3, 0, 4, 2, 1 })
            m_world.AddContact(*m_world.Pair(*m_members[i], *m_members[(i + 1) % 5]));
        m_world.EndFinding();
        ASSERT_EQ(1u, m_world.Groups().size());
        m_pGroup = m_world.Groups()[0];
        ASSERT_EQ(5, m_pGroup->m_nNumObjects);
        std::vector<int> numbers = MemberNumbers();
        ASSERT_FALSE(std::is_sorted(numbers.begin(), numbers.end()));
        // Member 3 owns a joint to the world; member 1 is body B of the outsider's joint.
        Link(*m_members[3], nullptr);
        Link(*m_pOutsider, m_members[1]);
    }

    // A joint of owner to other, linked as AddJoint links it.
    static void Link(DynamicObject& owner, DynamicObject* pOther)
    {
        KQ::PhysicsJoint* pJoint = KQ::ConstructNew<KQ::PhysicsJoint>();
        ASSERT_NE(nullptr, pJoint);
        pJoint->m_pObjectA = &owner;
        pJoint->m_pObjectB = pOther;
        owner.m_jointList.Append(pJoint);
        if (!pOther)
            return;
        void* pBlock = KQ::MemoryMgr::Alloc(sizeof(DynamicObject::JointReference), 16);
        ASSERT_NE(nullptr, pBlock);
        DynamicObject::JointReference* pNode = new (pBlock) DynamicObject::JointReference{ pJoint, nullptr };
        pOther->m_referencingJoints.m_pHead = pNode;
        pOther->m_referencingJoints.m_pTail = pNode;
    }

    std::vector<int> MemberNumbers() const
    {
        std::vector<int> numbers;
        for (DynamicObject* pBody : PairWorld::Members(*m_pGroup))
            numbers.push_back(pBody->m_nObjectNumber);
        return numbers;
    }

    PairWorld m_world;
    DynamicObject* m_pOutsider = nullptr;
    std::vector<DynamicObject*> m_members;
    CollisionGroup* m_pGroup = nullptr;
};

TEST_F(MemberSortTest, AGroupTheMatrixSolverTakesHasAllItsMembersSorted)
{
    m_pGroup->SortForSolver(false, 0);
    std::vector<int> expected;
    for (DynamicObject* pBody : m_members)
        expected.push_back(pBody->m_nObjectNumber);
    EXPECT_EQ(expected, MemberNumbers());
    EXPECT_TRUE(m_world.CheckManager());
}

TEST_F(MemberSortTest, ALargerGroupIsLeftAsItIsInTheFirstPass)
{
    m_pGroup->m_bUseFastSolver = 1;
    const std::vector<int> before = MemberNumbers();
    const std::vector<DynamicObjectPair*> pairs = PairWorld::Pairs(m_pGroup->m_pPairList);
    m_pGroup->SortForSolver(false, 0);
    EXPECT_EQ(before, MemberNumbers());
    EXPECT_EQ(pairs, PairWorld::Pairs(m_pGroup->m_pPairList));
}

TEST_F(MemberSortTest, ALargerGroupPutsItsJointedMembersFirstInTheSecondPass)
{
    m_pGroup->m_bUseFastSolver = 1;
    std::vector<int> expected = { m_members[1]->m_nObjectNumber, m_members[3]->m_nObjectNumber };
    for (int number : MemberNumbers())
    {
        if (number != expected[0] && number != expected[1])
            expected.push_back(number);
    }
    const std::vector<DynamicObjectPair*> pairs = PairWorld::Pairs(m_pGroup->m_pPairList);
    m_pGroup->SortForSolver(false, 1);
    EXPECT_EQ(expected, MemberNumbers());
    EXPECT_EQ(pairs, PairWorld::Pairs(m_pGroup->m_pPairList));      // pairs are sorted only for the matrix solver
    EXPECT_TRUE(m_world.CheckManager());
}
} // namespace
