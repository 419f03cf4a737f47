// Friction after the first pass's solve, on a hand-built group: a box held on a resting ground by four contacts
// that all stick. The rigid-friction rows each sticking contact of a pair gets by its place in the pair's list,
// their normals, flags and targets.
#include "kq/dynamics/Physics.h"
#include "kq/dynamics/Globals.h"
#include "dynamics/GroupTestSupport.h"
#include "dynamics/TestWorld.h"
#include "support/Near.h"
#include <gtest/gtest.h>
#include <vector>

namespace
{
using KQ::Collision;
using KQ::CollisionGroup;
using KQ::DynamicObject;
using KQ::Vec3;
using KQTest::TestWorld;

constexpr unsigned int k_nRowFlags =
    KQ::COLLISION_FLAG_BILATERAL | KQ::COLLISION_FLAG_DISCARD | KQ::COLLISION_FLAG_B_FIXED_THIS_STEP;

class StickingBox : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(nullptr, m_world.Get());
        m_world->m_pGlobals->m_nPass = 0;
        m_pGround = m_world.AddSphere(Vec3(0, -0.5f, 0), false);
        m_pBox = m_world.AddSphere(Vec3(0, 0.5f, 0), true);
        m_pPair = m_pBox->GetPair(*m_pGround, true);
    }

    // The contacts at the points with the normal, stored in order, so that the pair lists them last first.
    void Contacts(const std::vector<Vec3>& points, const Vec3& normal = KQ::k_v3UnitY, unsigned int flags = 0)
    {
        for (const Vec3& point : points)
            KQTest::StoreContact(*m_world, *m_pPair, point, normal, flags);
    }

    // The box driven into its contacts at the velocity and stopped by the solve, so that every contact holding it
    // sticks; then friction, each contact bouncing at 0.3 through its restitution term as the intake leaves a
    // bouncing contact. The pair's list: rows first (newest first), then the contacts as stored.
    std::vector<Collision*> Fudge(const Vec3& velocity = Vec3(0, -2.0f, 0))
    {
        KQTest::EndFinding(*m_world);
        CollisionGroup& group = *m_pBox->m_pCollisionGroup;
        m_pBox->m_v3LinearVelocity = velocity;
        m_world->BuildMatrix(group);
        m_world->CalculateSeparatingSpeeds(m_world->m_pGlobals->m_fDt, group, 0);
        EXPECT_TRUE(m_world->SolveMatrix());
        EXPECT_TRUE(m_world->ApplySeparatingImpulses(group));
        for (KQ::CollisionRecord* pRecord = m_pPair->m_pCollisionList; pRecord; pRecord = pRecord->m_pNext)
        {
            EXPECT_GT(pRecord->m_data.fImpulse, 0.0f);
            pRecord->m_data.fRestitution = -0.3f;
        }
        m_world->FudgeFriction(group);
        std::vector<Collision*> list;
        for (KQ::CollisionRecord* pRecord = m_pPair->m_pCollisionList; pRecord; pRecord = pRecord->m_pNext)
            list.push_back(&pRecord->m_data);
        return list;
    }

    TestWorld m_world;
    DynamicObject* m_pGround = nullptr;
    DynamicObject* m_pBox = nullptr;
    KQ::DynamicObjectPair* m_pPair = nullptr;
};

bool IsRigid(const Collision* pContact)
{
    return (pContact->nFlags & KQ::COLLISION_FLAG_RIGID_FRICTION) != 0;
}

