// Static objects in a world: the object and its resting proxy joining and leaving, bad input, a static object
// that joins a second world, its proxy refused to be replaced while in the world, a platform moved frame by frame,
// and the joint partners woken with their body.
#include "kq/dynamics/Physics.h"
#include "kq/collision/CollisionObjectAABBMesh.h"
#include "kq/dynamics/DynamicObject.h"
#include "kq/dynamics/PhysicsJoint.h"
#include "kq/dynamics/StaticObject.h"
#include "dynamics/TestWorld.h"
#include "support/Held.h"
#include "support/Near.h"
#include "support/RefusedBlocks.h"
#include <gtest/gtest.h>

namespace
{
using KQ::DynamicObject;
using KQ::Physics;
using KQ::StaticObject;
using KQ::Vec3;
using KQTest::Held;
using KQTest::TestWorld;

// A square of half size 10 at y = 0, facing up.
KQ::CollisionObjectAABBMesh* NewFloorMesh()
{
    KQ::CollisionObjectAABBMesh* pMesh = KQ::CollisionObjectAABBMesh::CreateNew();
    pMesh->Initialise(4, 1, 4);
    pMesh->AddVertex(Vec3(-10, 0, -10));
    pMesh->AddVertex(Vec3(10, 0, -10));
    pMesh->AddVertex(Vec3(10, 0, 10));
    pMesh->AddVertex(Vec3(-10, 0, 10));
    const int indices[4] = { 0, 1, 2, 3 };
    pMesh->AddPolygon(4, indices, 0);
    pMesh->FinishedAddingGeometry();
    return pMesh;
}

StaticObject* NewFloor()
{
    StaticObject* pObject = StaticObject::CreateNew();
    KQ::CollisionObjectAABBMesh* pMesh = NewFloorMesh();
    pObject->Initialise(pMesh);
    pMesh->Release();
    return pObject;
}

class StaticObjectsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(nullptr, m_world.Get());
        ASSERT_TRUE(m_floor);
        ASSERT_NE(nullptr, m_floor->m_pDynamicObject);
    }

    TestWorld m_world;
    Held<StaticObject> m_floor{ NewFloor() };
};

TEST_F(StaticObjectsTest, TheObjectAndItsRestingProxyJoinAndLeaveTogether)
{
    DynamicObject* pProxy = m_floor->m_pDynamicObject;
    m_world->AddStaticObject(m_floor.Get());
    m_world->AddStaticObject(m_floor.Get());        // twice: one reference
    EXPECT_EQ(1, m_floor->m_bInWorld);
    EXPECT_EQ(2, m_floor->m_nRefCount);
    EXPECT_EQ(1, pProxy->m_bInWorld);
    EXPECT_EQ(2, pProxy->m_nRefCount);
    EXPECT_EQ(nullptr, pProxy->m_pMovingListNode);
    EXPECT_TRUE(pProxy->IsFiled());
    EXPECT_EQ(m_floor.Get(), m_world->m_staticObjectList.m_pHead->m_pObject);
    const KQ::Collision hit =
        m_world->TestLineForCollision(Vec3(1, 5, 1), Vec3(1, -5, 1), KQ::PHYSICS_TEST_FLAG_STATIC_OBJECTS);
    EXPECT_EQ(pProxy, hit.pObjectA);
    m_world->RemoveStaticObject(m_floor.Get());
    m_world->RemoveStaticObject(m_floor.Get());
    EXPECT_EQ(0, m_floor->m_bInWorld);
    EXPECT_EQ(1, m_floor->m_nRefCount);
    EXPECT_EQ(0, pProxy->m_bInWorld);
    EXPECT_EQ(1, pProxy->m_nRefCount);
    EXPECT_EQ(nullptr, m_world->m_staticObjectList.m_pHead);
    EXPECT_EQ(nullptr, m_world->m_staticObjectList.m_pTail);
}

