// The flat body's life: bodies, static objects and car templates created and released through their handles; the
// sphere, cylinder and capsule initialisers against the class calls; the initialisation on a host's compound and
// the references it takes; a body in a world refusing every shape; and the per-step operations, which call the
// body's own (virtual) operations and work outside a world.
#include "flat/FlatBodyChecks.h"
#include "flat/FlatHandleChecks.h"
#include "kq/kqflat.h"
#include "support/Held.h"

namespace
{
using KQ::DynamicObject;
using KQ::Vec3;
using KQTest::Held;

const Vec3 k_v3PointA = FlatTest::Marked(1.0f, -2.0f, 0.5f);
const Vec3 k_v3PointB = FlatTest::Marked(-1.0f, 3.0f, 2.0f);
const float k_fRadius = 0.75f;

struct RoundCase
{
    const char* pName;
    void (*pFlat)(DynamicObject*);
    void (*pClass)(DynamicObject&);
};

// Plain points are built with a fourth float of 0; V3 points are passed whole, as the class call receives them.
const RoundCase k_roundCases[] =
{
    { "sphere, plain", [](DynamicObject* b) { DynamicObjectInitialiseAsASphere(b, 1.0f, -2.0f, 0.5f, k_fRadius); },
      [](DynamicObject& b) { b.InitialiseAsASphere(Vec3(1.0f, -2.0f, 0.5f), k_fRadius); } },
    { "sphere, V3", [](DynamicObject* b) { DynamicObjectV3InitialiseAsASphere(b, &k_v3PointA, k_fRadius); },
      [](DynamicObject& b) { b.InitialiseAsASphere(k_v3PointA, k_fRadius); } },
    { "cylinder, plain",
      [](DynamicObject* b) { DynamicObjectInitialiseAsACylinder(b, 1.0f, -2.0f, 0.5f, -1.0f, 3.0f, 2.0f, k_fRadius); },
      [](DynamicObject& b) { b.InitialiseAsACylinder(Vec3(1.0f, -2.0f, 0.5f), Vec3(-1.0f, 3.0f, 2.0f), k_fRadius); } },
    { "cylinder, V3",
      [](DynamicObject* b) { DynamicObjectV3InitialiseAsACylinder(b, &k_v3PointA, &k_v3PointB, k_fRadius); },
      [](DynamicObject& b) { b.InitialiseAsACylinder(k_v3PointA, k_v3PointB, k_fRadius); } },
    { "capsule, plain",
      [](DynamicObject* b) { DynamicObjectInitialiseAsACapsule(b, 1.0f, -2.0f, 0.5f, -1.0f, 3.0f, 2.0f, k_fRadius); },
      [](DynamicObject& b) { b.InitialiseAsACapsule(Vec3(1.0f, -2.0f, 0.5f), Vec3(-1.0f, 3.0f, 2.0f), k_fRadius); } },
    { "capsule, V3",
      [](DynamicObject* b) { DynamicObjectV3InitialiseAsACapsule(b, &k_v3PointA, &k_v3PointB, k_fRadius); },
      [](DynamicObject& b) { b.InitialiseAsACapsule(k_v3PointA, k_v3PointB, k_fRadius); } },
};

// The two compounds hold one part each, of the same type, with the same bits (the part's reference count and
// the compound's own pointers aside).
::testing::AssertionResult SameRoundPart(const DynamicObject& expected, const DynamicObject& actual)
{
    KQ::CollisionObjectCombo* e = static_cast<KQ::CollisionObjectCombo*>(expected.m_pCollisionObject);
    KQ::CollisionObjectCombo* a = static_cast<KQ::CollisionObjectCombo*>(actual.m_pCollisionObject);
    if (e == nullptr || a == nullptr || e->GetNumCollisionObjects() != 1 || a->GetNumCollisionObjects() != 1)
        return ::testing::AssertionFailure() << "not one part each";
    const KQ::CollisionObjectSimple* pe = e->GetCollisionObject(0);
    const KQ::CollisionObjectSimple* pa = a->GetCollisionObject(0);
    if (pe->nCollisionObjectType != pa->nCollisionObjectType)
        return ::testing::AssertionFailure() << "part types differ";
    if (!FlatTest::SameBits(e->aabbParts, a->aabbParts))
        return ::testing::AssertionFailure() << "compound boxes differ";
    return FlatTest::SameMassProperties(expected, actual);
}

// A body that counts the calls of its two per-step operations, as a vehicle overriding them would.
struct CountingBody : DynamicObject
{
    void Update(float dt) override
    {
        ++m_nUpdates;
        m_fLastDt = dt;
    }
    void ApplyVelocityToNextFrame(float dt) override
    {
        ++m_nPredictions;
        m_fLastDt = dt;
    }
    int m_nUpdates = 0;
    int m_nPredictions = 0;
    float m_fLastDt = 0.0f;
};
} // namespace

TEST(FlatBodyLife, BodiesStaticObjectsAndTemplatesLiveByTheirHandles)
{
    {
        SCOPED_TRACE("body");
        FlatTest::CheckHandleLife(DynamicObjectCreateNew, DynamicObjectRelease);
    }
    {
        SCOPED_TRACE("static object");
        FlatTest::CheckHandleLife(StaticObjectCreateNew, StaticObjectRelease);
    }
    {
        SCOPED_TRACE("car template");
        FlatTest::CheckHandleLife(CarTemplateCreateNew, CarTemplateRelease);
    }
}

