// Collision finding driven directly on a set-up world: every overlapping pair of a moving body found once per step
// and never a body with itself, against a brute-force scan, on each kind of index; the grid's largest-first order;
// the wake rule case by case; the pair test's first body, filter and host callback; the second pass's re-tests;
// joints kept apart and joint rows once per step; a starved world with two pairs and 70 contacts; the stamp wrap.
#include "kq/dynamics/Physics.h"
#include "kq/collision/CollisionObjectCombo.h"
#include "kq/collision/CollisionObjectSphere.h"
#include "kq/dynamics/CollisionGroupMgr.h"
#include "kq/dynamics/Globals.h"
#include "kq/dynamics/PhysicsJoint.h"
#include "dynamics/BodyTestSupport.h"
#include "dynamics/CollisionFindingSupport.h"
#include "dynamics/TestWorld.h"
#include "support/Held.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <memory>

namespace
{
using KQ::Collision;
using KQ::DynamicObject;
using KQ::DynamicObjectPair;
using KQ::Physics;
using KQ::Vec3;
using KQTest::TestWorld;

constexpr float k_fDt = 1.0f / 30.0f;
constexpr unsigned int k_nJointRow =
    KQ::COLLISION_FLAG_JOINT | KQ::COLLISION_FLAG_JOINT_LIMIT | KQ::COLLISION_FLAG_ANGULAR_ONLY;

bool Overlap(const KQ::AABB& a, const KQ::AABB& b)
{
    for (int i = 0; i < 3; ++i)
    {
        if (std::fabs(a.m_v3Centre[i] - b.m_v3Centre[i]) > a.m_v3HalfExtent[i] + b.m_v3HalfExtent[i])
            return false;
    }
    return true;
}

bool Joins(const DynamicObjectPair& pair, const DynamicObject* pOne, const DynamicObject* pOther)
{
    return (pair.m_pObjectA == pOne && pair.m_pObjectB == pOther) ||
           (pair.m_pObjectA == pOther && pair.m_pObjectB == pOne);
}

int CountJoining(const std::vector<DynamicObjectPair*>& pairs, const DynamicObject* pOne, const DynamicObject* pOther)
{
    int count = 0;
    for (const DynamicObjectPair* pPair : pairs)
        count += Joins(*pPair, pOne, pOther) ? 1 : 0;
    return count;
}

// The prediction and start of a step, as the step does them before its first pass.
void StartStep(Physics& physics)
{
    ++physics.m_nFrameCounter;
    for (DynamicObject* pBody : KQTest::MovingBodies(physics))
    {
        pBody->Update(k_fDt);
        pBody->UpdatePreviousVelocities();
    }
    physics.m_pCollisionGroupMgr->Clear(true);
}

// A gravity-free world of spheres of several sizes flying about a box, bouncing off its walls, nothing solved.
void FlySpheres(Physics::SpacialDivisionType type)
{
    KQTest::WorldLimits limits;
    limits.nMaxNumCollisions = 1024;
    limits.nMaxNumObjectPairs = 1024;
    TestWorld world(type, limits);
    ASSERT_NE(nullptr, world.Get());
    world->SetGravity(Vec3());
    KQTest::RandomMotion numbers(2024u);
    for (int i = 0; i < 24; ++i)
    {
        DynamicObject* pBody = world.AddSphere(numbers.InBox(5.0f), true, numbers.In(0.3f, 1.2f));
        pBody->m_v3LinearVelocity = numbers.InBox(6.0f);
    }
    const std::vector<DynamicObject*> bodies = KQTest::WorldBodies(*world);
    int found = 0;
    for (int step = 0; step < 90; ++step)
    {
        SCOPED_TRACE(step);
        StartStep(*world);
        world->FindCollisions(k_fDt, 0);
        std::vector<DynamicObjectPair*> pairs = KQTest::WorldPairs(*world);
        for (size_t i = 0; i < bodies.size(); ++i)
        {
            ASSERT_EQ(0, CountJoining(pairs, bodies[i], bodies[i]));
            for (size_t j = i + 1; j < bodies.size(); ++j)
            {
                const int count = CountJoining(pairs, bodies[i], bodies[j]);
                ASSERT_LE(count, 1);
                ASSERT_EQ(Overlap(bodies[i]->m_worldAABB, bodies[j]->m_worldAABB) ? 1 : 0, count);
                found += count;
            }
        }
        world->FindCollisions(k_fDt, 1);
        EXPECT_EQ(pairs.size(), KQTest::WorldPairs(*world).size());
        for (DynamicObject* pBody : bodies)
        {
            pBody->ApplyNextFrame();
            const Vec3& p = pBody->m_frame.m_v3Translation;
            for (int axis = 0; axis < 3; ++axis)
            {
                if (std::fabs(p[axis]) > 6.0f && p[axis] * pBody->m_v3LinearVelocity[axis] > 0.0f)
                    pBody->m_v3LinearVelocity[axis] = -pBody->m_v3LinearVelocity[axis];
            }
        }
    }
    EXPECT_GT(found, 300);                  // enough overlaps to mean something
}

// ---- Pairs --------------------------------------------------------------------------------------------------------

TEST(FindCollisions, EveryOverlappingPairIsFoundOnceAndNoBodyWithItselfInAnOctree)
{
    FlySpheres(Physics::SPACIAL_DIVISION_TYPE_OCTREE);
}

TEST(FindCollisions, EveryOverlappingPairIsFoundOnceAndNoBodyWithItselfInACompressedOctree)
{
    FlySpheres(Physics::SPACIAL_DIVISION_TYPE_COCTREE);
}

TEST(FindCollisions, EveryOverlappingPairIsFoundOnceAndNoBodyWithItselfInAGrid)
{
    FlySpheres(Physics::SPACIAL_DIVISION_TYPE_GRID_XZ);
}

// A world without an index files nothing and finds no pair, but its joints still make their rows.
TEST(FindCollisions, AWorldWithoutAnIndexFindsNoPairsButMakesJointRows)
{
    TestWorld world(static_cast<Physics::SpacialDivisionType>(7));
    ASSERT_NE(nullptr, world.Get());
    ASSERT_EQ(nullptr, world->m_pSpaceDivision);
    DynamicObject* pA = world.AddSphere(Vec3(0, 0, 0), true);
    DynamicObject* pB = world.AddSphere(Vec3(0.5f, 0, 0), true);
    DynamicObject* pC = world.AddSphere(Vec3(0, 0.5f, 0), true);
    KQ::PhysicsJoint* pJoint = pA->AddJoint(pB);
    ASSERT_NE(nullptr, pJoint);
    pJoint->InitialiseBallAndSocket(Vec3(0.25f, 0, 0), Vec3(1, 0, 0), FLT_MAX);
    StartStep(*world);
    world->FindCollisions(k_fDt, 0);
    const std::vector<DynamicObjectPair*> pairs = KQTest::WorldPairs(*world);
    ASSERT_EQ(1u, pairs.size());
    EXPECT_TRUE(Joins(*pairs[0], pA, pB));
    EXPECT_EQ(0, CountJoining(pairs, pA, pC));
    for (const Collision* pContact : KQTest::StoredContacts(*pairs[0]))
        EXPECT_NE(0u, pContact->nFlags & k_nJointRow);
}

// ---- Grid order ---------------------------------------------------------------------------------------------------

struct SortCase
{
    const char* pName;
    Physics::SpacialDivisionType nType;
    bool bKeyOnZ;           // the grid's second key axis is z, else y
    bool bSorted;
};

const SortCase k_sortCases[] = {
    { "grid x-y: y and x", Physics::SPACIAL_DIVISION_TYPE_GRID_XY, false, true },
    { "grid y-z: y and x", Physics::SPACIAL_DIVISION_TYPE_GRID_YZ, false, true },
    { "grid x-z: z and x", Physics::SPACIAL_DIVISION_TYPE_GRID_XZ, true, true },
    { "octree: not sorted", Physics::SPACIAL_DIVISION_TYPE_OCTREE, false, false },
};

// Keys 3, 1, 2, 2 for a, b, c, d give a, d, c, b: a later equal key goes before the earlier one. The axis not in the
// key is longer than any key.
TEST(FindCollisions, AGridSortsTheMovingListByTheLargerOfTwoHalfExtents)
{
    for (const SortCase& c : k_sortCases)
    {
        SCOPED_TRACE(c.pName);
        TestWorld world(c.nType);
        ASSERT_NE(nullptr, world.Get());
        std::vector<DynamicObject*> bodies;
        const float keys[4] = { 3.0f, 1.0f, 2.0f, 2.0f };
        for (int i = 0; i < 4; ++i)
        {
            const Vec3 half = c.bKeyOnZ ? Vec3(0.1f, 7.0f, keys[i]) : Vec3(0.1f, keys[i], 7.0f);
            DynamicObject* pBody = world.Hold(DynamicObject::CreateNew());
            pBody->InitialiseAsABox(KQ::AABB(Vec3(), half));
            pBody->SetPosition(Vec3(20.0f * float(i) - 30.0f, 0, 0));
            world->AddDynamicObject(pBody, true);
            bodies.push_back(pBody);
        }
        StartStep(*world);
        world->FindCollisions(k_fDt, 0);
        const std::vector<DynamicObject*> expected =
            c.bSorted ? std::vector<DynamicObject*>{ bodies[0], bodies[3], bodies[2], bodies[1] } : bodies;
        EXPECT_EQ(expected, KQTest::MovingBodies(*world));
        EXPECT_EQ(expected.back(), world->m_movingList.m_pTail->m_data);
        // The list's links are whole: a body leaving from the middle leaves the rest in order.
        bodies[2]->SetToResting();
        EXPECT_EQ(3u, KQTest::MovingBodies(*world).size());
    }
}

// ---- The wake rule --------------------------------------------------------------------------------------------------

struct WakeCase
{
    const char* pName;
    bool bPropagation;
    float fMovementPerMass;     // of the resting body when it is hit
    int nPrefill;               // contacts in use before the pass (of 1024; the hit stores one more)
    bool bUpdateDisabled;
    bool bWoken;
    float fTimer;               // afterwards; the resting body starts at 9
    int nUpdates;
};

const WakeCase k_wakeCases[] = {
    { "hit hard, pool free: woken with 0.6 t on its timer", true, 1.25f, 0, false, true, 0.3f, 1 },
    { "hit very hard: woken, the timer as entry leaves it", true, 2.0f, 0, false, true, 0.0f, 1 },
    { "movement not above mass: stays, forgets its movement", true, 1.0f, 0, false, false, 9.0f, 0 },
    { "half the pool in use: stays", true, 1.25f, 511, false, false, 9.0f, 0 },
    { "just under half in use: woken", true, 1.25f, 510, false, true, 0.3f, 1 },
    { "updates disabled: woken, not updated", true, 1.25f, 0, true, true, 0.3f, 0 },
    { "without propagation: woken whatever its movement", false, 0.0f, 0, false, true, 0.0f, 0 },
};

// A moving sphere overlapping a resting one, which in turn overlaps a third, far from the first: the resting body
// is queued by the hit, and once admitted it queries too and finds the third.
class WakeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_pWorld.reset();           // the one world of the process: the last one goes first
        KQTest::WorldLimits limits;
        limits.nMaxNumCollisions = 1024;
        m_pWorld = std::make_unique<TestWorld>(Physics::SPACIAL_DIVISION_TYPE_OCTREE, limits);
        TestWorld& world = *m_pWorld;
        ASSERT_NE(nullptr, world.Get());
        world->SetGravity(Vec3());
        m_pMoving = world.AddSphere(Vec3(0, 0, 0), true);
        m_pResting = KQTest::ProbeBody::CreateNew();
        world.Hold(m_pResting);
        m_pResting->InitialiseAsASphere(Vec3(), 0.5f);
        m_pResting->SetPosition(Vec3(0.9f, 0, 0));
        world->AddDynamicObject(m_pResting, false);
        m_pThird = world.AddSphere(Vec3(1.8f, 0, 0), false);
        m_pFar = world.AddSphere(Vec3(50, 0, 0), false);
        m_pFarther = world.AddSphere(Vec3(60, 0, 0), false);
    }
    void Prefill(int count)
    {
        DynamicObjectPair* pPair = m_pFar->GetPair(*m_pFarther, true);
        ASSERT_NE(nullptr, pPair);
        for (int i = 0; i < count; ++i)
            ASSERT_NE(nullptr, m_pWorld->AddContact(*pPair));
    }

    std::unique_ptr<TestWorld> m_pWorld;
    DynamicObject* m_pMoving = nullptr;
    KQTest::ProbeBody* m_pResting = nullptr;
    DynamicObject* m_pThird = nullptr;
    DynamicObject* m_pFar = nullptr;
    DynamicObject* m_pFarther = nullptr;
};

