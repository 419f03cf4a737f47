// The set-up: which setting rebuilds which part, what every rebuild keeps (moving or resting, filed), which
// callbacks a rebuild calls, and the parts that cannot be built: a bad index type, a box without extent for the
// compressed octree, a moving-list pool smaller than the bodies moving, and refused blocks.
#include "kq/dynamics/Physics.h"
#include "kq/dynamics/CollisionGroupMgr.h"
#include "kq/dynamics/DynamicObject.h"
#include "kq/dynamics/Globals.h"
#include "kq/maths/MemoryMgr.h"
#include "dynamics/TestWorld.h"
#include "support/KQTest.h"
#include "support/Near.h"
#include "support/RefusedBlocks.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>

namespace
{
using KQ::DynamicObject;
using KQ::Physics;
using KQ::Vec3;
using KQTest::CallbackLog;
using KQTest::TestWorld;

// Every block given back while it is installed, so that a test tells a part rebuilt from one kept.
std::vector<void*>& FreedBlocks()
{
    static std::vector<void*> s_blocks;
    return s_blocks;
}

void RecordingFree(void* pBlock)
{
    FreedBlocks().push_back(pBlock);
    KQTest::CountingFree(pBlock);
}

bool WasFreed(const void* pBlock)
{
    return std::find(FreedBlocks().begin(), FreedBlocks().end(), pBlock) != FreedBlocks().end();
}

// The bodies the index reports for a box around the point.
std::vector<DynamicObject*> Reported(Physics& physics, const Vec3& point)
{
    std::vector<DynamicObject*> bodies;
    physics.ForAllIntersectingObjects(KQ::AABB(point, Vec3(0.1f, 0.1f, 0.1f)),
                                      [](DynamicObject& body, void* pList) {
                                          static_cast<std::vector<DynamicObject*>*>(pList)->push_back(&body);
                                          return true;
                                      },
                                      &bodies);
    return bodies;
}

bool IsReported(Physics& physics, DynamicObject* pBody)
{
    const std::vector<DynamicObject*> bodies = Reported(physics, pBody->m_worldAABB.m_v3Centre);
    return std::find(bodies.begin(), bodies.end(), pBody) != bodies.end();
}

// A world with a moving and a resting body, far apart, and the callbacks logged.
class SetupTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(nullptr, m_world.Get());
        m_log.Install(*m_world);
        m_pMoving = m_world.AddSphere(Vec3(10, 0, 0), true);
        m_pResting = m_world.AddSphere(Vec3(-10, 0, 0), false);
        m_log.m_events.clear();
        FreedBlocks().clear();
        ASSERT_TRUE(KQ::MemoryMgr::SetFree(RecordingFree));
    }

    // Each body as it was: moving or resting, filed and found.
    void ExpectStateKept()
    {
        EXPECT_NE(nullptr, m_pMoving->m_pMovingListNode);
        EXPECT_EQ(nullptr, m_pResting->m_pMovingListNode);
        EXPECT_EQ(std::vector<DynamicObject*>{ m_pMoving }, KQTest::MovingBodies(*m_world));
        EXPECT_TRUE(IsReported(*m_world, m_pMoving));
        EXPECT_TRUE(IsReported(*m_world, m_pResting));
        EXPECT_TRUE(m_world->CheckThatParametersAreUpdated());
    }

    CallbackLog m_log;                  // before the world, which calls it back as it ends
    TestWorld m_world;
    DynamicObject* m_pMoving = nullptr;
    DynamicObject* m_pResting = nullptr;
};