TEST(FlatBodyLife, EachRoundShapeFormIsTheClassCallAndWritesNoRegister)
{
    for (const RoundCase& c : k_roundCases)
    {
        SCOPED_TRACE(c.pName);
        DynamicObject flat, expected;
        const FlatTest::Registers before = FlatTest::Registers::Mark();
        c.pFlat(&flat);
        EXPECT_TRUE(FlatTest::SameRegisters(before, FlatTest::Registers::Now()));
        c.pClass(expected);
        EXPECT_TRUE(SameRoundPart(expected, flat));
    }
}

// The intake rules hold for the round shapes too: a body in a world keeps its shape, a body holding one starts
// again as a new body, a shape that cannot be made leaves the body as it was.
TEST(FlatBodyLife, TheRoundShapesKeepTheIntakeRules)
{
    for (const RoundCase& c : k_roundCases)
    {
        SCOPED_TRACE(c.pName);
        DynamicObject body, expected;
        body.InitialiseAsABox(KQ::AABB(Vec3(), Vec3(1, 1, 1)));
        const KQ::CollisionObject* pBox = body.m_pCollisionObject;
        body.m_bInWorld = 1;
        c.pFlat(&body);
        EXPECT_EQ(pBox, body.m_pCollisionObject);
        body.m_bInWorld = 0;
        {
            KQTest::RefusedBlocks refused(0);
            c.pFlat(&body);
        }
        EXPECT_EQ(pBox, body.m_pCollisionObject);

        body.SetInfiniteMass(true);
        c.pFlat(&body);
        c.pClass(expected);
        EXPECT_TRUE(SameRoundPart(expected, body));
        c.pFlat(nullptr);
    }
}

// The body takes its own reference on the host's compound; the host's release leaves the body holding it. Passing
// the shape the body alone holds keeps it alive through the finalise.
TEST(FlatBodyLife, InitialiseReferencesTheHostsCompound)
{
    Held<DynamicObject> body(DynamicObjectCreateNew());
    KQ::CollisionObjectCombo* combo = CollisionObjectComboCreateNew();
    ASSERT_TRUE(body && combo);
    CollisionObjectComboInitialiseAsASphere(combo, 0.0f, 0.0f, 0.0f, 1.0f);
    DynamicObjectInitialise(body.Get(), combo);
    EXPECT_EQ(combo, body->m_pCollisionObject);
    EXPECT_EQ(2, combo->m_nRefCount);
    KQ::CollisionObjectCombo* const pShape = combo;
    CollisionObjectComboRelease(&combo);
    EXPECT_EQ(1, pShape->m_nRefCount);

    DynamicObjectInitialise(body.Get(), pShape);
    EXPECT_EQ(pShape, body->m_pCollisionObject);
    EXPECT_EQ(1, pShape->m_nRefCount);
    EXPECT_GT(body->m_fMass, 0.0f);

    // Refused: a null compound, and any compound while a world holds the body.
    DynamicObjectInitialise(body.Get(), nullptr);
    EXPECT_EQ(pShape, body->m_pCollisionObject);
    Held<KQ::CollisionObjectCombo> other(CollisionObjectComboCreateNew());
    body->m_bInWorld = 1;
    DynamicObjectInitialise(body.Get(), other.Get());
    body->m_bInWorld = 0;
    EXPECT_EQ(pShape, body->m_pCollisionObject);
    EXPECT_EQ(1, other->m_nRefCount);
    DynamicObjectInitialise(nullptr, other.Get());
    EXPECT_EQ(1, other->m_nRefCount);
}

TEST(FlatBodyLife, ThePerStepCallsReachTheBodysOwnOperations)
{
    CountingBody body;
    DynamicObjectUpdate(&body, 0.25f);
    DynamicObjectApplyVelocityToNextFrame(&body, 0.5f);
    EXPECT_EQ(1, body.m_nUpdates);
    EXPECT_EQ(1, body.m_nPredictions);
    EXPECT_EQ(0.5f, body.m_fLastDt);
    DynamicObjectUpdate(nullptr, 0.25f);
    DynamicObjectApplyVelocityToNextFrame(nullptr, 0.25f);
}

// Outside a world there is no gravity to add: Update predicts the next frame from the velocities alone, as the
// class does, and the prediction carries the body by v·dt.
TEST(FlatBodyLife, UpdateOutsideAWorldPredictsWithoutGravity)
{
    DynamicObject flat, expected;
    for (DynamicObject* body : { &flat, &expected })
    {
        body->InitialiseAsASphere(Vec3(), 1.0f);
        body->m_v3LinearVelocity = Vec3(2.0f, 0.0f, -1.0f);
    }
    DynamicObjectUpdate(&flat, 0.5f);
    expected.Update(0.5f);
    EXPECT_TRUE(FlatTest::SameMotion(expected, flat));
    EXPECT_TRUE(FlatTest::SameBits(Vec3(2.0f, 0.0f, -1.0f), flat.m_v3LinearVelocity));
    EXPECT_TRUE(KQTest::Vec3Near(Vec3(1.0f, 0.0f, -0.5f), flat.m_nextFrame.m_v3Translation, 1e-6f));

    DynamicObjectApplyVelocityToNextFrame(&flat, 0.25f);
    expected.ApplyVelocityToNextFrame(0.25f);
    EXPECT_TRUE(FlatTest::SameMotion(expected, flat));
}