TEST_F(WakeTest, ARestingBodyHitIsWokenByTheRuleAndJoinsThePass)
{
    for (const WakeCase& c : k_wakeCases)
    {
        SCOPED_TRACE(c.pName);
        SetUp();
        Physics& world = **m_pWorld;
        if (!c.bPropagation)
            world.m_nFlags &= ~Physics::PHYSICS_FLAG_MOVEMENT_PROPAGATION;
        Prefill(c.nPrefill);
        m_pMoving->m_fMovement = 0.0f;
        m_pResting->m_fMovement = c.fMovementPerMass * m_pResting->m_fMass;
        m_pResting->m_fRestTimer = 9.0f;
        if (c.bUpdateDisabled)
            m_pResting->m_nFlags |= DynamicObject::DYNAMIC_OBJECT_FLAG_UPDATE_DISABLED;
        ++world.m_nFrameCounter;
        world.FindCollisions(k_fDt, 0);
        EXPECT_EQ(c.bWoken, m_pResting->m_pMovingListNode != nullptr);
        EXPECT_NEAR(c.fTimer, m_pResting->m_fRestTimer, 1e-6f);
        EXPECT_EQ(c.nUpdates, m_pResting->m_nUpdates);
        EXPECT_EQ(c.bWoken, m_pResting->GetPair(*m_pThird, false) != nullptr);
        if (c.bPropagation && !c.bWoken)
        {
            EXPECT_EQ(0.0f, m_pResting->m_fMovement);
        }
        EXPECT_EQ(0u, m_pResting->m_nFlags & DynamicObject::DYNAMIC_OBJECT_FLAG_QUEUED);
        EXPECT_EQ(nullptr, world.m_pWakeList);
        m_pWorld.reset();
    }
}

