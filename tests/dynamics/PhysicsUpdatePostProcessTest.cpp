// The step's end processing on hand-built groups: one post-process call per stored contact, grouped or not, the
// breaking of joints by the largest impulse over their rows, strictly above the break force, and removals asked for
// from the callbacks, carried out when the processing ends.
#include "kq/dynamics/Physics.h"
#include "kq/dynamics/PhysicsJoint.h"
#include "dynamics/GroupTestSupport.h"
#include "dynamics/TestWorld.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <vector>

namespace
{
using KQ::Collision;
using KQ::DynamicObject;
using KQ::PhysicsJoint;
using KQ::Vec3;
using KQTest::EndFinding;
using KQTest::TestWorld;
using KQTest::Touch;

struct Heard
{
    static inline std::vector<Collision*> s_contacts;
    static inline std::vector<std::pair<PhysicsJoint*, float>> s_broken;
    static inline std::vector<bool> s_processing;       // the world's post-processing flag at each contact
    static inline KQ::Physics* s_pPhysics = nullptr;
    static inline DynamicObject* s_pRemove = nullptr;   // removed from the first contact's call
    static inline PhysicsJoint* s_pRemoveJoint = nullptr;   // removed by its owner from the first contact's call

    static void Install(KQ::Physics& physics)
    {
        s_contacts.clear();
        s_broken.clear();
        s_processing.clear();
        s_pPhysics = &physics;
        s_pRemove = nullptr;
        s_pRemoveJoint = nullptr;
        physics.m_pPostProcessCollisionCallBack = OnContact;
        physics.m_pOnBrokenJointCallBack = OnBroken;
    }
    static void OnContact(Collision& c)
    {
        s_contacts.push_back(&c);
        s_processing.push_back((s_pPhysics->m_nFlags & KQ::Physics::PHYSICS_FLAG_POST_PROCESSING) != 0);
        if (s_pRemove)
        {
            s_pPhysics->RemoveDynamicObject(s_pRemove);
            EXPECT_TRUE(s_pRemove->m_bInWorld);         // still in the world for the rest of the calls
        }
        if (PhysicsJoint* pJoint = s_pRemoveJoint)
        {
            s_pRemoveJoint = nullptr;
            pJoint->m_pObjectA->RemoveJoint(pJoint);
            // Broken at once and still there for the rows that name it.
            EXPECT_EQ(pJoint, pJoint->m_pObjectA->m_jointList.m_pHead);
            EXPECT_TRUE(pJoint->m_nFlags & PhysicsJoint::PHYSICS_JOINT_FLAG_BROKEN);
        }
    }
    static void OnBroken(PhysicsJoint* pJoint, float impulse) { s_broken.push_back({ pJoint, impulse }); }
};

class EndProcessing : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(nullptr, m_world.Get());
        Heard::Install(*m_world);
        m_pGround = m_world.AddSphere(Vec3(0, 0, 0), false);
        m_pA = m_world.AddSphere(Vec3(0, 1, 0), true);
        m_pB = m_world.AddSphere(Vec3(0, 2, 0), true);
    }

    // A breakable joint of B to A whose rows, one per impulse, are chained into one contact of the given flags.
    PhysicsJoint* JointWithRows(std::initializer_list<float> impulses, float breakForce,
                                unsigned int flags = KQ::COLLISION_FLAG_JOINT | KQ::COLLISION_FLAG_BILATERAL)
    {
        PhysicsJoint* pJoint = m_pB->AddJoint(m_pA);
        pJoint->m_nFlags = PhysicsJoint::PHYSICS_JOINT_FLAG_BREAKABLE;
        pJoint->m_fBreakForce = breakForce;
        Collision* pRow = KQTest::StoreContact(*m_world, *m_pB->GetPair(*m_pA, true), Vec3(0, 1.5f, 0),
                                               KQ::k_v3UnitX, flags,
                                               std::vector<Vec3>(impulses.size() - 1, Vec3(0, 1.5f, 0)));
        pRow->pCollisionObjectA = reinterpret_cast<KQ::CollisionObject*>(pJoint);
        Collision* pPoint = pRow;
        for (float impulse : impulses)
        {
            pPoint->pCollisionObjectA = pRow->pCollisionObjectA;
            pPoint->fImpulse = impulse;
            pPoint = pPoint->pNext;
        }
        return pJoint;
    }

    TestWorld m_world;
    DynamicObject* m_pGround = nullptr;
    DynamicObject* m_pA = nullptr;
    DynamicObject* m_pB = nullptr;
};