TEST_F(StaticObjectsTest, BadInputAndRefusedNodesChangeNothing)
{
    Held<StaticObject> bare(StaticObject::CreateNew());         // no proxy
    m_world->AddStaticObject(nullptr);
    m_world->RemoveStaticObject(nullptr);
    m_world->AddStaticObject(bare.Get());
    m_world->RemoveStaticObject(bare.Get());
    EXPECT_EQ(0, bare->m_bInWorld);
    EXPECT_EQ(1, bare->m_nRefCount);
    for (int successes = 0; successes < 2; ++successes)
    {
        SCOPED_TRACE(successes);            // the static node refused, then the proxy's node
        {
            KQTest::RefusedBlocks refusals(successes);
            m_world->AddStaticObject(m_floor.Get());
        }
        EXPECT_EQ(0, m_floor->m_bInWorld);
        EXPECT_EQ(1, m_floor->m_nRefCount);
        EXPECT_EQ(0, m_floor->m_pDynamicObject->m_bInWorld);
        EXPECT_EQ(nullptr, m_world->m_staticObjectList.m_pHead);
    }
}

// Finalise gives the object back with its in-world flag cleared: it can join the next world.
TEST_F(StaticObjectsTest, AStaticObjectJoinsASecondWorld)
{
    m_world->AddStaticObject(m_floor.Get());
    Physics::DestroyInstance();
    EXPECT_EQ(0, m_floor->m_bInWorld);
    EXPECT_EQ(1, m_floor->m_nRefCount);
    EXPECT_EQ(0, m_floor->m_pDynamicObject->m_bInWorld);
    TestWorld second;
    ASSERT_NE(nullptr, second.Get());
    second->AddStaticObject(m_floor.Get());
    EXPECT_EQ(1, m_floor->m_bInWorld);
    EXPECT_EQ(1, m_floor->m_pDynamicObject->m_bInWorld);
    EXPECT_EQ(second->m_pGlobals, m_floor->m_pDynamicObject->m_pGlobals);
}

// In the world the proxy may not be replaced or given back: the world still holds it.
TEST_F(StaticObjectsTest, InitialiseAndFinaliseAreRefusedInTheWorld)
{
    m_world->AddStaticObject(m_floor.Get());
    DynamicObject* pProxy = m_floor->m_pDynamicObject;
    KQ::CollisionObjectAABBMesh* pOther = NewFloorMesh();
    m_floor->Initialise(pOther);
    m_floor->Finalise();
    EXPECT_EQ(pProxy, m_floor->m_pDynamicObject);
    EXPECT_EQ(1, pProxy->m_bInWorld);
    m_world->RemoveStaticObject(m_floor.Get());
    EXPECT_EQ(0, pProxy->m_bInWorld);
    m_floor->Initialise(pOther);
    EXPECT_NE(nullptr, m_floor->m_pDynamicObject);
    pOther->Release();
}

// Inside a busy call the object joins at once and its proxy when the call ends.
TEST_F(StaticObjectsTest, AnAddInsideABusyCallBringsTheProxyInWhenItEnds)
{
    m_world.AddSphere(Vec3(), false);
    struct Request
    {
        Physics* pWorld;
        StaticObject* pObject;
        bool bProxyInDuring;
    } request{ m_world.Get(), m_floor.Get(), true };
    m_world->ForAllIntersectingObjects(KQ::AABB(Vec3(), Vec3(1, 1, 1)),
                                       [](DynamicObject&, void* pData) {
                                           Request& r = *static_cast<Request*>(pData);
                                           r.pWorld->AddStaticObject(r.pObject);
                                           r.bProxyInDuring = r.pObject->m_pDynamicObject->m_bInWorld != 0;
                                           return true;
                                       },
                                       &request);
    EXPECT_FALSE(request.bProxyInDuring);
    EXPECT_EQ(1, m_floor->m_bInWorld);
    EXPECT_EQ(1, m_floor->m_pDynamicObject->m_bInWorld);
    EXPECT_TRUE(m_floor->m_pDynamicObject->IsFiled());
}

// A platform moved (0, 0.5, 0) per step of 1/60 s: its proxy enters the moving list and its update finds 30 up.
TEST_F(StaticObjectsTest, APlatformMovedEachStepGetsTheVelocityOfItsFrames)
{
    m_world->AddStaticObject(m_floor.Get());
    DynamicObject* pProxy = m_floor->m_pDynamicObject;
    const float dt = 1.0f / 60.0f;
    for (int step = 1; step <= 3; ++step)
    {
        SCOPED_TRACE(step);
        const KQ::MFrame next(KQ::k_m33Identity, Vec3(0, 0.5f * step, 0));
        m_floor->SetNextFrame(next);
        ASSERT_NE(nullptr, pProxy->m_pMovingListNode);
        pProxy->Update(dt);                     // what the step calls for a moving body
        EXPECT_TRUE(KQTest::Vec3Near(Vec3(0, 30, 0), pProxy->m_v3LinearVelocity, 1.0e-3f));
        EXPECT_TRUE(KQTest::Vec3Near(Vec3(), pProxy->m_v3AngularVelocity, 1.0e-5f));
        pProxy->ApplyNextFrame();
    }
    // The same frame again stops it: movement-disabled and at rest.
    m_floor->SetNextFrame(pProxy->m_frame);
    EXPECT_EQ(nullptr, pProxy->m_pMovingListNode);
    EXPECT_TRUE(pProxy->m_nFlags & DynamicObject::DYNAMIC_OBJECT_FLAG_MOVEMENT_DISABLED);
}

