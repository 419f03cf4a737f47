// The world's contact intake on crafted contacts, as the narrow phase and the joint rows hand them over: friction
// and restitution from bodies and surface attributes, world space, immovable sides, probe-line hits recorded on the
// line-list body, ghosts reported but never solved, the flags each joint-row type gives, chains stored in reverse;
// and the separating speed of every kind of stored contact, case by case against values worked out by hand.
#include "kq/dynamics/Physics.h"
#include "kq/collision/CollisionObjectCombo.h"
#include "kq/dynamics/CollisionGroupMgr.h"
#include "kq/dynamics/Globals.h"
#include "dynamics/BodyTestSupport.h"
#include "dynamics/CollisionFindingSupport.h"
#include "dynamics/TestWorld.h"
#include "support/Held.h"
#include "support/Near.h"
#include <gtest/gtest.h>

namespace
{
using KQ::Collision;
using KQ::DynamicObject;
using KQ::Physics;
using KQ::Vec3;
using KQTest::OfferLog;

constexpr unsigned int k_nGhost = DynamicObject::DYNAMIC_OBJECT_FLAG_GHOST;

KQ::SurfaceAttribute Attribute(float friction, float restitution)
{
    KQ::SurfaceAttribute attribute;
    attribute.m_fCollisionFriction = friction;
    attribute.m_fRestitution = restitution;
    return attribute;
}

// A shape contact as a pair test hands it over: in S's space, the normal from S's shape towards F's.
Collision ShapeContact(const Vec3& position, const Vec3& normal, unsigned int attributeA = 0,
                       unsigned int attributeB = 0)
{
    Collision contact;
    contact.v3Position = position;
    contact.v3Normal = normal;
    contact.nFlags = KQ::COLLISION_TYPE_SHAPE;
    contact.fIntersectingDepth = 0.01f;
    contact.nAttributeA = attributeA;
    contact.nAttributeB = attributeB;
    return contact;
}

// Two spheres in a set-up world, F (the second made, so the larger object number) above S, and their pair.
class IntakeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(nullptr, m_world.Get());
        m_pS = m_world.AddSphere(Vec3(0, 0, 0), true);
        m_pF = m_world.AddSphere(Vec3(0, 0.9f, 0), true);
        m_pPair = m_pF->GetPair(*m_pS, true);
        ASSERT_NE(nullptr, m_pPair);
        m_pMgr = m_world->m_pCollisionGroupMgr;
    }
    bool Hand(Collision& contact, DynamicObject* pF = nullptr, DynamicObject* pS = nullptr)
    {
        Physics::CollisionCallBackData data = { m_world.Get(), m_pPair, pF ? pF : m_pF, pS ? pS : m_pS };
        return Physics::NewCollision(contact, &data);
    }

    KQTest::TestWorld m_world;
    DynamicObject* m_pF = nullptr;
    DynamicObject* m_pS = nullptr;
    KQ::DynamicObjectPair* m_pPair = nullptr;
    KQ::CollisionGroupMgr* m_pMgr = nullptr;
};

// ---- Friction and restitution ---------------------------------------------------------------------------------------

struct FrictionCase
{
    const char* pName;
    float fFrictionA;
    unsigned int nAttributeA;
    float fFrictionB;
    unsigned int nAttributeB;
    float fExpected;
};

// Table entries: 0 friction 2.0, 1 friction 1.0, 2 friction 0.25; index 99 names the default (1.0).
const FrictionCase k_frictionCases[] = {
    { "0.5 on 2.0 against 1.0 on 1.0", 0.5f, 0, 1.0f, 1, 0.4f },
    { "the smaller side wins", 1.0f, 2, 1.0f, 0, 0.1f },
    { "an index outside the table is the default", 0.5f, 99, 3.0f, 1, 0.2f },
    { "both sides default", 2.0f, 99, 2.0f, 99, 0.8f },
};

