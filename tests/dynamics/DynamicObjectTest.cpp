// A body's life: the fields each initialisation leaves, the mass properties it takes from its shape, the shape
// replacements and the refusals of bad input.
#include "kq/dynamics/DynamicObject.h"
#include "kq/collision/CollisionObjectAABBMesh.h"
#include "kq/collision/CollisionObjectCombo.h"
#include "kq/collision/CollisionObjectLineList.h"
#include "kq/collision/CollisionObjectSphere.h"
#include "kq/maths/EulerAngles.h"
#include "dynamics/BodyTestSupport.h"
#include "support/Held.h"
#include "support/Near.h"
#include "support/RefusedBlocks.h"
#include <gtest/gtest.h>
#include <cfloat>
#include <cmath>

namespace
{
using KQ::DynamicObject;
using KQTest::Held;
using KQTest::IsFiniteMat33;

constexpr unsigned int k_nRestCandidate = DynamicObject::DYNAMIC_OBJECT_FLAG_REST_CANDIDATE;
constexpr unsigned int k_nFixed = DynamicObject::DYNAMIC_OBJECT_FLAG_INFINITE_MASS |
                                  DynamicObject::DYNAMIC_OBJECT_FLAG_MOVEMENT_DISABLED;
constexpr float k_fPi = 3.14159265f;

const KQ::AABB k_box(KQ::Vec3(0.5f, 0.0f, 0.0f), KQ::Vec3(1.0f, 2.0f, 3.0f));     // 2 x 4 x 6
constexpr float k_fBoxMass = 10.0f * 2.0f * 4.0f * 6.0f;

float MarginRadius(const KQ::Vec3& halfExtent)
{
    const float m = KQ::CollisionObjectCombo::k_fBoxMargin;
    return (halfExtent + KQ::Vec3(m, m, m)).GetMagnitude();
}

// A compound of one line-list part with one to three vertical lines: probe lines only, no volume.
KQ::CollisionObjectCombo* NewLineCombo(int lines)
{
    const KQ::Vec3 points[6] = { { 0, 0, 0 }, { 0, -1, 0 }, { 1, 0, 0 }, { 1, -1, 0 }, { 2, 0, 0 }, { 2, -1, 0 } };
    KQ::CollisionObjectCombo* pCombo = KQ::CollisionObjectCombo::CreateNew();
    KQ::CollisionObjectLineList* pLines = KQ::CollisionObjectLineList::CreateNew();
    pLines->Initialise(points, lines);
    pCombo->Initialise();
    pCombo->AddCollisionObject(pLines);
    pLines->Release();
    return pCombo;
}

void OnBox(DynamicObject& body) { body.InitialiseAsABox(k_box); }
void OnSphere(DynamicObject& body) { body.InitialiseAsASphere(KQ::Vec3(0, 1, 0), 0.5f); }
void OnLinesOnly(DynamicObject& body)
{
    KQ::CollisionObjectCombo* pCombo = NewLineCombo(2);
    body.Initialise(pCombo);
    pCombo->Release();
}
void OnMesh(DynamicObject& body)
{
    KQ::CollisionObjectAABBMesh* pMesh = KQ::CollisionObjectAABBMesh::CreateNew();
    body.Initialise(pMesh);
    pMesh->Release();
}
void AsWorldObject(DynamicObject& body) { body.InitialiseAsWorldObject(); }
void Constructed(DynamicObject&) {}
void FinalisedBox(DynamicObject& body)
{
    body.InitialiseAsABox(k_box);
    body.Finalise();
}

struct LifeCase
{
    const char* pName;
    void (*pSetUp)(DynamicObject& body);
    unsigned int nFlags;
    float fMass;
    float fInverseMass;
    float fRadius;
    int nShapeType;             // -1: no shape
    int nLineRecords;
    KQ::Vec3 v3CenterOffset;
};

const LifeCase k_lifeCases[] =
{
    { "constructed", Constructed, 0, 0.0f, 0.0f, 0.0f, -1, 0, {} },
    { "on a box", OnBox, k_nRestCandidate, k_fBoxMass, 1.0f / k_fBoxMass, MarginRadius(k_box.m_v3HalfExtent),
      KQ::COLLISION_OBJECT_TYPE_COMBO, 0, { 0.5f, 0, 0 } },
    { "on a sphere", OnSphere, k_nRestCandidate, 10.0f * 4.0f / 3.0f * k_fPi * 0.125f,
      1.0f / (10.0f * 4.0f / 3.0f * k_fPi * 0.125f), MarginRadius(KQ::Vec3(0.5f, 0.5f, 0.5f)),
      KQ::COLLISION_OBJECT_TYPE_COMBO, 0, { 0, 1, 0 } },
    { "on probe lines only", OnLinesOnly, k_nRestCandidate, 1.0e-9f, 1.0e9f, MarginRadius(KQ::Vec3(0.5f, 0.5f, 0)),
      KQ::COLLISION_OBJECT_TYPE_COMBO, 2, {} },
    { "a static proxy", OnMesh, k_nRestCandidate | k_nFixed, 1.0e9f, 1.0e-9f, 1.0e6f,
      KQ::COLLISION_OBJECT_TYPE_AABB_MESH, 0, {} },
    { "the world object", AsWorldObject,
      k_nRestCandidate | k_nFixed | DynamicObject::DYNAMIC_OBJECT_FLAG_WORLD_OBJECT |
          DynamicObject::DYNAMIC_OBJECT_FLAG_COLLISION_DISABLED,
      1.0e9f, 1.0e-9f, 1.0e6f, -1, 0, {} },
    { "finalised after a box", FinalisedBox, 0, 0.0f, 0.0f, MarginRadius(k_box.m_v3HalfExtent), -1, 0, {} },
};

TEST(DynamicObjectLife, EachInitialisationAndFinaliseLeaveTheirFields)
{
    for (const LifeCase& c : k_lifeCases)
    {
        SCOPED_TRACE(c.pName);
        Held<DynamicObject> body(DynamicObject::CreateNew());
        ASSERT_TRUE(body);
        c.pSetUp(*body);
        EXPECT_EQ(c.nFlags, body->m_nFlags);
        EXPECT_NEAR(c.fMass, body->m_fMass, c.fMass * 1.0e-5f);
        EXPECT_NEAR(c.fInverseMass, body->m_fInverseMass, c.fInverseMass * 1.0e-5f);
        EXPECT_NEAR(c.fRadius, body->m_fRadius, 1.0e-5f * c.fRadius);
        if (c.nShapeType < 0)
        {
            EXPECT_EQ(nullptr, body->m_pCollisionObject);
        }
        else
        {
            ASSERT_NE(nullptr, body->m_pCollisionObject);
            EXPECT_EQ(c.nShapeType, body->m_pCollisionObject->nCollisionObjectType);
        }
        EXPECT_EQ(c.nLineRecords, body->m_lineIntersections.GetCount());
        EXPECT_TRUE(KQTest::Vec3Near(c.v3CenterOffset, body->m_v3CenterOffset, 1.0e-5f));
        // What every state shares.
        EXPECT_EQ(1.0f, body->m_fFriction);
        EXPECT_EQ(-1.0f, body->m_fRestitution);
        EXPECT_EQ(1.0f, body->m_fGravityMult);
        EXPECT_EQ(1.0f, body->m_fRestTimeMultiplier);
        EXPECT_EQ(-1, body->m_nUserGroup);
        EXPECT_EQ(-1, body->m_nFrameStamp);
        EXPECT_EQ(1, body->m_bVisible);
        EXPECT_EQ(0, body->m_bInWorld);
        EXPECT_EQ(nullptr, body->m_pGlobals);
        EXPECT_EQ(nullptr, body->m_pPairList);
        EXPECT_EQ(nullptr, body->m_pMovingListNode);
        EXPECT_EQ(nullptr, body->m_pSpaceDivisionNodeMemory);
        EXPECT_TRUE(KQTest::FrameNear(KQ::MFrame(KQ::k_m33Identity, KQ::Vec3()), body->m_frame, 0.0f));
        EXPECT_TRUE(KQTest::FrameNear(KQ::MFrame(KQ::k_m33Identity, KQ::Vec3()), body->m_nextFrame, 0.0f));
        EXPECT_TRUE(KQTest::Vec3Near(KQ::Vec3(), body->m_v3CenterOfMass, 0.0f));    // not placed yet
        EXPECT_TRUE(KQTest::Vec3Near(KQ::Vec3(), body->m_v3LinearVelocity, 0.0f));
        EXPECT_TRUE(IsFiniteMat33(body->m_m33InverseBodyInertia));
        EXPECT_TRUE(IsFiniteMat33(body->m_m33InverseWorldInertia));
    }
}

TEST(DynamicObjectLife, InitialisationsNumberTheBodiesInTurn)
{
    Held<DynamicObject> first(DynamicObject::CreateNew());
    Held<DynamicObject> second(DynamicObject::CreateNew());
    EXPECT_EQ(0, first->m_nObjectNumber);
    first->InitialiseAsWorldObject();
    second->InitialiseAsWorldObject();
    EXPECT_EQ(first->m_nObjectNumber + 1, second->m_nObjectNumber);
    EXPECT_EQ(second->m_nObjectNumber + 1, DynamicObject::s_nNextObjectNumber);
    // Finalise keeps the number; a new initialisation takes the next one.
    const int number = second->m_nObjectNumber;
    second->Finalise();
    EXPECT_EQ(number, second->m_nObjectNumber);
}

TEST(DynamicObjectLife, TheBodyHoldsTheOnlyReferenceOnTheShapesItBuilds)
{
    Held<DynamicObject> body(DynamicObject::CreateNew());
    body->InitialiseAsACapsule(KQ::Vec3(0, -1, 0), KQ::Vec3(0, 1, 0), 0.5f);
    ASSERT_NE(nullptr, body->m_pCollisionObject);
    EXPECT_EQ(1, body->m_pCollisionObject->m_nRefCount);
    // The leak check at the end of the test shows that Release gave the shape back with the body.
}

TEST(DynamicObjectLife, InitialisingOverAHeldShapeGivesTheOldOneBack)
{
    Held<KQ::CollisionObjectCombo> first(NewLineCombo(1));
    Held<KQ::CollisionObjectCombo> second(NewLineCombo(2));
    Held<DynamicObject> body(DynamicObject::CreateNew());
    body->Initialise(first.Get());
    EXPECT_EQ(2, first->m_nRefCount);
    body->Initialise(second.Get());
    EXPECT_EQ(1, first->m_nRefCount);
    EXPECT_EQ(2, second->m_nRefCount);
    EXPECT_EQ(2, body->m_lineIntersections.GetCount());
    // Again on the shape it holds: it keeps its one reference.
    body->Initialise(second.Get());
    EXPECT_EQ(2, second->m_nRefCount);
}

TEST(DynamicObjectLife, ANullShapeIsRefused)
{
    Held<DynamicObject> body(DynamicObject::CreateNew());
    body->InitialiseAsABox(k_box);
    const KQ::CollisionObject* pShape = body->m_pCollisionObject;
    const int number = body->m_nObjectNumber;
    body->Initialise(static_cast<KQ::CollisionObjectCombo*>(nullptr));
    body->Initialise(static_cast<KQ::CollisionObjectComplex*>(nullptr));
    body->SetCollisionObject(nullptr, 7);
    EXPECT_EQ(pShape, body->m_pCollisionObject);
    EXPECT_EQ(number, body->m_nObjectNumber);
    EXPECT_EQ(k_fBoxMass, body->m_fMass);
}

// With no block at all the body is left as it was; with a compound but no part it stands on an empty compound
// that weighs the least a body may.
TEST(DynamicObjectLife, RefusedBlocksLeaveAUsableBody)
{
    Held<DynamicObject> body(DynamicObject::CreateNew());
    {
        KQTest::RefusedBlocks refused(0);
        body->InitialiseAsASphere(KQ::Vec3(), 1.0f);
    }
    EXPECT_EQ(nullptr, body->m_pCollisionObject);
    EXPECT_EQ(0u, body->m_nFlags);
    for (int successes = 1; successes < 4; ++successes)
    {
        SCOPED_TRACE(successes);
        {
            KQTest::RefusedBlocks refused(successes);
            body->InitialiseAsASphere(KQ::Vec3(), 1.0f);
        }
        ASSERT_NE(nullptr, body->m_pCollisionObject);
        EXPECT_TRUE(body->m_fMass > 0.0f && std::isfinite(body->m_fInverseMass));
        EXPECT_TRUE(IsFiniteMat33(body->m_m33InverseWorldInertia));
    }
}

// ---- Mass properties ---------------------------------------------------------------------------------------------

TEST(DynamicObjectMass, ABoxWeighsTenTimesItsVolumeWithTheSolidBoxInertia)
{
    Held<DynamicObject> body(DynamicObject::CreateNew());
    body->InitialiseAsABox(k_box);
    const float m = k_fBoxMass / 12.0f;
    const KQ::Mat33 expected(KQ::Vec3(m * (16 + 36), 0, 0), KQ::Vec3(0, m * (36 + 4), 0), KQ::Vec3(0, 0, m * (4 + 16)));
    EXPECT_TRUE(KQTest::Mat33Near(expected, body->m_m33BodyInertia, 1.0e-2f));
    KQ::Mat33 product;
    KQ::Mat33::Mul(body->m_m33BodyInertia, body->m_m33InverseBodyInertia, product);
    EXPECT_TRUE(KQTest::Mat33Near(KQ::k_m33Identity, product, 1.0e-5f));
}

// Turned a quarter about z, the box's long x side lies along the body's y axis: the two moments change places.
TEST(DynamicObjectMass, AnOrientedBoxTurnsItsInertia)
{
    const KQ::Mat33 quarter = KQTest::Turn(KQ::k_v3UnitZ, 0.5f * k_fPi);
    Held<DynamicObject> body(DynamicObject::CreateNew());
    body->InitialiseAsAnOrientedBox(KQ::AABB(KQ::Vec3(), k_box.m_v3HalfExtent), KQ::MFrame(quarter, KQ::Vec3()));
    const float m = k_fBoxMass / 12.0f;
    const KQ::Mat33 expected(KQ::Vec3(m * 40, 0, 0), KQ::Vec3(0, m * 52, 0), KQ::Vec3(0, 0, m * 20));
    EXPECT_TRUE(KQTest::Mat33Near(expected, body->m_m33BodyInertia, 1.0e-1f));
}

TEST(DynamicObjectMass, SetInertiaFromBoxGivesTheSolidBoxMoments)
{
    Held<DynamicObject> body(DynamicObject::CreateNew());
    body->InitialiseAsABox(k_box);
    body->SetMass(12.0f);
    body->SetInertiaFromBox(2.0f, 4.0f, 6.0f);
    EXPECT_TRUE(KQTest::Mat33Near(KQ::Mat33(KQ::Vec3(52, 0, 0), KQ::Vec3(0, 40, 0), KQ::Vec3(0, 0, 20)),
                                  body->m_m33BodyInertia, 1.0e-4f));
    EXPECT_TRUE(KQTest::Vec3Near(KQ::Vec3(1.0f / 52, 1.0f / 40, 1.0f / 20),
                                 KQ::Vec3(body->m_m33InverseBodyInertia[0][0], body->m_m33InverseBodyInertia[1][1],
                                          body->m_m33InverseBodyInertia[2][2]),
                                 1.0e-7f));
    // The box form takes twice the half extents and moves the centre offset to the box centre.
    body->SetInertiaFromBox(KQ::AABB(KQ::Vec3(0, 2, 0), KQ::Vec3(3, 2, 1)));
    EXPECT_TRUE(KQTest::Mat33Near(KQ::Mat33(KQ::Vec3(20, 0, 0), KQ::Vec3(0, 40, 0), KQ::Vec3(0, 0, 52)),
                                  body->m_m33BodyInertia, 1.0e-4f));
    EXPECT_TRUE(KQTest::Vec3Near(KQ::Vec3(0, 2, 0), body->m_v3CenterOffset, 0.0f));
}

// Sizes that would give a singular inertia (two zero extents, a body of no mass) or non-finite numbers are refused.
TEST(DynamicObjectMass, SetInertiaFromBoxRefusesASingularBox)
{
    struct BoxCase { const char* pName; float fMass; KQ::Vec3 v3Size; KQ::Vec3 v3Centre; };
    const BoxCase cases[] =
    {
        { "two zero extents", 12.0f, { 0, 0, 1 }, {} },
        { "all zero", 12.0f, { 0, 0, 0 }, {} },
        { "no mass yet", 0.0f, { 1, 2, 3 }, {} },
        { "infinite size", 12.0f, { INFINITY, 1, 1 }, {} },
        { "NaN size", 12.0f, { NAN, 1, 1 }, {} },
        { "NaN centre", 12.0f, { 1, 1, 1 }, { NAN, 0, 0 } },
    };
    for (const BoxCase& c : cases)
    {
        SCOPED_TRACE(c.pName);
        Held<DynamicObject> body(DynamicObject::CreateNew());
        body->m_fMass = c.fMass;
        const KQ::Mat33 before = body->m_m33InverseBodyInertia;
        if (std::isfinite(c.v3Centre.x))
            body->SetInertiaFromBox(c.v3Size.x, c.v3Size.y, c.v3Size.z);      // a centre the float form has not
        body->SetInertiaFromBox(KQ::AABB(c.v3Centre, c.v3Size * 0.5f));
        EXPECT_TRUE(KQTest::Mat33Near(before, body->m_m33InverseBodyInertia, 0.0f));
        EXPECT_TRUE(KQTest::Mat33Near(KQ::k_m33Identity, body->m_m33BodyInertia, 0.0f));
        EXPECT_TRUE(KQTest::Vec3Near(KQ::Vec3(), body->m_v3CenterOffset, 0.0f));
    }
}

TEST(DynamicObjectMass, SetMassClampsAndScalesTheInertia)
{
    struct MassCase { const char* pName; float fMass; float fStored; float fInverse; };
    const MassCase cases[] =
    {
        { "zero", 0.0f, 1.0e-9f, 1.0e9f },
        { "negative", -5.0f, 1.0e-9f, 1.0e9f },
        { "above the limit", 2.0e9f, 1.0e9f, 1.0e-9f },
        { "ordinary", 960.0f, 960.0f, 1.0f / 960.0f },
    };
    for (const MassCase& c : cases)
    {
        SCOPED_TRACE(c.pName);
        Held<DynamicObject> body(DynamicObject::CreateNew());
        body->InitialiseAsABox(k_box);
        const float moment = body->m_m33BodyInertia[0][0];
        body->SetMass(c.fMass);
        EXPECT_EQ(c.fStored, body->m_fMass);
        EXPECT_EQ(c.fInverse, body->m_fInverseMass);
        EXPECT_NEAR(moment * (c.fStored / k_fBoxMass), body->m_m33BodyInertia[0][0], moment * 1.0e-5f);
    }
}

// A fresh body has no mass to scale from, and a shape that weighs nothing has none to divide by: both keep
// finite tensors rather than NaN.
TEST(DynamicObjectMass, ZeroMassesLeaveFiniteTensors)
{
    Held<DynamicObject> fresh(DynamicObject::CreateNew());
    fresh->SetMass(5.0f);
    EXPECT_TRUE(KQTest::Mat33Near(KQ::k_m33Identity, fresh->m_m33BodyInertia, 0.0f));
    EXPECT_EQ(5.0f, fresh->m_fMass);

    // Bit 2 alone on a body without a mass takes the shape's inertia as it is.
    Held<KQ::CollisionObjectCombo> sphere(KQ::CollisionObjectCombo::CreateNew());
    sphere->InitialiseAsASphere(KQ::Vec3(), 1.0f);
    Held<DynamicObject> unweighed(DynamicObject::CreateNew());
    unweighed->SetCollisionObject(sphere.Get(), DynamicObject::SHAPE_CHANGED_INERTIA);
    EXPECT_EQ(0.0f, unweighed->m_fMass);
    const float sphereMass = 10.0f * 4.0f / 3.0f * k_fPi;
    EXPECT_NEAR(0.4f * sphereMass, unweighed->m_m33BodyInertia[1][1], 1.0e-3f);
    EXPECT_TRUE(IsFiniteMat33(unweighed->m_m33InverseBodyInertia));

    // Probe lines only: bit 2 without bit 1 keeps the inertia, bit 1 gives the least mass.
    Held<KQ::CollisionObjectCombo> lines(NewLineCombo(2));
    Held<DynamicObject> body(DynamicObject::CreateNew());
    body->InitialiseAsABox(k_box);
    const KQ::Mat33 inertia = body->m_m33BodyInertia;
    body->SetCollisionObject(lines.Get(), DynamicObject::SHAPE_CHANGED_INERTIA);
    EXPECT_TRUE(KQTest::Mat33Near(inertia, body->m_m33BodyInertia, 0.0f));
    EXPECT_EQ(k_fBoxMass, body->m_fMass);
    body->SetCollisionObject(lines.Get(), 7);
    EXPECT_EQ(1.0e-9f, body->m_fMass);
    EXPECT_TRUE(IsFiniteMat33(body->m_m33InverseBodyInertia));
    EXPECT_TRUE(IsFiniteMat33(body->m_m33InverseWorldInertia));
}

// A shape whose mass properties overflow single precision is refused by every operation that gives a body a shape:
// a cylinder of radius 1e30 weighs infinity, a sphere of radius 1e12 a finite mass of infinite inertia, and a NaN
// radius weighs NaN. (A body of that cylinder got contacts 1e30 from its centre and a NaN frame in its first step.)
// So is a small sphere centred at -3.4e38, whose centre the centre offset's setter refuses: as such a body turned,
// its frame's translation overflowed and became NaN (the random program's seed 5090).
TEST(DynamicObjectMass, ShapesBeyondSinglePrecisionAreRefused)
{
    Held<DynamicObject> fresh(DynamicObject::CreateNew());
    fresh->InitialiseAsACylinder(KQ::Vec3(), KQ::Vec3(-1.0f, 0.0f, 0.0f), 1.0e30f);
    EXPECT_EQ(nullptr, fresh->m_pCollisionObject);
    EXPECT_EQ(0u, fresh->m_nFlags);

    Held<DynamicObject> body(DynamicObject::CreateNew());
    body->InitialiseAsABox(k_box);
    const KQ::CollisionObject* pBox = body->m_pCollisionObject;
    body->SetCenterOffset(KQ::Vec3(0.5f, 0.0f, 0.0f));
    body->ReinitCollisionAsACylinder(KQ::Vec3(), KQ::Vec3(0.0f, 0.0f, 2.0f), 1.0e30f, 7);
    body->ReinitCollisionAsASphere(KQ::Vec3(), 1.0e12f, 7);
    body->ReinitCollisionAsASphere(KQ::Vec3(), NAN, 7);
    body->ReinitCollisionAsASphere(KQ::Vec3(-FLT_MAX, 0.0f, 1.0e-30f), 1.0e-9f, 7);
    body->ReinitCollisionAsASphere(KQ::Vec3(0.0f, 2.0e19f, 0.0f), 1.0f, 7);
    Held<KQ::CollisionObjectCombo> vast(KQ::CollisionObjectCombo::CreateNew());
    vast->InitialiseAsASphere(KQ::Vec3(), 1.0e20f);
    body->SetCollisionObject(vast.Get(), 7);
    body->Initialise(vast.Get());
    EXPECT_EQ(1, vast->m_nRefCount);
    EXPECT_EQ(pBox, body->m_pCollisionObject);
    EXPECT_EQ(k_fBoxMass, body->m_fMass);
    EXPECT_TRUE(KQTest::Vec3Near(KQ::Vec3(0.5f, 0.0f, 0.0f), body->m_v3CenterOffset, 0.0f));

    // A sphere of radius 1e6 still weighs within floats: taken, at the largest mass.
    body->ReinitCollisionAsASphere(KQ::Vec3(), 1.0e6f, 7);
    EXPECT_NE(pBox, body->m_pCollisionObject);
    EXPECT_EQ(1.0e9f, body->m_fMass);
    EXPECT_TRUE(IsFiniteMat33(body->m_m33InverseWorldInertia));
}

// A host that makes a part of the body's compound vast and then says so keeps a finite centre offset: the
// compound's centre is then infinity over infinity.
TEST(DynamicObjectMass, APartMadeTooHeavyForFloatsKeepsTheCentreOffset)
{
    KQ::CollisionObjectSphere* pSphere = KQ::CollisionObjectSphere::CreateNew();
    pSphere->Initialise(KQ::Vec3(1.0f, 0.0f, 0.0f), 1.0f);
    Held<KQ::CollisionObjectCombo> combo(KQ::CollisionObjectCombo::CreateNew());
    combo->Initialise();
    combo->AddCollisionObject(pSphere);
    Held<DynamicObject> body(DynamicObject::CreateNew());
    body->Initialise(combo.Get());
    EXPECT_TRUE(KQTest::Vec3Near(KQ::Vec3(1.0f, 0.0f, 0.0f), body->m_v3CenterOffset, 0.0f));
    pSphere->Initialise(KQ::Vec3(1.0f, 0.0f, 0.0f), 1.0e30f);
    pSphere->Release();
    body->SetCollisionObjectChanged(7);
    EXPECT_TRUE(KQTest::Vec3Near(KQ::Vec3(1.0f, 0.0f, 0.0f), body->m_v3CenterOffset, 0.0f));
    // Moved so far out that the centre's square overflows, the part leaves the offset as it was too.
    pSphere->Initialise(KQ::Vec3(-3.0e38f, 0.0f, 0.0f), 0.01f);
    body->SetCollisionObjectChanged(7);
    EXPECT_TRUE(KQTest::Vec3Near(KQ::Vec3(1.0f, 0.0f, 0.0f), body->m_v3CenterOffset, 0.0f));
}

// The cofactor inverse divides by a product of three moments, which underflows for a sphere of radius 1 mm and
// overflows for a box of two kilometres; both bodies get the true inverse in body and world space. A capsule far
// shorter than it is wide has an inertia single precision cannot invert: it leaves the inertia as it was.
TEST(DynamicObjectMass, SmallAndVastBodiesInvertTheirInertia)
{
    const KQ::Mat33 turn = KQ::EulerAngles(0.3f, -0.2f, 0.6f).GetAsMat33();
    for (float radius : { 0.001f, 0.0001f })
    {
        SCOPED_TRACE(radius);
        Held<DynamicObject> sphere(DynamicObject::CreateNew());
        sphere->InitialiseAsASphere(KQ::Vec3(), radius);
        sphere->SetFrame(KQ::MFrame(turn, KQ::Vec3()));
        const float moment = sphere->m_m33BodyInertia[0][0];
        ASSERT_GT(moment, 0.0f);
        EXPECT_NEAR(1.0f / moment, sphere->m_m33InverseBodyInertia[1][1], 1.0e-5f / moment);
        EXPECT_NEAR(1.0f / moment, sphere->m_m33InverseWorldInertia[2][2], 1.0e-4f / moment);
        EXPECT_NEAR(0.0f, sphere->m_m33InverseWorldInertia[0][1], 1.0e-4f / moment);
    }
    Held<DynamicObject> box(DynamicObject::CreateNew());
    box->InitialiseAsABox(KQ::AABB(KQ::Vec3(), KQ::Vec3(1000.0f, 1000.0f, 1000.0f)));
    box->SetFrame(KQ::MFrame(turn, KQ::Vec3()));
    EXPECT_EQ(1.0e9f, box->m_fMass);
    const float moment = box->m_m33BodyInertia[0][0];
    EXPECT_NEAR(1.0e9f * 8.0e6f / 12.0f, moment, 1.0e-5f * moment);
    EXPECT_NEAR(1.0f / moment, box->m_m33InverseBodyInertia[0][0], 1.0e-5f / moment);
    EXPECT_NEAR(1.0f / moment, box->m_m33InverseWorldInertia[1][1], 1.0e-4f / moment);

    Held<DynamicObject> capsule(DynamicObject::CreateNew());
    capsule->InitialiseAsACapsule(KQ::Vec3(), KQ::Vec3(1.0e-20f, 0.0f, 0.0f), 0.1f);
    EXPECT_TRUE(IsFiniteMat33(capsule->m_m33InverseBodyInertia));
    EXPECT_TRUE(IsFiniteMat33(capsule->m_m33InverseWorldInertia));
    EXPECT_TRUE(KQTest::Mat33Near(capsule->m_m33BodyInertia.GetInverse(), capsule->m_m33InverseBodyInertia, 0.0f));
}

TEST(DynamicObjectMass, ANonFiniteMassChangesNothing)
{
    Held<DynamicObject> body(DynamicObject::CreateNew());
    body->InitialiseAsABox(k_box);
    const KQ::Mat33 inertia = body->m_m33BodyInertia;
    for (float mass : { NAN, INFINITY, -INFINITY })
    {
        body->SetMass(mass);
        EXPECT_EQ(k_fBoxMass, body->m_fMass);
        EXPECT_TRUE(KQTest::Mat33Near(inertia, body->m_m33BodyInertia, 0.0f));
    }
}

TEST(DynamicObjectMass, SetCollisionObjectChangedTakesOnlyWhatItIsAskedFor)
{
    Held<KQ::CollisionObjectCombo> sphere(KQ::CollisionObjectCombo::CreateNew());
    sphere->InitialiseAsASphere(KQ::Vec3(0, 0, 2), 1.0f);
    const float sphereMass = 10.0f * 4.0f / 3.0f * k_fPi;
    Held<DynamicObject> body(DynamicObject::CreateNew());
    body->InitialiseAsABox(k_box);
    body->SetFrame(KQ::MFrame(KQ::k_m33Identity, KQ::Vec3(0, 10, 0)));
    const KQ::Vec3 centreOfMass = body->m_v3CenterOfMass;

    // Bit 4: the offset moves, the world centre stays until the body is placed again.
    body->SetCollisionObject(sphere.Get(), DynamicObject::SHAPE_CHANGED_CENTRE);
    EXPECT_TRUE(KQTest::Vec3Near(KQ::Vec3(0, 0, 2), body->m_v3CenterOffset, 1.0e-6f));
    EXPECT_TRUE(KQTest::Vec3Near(centreOfMass, body->m_v3CenterOfMass, 0.0f));
    EXPECT_EQ(k_fBoxMass, body->m_fMass);
    body->SetCenterOffset(body->m_v3CenterOffset);
    EXPECT_TRUE(KQTest::Vec3Near(KQ::Vec3(0, 10, 2), body->m_v3CenterOfMass, 1.0e-6f));

    // Bit 2: the sphere's inertia at the box's mass.
    body->SetCollisionObjectChanged(DynamicObject::SHAPE_CHANGED_INERTIA);
    EXPECT_NEAR(0.4f * k_fBoxMass, body->m_m33BodyInertia[0][0], 1.0e-3f);
    EXPECT_EQ(k_fBoxMass, body->m_fMass);

    // Bit 1 alone: the sphere's mass, the inertia left as it was.
    body->SetCollisionObjectChanged(DynamicObject::SHAPE_CHANGED_MASS);
    EXPECT_NEAR(sphereMass, body->m_fMass, 1.0e-4f);
    EXPECT_NEAR(0.4f * k_fBoxMass, body->m_m33BodyInertia[0][0], 1.0e-3f);

    // Bits 1 and 2: the sphere's own inertia.
    body->SetCollisionObjectChanged(3);
    EXPECT_NEAR(0.4f * sphereMass, body->m_m33BodyInertia[0][0], 1.0e-4f);
    EXPECT_NEAR(MarginRadius(KQ::Vec3(1, 1, 1)), body->m_fRadius, 1.0e-6f);
}

TEST(DynamicObjectMass, WorldInertiaAndItsInverseFollowTheFrame)
{
    Held<DynamicObject> body(DynamicObject::CreateNew());
    body->InitialiseAsAnOrientedBox(k_box, KQ::MFrame(KQTest::Turn(KQ::Vec3(1, 2, 3), 0.7f), KQ::Vec3()));
    KQTest::RandomMotion random(12345u);
    for (int trial = 0; trial < 50; ++trial)
    {
        SCOPED_TRACE(trial);
        const KQ::Mat33 rotation = random.Rotation(6.0f);
        body->SetFrame(KQ::MFrame(rotation, random.InBox(5.0f)));
        KQ::Mat33 product;
        KQ::Mat33::Mul(body->m_m33WorldInertia, body->m_m33InverseWorldInertia, product);
        EXPECT_TRUE(KQTest::Mat33Near(KQ::k_m33Identity, product, 1.0e-4f));
        // The kinetic form of a body-space turn u is the same in either space: u·I·u = (u·R)·W·(u·R).
        const KQ::Vec3 u = random.InBox(1.0f);
        const float bodyForm = Dot(u * body->m_m33BodyInertia, u);
        const KQ::Vec3 turned = u * rotation;
        EXPECT_NEAR(bodyForm, Dot(turned * body->m_m33WorldInertia, turned), bodyForm * 1.0e-4f);
    }
}

TEST(DynamicObjectMass, RotationDisabledScalesTheInertiaOnce)
{
    Held<DynamicObject> body(DynamicObject::CreateNew());
    body->InitialiseAsABox(k_box);
    body->m_v3AngularVelocity = KQ::Vec3(1, 2, 3);
    const float moment = body->m_m33BodyInertia[2][2];
    body->SetRotationDisabled(true);
    body->SetRotationDisabled(true);
    EXPECT_NEAR(moment * 10000.0f, body->m_m33BodyInertia[2][2], moment * 10.0f * 1.0e-3f);
    EXPECT_TRUE(KQTest::Vec3Near(KQ::Vec3(), body->m_v3AngularVelocity, 0.0f));
    EXPECT_NEAR(1.0f / (moment * 10000.0f), body->m_m33InverseWorldInertia[2][2], 1.0e-10f);
    body->SetRotationDisabled(false);
    EXPECT_NEAR(moment, body->m_m33BodyInertia[2][2], moment * 1.0e-5f);
    EXPECT_EQ(0u, body->m_nFlags & DynamicObject::DYNAMIC_OBJECT_FLAG_ROTATION_DISABLED);
}

TEST(DynamicObjectMass, MovementDisabledOutsideAWorldStopsTheBody)
{
    Held<DynamicObject> body(DynamicObject::CreateNew());
    body->InitialiseAsABox(k_box);
    body->m_v3LinearVelocity = KQ::Vec3(1, 0, 0);
    body->m_v3AngularVelocity = KQ::Vec3(0, 1, 0);
    body->SetMovementDisabled(true);
    EXPECT_TRUE(KQTest::Vec3Near(KQ::Vec3(), body->m_v3LinearVelocity, 0.0f));
    EXPECT_TRUE(KQTest::Vec3Near(KQ::Vec3(), body->m_v3AngularVelocity, 0.0f));
    EXPECT_NE(0u, body->m_nFlags & DynamicObject::DYNAMIC_OBJECT_FLAG_MOVEMENT_DISABLED);
    body->SetMovementDisabled(false);
    EXPECT_EQ(0u, body->m_nFlags & (DynamicObject::DYNAMIC_OBJECT_FLAG_MOVEMENT_DISABLED | k_nRestCandidate));
    body->SetInfiniteMass(true);
    EXPECT_NE(0u, body->m_nFlags & DynamicObject::DYNAMIC_OBJECT_FLAG_INFINITE_MASS);
    body->SetInfiniteMass(false);
    EXPECT_EQ(0u, body->m_nFlags);
}

// ---- Shape replacement --------------------------------------------------------------------------------------------

// Passing the shape the body alone holds, or arguments read from it, must neither free it early nor read it freed.
TEST(DynamicObjectShape, ReplacingByTheHeldShapeOrItsOwnBoxIsSafe)
{
    Held<DynamicObject> body(DynamicObject::CreateNew());
    body->InitialiseAsABox(k_box);
    KQ::CollisionObjectCombo* pCombo = static_cast<KQ::CollisionObjectCombo*>(body->m_pCollisionObject);
    body->SetCollisionObject(pCombo, 7);
    ASSERT_EQ(pCombo, body->m_pCollisionObject);
    EXPECT_EQ(1, pCombo->m_nRefCount);
    EXPECT_EQ(k_fBoxMass, body->m_fMass);

    const KQ::AABB box = pCombo->GetAABB();
    body->ReinitCollisionAsABox(pCombo->GetAABB(), 7);
    ASSERT_NE(nullptr, body->m_pCollisionObject);
    const KQ::AABB& rebuilt = body->m_pCollisionObject->GetAABB();
    const float m = KQ::CollisionObjectCombo::k_fBoxMargin;
    EXPECT_TRUE(KQTest::Vec3Near(box.m_v3Centre, rebuilt.m_v3Centre, 1.0e-6f));
    EXPECT_TRUE(KQTest::Vec3Near(box.m_v3HalfExtent + KQ::Vec3(m, m, m), rebuilt.m_v3HalfExtent, 1.0e-6f));
    EXPECT_EQ(1, body->m_pCollisionObject->m_nRefCount);

    body->ReinitCollisionAsASphere(body->m_pCollisionObject->GetAABB().m_v3Centre, 1.0f, 7);
    EXPECT_TRUE(KQTest::Vec3Near(k_box.m_v3Centre, body->m_v3CenterOffset, 1.0e-6f));
}

TEST(DynamicObjectShape, EveryReinitBuildsItsKindOfPart)
{
    Held<DynamicObject> body(DynamicObject::CreateNew());
    body->InitialiseAsABox(k_box);
    const KQ::Vec3 a(0, -1, 0), b(0, 1, 0);
    struct ReinitCase { const char* pName; int nPartType; };
    const ReinitCase cases[] = { { "box", KQ::COLLISION_OBJECT_TYPE_CONVEX },
                                 { "oriented box", KQ::COLLISION_OBJECT_TYPE_CONVEX },
                                 { "capsule", KQ::COLLISION_OBJECT_TYPE_CAPSULE },
                                 { "sphere", KQ::COLLISION_OBJECT_TYPE_SPHERE },
                                 { "cylinder", KQ::COLLISION_OBJECT_TYPE_CYLINDER } };
    for (int i = 0; i < 5; ++i)
    {
        SCOPED_TRACE(cases[i].pName);
        switch (i)
        {
        case 0: body->ReinitCollisionAsABox(k_box, 7); break;
        case 1: body->ReinitCollisionAsAnOrientedBox(k_box, KQ::MFrame(KQ::k_m33Identity, KQ::Vec3()), 7); break;
        case 2: body->ReinitCollisionAsACapsule(a, b, 0.5f, 7); break;
        case 3: body->ReinitCollisionAsASphere(a, 0.5f, 7); break;
        default: body->ReinitCollisionAsACylinder(a, b, 0.5f, 7); break;
        }
        KQ::CollisionObjectCombo* pCombo = static_cast<KQ::CollisionObjectCombo*>(body->m_pCollisionObject);
        ASSERT_EQ(1, pCombo->GetNumCollisionObjects());
        EXPECT_EQ(cases[i].nPartType, pCombo->GetCollisionObject(0)->nCollisionObjectType);
        EXPECT_EQ(1, pCombo->m_nRefCount);
    }
    // A compound that cannot be made leaves the shape as it was.
    KQ::CollisionObject* pShape = body->m_pCollisionObject;
    {
        KQTest::RefusedBlocks refused(0);
        body->ReinitCollisionAsASphere(a, 2.0f, 7);
    }
    EXPECT_EQ(pShape, body->m_pCollisionObject);
}
} // namespace