// The partners of a body's joints, both ways, enter the moving list with it.
TEST(PhysicsJointPartners, AreWokenWithTheirBody)
{
    TestWorld world;
    ASSERT_NE(nullptr, world.Get());
    DynamicObject* pA = world.AddSphere(Vec3(0, 0, 0), false);
    DynamicObject* pB = world.AddSphere(Vec3(3, 0, 0), false);
    DynamicObject* pC = world.AddSphere(Vec3(-3, 0, 0), false);
    DynamicObject* pOutside = world.NewSphere(Vec3(6, 0, 0));
    ASSERT_NE(nullptr, pA->AddJoint(pB));
    ASSERT_NE(nullptr, pC->AddJoint(pA));
    ASSERT_NE(nullptr, pA->AddJoint(pOutside));
    ASSERT_NE(nullptr, pA->AddJoint(nullptr));      // to the world
    pA->AddAllJointConnectedObjectToMovingList();
    EXPECT_NE(nullptr, pB->m_pMovingListNode);
    EXPECT_NE(nullptr, pC->m_pMovingListNode);
    EXPECT_EQ(nullptr, pOutside->m_pMovingListNode);
    EXPECT_EQ(nullptr, pA->m_pMovingListNode);       // the body itself is the caller's to wake
    pA->RemoveAllJoints();
    pC->RemoveAllJoints();
}
// The set-up that an add or a removal runs calls the resting callbacks, from which a host may give back its last
// reference on the very object the call is about: the call holds it until it ends (the object was read after it was
// freed, and the world's static list kept the freed object). One given a new proxy there joins with the new one.
TEST_F(StaticObjectsTest, AnObjectGivenBackOrReshapedFromTheSetUpOfItsOwnCallIsHeldAndReadAgain)
{
    KQTest::CallbackLog log;
    log.Install(*m_world);
    m_world.AddSphere(Vec3(4, 5, 0), false);        // a resting body, called back at every rebuild
    enum { GIVEN_BACK_AT_THE_ADD, GIVEN_BACK_AT_THE_REMOVAL, RESHAPED_AT_THE_ADD };
    for (int what : { GIVEN_BACK_AT_THE_ADD, GIVEN_BACK_AT_THE_REMOVAL, RESHAPED_AT_THE_ADD })
    {
        SCOPED_TRACE(what);
        StaticObject* pObject = NewFloor();
        if (what == GIVEN_BACK_AT_THE_REMOVAL)
            m_world->AddStaticObject(pObject);
        bool called = false;
        log.m_action = [&](char kind, DynamicObject*) {
            if (kind != 'r' || called)
                return;
            called = true;
            if (what == RESHAPED_AT_THE_ADD)
            {
                KQ::CollisionObjectAABBMesh* pMesh = NewFloorMesh();
                pObject->Initialise(pMesh);
                pMesh->Release();
            }
            else
            {
                pObject->Release();
            }
        };
        m_world->SetMaxNumMovingObjects(5 + what);
        if (what == GIVEN_BACK_AT_THE_REMOVAL)
            m_world->RemoveStaticObject(pObject);
        else
            m_world->AddStaticObject(pObject);
        log.m_action = nullptr;
        EXPECT_TRUE(called);
        if (what == GIVEN_BACK_AT_THE_REMOVAL)
            continue;
        EXPECT_EQ(1, pObject->m_bInWorld);
        EXPECT_EQ(what == RESHAPED_AT_THE_ADD ? 2 : 1, pObject->m_nRefCount);
        EXPECT_EQ(1, pObject->m_pDynamicObject->m_bInWorld);
        if (what == RESHAPED_AT_THE_ADD)
        {
            m_world->RemoveStaticObject(pObject);
            pObject->Release();
        }
    }
}
} // namespace