TEST_F(IntakeTest, FrictionIsFourTenthsOfTheSmallerSideProduct)
{
    KQ::SurfaceAttribute entries[3] = { Attribute(2.0f, 0.5f), Attribute(1.0f, 0.5f), Attribute(0.25f, 0.5f) };
    for (KQ::SurfaceAttribute& entry : entries)
        ASSERT_GE(m_world->AddSurfaceAttribute(&entry), 0);
    OfferLog log(*m_world);
    for (const FrictionCase& c : k_frictionCases)
    {
        SCOPED_TRACE(c.pName);
        m_pF->m_fFriction = c.fFrictionA;
        m_pS->m_fFriction = c.fFrictionB;
        Collision contact = ShapeContact(Vec3(0, 0.45f, 0), Vec3(0, 1, 0), c.nAttributeA, c.nAttributeB);
        EXPECT_TRUE(Hand(contact));
        ASSERT_FALSE(log.m_chains.empty());
        EXPECT_FLOAT_EQ(c.fExpected, log.m_chains.back()[0].fFrictionCoefficient);
    }
}

// With no table at all, attribute 0 names the default attribute too.
TEST_F(IntakeTest, AnEmptyTableGivesEverySideTheDefaultFriction)
{
    OfferLog log(*m_world);
    m_pF->m_fFriction = 0.5f;
    Collision contact = ShapeContact(Vec3(0, 0.45f, 0), Vec3(0, 1, 0));
    EXPECT_TRUE(Hand(contact));
    ASSERT_EQ(1u, log.m_chains.size());
    EXPECT_FLOAT_EQ(0.2f, log.m_chains[0][0].fFrictionCoefficient);
}

struct RestitutionCase
{
    const char* pName;
    float fBody;            // the sphere's restitution
    bool bAgainstMesh;      // against the floor's polygon (attribute 1), else against the other sphere
    float fOther;           // the other sphere's restitution, or the floor body's own (never used)
    float fExpected;
};

// The floor's polygon attribute 1 has restitution 0.8, the default attribute 0.5.
const RestitutionCase k_restitutionCases[] = {
    { "the defaults -1 and -1 give 0", -1.0f, false, -1.0f, 0.0f },
    { "two spheres: half their sum", 0.4f, false, 0.6f, 0.5f },
    { "a mesh side takes its polygon's attribute", 0.4f, true, -1.0f, 0.6f },
    { "a mesh side ignores its body's value", 0.4f, true, 5.0f, 0.6f },
    { "clamped to 1", 1.5f, false, 1.5f, 1.0f },
};

TEST_F(IntakeTest, RestitutionIsHalfTheSumOfTheSidesClampedToUnity)
{
    KQ::SurfaceAttribute entries[2] = { Attribute(1.0f, 0.1f), Attribute(1.0f, 0.8f) };
    for (KQ::SurfaceAttribute& entry : entries)
        ASSERT_GE(m_world->AddSurfaceAttribute(&entry), 0);
    DynamicObject* pFloor = m_world.AddFloor(-5.0f, 40.0f, 1);
    ASSERT_NE(nullptr, pFloor);
    KQ::DynamicObjectPair* pFloorPair = m_pF->GetPair(*pFloor, true);
    ASSERT_NE(nullptr, pFloorPair);
    OfferLog log(*m_world);
    for (const RestitutionCase& c : k_restitutionCases)
    {
        SCOPED_TRACE(c.pName);
        m_pF->m_fRestitution = c.fBody;
        DynamicObject* pOther = c.bAgainstMesh ? pFloor : m_pS;
        pOther->m_fRestitution = c.fOther;
        Collision contact = ShapeContact(Vec3(0, 0.45f, 0), Vec3(0, 1, 0), 0, c.bAgainstMesh ? 1u : 0u);
        Physics::CollisionCallBackData data = { m_world.Get(), c.bAgainstMesh ? pFloorPair : m_pPair, m_pF, pOther };
        EXPECT_TRUE(Physics::NewCollision(contact, &data));
        ASSERT_FALSE(log.m_chains.empty());
        EXPECT_FLOAT_EQ(c.fExpected, log.m_chains.back()[0].fRestitution);
    }
}

