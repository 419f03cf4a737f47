// Bodies joining and leaving the world: references, filing and the moving list, bad input, refused nodes, and the
// host's requests from inside the world's callbacks, which a busy world holds back until its outermost busy call
// ends. Every test is also a leak check, and the sanitizer run sees every double release.
#include "kq/dynamics/Physics.h"
#include "kq/dynamics/CollisionGroupMgr.h"
#include "kq/dynamics/DynamicObject.h"
#include "kq/dynamics/DynamicObjectPair.h"
#include "kq/dynamics/Globals.h"
#include "dynamics/TestWorld.h"
#include "support/Held.h"
#include "support/KQTest.h"
#include "support/Near.h"
#include "support/RefusedBlocks.h"
#include <gtest/gtest.h>
#include <algorithm>

namespace
{
using KQ::DynamicObject;
using KQ::Physics;
using KQ::Vec3;
using KQTest::CallbackLog;
using KQTest::Held;
using KQTest::TestWorld;

typedef std::vector<CallbackLog::Event> Events;

bool IsListed(const Physics& physics, const DynamicObject* pBody)
{
    const std::vector<DynamicObject*> bodies = KQTest::WorldBodies(physics);
    return std::count(bodies.begin(), bodies.end(), pBody) == 1;
}

class ObjectsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(nullptr, m_world.Get());
        m_log.Install(*m_world);
    }

    // Runs the action inside the callback of a box query over the whole world: the world is busy meanwhile.
    void InsideABoxQuery(const std::function<void()>& action)
    {
        m_pAction = &action;
        m_world->ForAllIntersectingObjects(KQ::AABB(Vec3(), Vec3(100, 100, 100)), RunOnce, this);
        m_pAction = nullptr;
    }

    static bool RunOnce(DynamicObject&, void* pTest)
    {
        ObjectsTest& test = *static_cast<ObjectsTest*>(pTest);
        if (test.m_pAction)
        {
            const std::function<void()>* pAction = test.m_pAction;
            test.m_pAction = nullptr;
            (*pAction)();
        }
        return true;
    }

    CallbackLog m_log;
    TestWorld m_world;
    const std::function<void()>* m_pAction = nullptr;
};

TEST_F(ObjectsTest, AnAddTakesOneReferenceFilesTheBodyAndEntersItWhenMoving)
{
    for (bool moving : { false, true })
    {
        SCOPED_TRACE(moving ? "moving" : "resting");
        DynamicObject* pBody = m_world.NewSphere(Vec3(3, 4, 5), 1.0f);
        m_log.m_events.clear();
        m_world->AddDynamicObject(pBody, moving);
        EXPECT_EQ(2, pBody->m_nRefCount);
        EXPECT_EQ(1, pBody->m_bInWorld);
        EXPECT_EQ(m_world->m_pGlobals, pBody->m_pGlobals);
        EXPECT_TRUE(IsListed(*m_world, pBody));
        EXPECT_TRUE(pBody->IsFiled());
        EXPECT_TRUE(KQTest::Vec3Near(Vec3(3, 4, 5), pBody->m_worldAABB.m_v3Centre, 1.0e-6f));
        EXPECT_EQ(moving, pBody->m_pMovingListNode != nullptr);
        EXPECT_EQ(moving, (pBody->m_nFlags & DynamicObject::DYNAMIC_OBJECT_FLAG_IN_MOVING_LIST) != 0);
        EXPECT_EQ(moving ? Events({ { 'm', pBody } }) : Events(), m_log.m_events);
        // Twice: one reference; removed once: released.
        m_world->AddDynamicObject(pBody, moving);
        EXPECT_EQ(2, pBody->m_nRefCount);
        m_world->RemoveDynamicObject(pBody);
        m_world->RemoveDynamicObject(pBody);
        EXPECT_EQ(1, pBody->m_nRefCount);
        EXPECT_EQ(0, pBody->m_bInWorld);
        EXPECT_EQ(nullptr, pBody->m_pGlobals);
        EXPECT_FALSE(IsListed(*m_world, pBody));
        EXPECT_FALSE(pBody->IsFiled());
        EXPECT_EQ(nullptr, pBody->m_pMovingListNode);
    }
}