// The half-pool comparison holds for limits near the largest int, where 200 times the count would not fit an int.
TEST_F(WakeTest, TheHalfPoolRuleHoldsForTheLargestLimits)
{
    Physics& world = **m_pWorld;
    KQ::CollisionGroupMgr& mgr = *world.m_pCollisionGroupMgr;
    const int limit = world.m_pGlobals->m_nMaxNumCollisions;
    constexpr int k_nPretended = 20000000;
    world.m_pGlobals->m_nMaxNumCollisions = INT_MAX;
    mgr.m_nNumCollisionsInUse += k_nPretended;
    m_pResting->m_fMovement = 1.25f * m_pResting->m_fMass;
    ++world.m_nFrameCounter;
    world.FindCollisions(k_fDt, 0);
    mgr.m_nNumCollisionsInUse -= k_nPretended;
    world.m_pGlobals->m_nMaxNumCollisions = limit;
    EXPECT_NE(nullptr, m_pResting->m_pMovingListNode);
}

// ---- The pair test ------------------------------------------------------------------------------------------------

// The querying body is made first, so it has the smaller object number: the pair is its (A), the contact is the
// other's (F), in world space with its normal from S towards F.
TEST_F(WakeTest, TheBodyWithTheLargerNumberIsTheContactsFirstBody)
{
    Physics& world = **m_pWorld;
    ASSERT_LT(m_pMoving->m_nObjectNumber, m_pResting->m_nObjectNumber);
    KQTest::OfferLog log(world);
    std::vector<std::pair<DynamicObject*, DynamicObject*>> asked;
    static std::vector<std::pair<DynamicObject*, DynamicObject*>>* s_pAsked = nullptr;
    s_pAsked = &asked;
    world.m_pDynamicVsDynamicCollisionTestCallBack = [](DynamicObject& first, DynamicObject& second) {
        s_pAsked->push_back({ &first, &second });
        return true;
    };
    ++world.m_nFrameCounter;
    world.FindCollisions(k_fDt, 0);
    DynamicObjectPair* pPair = m_pMoving->GetPair(*m_pResting, false);
    ASSERT_NE(nullptr, pPair);
    EXPECT_EQ(m_pMoving, pPair->m_pObjectA);
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(m_pResting, asked[0].first);
    EXPECT_EQ(m_pMoving, asked[0].second);
    ASSERT_FALSE(log.m_chains.empty());
    const Collision& contact = log.m_chains[0][0];
    EXPECT_EQ(m_pResting, contact.pObjectA);
    EXPECT_EQ(m_pMoving, contact.pObjectB);
    const Vec3 fromSToF = m_pResting->m_frame.m_v3Translation - m_pMoving->m_frame.m_v3Translation;
    EXPECT_GT(Dot(contact.v3Normal, GetNormalised(fromSToF)), 0.999f);
    world.m_pDynamicVsDynamicCollisionTestCallBack = nullptr;
}