// The first sticking contact of the pair (the last stored) takes the x axis and two rows, (0, 0, -1) and
// (-1, 0, 0); the second one row across its normal and the line to the first; the third only the mark; the fourth,
// against a wall, nothing. Three floor contacts under the box and the wall contact make independent rows, each of
// which takes a share of the stop. Every row is bilateral, discarded, holds the ground fixed as its contact does,
// and asks for no bounce.
TEST_F(StickingBox, SuccessiveStickingContactsGetTwoRowsThenOneThenNone)
{
    Contacts({ Vec3(-0.5f, 0.5f, 0) }, KQ::k_v3UnitX);
    Contacts({ Vec3(-0.5f, 0, -0.5f), Vec3(0.5f, 0, -0.5f), Vec3(0, 0, 0.5f) });
    const std::vector<Collision*> list = Fudge(Vec3(-1.0f, -2.0f, 0));
    ASSERT_EQ(7u, list.size());
    Collision* const* rows = list.data();
    Collision* const* contacts = list.data() + 3;
    // The rows are pushed in turn at the head: the second contact's row first, then the first contact's two.
    EXPECT_TRUE(KQTest::Vec3Near(Vec3(0, 0, -1), rows[2]->v3Normal, 1.0e-6f));
    EXPECT_TRUE(KQTest::Vec3Near(Vec3(-1, 0, 0), rows[1]->v3Normal, 1.0e-6f));
    EXPECT_TRUE(KQTest::Vec3Near(contacts[0]->v3Position, rows[1]->v3Position, 0.0f));
    const Vec3 joining = contacts[1]->v3Position - contacts[0]->v3Position;
    EXPECT_NEAR(1.0f, rows[0]->v3Normal.GetMagnitude(), 1.0e-6f);
    EXPECT_NEAR(0.0f, KQ::Dot(rows[0]->v3Normal, contacts[1]->v3Normal), 1.0e-6f);
    EXPECT_NEAR(0.0f, KQ::Dot(rows[0]->v3Normal, joining), 1.0e-6f);
    EXPECT_TRUE(KQTest::Vec3Near(contacts[1]->v3Position, rows[0]->v3Position, 0.0f));
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(k_nRowFlags, rows[i]->nFlags);
        EXPECT_EQ(0.0f, rows[i]->fRestitution);
        EXPECT_EQ(0.0f, rows[i]->fCorrectionSpeed);
        EXPECT_EQ(nullptr, rows[i]->pNext);
        EXPECT_EQ(m_pBox, rows[i]->pObjectA);
        EXPECT_EQ(m_pGround, rows[i]->pObjectB);
        EXPECT_EQ(rows[i]->fImpulse, (i == 0 ? contacts[1] : contacts[0])->fImpulse);
    }
    EXPECT_TRUE(IsRigid(contacts[0]));
    EXPECT_TRUE(IsRigid(contacts[1]));
    EXPECT_TRUE(IsRigid(contacts[2]));
    EXPECT_FALSE(IsRigid(contacts[3]));
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(contacts[i]->nFlags & KQ::COLLISION_FLAG_STICKING) << "contact " << i;
}

// A second sticking contact on the first one's line along its own normal makes no row and takes no mark, yet
// counts: the third takes only the mark and the fourth nothing.
TEST_F(StickingBox, ASecondContactOnTheFirstsLineStillCounts)
{
    Contacts({ Vec3(-0.5f, 0, -0.5f), Vec3(0.5f, 0, -0.5f) });
    Contacts({ Vec3(0.3f, 0, 0.5f) }, KQ::k_v3UnitX);
    Contacts({ Vec3(0, 0, 0.5f) });
    const std::vector<Collision*> list = Fudge(Vec3(-1.0f, -2.0f, 0));
    ASSERT_EQ(6u, list.size());
    EXPECT_TRUE(IsRigid(list[2]));
    EXPECT_FALSE(IsRigid(list[3]));
    EXPECT_TRUE(list[3]->nFlags & KQ::COLLISION_FLAG_STICKING);
    EXPECT_TRUE(IsRigid(list[4]));
    EXPECT_FALSE(IsRigid(list[5]));
}

// A contact without friction keeps its place in the numbering but takes no friction and does not count; the next
// one is the pair's first sticking contact. A body that refuses rigid friction gets none.
TEST_F(StickingBox, ContactsWithoutFrictionOrRigidFrictionAreLeftOut)
{
    Contacts({ Vec3(-0.5f, 0, 0.5f) });
    Contacts({ Vec3(0.5f, 0, 0.5f) }, KQ::k_v3UnitY, KQ::COLLISION_FLAG_NO_FRICTION);
    const std::vector<Collision*> list = Fudge();
    ASSERT_EQ(4u, list.size());
    EXPECT_FALSE(IsRigid(list[2]));
    EXPECT_FALSE(list[2]->nFlags & KQ::COLLISION_FLAG_STICKING);
    EXPECT_TRUE(IsRigid(list[3]));
    EXPECT_GT(list[3]->fImpulse, 0.0f);
}

TEST_F(StickingBox, ABodyRefusingRigidFrictionGetsNoRows)
{
    m_pBox->m_nFlags |= DynamicObject::DYNAMIC_OBJECT_FLAG_RIGID_FRICTION_DISABLED;
    Contacts({ Vec3(0.5f, 0, 0.5f), Vec3(-0.5f, 0, -0.5f) });
    const std::vector<Collision*> list = Fudge();
    ASSERT_EQ(2u, list.size());
    EXPECT_FALSE(IsRigid(list[0]));
    EXPECT_TRUE(list[0]->nFlags & KQ::COLLISION_FLAG_STICKING);
}
} // namespace