// ---- World space, immovable sides, storage ----------------------------------------------------------------------------

// S turned and moved: the stored contact is at S's frame applied to the given point, the normal turned with S.
TEST_F(IntakeTest, AShapeContactIsStoredInWorldSpaceWithItsBodies)
{
    const KQ::MFrame frame(KQTest::Turn(Vec3(1, 2, 3), 0.7f), Vec3(2, -1, 4));
    m_pS->SetFrame(frame);
    Collision contact = ShapeContact(Vec3(0.1f, 0.5f, 0.2f), Vec3(0, 1, 0));
    contact.pObjectA = m_pS;            // whatever the narrow phase left: the intake names the bodies
    EXPECT_TRUE(Hand(contact));
    const std::vector<const Collision*> stored = KQTest::StoredContacts(*m_pPair);
    ASSERT_EQ(1u, stored.size());
    EXPECT_EQ(m_pF, stored[0]->pObjectA);
    EXPECT_EQ(m_pS, stored[0]->pObjectB);
    EXPECT_TRUE(KQTest::Vec3Near(Vec3(0.1f, 0.5f, 0.2f) * frame, stored[0]->v3Position, 1e-5f));
    EXPECT_TRUE(KQTest::Vec3Near(frame.m_m33Rotation[1], stored[0]->v3Normal, 1e-5f));
    EXPECT_EQ(1, m_pMgr->m_nNumCollisionsInUse);
}

TEST_F(IntakeTest, TwoImmovableBodiesAreRefusedUnseen)
{
    OfferLog log(*m_world);
    m_pF->SetMovementDisabled(true);
    m_pS->SetInfiniteMass(true);
    Collision contact = ShapeContact(Vec3(0, 0.45f, 0), Vec3(0, 1, 0));
    EXPECT_FALSE(Hand(contact));
    EXPECT_TRUE(log.m_chains.empty());
    EXPECT_EQ(nullptr, m_pPair->m_pCollisionList);
}

// A joint row made solid on the side whose body is free, against an immovable body: offered, then dropped.
TEST_F(IntakeTest, AJointRowWithBothSidesImmovableIsOfferedAndDropped)
{
    OfferLog log(*m_world);
    m_pS->SetInfiniteMass(true);
    Collision row = ShapeContact(Vec3(), Vec3(1, 0, 0));
    row.nFlags = KQ::COLLISION_TYPE_JOINT | KQ::COLLISION_FLAG_A_IMMOVABLE;
    EXPECT_TRUE(Hand(row));
    EXPECT_EQ(1u, log.m_chains.size());
    EXPECT_EQ(nullptr, m_pPair->m_pCollisionList);
}

TEST_F(IntakeTest, AContactThePreProcessCallbackRefusesIsNotStored)
{
    OfferLog log(*m_world);
    log.m_bAccept = false;
    Collision contact = ShapeContact(Vec3(0, 0.45f, 0), Vec3(0, 1, 0));
    EXPECT_TRUE(Hand(contact));
    EXPECT_EQ(1u, log.m_chains.size());
    EXPECT_EQ(nullptr, m_pPair->m_pCollisionList);
}

struct JointRowCase
{
    const char* pName;
    unsigned int nType;
    unsigned int nFlags;        // the flags the row must carry
    unsigned int nAbsent;       // and must not
};

const JointRowCase k_jointRowCases[] = {
    { "position row", KQ::COLLISION_TYPE_JOINT,
      KQ::COLLISION_FLAG_BILATERAL | KQ::COLLISION_FLAG_NO_FRICTION | KQ::COLLISION_FLAG_JOINT,
      KQ::COLLISION_FLAG_ANGULAR_ONLY },
    { "limit row", KQ::COLLISION_TYPE_JOINT_LIMIT, KQ::COLLISION_FLAG_NO_FRICTION | KQ::COLLISION_FLAG_JOINT_LIMIT,
      KQ::COLLISION_FLAG_BILATERAL | KQ::COLLISION_FLAG_ANGULAR_ONLY },
    { "angular limit row", KQ::COLLISION_TYPE_JOINT_ANGULAR_LIMIT,
      KQ::COLLISION_FLAG_ANGULAR_ONLY | KQ::COLLISION_FLAG_NO_FRICTION, KQ::COLLISION_FLAG_BILATERAL },
    { "angular equality row holds both ways", KQ::COLLISION_TYPE_JOINT_ANGULAR,
      KQ::COLLISION_FLAG_ANGULAR_ONLY | KQ::COLLISION_FLAG_NO_FRICTION | KQ::COLLISION_FLAG_BILATERAL,
      KQ::COLLISION_FLAG_JOINT },
};