// Every stored contact of the groups, and of the pairs left outside them such as a ghost's, is heard once, its
// further points not; the processing flag is up throughout and down afterwards.
TEST_F(EndProcessing, EveryStoredContactIsHeardOnce)
{
    DynamicObject* pGhost = m_world.AddSphere(Vec3(5, 0, 0), true);
    pGhost->m_nFlags |= DynamicObject::DYNAMIC_OBJECT_FLAG_GHOST;
    std::vector<Collision*> stored;
    stored.push_back(Touch(*m_world, *m_pA, *m_pGround, Vec3(0, 0.5f, 0), KQ::k_v3UnitY));
    stored.push_back(KQTest::StoreContact(*m_world, *m_pB->GetPair(*m_pA, true), Vec3(0, 1.5f, 0), KQ::k_v3UnitY, 0,
                                          { Vec3(0.1f, 1.5f, 0), Vec3(0.2f, 1.5f, 0) }));
    stored.push_back(Touch(*m_world, *m_pB, *m_pA, Vec3(0.3f, 1.5f, 0), KQ::k_v3UnitY));
    stored.push_back(Touch(*m_world, *pGhost, *m_pGround, Vec3(5, 0.5f, 0), KQ::k_v3UnitY));
    EndFinding(*m_world);
    ASSERT_EQ(nullptr, pGhost->m_pCollisionGroup);
    m_world->PostProcessCollisions();
    EXPECT_TRUE(std::is_permutation(stored.begin(), stored.end(), Heard::s_contacts.begin(), Heard::s_contacts.end()));
    EXPECT_EQ(std::vector<bool>(stored.size(), true), Heard::s_processing);
    EXPECT_FALSE(m_world->m_nFlags & KQ::Physics::PHYSICS_FLAG_POST_PROCESSING);
}

// The largest |impulse| over the rows of a joint's chain, compared strictly: the second row of a ball joint loaded
// straight down carries the load behind the x row. The callback gets that impulse; a broken joint stays broken and
// is not called back again.
TEST_F(EndProcessing, AJointBreaksOnceWhenARowTookMoreThanItsBreakForce)
{
    struct BreakCase { const char* pName; std::initializer_list<float> impulses; float fBreakForce; unsigned int nFlags;
                       bool bBreaks; };
    constexpr unsigned int k_nJoint = KQ::COLLISION_FLAG_JOINT | KQ::COLLISION_FLAG_BILATERAL;
    const BreakCase cases[] =
    {
        { "loaded straight down", { 0.0f, 12.0f, 0.5f }, 10.0f, k_nJoint, true },
        { "at the break force", { 0.0f, -10.0f, 0.5f }, 10.0f, k_nJoint, false },
        { "pulled the other way", { 1.0f, -10.5f, 0.5f }, 10.0f, k_nJoint, true },
        { "a limit row", { 11.0f }, 10.0f, KQ::COLLISION_FLAG_JOINT_LIMIT, true },
        { "angular rows", { 3.0f, -11.0f, 2.0f }, 10.0f, KQ::COLLISION_FLAG_ANGULAR_ONLY | KQ::COLLISION_FLAG_BILATERAL,
          true },
        { "a plain contact naming nothing", { 100.0f }, 10.0f, 0, false },
    };
    for (const BreakCase& c : cases)
    {
        SCOPED_TRACE(c.pName);
        Heard::Install(*m_world);
        PhysicsJoint* pJoint = JointWithRows(c.impulses, c.fBreakForce, c.nFlags);
        EndFinding(*m_world);
        m_world->PostProcessCollisions();
        float largest = 0.0f;
        for (float impulse : c.impulses)
            largest = std::max(largest, std::fabs(impulse));
        if (c.bBreaks)
        {
            ASSERT_EQ(1u, Heard::s_broken.size());
            EXPECT_EQ(pJoint, Heard::s_broken[0].first);
            EXPECT_EQ(largest, Heard::s_broken[0].second);
            EXPECT_TRUE(pJoint->m_nFlags & PhysicsJoint::PHYSICS_JOINT_FLAG_BROKEN);
        }
        else
        {
            EXPECT_TRUE(Heard::s_broken.empty());
            EXPECT_FALSE(pJoint->m_nFlags & PhysicsJoint::PHYSICS_JOINT_FLAG_BROKEN);
        }
        m_world->PostProcessCollisions();
        EXPECT_EQ(c.bBreaks ? 1u : 0u, Heard::s_broken.size());
        m_world->m_pCollisionGroupMgr->Clear(false);
        m_pB->RemoveJoint(pJoint);
    }
}