TEST_F(SetupTest, EachSettingRebuildsOnlyItsOwnPartAndKeepsEveryBodysState)
{
    struct RebuildCase
    {
        const char* pName;
        void (*pSet)(Physics&);
        bool bSolver, bIndex, bManager, bPool;
    };
    const RebuildCase cases[] =
    {
        { "nothing changed", [](Physics& p) { p.SetupPropertiesChanged(); }, false, false, false, false },
        { "same world box", [](Physics& p) { p.SetWorldDimensions(p.GetWorldDimensions()); }, false, false, false,
          false },
        { "new world box", [](Physics& p) { p.SetWorldDimensions(KQ::AABB(Vec3(1, 0, 0), Vec3(90, 90, 90))); },
          false, true, false, false },
        { "type", [](Physics& p) { p.SetSpacialDivisionType(Physics::SPACIAL_DIVISION_TYPE_GRID_XZ); }, false, true,
          false, false },
        { "min size", [](Physics& p) { p.SetSpacialDivisionMinSize(4.0f); }, false, true, false, false },
        { "max memory", [](Physics& p) { p.SetSpacialDivisionMaxMemory(32768); }, false, true, false, false },
        { "slow-solver collisions", [](Physics& p) { p.SetSlowSolverMaxNumCollisions(9); }, true, false, false,
          false },
        { "slow-solver objects", [](Physics& p) { p.SetSlowSolverMaxNumObjects(10); }, true, false, false, false },
        { "max collisions", [](Physics& p) { p.SetMaxNumCollisions(100); }, false, false, true, false },
        { "max pairs alone", [](Physics& p) { p.SetMaxNumObjectPairs(100); }, false, false, false, false },
        { "max moving objects", [](Physics& p) { p.SetMaxNumMovingObjects(20); }, false, false, false, true },
        { "gravity", [](Physics& p) { p.SetGravity(Vec3(0, -1, 0)); }, false, false, false, false },
    };
    for (const RebuildCase& c : cases)
    {
        SCOPED_TRACE(c.pName);
        const void* pSolver = m_world->m_pSolver;
        const void* pIndex = m_world->m_pSpaceDivision;
        const void* pManager = m_world->m_pCollisionGroupMgr;
        FreedBlocks().clear();
        m_log.m_events.clear();
        c.pSet(*m_world);
        m_world->SetupSimulation();
        EXPECT_EQ(c.bSolver, WasFreed(pSolver));
        EXPECT_EQ(c.bIndex, WasFreed(pIndex));
        EXPECT_EQ(c.bManager, WasFreed(pManager));
        // A pool rebuild calls every body without a node back, once; nothing else calls anyone.
        const std::vector<CallbackLog::Event> rebuilt = { { 'r', m_pResting } };
        EXPECT_EQ(c.bPool ? rebuilt : std::vector<CallbackLog::Event>(), m_log.m_events);
        ExpectStateKept();
    }
    // The pair limit alone rebuilt nothing, and takes effect with the manager's next build.
    EXPECT_EQ(256, m_world->m_pGlobals->m_nMaxNumObjectPairs);
    EXPECT_EQ(256, m_world->m_pCollisionGroupMgr->m_pairPool.GetBlockSize());
    m_world->SetMaxNumCollisions(101);
    m_world->SetupSimulation();
    EXPECT_EQ(100, m_world->m_pCollisionGroupMgr->m_pairPool.GetBlockSize());
    EXPECT_EQ(100, m_world->m_pGlobals->m_nMaxNumObjectPairs);
    EXPECT_EQ(101, m_world->m_pGlobals->m_nMaxNumCollisions);
}

// A setting that is not a number differs from itself: every set-up after it rebuilds the index.
TEST_F(SetupTest, AMinSizeThatIsNotANumberCountsAsAChangeEveryTime)
{
    m_world->SetSpacialDivisionMinSize(NAN);
    m_world->SetupSimulation();
    for (int i = 0; i < 2; ++i)
    {
        const void* pIndex = m_world->m_pSpaceDivision;
        FreedBlocks().clear();
        m_world->SetupPropertiesChanged();
        m_world->SetupSimulation();
        EXPECT_TRUE(WasFreed(pIndex));
    }
}

TEST_F(SetupTest, TheSnapshotHoldsTheSettingsOfTheLastSetUp)
{
    m_world->SetMaxNumMovingObjects(7);
    EXPECT_EQ(32, m_world->m_setupSnapshot.m_nMaxNumMovingObjects);
    EXPECT_FALSE(m_world->CheckThatParametersAreUpdated());
    m_world->SetupSimulation();
    const Physics::SetupSnapshot& s = m_world->m_setupSnapshot;
    EXPECT_EQ(7, s.m_nMaxNumMovingObjects);
    EXPECT_EQ(128, s.m_nMaxNumCollisions);
    EXPECT_EQ(17, s.m_nSlowSolverMaxNumObjects);
    EXPECT_EQ(16, s.m_nSlowSolverMaxNumCollisions);
    EXPECT_EQ(256, s.m_nMaxNumObjectPairs);
    EXPECT_EQ(0, s.m_nSpacialDivisionType);
    EXPECT_EQ(1.0f, s.m_fSpacialDivisionMinSize);
    EXPECT_EQ(65536, s.m_nSpacialDivisionMaxMemory);
    EXPECT_EQ(100.0f, s.m_worldDimensions.m_v3HalfExtent.y);
    EXPECT_TRUE(m_world->CheckThatParametersAreUpdated());
    // The pair limit, the index settings and the box are not looked at.
    m_world->SetMaxNumObjectPairs(3);
    m_world->SetSpacialDivisionMinSize(8.0f);
    m_world->SetWorldDimensions(KQ::AABB(Vec3(), Vec3(1, 1, 1)));
    EXPECT_TRUE(m_world->CheckThatParametersAreUpdated());
    m_world->SetSlowSolverMaxNumObjects(3);
    EXPECT_FALSE(m_world->CheckThatParametersAreUpdated());
}