TEST_F(ObjectsTest, BadInputChangesNothing)
{
    Held<DynamicObject> shapeless(DynamicObject::CreateNew());
    DynamicObject* pWorldObject = m_world->m_pWorldObject;
    m_world->AddDynamicObject(nullptr, true);
    m_world->RemoveDynamicObject(nullptr);
    m_world->AddDynamicObject(shapeless.Get(), true);
    EXPECT_EQ(0, shapeless->m_bInWorld);
    EXPECT_EQ(1, shapeless->m_nRefCount);
    m_world->AddDynamicObject(pWorldObject, true);
    m_world->RemoveDynamicObject(pWorldObject);
    EXPECT_EQ(1, pWorldObject->m_bInWorld);         // still the world's fixed body, in no list
    EXPECT_EQ(1, pWorldObject->m_nRefCount);
    EXPECT_EQ(nullptr, pWorldObject->m_pMovingListNode);
    EXPECT_EQ(nullptr, m_world->m_dynamicObjectList.m_pHead);
    DynamicObject* pOutside = m_world.NewSphere(Vec3());
    m_world->RemoveDynamicObject(pOutside);
    m_world->SetDynamicObjectAtRest(pOutside);
    m_world->AddDynamicObjectToMovingList(pOutside, 1);
    EXPECT_EQ(1, pOutside->m_nRefCount);
    EXPECT_EQ(nullptr, pOutside->m_pMovingListNode);
    EXPECT_TRUE(m_log.m_events.empty());
}

TEST_F(ObjectsTest, ARefusedListNodeLeavesTheBodyOutOfTheWorld)
{
    DynamicObject* pBody = m_world.NewSphere(Vec3());
    {
        KQTest::RefusedBlocks refusals(0);
        m_world->AddDynamicObject(pBody, true);
    }
    EXPECT_EQ(0, pBody->m_bInWorld);
    EXPECT_EQ(1, pBody->m_nRefCount);
    EXPECT_EQ(nullptr, pBody->m_pGlobals);
    EXPECT_EQ(nullptr, m_world->m_dynamicObjectList.m_pHead);
    EXPECT_TRUE(m_log.m_events.empty());
}

// Every pair of the body goes back to the manager with its contacts; its partner's list is left empty.
TEST_F(ObjectsTest, ARemovalGivesThePairsAndContactsBack)
{
    DynamicObject* pA = m_world.AddSphere(Vec3(0, 0, 0), true);
    DynamicObject* pB = m_world.AddSphere(Vec3(0, 0.8f, 0), true);
    ASSERT_NE(nullptr, m_world.Touch(*pA, *pB));
    ASSERT_EQ(1, m_world->m_pCollisionGroupMgr->m_nNumCollisionsInUse);
    m_world->RemoveDynamicObject(pB);
    EXPECT_EQ(0, m_world->m_pCollisionGroupMgr->m_nNumCollisionsInUse);
    EXPECT_EQ(nullptr, pA->m_pPairList);
    EXPECT_EQ(0, pA->m_nNumPairs);
    EXPECT_EQ(nullptr, pB->m_pPairList);
    EXPECT_EQ(1, pB->m_nRefCount);
}

// ---- Requests from the world's callbacks ---------------------------------------------------------------------------

// Each callback removes or re-adds a body; the world carries the request out once its own work is done, and the
// body ends with exactly the references it should have.
TEST_F(ObjectsTest, TheMovingCallbackOfAnAddMayRemoveOrAddTheBodyAgain)
{
    DynamicObject* pBody = m_world.NewSphere(Vec3());
    m_log.m_action = [&](char kind, DynamicObject* pWho) {
        if (kind == 'm' && pWho == pBody)
            m_world->RemoveDynamicObject(pBody);
    };
    m_world->AddDynamicObject(pBody, true);
    EXPECT_EQ(0, pBody->m_bInWorld);
    EXPECT_EQ(1, pBody->m_nRefCount);
    EXPECT_EQ(nullptr, pBody->m_pMovingListNode);
    EXPECT_EQ(nullptr, m_world->m_movingList.m_pHead);
    EXPECT_EQ((Events{ { 'm', pBody }, { 'r', pBody } }), m_log.m_events);

    m_log.m_events.clear();
    m_log.m_action = [&](char kind, DynamicObject*) {
        if (kind == 'm')
            m_world->AddDynamicObject(pBody, true);
    };
    m_world->AddDynamicObject(pBody, true);
    EXPECT_EQ(2, pBody->m_nRefCount);
    EXPECT_TRUE(IsListed(*m_world, pBody));
    EXPECT_EQ(std::vector<DynamicObject*>{ pBody }, KQTest::MovingBodies(*m_world));
    EXPECT_EQ(Events({ { 'm', pBody } }), m_log.m_events);
    m_log.m_action = nullptr;
}