TEST_F(WakeTest, TheHostsPairCallbackCanRefuseThePairTest)
{
    Physics& world = **m_pWorld;
    KQTest::OfferLog log(world);
    world.m_pDynamicVsDynamicCollisionTestCallBack = [](DynamicObject&, DynamicObject&) { return false; };
    ++world.m_nFrameCounter;
    world.FindCollisions(k_fDt, 0);
    EXPECT_NE(nullptr, m_pMoving->GetPair(*m_pResting, false));
    EXPECT_TRUE(log.m_chains.empty());
    world.m_pDynamicVsDynamicCollisionTestCallBack = nullptr;
}

// The filter is asked of the querying body about the candidate only.
TEST_F(WakeTest, TheQueryAsksTheFilterOfTheQueryingBodyOnly)
{
    struct FilterCase
    {
        const char* pName;
        bool bQueryingRefuses;
        bool bCandidateRefuses;
        bool bCandidateCollisionDisabled;
        bool bPaired;
    };
    const FilterCase cases[] = {
        { "the querying body refuses the candidate", true, false, false, false },
        { "only the candidate refuses", false, true, false, true },
        { "the candidate cannot collide", false, false, true, false },
    };
    for (const FilterCase& c : cases)
    {
        SCOPED_TRACE(c.pName);
        SetUp();
        Physics& world = **m_pWorld;
        m_pMoving->SetUserGroupItemId(3);
        m_pResting->SetUserGroupItemId(5);
        if (c.bQueryingRefuses)
            m_pMoving->DisallowCollisionWithUserGroupItemId(5);
        if (c.bCandidateRefuses)
            m_pResting->DisallowCollisionWithUserGroupItemId(3);
        if (c.bCandidateCollisionDisabled)
            m_pResting->m_nFlags |= DynamicObject::DYNAMIC_OBJECT_FLAG_COLLISION_DISABLED;
        ++world.m_nFrameCounter;
        world.FindCollisions(k_fDt, 0);
        EXPECT_EQ(c.bPaired, m_pMoving->GetPair(*m_pResting, false) != nullptr);
        m_pWorld.reset();
    }
}

