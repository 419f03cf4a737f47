// Building groups: which group a pair joins, merges and their refusal at the contact limit, the fixed bits and the
// turning round of contacts, the groups and pairs left out, and pools running dry.
#include "kq/dynamics/CollisionGroupMgr.h"
#include "dynamics/PairWorld.h"
#include <gtest/gtest.h>
#include <string>

namespace
{
using KQ::Collision;
using KQ::CollisionGroup;
using KQ::DynamicObject;
using KQ::DynamicObjectPair;
using KQ::Vec3;
using KQTest::PairWorld;

constexpr unsigned int k_nFixedA = KQ::COLLISION_FLAG_A_FIXED_THIS_STEP;
constexpr unsigned int k_nFixedB = KQ::COLLISION_FLAG_B_FIXED_THIS_STEP;

// A body that is not free but keeps its contacts: moving, of infinite mass.
void MakeImmovable(DynamicObject& body)
{
    body.m_nFlags |= DynamicObject::DYNAMIC_OBJECT_FLAG_INFINITE_MASS;
}

// ---- Choosing a pair's group --------------------------------------------------------------------------------------

TEST(CollisionGroupBuild, NewGroupPutsBFirstAndTheNewestGroupFirst)
{
    PairWorld world;
    DynamicObject* pA = world.AddBody();
    DynamicObject* pB = world.AddBody();
    DynamicObject* pC = world.AddBody();
    CollisionGroup* pFirst = world.m_mgr.NewGroup(pA, pB);
    CollisionGroup* pSecond = world.m_mgr.NewGroup(nullptr, pC);
    ASSERT_TRUE(pFirst && pSecond);
    EXPECT_EQ((std::vector<DynamicObject*>{ pB, pA }), PairWorld::Members(*pFirst));
    EXPECT_EQ((std::vector<CollisionGroup*>{ pSecond, pFirst }), world.Groups());
    EXPECT_EQ(pFirst, pA->m_pCollisionGroup);
    EXPECT_EQ(2, pA->m_nRefCount);
    EXPECT_EQ(&world.m_mgr, pFirst->m_pCollisionGroupMgr);
    EXPECT_TRUE(world.CheckManager());
}

enum Outcome
{
    NEW_GROUP,
    GROUP_OF_A,
    GROUP_OF_B
};

// A and B are paired after A was grouped with C and B with D (or both with C), as the row says; every group made
// before holds its first pair's B at the head. A body that is not free is moving with infinite mass, so that its
// contacts stay and only its membership differs. One group is left in every case.
struct ChoiceCase
{
    const char* pName;
    bool bFreeA, bFreeB;
    bool bGroupedA, bGroupedB, bSameGroup;
    Outcome outcome;
    const char* pMembers;       // of the pair's group, from the head: a, b, c, d
};
const ChoiceCase k_choiceCases[] = {
    { "both free, no groups: a new group, b first", true, true, false, false, false, NEW_GROUP, "ba" },
    { "both free, A grouped: B joins at the head", true, true, true, false, false, GROUP_OF_A, "bca" },
    { "both free, B grouped: A joins at the head", true, true, false, true, false, GROUP_OF_B, "adb" },
    { "both free, two groups: merged into A's", true, true, true, true, false, GROUP_OF_A, "bdca" },
    { "both free, one group: that group", true, true, true, true, true, GROUP_OF_A, "acb" },
    { "only A free, no group: a new group of A", true, false, false, false, false, NEW_GROUP, "a" },
    { "only A free, grouped: A's group", true, false, true, false, false, GROUP_OF_A, "ca" },
    { "only B free, no group: a new group of B", false, true, false, false, false, NEW_GROUP, "b" },
    { "only B free, grouped: B's group", false, true, false, true, false, GROUP_OF_B, "db" },
    { "neither free: a group without members", false, false, false, false, false, NEW_GROUP, "" },
};

TEST(CollisionGroupBuild, APairJoinsTheGroupItsFreeBodiesChoose)
{
    for (const ChoiceCase& c : k_choiceCases)
    {
        SCOPED_TRACE(c.pName);
        PairWorld world;
        DynamicObject* pA = world.AddBody();
        DynamicObject* pB = world.AddBody();
        DynamicObject* pC = world.AddBody();
        DynamicObject* pD = world.AddBody();
        if (c.bGroupedA)
            world.AddContact(*world.Pair(*pA, *pC));
        if (c.bGroupedB)
            world.AddContact(*world.Pair(*pB, c.bSameGroup ? *pC : *pD));
        world.EndFinding();
        CollisionGroup* pGroupA = pA->m_pCollisionGroup;
        CollisionGroup* pGroupB = pB->m_pCollisionGroup;
        ASSERT_EQ(c.bGroupedA, pGroupA != nullptr);
        if (!c.bFreeA)
            MakeImmovable(*pA);
        if (!c.bFreeB)
            MakeImmovable(*pB);
        DynamicObjectPair* pPair = world.Pair(*pA, *pB);
        world.AddContact(*pPair);
        world.EndFinding();

        CollisionGroup* pGroup = pPair->m_pCollisionGroup;
        ASSERT_NE(nullptr, pGroup);
        if (c.outcome == GROUP_OF_A)
            EXPECT_EQ(pGroupA, pGroup);
        else if (c.outcome == GROUP_OF_B)
            EXPECT_EQ(pGroupB, pGroup);
        else
            EXPECT_TRUE(pGroup != pGroupA && pGroup != pGroupB);
        std::string members;
        for (DynamicObject* pMember : PairWorld::Members(*pGroup))
            members += pMember == pA ? 'a' : pMember == pB ? 'b' : pMember == pC ? 'c' : 'd';
        EXPECT_EQ(c.pMembers, members);
        EXPECT_EQ(1u, world.Groups().size());
        EXPECT_TRUE(world.CheckManager());
    }
}

// A merge that would bring the group to the manager's contact limit is refused, and nothing changes.
struct MergeCase
{
    const char* pName;
    int nInto, nFrom;           // contact counts, limit 64
    bool bFastInto, bFastFrom;
    bool bMerged;
};
const MergeCase k_mergeCases[] = {
    { "one below the limit", 30, 33, false, false, true },
    { "exactly the limit", 32, 32, false, false, false },
    { "above the limit", 40, 30, false, false, false },
    { "empty groups", 0, 0, false, false, true },
    { "the fast flag of from carries over", 1, 1, false, true, true },
    { "the fast flag of into stays", 1, 1, true, false, true },
};

TEST(CollisionGroupBuild, MergeGroupsRefusesAtTheContactLimit)
{
    for (const MergeCase& c : k_mergeCases)
    {
        SCOPED_TRACE(c.pName);
        PairWorld world;
        DynamicObject* pA = world.AddBody();
        DynamicObject* pB = world.AddBody();
        DynamicObject* pC = world.AddBody();
        world.AddContact(*world.Pair(*pA, *world.AddBody()));
        DynamicObjectPair* pPair = world.Pair(*pB, *pC);
        world.AddContact(*pPair);
        world.EndFinding();
        CollisionGroup* pInto = pA->m_pCollisionGroup;
        CollisionGroup* pFrom = pB->m_pCollisionGroup;
        ASSERT_TRUE(pInto && pFrom && pInto != pFrom);
        const std::vector<DynamicObject*> intoMembers = PairWorld::Members(*pInto);
        pInto->m_nNumCollisions = c.nInto;
        pFrom->m_nNumCollisions = c.nFrom;
        pInto->m_bUseFastSolver = c.bFastInto;
        pFrom->m_bUseFastSolver = c.bFastFrom;
        const int freeGroups = world.FreeGroups();
        CollisionGroup* pResult = world.m_mgr.MergeGroups(pInto, pFrom);
        if (!c.bMerged)
        {
            EXPECT_EQ(nullptr, pResult);
            EXPECT_EQ(pFrom, pB->m_pCollisionGroup);
            EXPECT_EQ(pFrom, pPair->m_pCollisionGroup);
            EXPECT_EQ(c.nInto, pInto->m_nNumCollisions);
            EXPECT_EQ(2u, world.Groups().size());
            EXPECT_TRUE(world.CheckManager());
            continue;
        }
        EXPECT_EQ(pInto, pResult);
        EXPECT_EQ(c.nInto + c.nFrom, pInto->m_nNumCollisions);
        EXPECT_EQ(c.bFastInto || c.bFastFrom, pInto->m_bUseFastSolver != 0);
        EXPECT_EQ(pInto, pB->m_pCollisionGroup);
        EXPECT_EQ(pInto, pPair->m_pCollisionGroup);
        // from's members, from its head on, each pushed at the head of into's list.
        std::vector<DynamicObject*> expected = { pB, pC };
        expected.insert(expected.end(), intoMembers.begin(), intoMembers.end());
        EXPECT_EQ(expected, PairWorld::Members(*pInto));
        EXPECT_EQ(freeGroups + 1, world.FreeGroups());
        EXPECT_EQ(2, pB->m_nRefCount);          // no reference added by the move
        EXPECT_TRUE(world.CheckManager());
    }
}

// Through BuildGroups: the counts of the last build are the ones compared.
TEST(CollisionGroupBuild, APairThatWouldMergeGroupsOverTheLimitStaysUngrouped)
{
    for (int pointsOfB : { 4, 5 })
    {
        SCOPED_TRACE(pointsOfB);
        PairWorld world;
        world.m_mgr.Initialise(&world.m_world.m_globals, 10);     // a merge limit of 10 with room for every contact
        DynamicObject* pA = world.AddBody();
        DynamicObject* pB = world.AddBody();
        world.AddContact(*world.Pair(*pA, *world.AddBody()), KQ::Vec3(), KQ::Vec3(0, 1, 0), 4);
        world.AddContact(*world.Pair(*pB, *world.AddBody()), KQ::Vec3(), KQ::Vec3(0, 1, 0), pointsOfB - 1);
        world.EndFinding();
        ASSERT_EQ(2u, world.Groups().size());
        DynamicObjectPair* pBridge = world.Pair(*pA, *pB);
        world.AddContact(*pBridge);
        world.EndFinding();
        const bool bRefused = 5 + pointsOfB >= 10;
        EXPECT_EQ(bRefused ? 2u : 1u, world.Groups().size());
        EXPECT_EQ(bRefused, pBridge->m_pCollisionGroup == nullptr);
        EXPECT_EQ(bRefused ? 1u : 0u, world.Processed().size());
        EXPECT_TRUE(world.CheckManager());
    }
}

// ---- Fixed sides and turning round ----------------------------------------------------------------------------

enum BodyState
{
    MOVING,
    RESTING,            // no moving-list node, may wake
    STATIC,             // no node, movement-disabled
    MOVING_IMMOVABLE    // a node, infinite mass
};

void SetState(PairWorld& world, DynamicObject& body, BodyState state)
{
    world.SetMoving(body, state == MOVING || state == MOVING_IMMOVABLE);
    if (state == STATIC)
        body.m_nFlags |= DynamicObject::DYNAMIC_OBJECT_FLAG_MOVEMENT_DISABLED;
    if (state == MOVING_IMMOVABLE)
        body.m_nFlags |= DynamicObject::DYNAMIC_OBJECT_FLAG_INFINITE_MASS;
}

struct FixedCase
{
    const char* pName;
    BodyState a, b;
    unsigned int nFlags;        // contact flags besides the type
    bool bFreed, bReversed;
    unsigned int nFixed;        // fixed bits afterwards
};
const FixedCase k_fixedCases[] = {
    { "both moving", MOVING, MOVING, 0, false, false, 0 },
    { "B resting", MOVING, RESTING, 0, false, false, k_nFixedB },
    { "B static", MOVING, STATIC, 0, false, false, k_nFixedB },
    { "B immovable by the contact", MOVING, MOVING, KQ::COLLISION_FLAG_B_IMMOVABLE, false, false, k_nFixedB },
    { "A resting: turned round", RESTING, MOVING, 0, false, true, k_nFixedB },
    { "A static: turned round", STATIC, MOVING, 0, false, true, k_nFixedB },
    { "A immovable by the contact: turned round", MOVING, MOVING, KQ::COLLISION_FLAG_A_IMMOVABLE, false, true,
      k_nFixedB },
    { "both resting: freed", RESTING, STATIC, 0, true, false, 0 },
    { "both immovable: freed", MOVING_IMMOVABLE, RESTING, KQ::COLLISION_FLAG_A_IMMOVABLE, true, false, 0 },
    { "joint row, A resting: turned round, joint kept", RESTING, MOVING, KQ::COLLISION_FLAG_JOINT, false, true,
      k_nFixedB },
    { "joint limit row, A resting", RESTING, MOVING, KQ::COLLISION_FLAG_JOINT_LIMIT, false, true, k_nFixedB },
    { "angular-only row, A resting", RESTING, MOVING, KQ::COLLISION_FLAG_ANGULAR_ONLY, false, true, k_nFixedB },
};

// The same touch seen from the other side: bodies, shapes and attributes exchanged, the normal negated, the A/B bits
// exchanged and the cached responses dropped; a joint row keeps its joint in the shape-A field.
TEST(CollisionGroupBuild, FixedBitsGoOnEveryPointAndOnlyAFixedAIsTurnedRound)
{
    for (const FixedCase& c : k_fixedCases)
    {
        SCOPED_TRACE(c.pName);
        PairWorld world;
        DynamicObject* pA = world.AddBody();
        DynamicObject* pB = world.AddBody();
        SetState(world, *pA, c.a);
        SetState(world, *pB, c.b);
        const bool bJointRow = (c.nFlags & (KQ::COLLISION_FLAG_JOINT | KQ::COLLISION_FLAG_JOINT_LIMIT |
                                            KQ::COLLISION_FLAG_ANGULAR_ONLY)) != 0;
        DynamicObjectPair* pPair = world.Pair(*pA, *pB);
        Collision touch;
        touch.pObjectA = pA;
        touch.pObjectB = pB;
        touch.v3Position = KQ::Vec3(1, 2, 3);
        touch.v3Normal = KQ::Vec3(0.6f, 0.8f, 0.0f);
        touch.pCollisionObjectA = pA->m_pCollisionObject;          // a joint row's joint stands here
        touch.pCollisionObjectB = bJointRow ? nullptr : pB->m_pCollisionObject;
        touch.nAttributeA = 3;
        touch.nAttributeB = 7;
        touch.fAngularResponseA[1] = 0.5f;
        touch.fNormalResponseB = 2.0f;
        touch.nFlags = KQ::COLLISION_TYPE_SHAPE | c.nFlags;
        Collision* pStored = world.m_mgr.AddCollision(*pPair, touch);
        world.m_mgr.AddChainedCollision(*pStored, touch);
        world.m_mgr.AddChainedCollision(*pStored, touch);
        world.EndFinding();

        if (c.bFreed)
        {
            EXPECT_EQ(nullptr, pPair->m_pCollisionList);
            EXPECT_EQ(0, world.m_mgr.m_nNumCollisionsInUse);
            EXPECT_TRUE(world.CheckManager());
            continue;
        }
        ASSERT_EQ(pStored, &pPair->m_pCollisionList->m_data);
        int points = 0;
        for (const Collision* pPoint = pStored; pPoint; pPoint = pPoint->pNext, ++points)
        {
            const bool bSwapped = c.bReversed;
            EXPECT_EQ(bSwapped ? pB : pA, pPoint->pObjectA);
            EXPECT_EQ(bSwapped ? pA : pB, pPoint->pObjectB);
            EXPECT_EQ(bSwapped && !bJointRow ? touch.pCollisionObjectB : touch.pCollisionObjectA,
                      pPoint->pCollisionObjectA);
            EXPECT_EQ(bSwapped && !bJointRow ? touch.pCollisionObjectA : touch.pCollisionObjectB,
                      pPoint->pCollisionObjectB);
            EXPECT_EQ(bSwapped ? 7u : 3u, pPoint->nAttributeA);
            EXPECT_EQ(bSwapped ? 3u : 7u, pPoint->nAttributeB);
            const KQ::Vec3 normal = bSwapped ? -touch.v3Normal : touch.v3Normal;
            EXPECT_TRUE(normal.x == pPoint->v3Normal.x && normal.y == pPoint->v3Normal.y && pPoint->v3Normal.w == 0.0f);
            EXPECT_TRUE(touch.v3Position.x == pPoint->v3Position.x && touch.v3Position.z == pPoint->v3Position.z);
            EXPECT_EQ(bSwapped ? 0.0f : 0.5f, pPoint->fAngularResponseA[1]);
            EXPECT_EQ(bSwapped ? 0.0f : 2.0f, pPoint->fNormalResponseB);
            EXPECT_EQ(c.nFixed, pPoint->nFlags & (k_nFixedA | k_nFixedB));
            const unsigned int immovable = c.nFlags & (KQ::COLLISION_FLAG_A_IMMOVABLE | KQ::COLLISION_FLAG_B_IMMOVABLE);
            const unsigned int expectedImmovable =
                bSwapped && immovable ? immovable ^ (KQ::COLLISION_FLAG_A_IMMOVABLE | KQ::COLLISION_FLAG_B_IMMOVABLE)
                                      : immovable;
            EXPECT_EQ(expectedImmovable,
                      pPoint->nFlags & (KQ::COLLISION_FLAG_A_IMMOVABLE | KQ::COLLISION_FLAG_B_IMMOVABLE));
        }
        EXPECT_EQ(3, points);
        EXPECT_TRUE(world.CheckManager());
    }
}

// ---- What stays out of groups ---------------------------------------------------------------------------------

TEST(CollisionGroupBuild, GhostPairsAndPairsWithoutContactsStayInTheProcessedList)
{
    PairWorld world;
    DynamicObject* pA = world.AddBody();
    DynamicObject* pGhost = world.AddGhost();
    DynamicObjectPair* pGhostPair = world.Pair(*pA, *pGhost);
    world.AddContact(*pGhostPair);
    DynamicObjectPair* pEmpty = world.Pair(*pA, *world.AddBody());
    world.EndFinding();
    EXPECT_TRUE(world.Groups().empty());
    EXPECT_EQ(2u, world.Processed().size());
    EXPECT_EQ(nullptr, pGhostPair->m_pCollisionGroup);
    EXPECT_EQ(nullptr, pEmpty->m_pCollisionGroup);
    EXPECT_NE(nullptr, pGhostPair->m_pCollisionList);
    EXPECT_TRUE(world.CheckManager());
}

// A group whose pairs have lost their contacts goes: members let go, pairs back in the processed list. A pair
// without contacts leaves a group that keeps others.
TEST(CollisionGroupBuild, AGroupLeftWithoutPointsIsDissolved)
{
    PairWorld world;
    DynamicObject* pA = world.AddBody();
    DynamicObject* pB = world.AddBody();
    DynamicObject* pC = world.AddBody();
    DynamicObjectPair* pAB = world.Pair(*pA, *pB);
    DynamicObjectPair* pAC = world.Pair(*pA, *pC);
    world.AddContact(*pAB);
    world.AddContact(*pAC);
    world.EndFinding();
    ASSERT_EQ(1u, world.Groups().size());
    CollisionGroup* pGroup = world.Groups()[0];

    world.m_mgr.FreePairCollisions(*pAB);       // as a second pass may leave it
    world.m_mgr.BuildGroups();
    EXPECT_EQ(nullptr, pAB->m_pCollisionGroup);
    EXPECT_EQ(pGroup, pAC->m_pCollisionGroup);
    EXPECT_EQ(1, pGroup->m_nNumCollisions);
    EXPECT_EQ(3, pGroup->m_nNumObjects);
    EXPECT_TRUE(world.CheckManager());

    world.m_mgr.FreePairCollisions(*pAC);
    world.m_mgr.BuildGroups();
    EXPECT_TRUE(world.Groups().empty());
    EXPECT_EQ(2u, world.Processed().size());
    for (DynamicObject* pBody : { pA, pB, pC })
    {
        EXPECT_EQ(nullptr, pBody->m_pCollisionGroup);
        EXPECT_EQ(1, pBody->m_nRefCount);
    }
    EXPECT_TRUE(world.CheckManager());
}

TEST(CollisionGroupBuild, CountsAreOfPointsAndMembers)
{
    PairWorld world;
    DynamicObject* pA = world.AddBody();
    DynamicObject* pResting = world.AddBody(false);
    world.AddContact(*world.Pair(*pA, *world.AddBody()), KQ::Vec3(), KQ::Vec3(0, 1, 0), 3);
    world.AddContact(*world.Pair(*pA, *pResting), KQ::Vec3(), KQ::Vec3(0, 1, 0), 1);
    world.EndFinding();
    ASSERT_EQ(1u, world.Groups().size());
    EXPECT_EQ(6, world.Groups()[0]->m_nNumCollisions);
    EXPECT_EQ(2, world.Groups()[0]->m_nNumObjects);      // the resting body is no member
    EXPECT_TRUE(world.CheckManager());
}

// ---- Pools running dry ----------------------------------------------------------------------------------------

// 110 separate one-contact pairs need 220 member nodes where the limit gives 200: the first 100 pairs of the processed
// list are grouped, the other 10 stay ungrouped with their contacts, and nothing is corrupted.
TEST(CollisionGroupBuild, PairsThatFindNoMemberNodeStayUngrouped)
{
    KQTest::PairLimits limits;
    limits.nMaxNumCollisions = 200;
    limits.nMaxNumObjectPairs = 200;
    PairWorld world(limits);
    for (int i = 0; i < 110; ++i)
        world.AddContact(*world.Pair(*world.AddBody(), *world.AddBody()));
    world.EndFinding();
    EXPECT_EQ(100u, world.Groups().size());
    ASSERT_EQ(10u, world.Processed().size());
    for (DynamicObjectPair* pPair : world.Processed())
    {
        EXPECT_EQ(nullptr, pPair->m_pObjectA->m_pCollisionGroup);
        EXPECT_NE(nullptr, pPair->m_pCollisionList);
    }
    EXPECT_EQ(0, world.FreeMemberNodes());
    EXPECT_TRUE(world.CheckManager());
    for (CollisionGroup* pGroup : world.Groups())
        pGroup->SortForSolver(false, 1);
    world.m_mgr.Clear(true);
    EXPECT_TRUE(world.CheckManager());
}

// Limits of nothing or next to nothing: separate pairs over several steps find what the pools allow and no more.
TEST(CollisionGroupBuild, TinyLimitsGroupWhatTheyCanAndLeaveTheRest)
{
    const int k_limits[][2] = { { 0, 0 }, { 0, 4 }, { 1, 4 }, { 2, 4 }, { 3, 2 }, { 5, 6 } };
    for (const int* pLimits : k_limits)
    {
        SCOPED_TRACE(testing::Message() << pLimits[0] << " contacts, " << pLimits[1] << " pairs");
        KQTest::PairLimits limits;
        limits.nMaxNumCollisions = pLimits[0];
        limits.nMaxNumObjectPairs = pLimits[1];
        PairWorld world(limits);
        std::vector<DynamicObject*> bodies;
        for (int i = 0; i < 12; ++i)
            bodies.push_back(world.AddBody());
        for (int step = 0; step < 4; ++step)
        {
            for (int i = 0; i < 12; i += 2)
            {
                if (DynamicObjectPair* pPair = bodies[i]->GetPair(*bodies[i + 1], true))
                    world.AddContact(*pPair, Vec3(), Vec3(0, 1, 0), step % 2);
            }
            world.EndFinding();
            int members = 0;
            for (CollisionGroup* pGroup : world.Groups())
            {
                pGroup->SortForSolver(false, step % 2);
                members += pGroup->m_nNumObjects;
            }
            EXPECT_LE(members, pLimits[0]);
            EXPECT_TRUE(world.CheckManager());
            world.m_mgr.Clear(step % 2 == 0);
            EXPECT_TRUE(world.CheckManager());
        }
    }
}

// With a single group left in the pool, a pair that needs a new group stays out; one whose free body can join an
// existing group still finds a node.
TEST(CollisionGroupBuild, APairThatFindsNoGroupStaysUngrouped)
{
    KQTest::PairLimits limits;
    limits.nMaxNumCollisions = 3;
    PairWorld world(limits);
    DynamicObject* pHub = world.AddBody();
    DynamicObjectPair* pFirst = world.Pair(*pHub, *world.AddBody(false));
    world.AddContact(*pFirst);
    world.EndFinding();                  // one group, one member
    ASSERT_EQ(2, world.FreeGroups());
    CollisionGroup* pTaken[2] = { world.m_mgr.NewGroup(nullptr, nullptr), world.m_mgr.NewGroup(nullptr, nullptr) };
    ASSERT_TRUE(pTaken[0] && pTaken[1]);
    EXPECT_EQ(nullptr, world.m_mgr.NewGroup(nullptr, nullptr));
    DynamicObjectPair* pJoining = world.Pair(*pHub, *world.AddBody());
    DynamicObjectPair* pApart = world.Pair(*world.AddBody(), *world.AddBody());
    world.AddContact(*pJoining);
    world.AddContact(*pApart);
    world.EndFinding();                  // the two empty groups are dissolved after the grouping
    EXPECT_EQ(pHub->m_pCollisionGroup, pJoining->m_pCollisionGroup);
    EXPECT_EQ(nullptr, pApart->m_pCollisionGroup);
    EXPECT_EQ(1u, world.Groups().size());
    EXPECT_TRUE(world.CheckManager());
}
} // namespace