// Joint rows arrive in world space and keep their positions; every point of the chain takes the type's flags, and
// the stored chain holds the further points after the head in reverse order.
TEST_F(IntakeTest, JointRowsTakeTheirTypesFlagsAndAreStoredHeadFirstThenReversed)
{
    m_pS->SetFrame(KQ::MFrame(KQTest::Turn(Vec3(0, 0, 1), 0.5f), Vec3(3, 0, 0)));
    for (const JointRowCase& c : k_jointRowCases)
    {
        SCOPED_TRACE(c.pName);
        m_pMgr->FreePairCollisions(*m_pPair);
        Collision rows[3];
        for (int i = 0; i < 3; ++i)
        {
            rows[i] = ShapeContact(Vec3(float(i), 0, 0), Vec3(0, 1, 0));
            rows[i].nFlags = c.nType;
            rows[i].fIntersectingDepth = 0.01f * float(i);
            rows[i].pNext = i < 2 ? &rows[i + 1] : nullptr;
        }
        EXPECT_TRUE(Hand(rows[0]));
        const std::vector<const Collision*> stored = KQTest::StoredContacts(*m_pPair);
        ASSERT_EQ(1u, stored.size());
        const float order[3] = { 0.0f, 2.0f, 1.0f };
        int n = 0;
        for (const Collision* pPoint = stored[0]; pPoint; pPoint = pPoint->pNext, ++n)
        {
            ASSERT_LT(n, 3);
            EXPECT_EQ(c.nFlags, pPoint->nFlags & (c.nFlags | c.nAbsent));
            EXPECT_EQ(order[n], pPoint->v3Position.x);
            EXPECT_EQ(0.0f, pPoint->fRestitution);
        }
        EXPECT_EQ(3, n);
    }
}

// The pool has room for the head and one further point: the third point is lost, and nothing else happens.
TEST_F(IntakeTest, AChainFindingThePoolFullKeepsWhatFitted)
{
    DynamicObject* pFar = m_world.AddSphere(Vec3(50, 0, 0), false);
    KQ::DynamicObjectPair* pFiller = pFar->GetPair(*m_pS, true);
    ASSERT_NE(nullptr, pFiller);
    const int room = m_world->m_pGlobals->m_nMaxNumCollisions;
    while (m_pMgr->m_nNumCollisionsInUse < room - 2)
        ASSERT_NE(nullptr, m_world.AddContact(*pFiller));
    Collision rows[3];
    for (int i = 0; i < 3; ++i)
    {
        rows[i] = ShapeContact(Vec3(float(i), 0, 0), Vec3(1, 0, 0));
        rows[i].nFlags = KQ::COLLISION_TYPE_JOINT;
        rows[i].pNext = i < 2 ? &rows[i + 1] : nullptr;
    }
    EXPECT_TRUE(Hand(rows[0]));
    EXPECT_EQ(room, m_pMgr->m_nNumCollisionsInUse);
    const std::vector<const Collision*> stored = KQTest::StoredContacts(*m_pPair);
    ASSERT_EQ(1u, stored.size());
    ASSERT_NE(nullptr, stored[0]->pNext);
    EXPECT_EQ(1.0f, stored[0]->pNext->v3Position.x);
    EXPECT_EQ(nullptr, stored[0]->pNext->pNext);
    Collision late = ShapeContact(Vec3(0, 0.45f, 0), Vec3(0, 1, 0));
    EXPECT_TRUE(Hand(late));
    EXPECT_EQ(1u, KQTest::StoredContacts(*m_pPair).size());
}