// Moving bodies keep moving in body-list order, their rest requests cleared; every other body is called back.
TEST_F(SetupTest, ARaisedMovingLimitKeepsTheMovingBodiesInBodyListOrder)
{
    DynamicObject* pSecond = m_world.AddSphere(Vec3(0, 10, 0), false);
    DynamicObject* pThird = m_world.AddSphere(Vec3(0, -10, 0), false);
    pThird->SetToMoving(1);
    pSecond->SetToMoving(1);
    ASSERT_EQ((std::vector<DynamicObject*>{ m_pMoving, pThird, pSecond }), KQTest::MovingBodies(*m_world));
    pSecond->m_nFlags |= DynamicObject::DYNAMIC_OBJECT_FLAG_REST_REQUESTED;
    m_log.m_events.clear();
    m_world->SetMaxNumMovingObjects(64);
    m_world->SetupSimulation();
    EXPECT_EQ((std::vector<DynamicObject*>{ m_pMoving, pSecond, pThird }), KQTest::MovingBodies(*m_world));
    EXPECT_FALSE(pSecond->m_nFlags & DynamicObject::DYNAMIC_OBJECT_FLAG_REST_REQUESTED);
    const std::vector<CallbackLog::Event> expected = { { 'r', m_pResting } };
    EXPECT_EQ(expected, m_log.m_events);
    EXPECT_TRUE(m_pResting->m_nFlags & DynamicObject::DYNAMIC_OBJECT_FLAG_REST_REQUESTED);
    EXPECT_TRUE(m_pResting->m_nFlags & DynamicObject::DYNAMIC_OBJECT_FLAG_REST_CANDIDATE);
    EXPECT_EQ(64, m_world->m_movingListPool.GetBlockSize());
    EXPECT_EQ(64, m_world->m_pGlobals->m_nMaxNumMovingObjects);
}

// The first moving bodies in body-list order keep nodes, the rest are put at rest; every resting callback of the
// rebuild comes once the set-up has ended, and sees the world whole.
TEST_F(SetupTest, ASmallerPoolPutsTheLastMovingBodiesAtRestAfterTheSetUp)
{
    DynamicObject* pSecond = m_world.AddSphere(Vec3(0, 10, 0), true);
    DynamicObject* pThird = m_world.AddSphere(Vec3(0, -10, 0), true);
    pThird->m_v3LinearVelocity = Vec3(1, 2, 3);
    pThird->m_nextFrame.m_v3Translation = Vec3(5, 5, 5);
    int calls = 0;
    m_log.m_action = [&](char, DynamicObject*) {
        ++calls;
        EXPECT_FALSE(m_world->m_nFlags & Physics::PHYSICS_FLAG_SETUP_CHANGED);
        EXPECT_EQ(2, m_world->m_setupSnapshot.m_nMaxNumMovingObjects);
        EXPECT_NE(nullptr, m_world->m_pCollisionGroupMgr);
    };
    m_log.m_events.clear();
    m_world->SetMaxNumMovingObjects(2);
    m_world->SetupSimulation();
    m_log.m_action = nullptr;
    EXPECT_EQ((std::vector<DynamicObject*>{ m_pMoving, pSecond }), KQTest::MovingBodies(*m_world));
    EXPECT_EQ(nullptr, pThird->m_pMovingListNode);
    EXPECT_FALSE(pThird->m_nFlags & DynamicObject::DYNAMIC_OBJECT_FLAG_IN_MOVING_LIST);
    EXPECT_TRUE(pThird->m_nFlags & DynamicObject::DYNAMIC_OBJECT_FLAG_REST_REQUESTED);
    EXPECT_TRUE(KQTest::Vec3Near(Vec3(), pThird->m_v3LinearVelocity, 0.0f));
    EXPECT_TRUE(KQTest::Vec3Near(pThird->m_frame.m_v3Translation, pThird->m_nextFrame.m_v3Translation, 0.0f));
    const std::vector<CallbackLog::Event> expected = { { 'r', m_pResting }, { 'r', pThird } };
    EXPECT_EQ(expected, m_log.m_events);
    EXPECT_EQ(2, calls);
}