// Pass 1 tests the grouped pair again only when the motion changed since the start of the step, adds to the
// contacts of pass 0, and wakes no one: the resting body it touches stays at rest.
TEST_F(WakeTest, TheSecondPassRetestsGroupedPairsWhoseMotionChangedAndWakesNoOne)
{
    Physics& world = **m_pWorld;
    for (bool changed : { true, false })
    {
        SCOPED_TRACE(changed ? "motion changed" : "motion as at the start");
        m_pResting->m_fMovement = 0.0f;             // not woken by pass 0
        StartStep(world);
        world.FindCollisions(k_fDt, 0);
        DynamicObjectPair* pPair = m_pMoving->GetPair(*m_pResting, false);
        ASSERT_NE(nullptr, pPair);
        ASSERT_NE(nullptr, pPair->m_pCollisionGroup);
        const size_t before = KQTest::StoredContacts(*pPair).size();
        ASSERT_GT(before, 0u);
        m_pMoving->m_v3LinearVelocity = Vec3(0, 5, 0);
        if (!changed)
            m_pMoving->UpdatePreviousVelocities();
        m_pResting->m_fMovement = 10.0f * m_pResting->m_fMass;   // it would be woken by a first pass now
        world.FindCollisions(k_fDt, 1);
        EXPECT_EQ(changed ? 2 * before : before, KQTest::StoredContacts(*pPair).size());
        EXPECT_EQ(nullptr, m_pResting->m_pMovingListNode);
        EXPECT_EQ(nullptr, world.m_pWakeList);
        m_pMoving->m_v3LinearVelocity = Vec3();
    }
}

// ---- Joints ---------------------------------------------------------------------------------------------------------