// ---- Ghosts ---------------------------------------------------------------------------------------------------------

TEST_F(IntakeTest, AGhostsContactIsStoredForReportingWithoutASeparatingSpeed)
{
    OfferLog log(*m_world);
    m_pS->m_nFlags |= k_nGhost;
    Collision contact = ShapeContact(Vec3(0, 0.45f, 0), Vec3(0, 1, 0));
    contact.fIntersectingDepth = 0.2f;
    EXPECT_TRUE(Hand(contact));
    EXPECT_EQ(1u, log.m_chains.size());
    const std::vector<const Collision*> stored = KQTest::StoredContacts(*m_pPair);
    ASSERT_EQ(1u, stored.size());
    EXPECT_EQ(0.0f, stored[0]->fCorrectionSpeed);
    // Refused by the host, it is not kept.
    log.m_bAccept = false;
    Collision refused = ShapeContact(Vec3(0, 0.45f, 0), Vec3(0, 1, 0));
    EXPECT_TRUE(Hand(refused));
    EXPECT_EQ(1u, KQTest::StoredContacts(*m_pPair).size());
}

// ---- Probe lines ----------------------------------------------------------------------------------------------------

// A prober on two down-pointing probe lines and a sphere it hits, both turned and moved.
class LineHitTest : public IntakeTest
{
protected:
    void SetUp() override
    {
        IntakeTest::SetUp();
        KQTest::Held<KQ::CollisionObjectCombo> combo(KQTest::NewProbedCombo(2));
        ASSERT_TRUE(combo);
        m_pProber = m_world.Hold(DynamicObject::CreateNew());
        m_pProber->Initialise(combo.Get());
        m_pProber->SetFrame(KQ::MFrame(KQTest::Turn(Vec3(0, 1, 0), 0.4f), Vec3(1, 3, -1)));
        m_world->AddDynamicObject(m_pProber, true);
        ASSERT_EQ(2, m_pProber->m_lineIntersections.GetCount());
        m_pS->SetFrame(m_hitFrame);
        m_pLinePart = static_cast<KQ::CollisionObjectCombo*>(m_pProber->m_pCollisionObject)->pLineList;
        m_pHitPart = static_cast<KQ::CollisionObjectCombo*>(m_pS->m_pCollisionObject)->GetCollisionObject(0);
    }
    // The hit as the narrow phase hands it over with the prober's lines as its first shape: in the hit body's
    // space, the normal from the line towards the surface (into the sphere's top).
    Collision HitFromProber() const
    {
        Collision hit;
        hit.nFlags = KQ::COLLISION_TYPE_LINE;
        hit.pCollisionObjectA = m_pLinePart;
        hit.pCollisionObjectB = m_pHitPart;
        hit.nAttributeA = 1;
        hit.fIntersectingDepth = 0.25f;
        hit.v3Position = m_localHit;
        hit.v3Normal = Vec3(0, -1, 0);
        return hit;
    }
    const DynamicObject::LineIntersection& Record(int line) const { return m_pProber->m_lineIntersections[line]; }

    const KQ::MFrame m_hitFrame{ KQTest::Turn(Vec3(1, 0, 1), 0.3f), Vec3(1.5f, 1, -1) };
    const Vec3 m_localHit{ 0.05f, 0.5f, 0.0f };
    DynamicObject* m_pProber = nullptr;
    KQ::CollisionObject* m_pLinePart = nullptr;
    KQ::CollisionObject* m_pHitPart = nullptr;
};