// The removal calls the resting callback while the body is still in the world: a second removal from it is
// ignored, and an add from it brings the body back once it is out.
TEST_F(ObjectsTest, TheRestingCallbackOfARemovalMayRemoveOrAddTheBodyAgain)
{
    DynamicObject* pBody = m_world.AddSphere(Vec3(), true);
    m_log.m_action = [&](char kind, DynamicObject*) {
        if (kind == 'r')
        {
            EXPECT_EQ(1, pBody->m_bInWorld);
            m_world->RemoveDynamicObject(pBody);
        }
    };
    m_world->RemoveDynamicObject(pBody);
    EXPECT_EQ(0, pBody->m_bInWorld);
    EXPECT_EQ(1, pBody->m_nRefCount);
    EXPECT_FALSE(IsListed(*m_world, pBody));

    m_world->AddDynamicObject(pBody, true);
    m_log.m_events.clear();
    m_log.m_action = [&](char kind, DynamicObject*) {
        if (kind == 'r')
            m_world->AddDynamicObject(pBody, true);
    };
    m_world->RemoveDynamicObject(pBody);
    m_log.m_action = nullptr;
    EXPECT_EQ(1, pBody->m_bInWorld);
    EXPECT_EQ(2, pBody->m_nRefCount);
    EXPECT_TRUE(IsListed(*m_world, pBody));
    EXPECT_NE(nullptr, pBody->m_pMovingListNode);
    EXPECT_EQ((Events{ { 'r', pBody }, { 'm', pBody } }), m_log.m_events);
}

// A full pool: the victim's resting callback removes the body that is entering. The entry goes on with a body
// still in the world, which then leaves without keeping a node.
TEST_F(ObjectsTest, AVictimsRestingCallbackMayRemoveTheBodyThatEnters)
{
    m_world->SetMaxNumMovingObjects(1);
    m_world->SetupSimulation();
    DynamicObject* pVictim = m_world.AddSphere(Vec3(10, 0, 0), true);
    DynamicObject* pBody = m_world.AddSphere(Vec3(-10, 0, 0), false);
    ASSERT_TRUE(pVictim->m_nFlags & DynamicObject::DYNAMIC_OBJECT_FLAG_IN_MOVING_LIST);
    pVictim->m_nFlags |= DynamicObject::DYNAMIC_OBJECT_FLAG_REST_CANDIDATE;
    m_log.m_events.clear();
    m_log.m_action = [&](char kind, DynamicObject* pWho) {
        if (kind == 'r' && pWho == pVictim)
            m_world->RemoveDynamicObject(pBody);
    };
    pBody->SetToMoving(1);
    m_log.m_action = nullptr;
    EXPECT_EQ((Events{ { 'r', pVictim }, { 'm', pBody }, { 'r', pBody } }), m_log.m_events);
    EXPECT_EQ(0, pBody->m_bInWorld);
    EXPECT_EQ(1, pBody->m_nRefCount);
    EXPECT_EQ(nullptr, m_world->m_movingList.m_pHead);
    pVictim->SetToMoving(0);            // the one node is free again
    EXPECT_NE(nullptr, pVictim->m_pMovingListNode);
}

// ---- A busy world holds requests back ------------------------------------------------------------------------------

TEST_F(ObjectsTest, ARemovalInsideABusyCallIsCarriedOutWhenItEnds)
{
    DynamicObject* pFirst = m_world.AddSphere(Vec3(1, 0, 0), true);
    DynamicObject* pSecond = m_world.AddSphere(Vec3(2, 0, 0), true);
    m_log.m_events.clear();
    InsideABoxQuery([&] {
        m_world->RemoveDynamicObject(pFirst);
        m_world->RemoveDynamicObject(pSecond);
        m_world->RemoveDynamicObject(pFirst);       // a second request is ignored
        EXPECT_EQ(1, pFirst->m_bInWorld);
        EXPECT_NE(nullptr, pFirst->m_pMovingListNode);
        EXPECT_TRUE(m_log.m_events.empty());
    });
    // The latest request first.
    EXPECT_EQ((Events{ { 'r', pSecond }, { 'r', pFirst } }), m_log.m_events);
    for (DynamicObject* pBody : { pFirst, pSecond })
    {
        EXPECT_EQ(0, pBody->m_bInWorld);
        EXPECT_EQ(1, pBody->m_nRefCount);
    }
    EXPECT_EQ(nullptr, m_world->m_pDeferredRemovalList);
}