// Two overlapping moving spheres jointed: with the no-collision flag the pair holds joint rows only, in both passes;
// without it the shapes meet too.
TEST(FindCollisions, AJointThatKeepsItsBodiesApartLeavesOnlyJointRowsInBothPasses)
{
    for (bool apart : { true, false })
    {
        SCOPED_TRACE(apart ? "kept apart" : "colliding");
        TestWorld world;
        ASSERT_NE(nullptr, world.Get());
        world->SetGravity(Vec3());
        DynamicObject* pA = world.AddSphere(Vec3(0, 0, 0), true);
        DynamicObject* pB = world.AddSphere(Vec3(0.8f, 0, 0), true);
        KQ::PhysicsJoint* pJoint = pA->AddJoint(pB);
        ASSERT_NE(nullptr, pJoint);
        pJoint->InitialiseBallAndSocket(Vec3(0.4f, 0, 0), Vec3(1, 0, 0), FLT_MAX);
        if (apart)
            pJoint->m_nFlags |= KQ::PhysicsJoint::PHYSICS_JOINT_FLAG_COLLISION_DISABLED_BETWEEN_OBJECTS;
        StartStep(*world);
        for (int pass = 0; pass < 2; ++pass)
        {
            SCOPED_TRACE(pass);
            pB->m_v3LinearVelocity = Vec3(0, pass == 0 ? 0.0f : 5.0f, 0);   // pass 1 would test the pair again
            world->FindCollisions(k_fDt, pass);
            DynamicObjectPair* pPair = pA->GetPair(*pB, false);
            ASSERT_NE(nullptr, pPair);
            int shapeContacts = 0;
            int jointRows = 0;
            for (const Collision* pContact : KQTest::StoredContacts(*pPair))
                (pContact->nFlags & k_nJointRow ? jointRows : shapeContacts) += 1;
            EXPECT_EQ(1, jointRows);                // the position chain of pass 0 only
            EXPECT_EQ(apart ? 0 : pass + 1, shapeContacts);
        }
    }
}

// Each joint's rows once per step, whichever of its bodies is tested first, and again in the next step.
TEST(FindCollisions, JointRowsAreMadeOncePerStep)
{
    TestWorld world;
    ASSERT_NE(nullptr, world.Get());
    DynamicObject* pA = world.AddSphere(Vec3(0, 0, 0), true);
    DynamicObject* pB = world.AddSphere(Vec3(3, 0, 0), true);
    DynamicObject* pC = world.AddSphere(Vec3(6, 0, 0), false);
    KQ::PhysicsJoint* pAB = pA->AddJoint(pB);
    KQ::PhysicsJoint* pBC = pB->AddJoint(pC);
    ASSERT_TRUE(pAB && pBC);
    pAB->InitialiseBallAndSocket(Vec3(1.5f, 0, 0), Vec3(1, 0, 0), FLT_MAX);
    pBC->InitialiseBallAndSocket(Vec3(4.5f, 0, 0), Vec3(1, 0, 0), FLT_MAX);
    KQTest::OfferLog log(*world);
    auto rowsOf = [&](const KQ::PhysicsJoint* pJoint) {
        int chains = 0;
        for (const std::vector<Collision>& chain : log.m_chains)
            chains += reinterpret_cast<const KQ::PhysicsJoint*>(chain[0].pCollisionObjectA) == pJoint ? 1 : 0;
        return chains;
    };
    StartStep(*world);
    world->FindCollisions(k_fDt, 0);
    EXPECT_EQ(1, rowsOf(pAB));
    EXPECT_EQ(1, rowsOf(pBC));          // through B, the moving one, to resting C
    world->FindCollisions(k_fDt, 0);    // the same step
    world->FindCollisions(k_fDt, 1);
    EXPECT_EQ(1, rowsOf(pAB));
    EXPECT_EQ(1, rowsOf(pBC));
    StartStep(*world);
    world->FindCollisions(k_fDt, 0);
    EXPECT_EQ(2, rowsOf(pAB));
    EXPECT_EQ(2, rowsOf(pBC));
}

// ---- Starved pools ------------------------------------------------------------------------------------------------