// Whichever side of the pair holds the lines, the record is the prober's: position in its space, the hit body's
// outward normal in world space.
TEST_F(LineHitTest, AHitIsRecordedInTheProbersSpaceWithAWorldNormalTowardsIt)
{
    const Vec3 worldHit = m_localHit * m_hitFrame;
    const Vec3 expectedPosition = worldHit / m_pProber->m_frame;
    const Vec3 outward = m_hitFrame.m_m33Rotation[1];
    for (bool proberFirst : { true, false })
    {
        SCOPED_TRACE(proberFirst ? "the lines are the first shape" : "the lines are the second shape");
        m_pProber->ClearCollisions();
        Collision hit = HitFromProber();
        if (!proberFirst)
        {
            // The same hit from the other side: in the prober's space, the normal from the sphere to the lines.
            std::swap(hit.pCollisionObjectA, hit.pCollisionObjectB);
            std::swap(hit.nAttributeA, hit.nAttributeB);
            hit.v3Position = expectedPosition;
            hit.v3Normal = outward / m_pProber->m_frame.m_m33Rotation;
        }
        EXPECT_TRUE(proberFirst ? Hand(hit, m_pProber, m_pS) : Hand(hit, m_pS, m_pProber));
        EXPECT_EQ(-1.0f, Record(0).m_fIntersectionDepth);
        EXPECT_EQ(0.25f, Record(1).m_fIntersectionDepth);
        EXPECT_EQ(m_pS, Record(1).m_pDynamicObject);
        EXPECT_EQ(m_pHitPart, Record(1).m_pCollisionObject);
        EXPECT_TRUE(KQTest::Vec3Near(expectedPosition, Record(1).m_v3Position, 1e-5f));
        EXPECT_TRUE(KQTest::Vec3Near(outward, Record(1).m_v3Normal, 1e-5f));
    }
    EXPECT_EQ(0, m_pMgr->m_nNumCollisionsInUse);
}

TEST_F(LineHitTest, AHitInvolvingAGhostIsRefusedAndOneTheHostRefusesIsDropped)
{
    OfferLog log(*m_world);
    for (DynamicObject* pGhost : { m_pS, m_pProber })
    {
        pGhost->m_nFlags |= k_nGhost;
        Collision hit = HitFromProber();
        EXPECT_FALSE(Hand(hit, m_pProber, m_pS));
        pGhost->m_nFlags &= ~k_nGhost;
    }
    EXPECT_EQ(2u, log.m_chains.size());
    log.m_bAccept = false;
    Collision hit = HitFromProber();
    EXPECT_TRUE(Hand(hit, m_pProber, m_pS));
    EXPECT_EQ(-1.0f, Record(1).m_fIntersectionDepth);
}

// ---- Separating speeds ----------------------------------------------------------------------------------------------

struct SpeedCase
{
    const char* pName;
    unsigned int nFlags;
    float fDepth;
    float fTime;
    float fApproach;        // n·(v_A - v_B), with v_B zero
    float fRestitution;     // the coefficient left by the intake
    float fCorrection;      // expected
    float fTarget;          // expected fRestitution afterwards
    bool bScaled;           // COLLISION_FLAG_SCALED_CORRECTION expected
};