TEST_F(ObjectsTest, AnAddInsideABusyCallIsCarriedOutWhenItEnds)
{
    m_world.AddSphere(Vec3(), false);              // something for the query to report
    DynamicObject* pBody = m_world.NewSphere(Vec3(5, 0, 0));
    InsideABoxQuery([&] {
        m_world->AddDynamicObject(pBody, true);
        m_world->AddDynamicObject(pBody, false);    // the second request is ignored
        EXPECT_EQ(0, pBody->m_bInWorld);
        EXPECT_TRUE(m_log.m_events.empty());
    });
    EXPECT_EQ(1, pBody->m_bInWorld);
    EXPECT_EQ(2, pBody->m_nRefCount);
    EXPECT_TRUE(pBody->IsFiled());
    EXPECT_EQ(Events({ { 'm', pBody } }), m_log.m_events);
}

// An add and a removal of one body asked for in one busy call cancel out, in either order.
TEST_F(ObjectsTest, AnAddAndARemovalInOneBusyCallCancelOut)
{
    m_world.AddSphere(Vec3(), false);
    DynamicObject* pNew = m_world.NewSphere(Vec3(5, 0, 0));
    DynamicObject* pIn = m_world.AddSphere(Vec3(-5, 0, 0), true);
    m_log.m_events.clear();
    InsideABoxQuery([&] {
        m_world->AddDynamicObject(pNew, true);
        m_world->RemoveDynamicObject(pNew);
        m_world->RemoveDynamicObject(pIn);
        m_world->AddDynamicObject(pIn, false);
        // Asked for once more, each request counts again.
        m_world->AddDynamicObject(pNew, false);
        m_world->RemoveDynamicObject(pNew);
    });
    EXPECT_EQ(0, pNew->m_bInWorld);
    EXPECT_EQ(1, pNew->m_nRefCount);
    EXPECT_EQ(1, pIn->m_bInWorld);
    EXPECT_EQ(2, pIn->m_nRefCount);
    EXPECT_NE(nullptr, pIn->m_pMovingListNode);
    EXPECT_TRUE(m_log.m_events.empty());
}

// Whatever would tear the world down or rebuild it under the walk does nothing while it is busy.
TEST_F(ObjectsTest, LifeCycleCallsInsideABusyCallDoNothing)
{
    DynamicObject* pBody = m_world.AddSphere(Vec3(), true);
    Physics* pWorld = m_world.Get();
    InsideABoxQuery([&] {
        Physics::DestroyInstance();
        pWorld->Finalise();
        pWorld->Initialise();
        pWorld->Initialise(KQ::AABB(Vec3(), Vec3(1, 1, 1)), Vec3(), 0, 1.0f, 1024);
        pWorld->SetMaxNumCollisions(64);
        pWorld->SetupSimulation();
        EXPECT_TRUE(pWorld->m_nFlags & Physics::PHYSICS_FLAG_SETUP_CHANGED);
    });
    EXPECT_EQ(pWorld, Physics::s_pPhysics);
    EXPECT_TRUE(pWorld->m_nFlags & Physics::PHYSICS_FLAG_INITIALISED);
    EXPECT_EQ(128, pWorld->m_pGlobals->m_nMaxNumCollisions);
    EXPECT_EQ(1, pBody->m_bInWorld);
    EXPECT_NE(nullptr, pBody->m_pMovingListNode);
    pWorld->SetupSimulation();
    EXPECT_EQ(64, pWorld->m_pGlobals->m_nMaxNumCollisions);
}

// Finalise is busy too: a removal asked for from its callbacks meets a body it removes anyway, an add is refused.
TEST_F(ObjectsTest, RequestsFromTheCallbacksOfFinaliseLeaveNothingBehind)
{
    DynamicObject* pFirst = m_world.AddSphere(Vec3(1, 0, 0), true);
    DynamicObject* pSecond = m_world.AddSphere(Vec3(2, 0, 0), true);
    DynamicObject* pNew = m_world.NewSphere(Vec3(3, 0, 0));
    m_log.m_action = [&](char kind, DynamicObject* pWho) {
        if (kind == 'r' && pWho == pFirst)
        {
            m_world->RemoveDynamicObject(pSecond);
            m_world->AddDynamicObject(pNew, true);
        }
    };
    m_world->Finalise();
    m_log.m_action = nullptr;
    for (DynamicObject* pBody : { pFirst, pSecond, pNew })
    {
        EXPECT_EQ(0, pBody->m_bInWorld);
        EXPECT_EQ(1, pBody->m_nRefCount);
    }
    EXPECT_EQ(nullptr, m_world->m_pDeferredRemovalList);
}