// A compound of five spheres in a cross: two of them touching give up to 25 contacts.
DynamicObject* NewCluster(TestWorld& world, const Vec3& position)
{
    KQTest::Held<KQ::CollisionObjectCombo> combo(KQ::CollisionObjectCombo::CreateNew());
    combo->Initialise();
    const Vec3 offsets[5] = { Vec3(0, 0, 0), Vec3(0.5f, 0, 0), Vec3(-0.5f, 0, 0), Vec3(0, 0, 0.5f), Vec3(0, 0, -0.5f) };
    for (const Vec3& offset : offsets)
    {
        KQTest::Held<KQ::CollisionObjectSphere> sphere(KQ::CollisionObjectSphere::CreateNew());
        sphere->Initialise(offset, 0.4f);
        combo->AddCollisionObject(sphere.Get());
    }
    combo->UpdateBoundingBox();
    DynamicObject* pBody = world.Hold(DynamicObject::CreateNew());
    pBody->Initialise(combo.Get());
    pBody->SetPosition(position);
    world->AddDynamicObject(pBody, true);
    return pBody;
}

// Four clusters in one heap, two pairs and 70 contacts for them: pairs are recycled, the pool never overflows, and
// every body put at rest to relieve it gets its resting callback in the same step.
TEST(FindCollisions, TwoPairsAndSeventyContactsForFourOverlappingBodies)
{
    KQTest::WorldLimits limits;
    limits.nMaxNumObjectPairs = 2;
    limits.nMaxNumCollisions = 70;
    limits.nMaxNumMovingObjects = 8;
    TestWorld world(Physics::SPACIAL_DIVISION_TYPE_OCTREE, limits);
    ASSERT_NE(nullptr, world.Get());
    std::vector<DynamicObject*> bodies;
    for (const Vec3& p : { Vec3(0, 0, 0), Vec3(0.3f, 0, 0), Vec3(0, 0.3f, 0.1f), Vec3(0.3f, 0.3f, -0.1f) })
        bodies.push_back(NewCluster(world, p));
    KQTest::CallbackLog callbacks;
    callbacks.Install(*world);
    KQTest::OfferLog log(*world);
    int worst = 0;
    log.m_inspect = [&](Collision&) { worst = std::max(worst, world->m_pCollisionGroupMgr->m_nNumCollisionsInUse); };
    int rested = 0;
    for (int step = 0; step < 6; ++step)
    {
        SCOPED_TRACE(step);
        callbacks.m_events.clear();
        std::vector<DynamicObject*> moving = KQTest::MovingBodies(*world);
        KQTest::FindingStep(*world, k_fDt);
        EXPECT_LE(world->m_pCollisionGroupMgr->m_nNumCollisionsInUse, 70);
        EXPECT_LE(KQTest::WorldPairs(*world).size(), 2u);
        for (DynamicObject* pBody : moving)
        {
            if (pBody->m_pMovingListNode)
                continue;
            ++rested;
            EXPECT_NE(0u, pBody->m_nFlags & DynamicObject::DYNAMIC_OBJECT_FLAG_REST_REQUESTED);
            EXPECT_EQ(1, std::count(callbacks.m_events.begin(), callbacks.m_events.end(),
                                    KQTest::CallbackLog::Event{ 'r', pBody }));
        }
    }
    EXPECT_LE(worst, 70);
    EXPECT_GT(log.m_chains.size(), 7u);
    EXPECT_GT(rested, 0);
}

// ---- The stamp --------------------------------------------------------------------------------------------------------

// Past its largest value the stamp goes on at 1: a query stamped 0 would pass over every body that never queried.
TEST(FindCollisions, TheQueryStampSkipsZeroWhenItWraps)
{
    const unsigned int saved = Physics::s_nCollisionTestStamp;
    TestWorld world;
    ASSERT_NE(nullptr, world.Get());
    DynamicObject* pMoving = world.AddSphere(Vec3(0, 0, 0), true);
    DynamicObject* pFresh = world.AddSphere(Vec3(0.9f, 0, 0), false);
    ASSERT_EQ(0, pFresh->m_nQueryStamp);
    Physics::s_nCollisionTestStamp = UINT_MAX;
    StartStep(*world);
    world->FindCollisions(k_fDt, 0);
    EXPECT_NE(nullptr, pMoving->GetPair(*pFresh, false));
    EXPECT_EQ(1, pMoving->m_nQueryStamp);
    Physics::s_nCollisionTestStamp = saved;
}
} // namespace
