// A body's joints: the two-sided bookkeeping of AddJoint and the removals (both lists, their tails, either body
// going first, refused blocks), the stamps of no-collision partners, the angles SetFrame zeroes, and the waking of
// partners.
#include "dynamics/JointTestSupport.h"
#include "support/KQTest.h"
#include "support/RefusedBlocks.h"
#include <string>
#include <vector>

namespace
{
using KQ::DynamicObject;
using Joint = KQ::PhysicsJoint;

// Bodies 0, 1 and 2 (A, B, C) and the joints made so far, numbered in the order made. The common start: A owns
// joint 0 to B, 1 to the world and 2 to C; B owns joint 3 to A.
struct JointScene
{
    void Start()
    {
        Add(0, 1);
        Add(0, -1);
        Add(0, 2);
        Add(1, 0);
    }

    // A joint owned by body `owner` to body `other`, or to the world for -1.
    void Add(int owner, int other)
    {
        Joint* pJoint = m_bodies[owner].AddJoint(other < 0 ? nullptr : &m_bodies[other]);
        ASSERT_NE(nullptr, pJoint);
        m_joints.push_back(pJoint);
    }

    DynamicObject* Body(int i) { return &m_bodies[i]; }

    // The numbers of the joints of a list, head to tail, as text: "023".
    std::string Owned(int body) const
    {
        std::string numbers;
        const KQ::List<Joint>& list = m_bodies[body].m_jointList;
        for (const Joint* pJoint = list.m_pHead; pJoint; pJoint = pJoint->m_pNext)
            numbers += Number(pJoint);
        if (!numbers.empty() && list.m_pTail != Find(numbers.back()))
            numbers += " (tail astray)";
        return numbers;
    }

    std::string Referencing(int body) const
    {
        std::string numbers;
        const DynamicObject::JointReferenceList& list = m_bodies[body].m_referencingJoints;
        const DynamicObject::JointReference* pLast = nullptr;
        for (const DynamicObject::JointReference* pNode = list.m_pHead; pNode; pNode = pNode->m_pNext)
        {
            numbers += Number(pNode->m_pJoint);
            pLast = pNode;
        }
        if (list.m_pTail != pLast)
            numbers += " (tail astray)";
        return numbers;
    }

    // Each owned joint names its owner as A, and its B holds a node for it.
    ::testing::AssertionResult JointsNameTheirBodies() const
    {
        for (int body = 0; body < 3; ++body)
        {
            for (const Joint* pJoint = m_bodies[body].m_jointList.m_pHead; pJoint; pJoint = pJoint->m_pNext)
            {
                if (pJoint->m_pObjectA != &m_bodies[body])
                    return ::testing::AssertionFailure() << "joint " << Number(pJoint) << " names another owner";
                if (pJoint->m_pObjectB && Referencing(IndexOf(pJoint->m_pObjectB)).find(Number(pJoint)) ==
                                              std::string::npos)
                    return ::testing::AssertionFailure() << "joint " << Number(pJoint) << " has no node on B";
            }
        }
        return ::testing::AssertionSuccess();
    }

    // The latest joint made at that address: a new joint may take the block of one removed before it.
    char Number(const Joint* pJoint) const
    {
        for (size_t i = m_joints.size(); i-- > 0;)
        {
            if (m_joints[i] == pJoint)
                return static_cast<char>('0' + i);
        }
        return '?';
    }

    const Joint* Find(char number) const { return m_joints[static_cast<size_t>(number - '0')]; }

    int IndexOf(const DynamicObject* pBody) const { return static_cast<int>(pBody - m_bodies); }