// A set-up is busy as well: a removal from a rebuild's resting callback waits for the set-up to end.
TEST_F(ObjectsTest, ARemovalFromASetUpsRestingCallbackWaitsForTheSetUp)
{
    DynamicObject* pBody = m_world.AddSphere(Vec3(1, 0, 0), false);
    m_log.m_action = [&](char kind, DynamicObject*) {
        if (kind == 'r')
        {
            m_world->RemoveDynamicObject(pBody);
            EXPECT_EQ(1, pBody->m_bInWorld);
        }
    };
    m_world->SetMaxNumMovingObjects(5);
    m_world->SetupSimulation();
    m_log.m_action = nullptr;
    EXPECT_EQ(0, pBody->m_bInWorld);
    EXPECT_EQ(1, pBody->m_nRefCount);
}

// A set-up run by an add or a removal calls the resting callbacks, from which a host may give back its last
// reference on the very body the call is about: the call holds the body until it ends (the body was read after it
// was freed). The leak check that ends every test counts the blocks.
TEST_F(ObjectsTest, ABodyGivenBackFromTheSetUpOfItsOwnAddOrRemovalIsHeldUntilTheCallEnds)
{
    m_world.AddSphere(Vec3(4, 0, 0), false);        // a resting body, called back at every rebuild
    for (bool add : { true, false })
    {
        SCOPED_TRACE(add ? "add" : "removal");
        DynamicObject* pBody = DynamicObject::CreateNew();
        ASSERT_NE(nullptr, pBody);
        pBody->InitialiseAsASphere(Vec3(), 0.5f);
        if (!add)
            m_world->AddDynamicObject(pBody, false);
        bool given = false;
        m_log.m_action = [&](char kind, DynamicObject*) {
            if (kind == 'r' && !given)
            {
                given = true;
                pBody->Release();
            }
        };
        m_world->SetMaxNumMovingObjects(add ? 6 : 7);
        if (add)
            m_world->AddDynamicObject(pBody, false);
        else
            m_world->RemoveDynamicObject(pBody);
        m_log.m_action = nullptr;
        EXPECT_TRUE(given);
        if (add)
        {
            EXPECT_EQ(1, pBody->m_bInWorld);
            EXPECT_EQ(1, pBody->m_nRefCount);       // the world's
        }
    }
}

// ---- No memory once set up ------------------------------------------------------------------------------------------

TEST_F(ObjectsTest, EntryExitAndQueriesTakeNoMemory)
{
    m_world->SetMaxNumMovingObjects(2);
    m_world->SetupSimulation();
    DynamicObject* pA = m_world.AddSphere(Vec3(0, 0, 0), true);
    DynamicObject* pB = m_world.AddSphere(Vec3(0, 0.8f, 0), true);
    DynamicObject* pC = m_world.AddSphere(Vec3(5, 0, 0), false);
    const int before = KQTest::GetAllocCount();
    for (int i = 0; i < 20; ++i)
    {
        pB->m_nFlags |= DynamicObject::DYNAMIC_OBJECT_FLAG_REST_CANDIDATE;
        pC->SetToMoving(1);                         // a victim makes room
        pC->SetToResting();
        pB->SetToMoving(0);
        pA->SetPosition(Vec3(0, 0.01f * i, 0));     // refiled
        m_world->WakeUpAllIntersectingObjects(KQ::AABB(Vec3(5, 0, 0), Vec3(1, 1, 1)));
        m_world->SetDynamicObjectAtRest(pC);
        m_world->ForAllIntersectingObjects(KQ::AABB(Vec3(), Vec3(10, 10, 10)),
                                           [](DynamicObject&, void*) { return true; }, nullptr);
        KQ::Collision hit;
        m_world->TestLineForCollision(Vec3(0, 5, 0), Vec3(0, -5, 0), hit, 0xF);
        EXPECT_EQ(pB, hit.pObjectA);
    }
    EXPECT_EQ(before, KQTest::GetAllocCount());
}
} // namespace