// A joint that is not breakable holds whatever its rows took.
TEST_F(EndProcessing, AJointThatIsNotBreakableHolds)
{
    PhysicsJoint* pJoint = JointWithRows({ 1000.0f }, 1.0f);
    pJoint->m_nFlags = 0;
    EndFinding(*m_world);
    m_world->PostProcessCollisions();
    EXPECT_TRUE(Heard::s_broken.empty());
    EXPECT_FALSE(pJoint->m_nFlags & PhysicsJoint::PHYSICS_JOINT_FLAG_BROKEN);
}

// A body removed from the first callback stays in the world for the others and has left it when the processing
// returns; its contacts went with it.
TEST_F(EndProcessing, ARemovalFromACallbackIsCarriedOutAtTheEnd)
{
    Touch(*m_world, *m_pA, *m_pGround, Vec3(0, 0.5f, 0), KQ::k_v3UnitY);
    Touch(*m_world, *m_pB, *m_pA, Vec3(0, 1.5f, 0), KQ::k_v3UnitY);
    EndFinding(*m_world);
    Heard::s_pRemove = m_pB;
    m_world->PostProcessCollisions();
    EXPECT_EQ(2u, Heard::s_contacts.size());
    EXPECT_FALSE(m_pB->m_bInWorld);
    const std::vector<DynamicObject*> bodies = KQTest::WorldBodies(*m_world);
    EXPECT_EQ(bodies.end(), std::find(bodies.begin(), bodies.end(), m_pB));
    EXPECT_EQ(0, m_pB->m_nNumPairs);
}

// A joint its owner removes from a callback, whose rows the processing still reads after the call: broken at once,
// so that it neither breaks nor is called back, and given back with its node on B when the processing ends.
TEST_F(EndProcessing, AJointRemovedFromACallbackIsGivenBackAtTheEnd)
{
    Touch(*m_world, *m_pA, *m_pGround, Vec3(0, 0.5f, 0), KQ::k_v3UnitY);
    PhysicsJoint* pJoint = JointWithRows({ 100.0f }, 1.0f);
    EndFinding(*m_world);
    Heard::s_pRemoveJoint = pJoint;
    m_world->PostProcessCollisions();
    EXPECT_EQ(2u, Heard::s_contacts.size());
    EXPECT_TRUE(Heard::s_broken.empty());
    EXPECT_EQ(nullptr, m_pB->m_jointList.m_pHead);
    EXPECT_EQ(nullptr, m_pA->m_referencingJoints.m_pHead);
    m_world->m_pCollisionGroupMgr->Clear(false);
}
} // namespace