// Without a pool block every body rests, with its callback; the world goes on, and a later rebuild gives nodes.
TEST_F(SetupTest, ARefusedPoolLeavesEveryBodyAtRestAndTheWorldWorking)
{
    m_world->SetMaxNumMovingObjects(8);
    {
        KQTest::RefusedBlocks refusals(0);
        m_world->SetupSimulation();
    }
    EXPECT_EQ(0, m_world->m_movingListPool.GetBlockSize());
    EXPECT_EQ(nullptr, m_pMoving->m_pMovingListNode);
    EXPECT_EQ(2u, m_log.m_events.size());
    m_pMoving->SetToMoving(1);
    EXPECT_EQ(nullptr, m_pMoving->m_pMovingListNode);
    EXPECT_FALSE(m_world->CheckThatParametersAreUpdated());
    m_world->SetupPropertiesChanged();
    m_world->SetupSimulation();         // a pool without storage is built again
    EXPECT_EQ(8, m_world->m_movingListPool.GetBlockSize());
    m_pMoving->SetToMoving(1);
    EXPECT_NE(nullptr, m_pMoving->m_pMovingListNode);
}

TEST_F(SetupTest, ARefusedSolverOrManagerLeavesTheWorldWorkingWithoutIt)
{
    m_world->SetSlowSolverMaxNumObjects(5);
    m_world->SetMaxNumCollisions(50);
    {
        KQTest::RefusedBlocks refusals(0);
        m_world->SetupSimulation();
    }
    EXPECT_EQ(nullptr, m_world->m_pSolver);
    EXPECT_EQ(nullptr, m_world->m_pCollisionGroupMgr);
    EXPECT_NE(nullptr, m_world->m_pSpaceDivision);
    DynamicObject* pBody = m_world.AddSphere(Vec3(10, 0, 0.5f), true);     // touching the moving body
    EXPECT_NE(nullptr, pBody->m_pMovingListNode);
    EXPECT_EQ(nullptr, pBody->CreatePair(*m_pMoving));     // no manager: no pairs
    m_world->RemoveDynamicObject(pBody);
    EXPECT_EQ(1, pBody->m_nRefCount);
    m_world->SetupPropertiesChanged();
    m_world->SetupSimulation();
    EXPECT_NE(nullptr, m_world->m_pSolver);
    EXPECT_NE(nullptr, m_world->m_pCollisionGroupMgr);
}

// ---- Indexes that cannot be built ----------------------------------------------------------------------------------