    DynamicObject m_bodies[3];
    std::vector<Joint*> m_joints;
};

class JointBookkeeping : public ::testing::Test, protected JointScene
{
protected:
    void SetUp() override { Start(); }
};

struct BookkeepingCase
{
    const char* pName;
    void (*pAct)(JointScene& scene);
    const char* pOwned[3];          // each body's joints afterwards, head to tail
    const char* pReferencing[3];    // each body's referencing nodes afterwards
};

const BookkeepingCase k_bookkeepingCases[] = {
    { "the start", [](JointScene&) {}, { "012", "3", "" }, { "3", "0", "2" } },
    { "RemoveJoint through the wrong body or of null does nothing",
      [](JointScene& s)
      {
          s.Body(1)->RemoveJoint(s.m_joints[0]);
          s.Body(2)->RemoveJoint(s.m_joints[0]);
          s.Body(0)->RemoveJoint(s.m_joints[3]);
          s.Body(0)->RemoveJoint(nullptr);
      },
      { "012", "3", "" }, { "3", "0", "2" } },
    { "RemoveJoint from the middle",
      [](JointScene& s) { s.Body(0)->RemoveJoint(s.m_joints[1]); },
      { "02", "3", "" }, { "3", "0", "2" } },
    { "RemoveJoint of both tails, then new joints go after the new tails",
      [](JointScene& s)
      {
          s.Body(0)->RemoveJoint(s.m_joints[2]);
          s.Body(0)->RemoveJoint(s.m_joints[0]);
          s.m_joints.push_back(s.Body(0)->AddJoint(s.Body(2)));      // 4
          s.m_joints.push_back(s.Body(1)->AddJoint(s.Body(2)));      // 5
      },
      { "14", "35", "" }, { "3", "", "45" } },
    { "RemoveJointsToObject from A removes A's joints to B and B's to A",
      [](JointScene& s) { s.Body(0)->RemoveJointsToObject(s.Body(1)); },
      { "12", "", "" }, { "", "", "2" } },
    { "RemoveJointsToObject from B does the same",
      [](JointScene& s) { s.Body(1)->RemoveJointsToObject(s.Body(0)); },
      { "12", "", "" }, { "", "", "2" } },
    { "RemoveJointsToObject(null) removes the joints to the world",
      [](JointScene& s) { s.Body(0)->RemoveJointsToObject(nullptr); },
      { "02", "3", "" }, { "3", "0", "2" } },
    { "RemoveAllJoints on B removes A's joint to B as well",
      [](JointScene& s) { s.Body(1)->RemoveAllJoints(); },
      { "12", "", "" }, { "", "", "2" } },
    { "RemoveAllJoints on C removes A's joint to C only",
      [](JointScene& s) { s.Body(2)->RemoveAllJoints(); },
      { "01", "3", "" }, { "3", "0", "" } },
    { "RemoveAllJoints on A leaves no joint anywhere",
      [](JointScene& s) { s.Body(0)->RemoveAllJoints(); },
      { "", "", "" }, { "", "", "" } },
    { "Finalise of B gives its joints back from both sides",
      [](JointScene& s) { s.Body(1)->Finalise(); },
      { "12", "", "" }, { "", "", "2" } },
};

// Each case from the same start; removed joints are freed (the leak check), so their numbers are never met again.
TEST(DynamicObjectJoints, BothSidesOfEveryJointStayInStep)
{
    for (const BookkeepingCase& c : k_bookkeepingCases)
    {
        SCOPED_TRACE(c.pName);
        JointScene scene;
        scene.Start();
        c.pAct(scene);
        for (int body = 0; body < 3; ++body)
        {
            SCOPED_TRACE(::testing::Message() << "body " << body);
            EXPECT_EQ(c.pOwned[body], scene.Owned(body));
            EXPECT_EQ(c.pReferencing[body], scene.Referencing(body));
        }
        EXPECT_TRUE(scene.JointsNameTheirBodies());
    }
}

TEST_F(JointBookkeeping, AddJointStoresTheBodiesAndTakesOneBlockPerSide)
{
    EXPECT_EQ(Body(0), m_joints[0]->m_pObjectA);
    EXPECT_EQ(Body(1), m_joints[0]->m_pObjectB);
    EXPECT_EQ(nullptr, m_joints[1]->m_pObjectB);
    const int before = KQTest::GetAllocCount();
    Add(2, 1);
    EXPECT_EQ(before + 2, KQTest::GetAllocCount());         // the joint and B's node
    Add(2, -1);
    EXPECT_EQ(before + 3, KQTest::GetAllocCount());         // a joint to the world has no node
}

TEST_F(JointBookkeeping, AJointOfABodyWithItselfIsRefused)
{
    const int before = KQTest::GetAllocCount();
    EXPECT_EQ(nullptr, Body(2)->AddJoint(Body(2)));
    EXPECT_EQ(before, KQTest::GetAllocCount());
    EXPECT_EQ("", Owned(2));
    EXPECT_EQ("2", Referencing(2));
}

// A refused joint block or a refused node block: null, both bodies as they were, nothing kept (the leak check).
TEST_F(JointBookkeeping, ARefusedBlockAtEitherAllocationLeavesBothBodiesAsTheyWere)
{
    for (int successes : { 0, 1 })
    {
        SCOPED_TRACE(::testing::Message() << successes << " blocks granted");
        {
            KQTest::RefusedBlocks refused(successes);
            EXPECT_EQ(nullptr, Body(2)->AddJoint(Body(1)));
        }
        EXPECT_EQ("", Owned(2));
        EXPECT_EQ("0", Referencing(1));
    }
    {
        KQTest::RefusedBlocks refused(0);
        EXPECT_EQ(nullptr, Body(2)->AddJoint(nullptr));
    }
    EXPECT_EQ("", Owned(2));
    Add(2, 1);                                              // a later one links as usual
    EXPECT_EQ("4", Owned(2));
    EXPECT_EQ("04", Referencing(1));
}

// Releasing either body first leaves the other with nothing that names it; the leak check sees every joint and
// node freed.
TEST(DynamicObjectJoints, ReleasingEitherBodyFirstLeavesThePartnerClean)
{
    for (int first : { 0, 1 })
    {
        SCOPED_TRACE(first == 0 ? "owner first" : "partner first");
        DynamicObject* pBodies[2] = { DynamicObject::CreateNew(), DynamicObject::CreateNew() };
        ASSERT_NE(nullptr, pBodies[0]);
        ASSERT_NE(nullptr, pBodies[1]);
        ASSERT_NE(nullptr, pBodies[0]->AddJoint(pBodies[1]));
        ASSERT_NE(nullptr, pBodies[1]->AddJoint(pBodies[0]));
        ASSERT_NE(nullptr, pBodies[0]->AddJoint(nullptr));
        pBodies[first]->Release();
        const DynamicObject& survivor = *pBodies[1 - first];
        const int survivorOwnsWorldJoint = first == 1 ? 1 : 0;
        EXPECT_EQ(survivorOwnsWorldJoint != 0, survivor.m_jointList.m_pHead != nullptr);
        if (survivor.m_jointList.m_pHead)
        {
            EXPECT_EQ(nullptr, survivor.m_jointList.m_pHead->m_pObjectB);
            EXPECT_EQ(survivor.m_jointList.m_pHead, survivor.m_jointList.m_pTail);
        }
        EXPECT_EQ(nullptr, survivor.m_referencingJoints.m_pHead);
        EXPECT_EQ(nullptr, survivor.m_referencingJoints.m_pTail);
        pBodies[1 - first]->Release();
    }
}

// SetFrame zeroes the angles of the joints the body owns and of those naming it as B; other joints keep theirs.
TEST_F(JointBookkeeping, SetFrameZeroesTheAnglesOfEveryJointOfTheBody)
{
    const KQ::EulerAngles angles(0.1f, 0.2f, 0.3f);
    for (Joint* pJoint : m_joints)
        pJoint->m_currentAngles = angles;
    Body(1)->SetFrame(KQTest::TurnedFrameB());
    EXPECT_TRUE(KQTest::SameAngles(KQ::EulerAngles(), m_joints[0]->m_currentAngles));     // A's to B
    EXPECT_TRUE(KQTest::SameAngles(KQ::EulerAngles(), m_joints[3]->m_currentAngles));     // B's own
    EXPECT_TRUE(KQTest::SameAngles(angles, m_joints[1]->m_currentAngles));
    EXPECT_TRUE(KQTest::SameAngles(angles, m_joints[2]->m_currentAngles));
    Body(0)->SetPosition(KQ::Vec3(1.0f, 2.0f, 3.0f));
    EXPECT_TRUE(KQTest::SameAngles(KQ::EulerAngles(), m_joints[1]->m_currentAngles));
    EXPECT_TRUE(KQTest::SameAngles(KQ::EulerAngles(), m_joints[2]->m_currentAngles));
}

// Only COLLISION_DISABLED_BETWEEN_OBJECTS counts, a broken joint's too; the body itself and unflagged partners
// keep their stamps.
TEST(DynamicObjectJoints, StampsReachThePartnersOfNoCollisionJointsBothWays)
{
    DynamicObject a, b, c, d, e;
    const unsigned short noCollision = Joint::PHYSICS_JOINT_FLAG_COLLISION_DISABLED_BETWEEN_OBJECTS;
    a.AddJoint(&b)->m_nFlags = noCollision | Joint::PHYSICS_JOINT_FLAG_BROKEN;
    a.AddJoint(&c)->m_nFlags = Joint::PHYSICS_JOINT_FLAG_BREAKABLE;
    a.AddJoint(nullptr)->m_nFlags = noCollision;
    d.AddJoint(&a)->m_nFlags = noCollision;
    e.AddJoint(&a)->m_nFlags = 0;
    const int before = KQTest::GetAllocCount();
    a.StampJointedObjects(5);
    EXPECT_EQ(before, KQTest::GetAllocCount());
    EXPECT_EQ(5, b.m_nQueryStamp);
    EXPECT_EQ(0, c.m_nQueryStamp);
    EXPECT_EQ(5, d.m_nQueryStamp);
    EXPECT_EQ(0, e.m_nQueryStamp);
    EXPECT_EQ(0, a.m_nQueryStamp);
}

// A partner that already holds a moving-list node, or that is in no world, is not asked to move: its rest timer
// and rest-candidate flag stay. Waking a resting partner in a world needs the world's moving list.
TEST(DynamicObjectJoints, PartnersAlreadyMovingOrOutsideAWorldAreLeftAlone)
{
    DynamicObject a, moving, outside;
    ASSERT_NE(nullptr, a.AddJoint(&moving));
    ASSERT_NE(nullptr, outside.AddJoint(&a));
    DynamicObject::MovingListNode node{};
    moving.m_bInWorld = 1;
    moving.m_pMovingListNode = &node;
    for (DynamicObject* pBody : { &moving, &outside })
    {
        pBody->m_fRestTimer = 1.0f;
        pBody->m_nFlags |= DynamicObject::DYNAMIC_OBJECT_FLAG_REST_CANDIDATE;
    }
    const int before = KQTest::GetAllocCount();
    a.AddAllJointConnectedObjectToMovingList();
    EXPECT_EQ(before, KQTest::GetAllocCount());
    for (DynamicObject* pBody : { &moving, &outside })
    {
        EXPECT_EQ(1.0f, pBody->m_fRestTimer);
        EXPECT_NE(0u, pBody->m_nFlags & DynamicObject::DYNAMIC_OBJECT_FLAG_REST_CANDIDATE);
    }
    moving.m_pMovingListNode = nullptr;
    moving.m_bInWorld = 0;
}
} // namespace