// r = 1 (the smaller radius), dt = 0.1, |g| = 9.81, slop l = 0.02, knee o = 0.1, cap 2·|v| + 1.5.
constexpr unsigned int k_nBilateral = KQ::COLLISION_FLAG_BILATERAL;
const SpeedCase k_speedCases[] = {
    { "bilateral, within the knee: 80 d", k_nBilateral, 0.001f, 0, 0, 0, 0.08f, 0, false },
    { "bilateral, beyond the knee: a tenth of the rest", k_nBilateral, 0.01f, 0, 0, 0, 0.17f, 0, false },
    { "bilateral, capped by the bodies' speed", k_nBilateral, 1.0f, 0, 2.0f, 0, 5.5f, 0, false },
    { "bilateral, negative", k_nBilateral, -0.01f, 0, 0, 0, -0.17f, 0, false },
    { "bilateral and stable: 1.2 of the depth clamped to 2r", k_nBilateral | KQ::COLLISION_FLAG_STABLE, 3.0f, 0, 0, 0,
      2.4f, 0, false },
    { "bilateral and discarded: nothing", k_nBilateral | KQ::COLLISION_FLAG_DISCARD, 0.5f, 0, 0, 0.3f, 0, 0.3f, false },
    { "joint limit violated", KQ::COLLISION_FLAG_JOINT_LIMIT, 0.01f, 0, 0, 0, 0.025f, 0, true },
    { "joint limit far violated, capped at r/2", KQ::COLLISION_FLAG_JOINT_LIMIT, 1.0f, 0, 0, 0, 0.5f, 0, true },
    { "joint limit slack", KQ::COLLISION_FLAG_JOINT_LIMIT, -0.2f, 0, 0, 0, -1.4f, 0, false },
    { "before touching, small bounce dropped", 0, -0.05f, 0.5f, -1.0f, 0.5f, -0.3f, 0, false },
    { "before touching, large bounce kept", 0, -0.05f, 0.5f, -4.0f, 0.5f, 1.2f, 0, false },
    { "penetrating and bouncing", 0, 0.05f, 0, -1.0f, 0.5f, 0.0496f, -0.5f, true },
    { "within the slop, too slow to bounce", 0, 0.01f, 0, -0.1f, 0.5f, -0.07f, 0, false },
    { "just past the slop", 0, 0.0202f, 0, 0, 0.5f, 0.01f, 0, true },
    { "deep: the depth corrected is capped by gravity", 0, 5.0f, 0, 0, 0, 1.0006f, 0, true },
    { "stable: no correction and no bounce", KQ::COLLISION_FLAG_STABLE, 0.05f, 0, -3.0f, 0.7f, 0, 0, false },
};

TEST_F(IntakeTest, SeparatingSpeedsOfEveryKindOfContact)
{
    m_pF->m_fRadius = 1.0f;
    m_pS->m_fRadius = 2.0f;
    m_pS->m_v3LinearVelocity = Vec3();
    for (const SpeedCase& c : k_speedCases)
    {
        SCOPED_TRACE(c.pName);
        Collision contact;
        contact.pObjectA = m_pF;
        contact.pObjectB = m_pS;
        contact.v3Position = m_pF->m_v3CenterOfMass;
        contact.v3Normal = Vec3(0, 1, 0);
        contact.nFlags = c.nFlags;
        contact.fIntersectingDepth = c.fDepth;
        contact.fTime = c.fTime;
        contact.fRestitution = c.fRestitution;
        contact.fCorrectionSpeed = 123.0f;
        m_pF->m_v3LinearVelocity = c.nFlags & k_nBilateral ? Vec3(c.fApproach, 0, 0) : Vec3(0, c.fApproach, 0);
        m_world->PreCalculateSeparatingSpeed(0.1f, contact);
        EXPECT_NEAR(c.fCorrection, contact.fCorrectionSpeed, 1e-5f);
        EXPECT_NEAR(c.fTarget, contact.fRestitution, 1e-6f);
        EXPECT_EQ(c.bScaled, (contact.nFlags & KQ::COLLISION_FLAG_SCALED_CORRECTION) != 0);
    }
}

// An extra-stability body resting on the floor: its slow contacts are stable, and stay where they are.
TEST_F(IntakeTest, AStableContactTakenInAsksForNoSpeed)
{
    m_pF->m_nFlags |= DynamicObject::DYNAMIC_OBJECT_FLAG_EXTRA_STABILITY;
    m_pF->m_fRestitution = 0.9f;
    m_pS->m_fRestitution = 0.9f;
    m_pF->m_v3LinearVelocity = Vec3(0, -0.4f, 0);
    Collision contact = ShapeContact(Vec3(0, 0.45f, 0), Vec3(0, 1, 0));
    contact.fIntersectingDepth = 0.05f;
    EXPECT_TRUE(Hand(contact));
    const std::vector<const Collision*> stored = KQTest::StoredContacts(*m_pPair);
    ASSERT_EQ(1u, stored.size());
    EXPECT_NE(0u, stored[0]->nFlags & KQ::COLLISION_FLAG_STABLE);
    EXPECT_EQ(0.0f, stored[0]->fRestitution);
    EXPECT_EQ(0.0f, stored[0]->fCorrectionSpeed);
}
} // namespace