// Nothing is filed and nothing found without an index; a later valid type files every body in the world.
TEST_F(SetupTest, ABadTypeLeavesNoIndexUntilAValidOneFilesEveryBody)
{
    struct BadCase { const char* pName; int nType; KQ::AABB box; };
    const BadCase cases[] =
    {
        { "type 5", 5, KQ::AABB(Vec3(), Vec3(100, 100, 100)) },
        { "type -1", -1, KQ::AABB(Vec3(), Vec3(100, 100, 100)) },
        { "compressed octree over a box without extent", 1, KQ::AABB(Vec3(1, 2, 3), Vec3()) },
        { "compressed octree over a box that is not a number", 1, KQ::AABB(Vec3(NAN, 0, 0), Vec3(1, 1, 1)) },
    };
    for (const BadCase& c : cases)
    {
        SCOPED_TRACE(c.pName);
        m_world->SetSpacialDivisionType(static_cast<Physics::SpacialDivisionType>(c.nType));
        m_world->SetWorldDimensions(c.box);
        m_world->SetupSimulation();
        EXPECT_EQ(nullptr, m_world->m_pSpaceDivision);
        DynamicObject* pLate = m_world.AddSphere(Vec3(0, 20, 0), true);
        for (DynamicObject* pBody : { m_pMoving, m_pResting, pLate })
        {
            EXPECT_EQ(1, pBody->m_bInWorld);
            EXPECT_FALSE(pBody->IsFiled());
            EXPECT_EQ(nullptr, pBody->m_pSpaceDivisionNodeMemory);
        }
        EXPECT_TRUE(Reported(*m_world, m_pMoving->m_worldAABB.m_v3Centre).empty());
        const KQ::Collision miss = m_world->TestLineForCollision(Vec3(10, 5, 0), Vec3(10, -5, 0), 0xF);
        EXPECT_EQ(nullptr, miss.pObjectA);
        m_world->WakeUpAllIntersectingObjects(KQ::AABB(Vec3(), Vec3(50, 50, 50)));
        EXPECT_EQ(nullptr, m_pResting->m_pMovingListNode);
        m_world->SetSpacialDivisionType(Physics::SPACIAL_DIVISION_TYPE_COCTREE);
        m_world->SetWorldDimensions(KQ::AABB(Vec3(), Vec3(100, 100, 100)));
        m_world->SetupSimulation();
        ASSERT_NE(nullptr, m_world->m_pSpaceDivision);
        for (DynamicObject* pBody : { m_pMoving, m_pResting, pLate })
        {
            EXPECT_NE(nullptr, pBody->m_pSpaceDivisionNodeMemory);
            EXPECT_TRUE(IsReported(*m_world, pBody));
        }
        m_world->RemoveDynamicObject(pLate);
        EXPECT_EQ(nullptr, pLate->m_pSpaceDivisionNodeMemory);
    }
}

// Leaving the compressed octree gives every body's node block back; the bodies are found in the new index.
TEST_F(SetupTest, ChangingTheTypeFromTheCompressedOctreeFreesEveryNodeBlock)
{
    m_world->SetSpacialDivisionType(Physics::SPACIAL_DIVISION_TYPE_COCTREE);
    m_world->SetupSimulation();
    void* pBlock = m_pMoving->m_pSpaceDivisionNodeMemory;
    ASSERT_NE(nullptr, pBlock);
    ASSERT_NE(nullptr, m_pResting->m_pSpaceDivisionNodeMemory);
    FreedBlocks().clear();
    m_world->SetSpacialDivisionType(Physics::SPACIAL_DIVISION_TYPE_OCTREE);
    m_world->SetupSimulation();
    EXPECT_TRUE(WasFreed(pBlock));
    EXPECT_EQ(nullptr, m_pMoving->m_pSpaceDivisionNodeMemory);
    EXPECT_EQ(nullptr, m_pResting->m_pSpaceDivisionNodeMemory);
    ExpectStateKept();
    // An add and a removal follow the index built: no block for the octree.
    DynamicObject* pBody = m_world.AddSphere(Vec3(0, 30, 0), false);
    EXPECT_EQ(nullptr, pBody->m_pSpaceDivisionNodeMemory);
    EXPECT_TRUE(IsReported(*m_world, pBody));
}

// A node block refused leaves that body unfiled in the compressed octree, and the rest filed.
TEST_F(SetupTest, ARefusedNodeBlockLeavesOnlyThatBodyUnfiled)
{
    m_world->SetSpacialDivisionType(Physics::SPACIAL_DIVISION_TYPE_COCTREE);
    m_world->SetupSimulation();
    DynamicObject* pBody = m_world.NewSphere(Vec3(0, 30, 0));
    KQ::Physics::DynamicObjectNode* pNode = nullptr;
    {
        KQTest::RefusedBlocks refusals(1);      // the list node, not the node block
        m_world->AddDynamicObject(pBody, false);
        pNode = m_world->m_dynamicObjectList.m_pTail;
    }
    ASSERT_NE(nullptr, pNode);
    EXPECT_EQ(pBody, pNode->m_pObject);
    EXPECT_EQ(nullptr, pBody->m_pSpaceDivisionNodeMemory);
    EXPECT_FALSE(IsReported(*m_world, pBody));
    EXPECT_TRUE(IsReported(*m_world, m_pMoving));
    m_world->RemoveDynamicObject(pBody);
    EXPECT_EQ(1, pBody->m_nRefCount);
}
} // namespace
