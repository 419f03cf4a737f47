// The flat tank and template body: their life; bodies built through the flat calls and read back through the
// classes (the tank's compound of a hull and ten lines, its inputs; the template body's shape and callback); the
// body-initialiser rule for both; a template body stepped by a world through the flat calls, its callback called
// once a step with the body and dt; and every function given a null handle.
#include "flat/FlatHandleChecks.h"
#include "flat/FlatWorldChecks.h"
#include "kq/collision/CollisionObjectLineList.h"
#include "kq/vehicles/DynamicObjectTank.h"
#include "kq/vehicles/DynamicObjectTemplate.h"
#include "support/Held.h"
#include <cmath>
#include <limits>

namespace
{
using KQ::DynamicObjectTank;
using KQ::DynamicObjectTemplate;
using KQTest::Held;

constexpr float k_fDt = 1.0f / 60.0f;

// The template body's callbacks, tallied through the body's user data: the calls, and those that came with another
// body or another step length than the world's.
struct Tally
{
    KQDynamicObjectTemplate* pExpectedBody = nullptr;
    int nCalls = 0;
    int nWrongBody = 0;
    int nWrongDt = 0;
};

void TallyAndStep(KQDynamicObjectTemplate* body, float dt)
{
    Tally& tally = *static_cast<Tally*>(body->m_pUserData);
    ++tally.nCalls;
    tally.nWrongBody += body != tally.pExpectedBody;
    tally.nWrongDt += dt != k_fDt;
    body->DynamicObject::Update(dt);
}

void DoNothing(KQDynamicObjectTemplate*, float)
{
}

// A unit box compound made through the flat calls; the caller owns its reference.
KQ::CollisionObjectCombo* NewFlatBox()
{
    KQ::CollisionObjectCombo* combo = CollisionObjectComboCreateNew();
    if (combo != nullptr)
        CollisionObjectComboInitialiseAsABox(combo, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f);
    return combo;
}

KQ::CollisionObjectCombo& ShapeOf(const KQ::DynamicObject& body)
{
    return *static_cast<KQ::CollisionObjectCombo*>(body.m_pCollisionObject);
}
} // namespace

TEST(FlatTankLife, TanksLiveByTheirHandles)
{
    FlatTest::CheckHandleLife(DynamicObjectTankCreateNew, DynamicObjectTankRelease);
}

TEST(FlatTemplateBodyLife, TemplateBodiesLiveByTheirHandles)
{
    FlatTest::CheckHandleLife(DynamicObjectTemplateCreateNew, DynamicObjectTemplateRelease);
}

// The flat build is the class's fixed body: a compound of the box hull and the ten track lines, with a line record
// for each; the inputs go to the class's fields, ClearControls zeroes them and keeps the track speeds.
TEST(FlatTank, InitialiseBuildsTheHullAndTenLinesAndTheControlsReachTheInputs)
{
    Held<DynamicObjectTank> tank(DynamicObjectTankCreateNew());
    ASSERT_TRUE(tank);
    DynamicObjectTankInitialise(tank.Get());
    ASSERT_NE(nullptr, tank->m_pCollisionObject);
    ASSERT_EQ(KQ::COLLISION_OBJECT_TYPE_COMBO, tank->m_pCollisionObject->nCollisionObjectType);
    KQ::CollisionObjectCombo& shape = ShapeOf(*tank);
    ASSERT_EQ(2, shape.GetNumCollisionObjects());
    EXPECT_EQ(KQ::COLLISION_OBJECT_TYPE_CONVEX, shape.GetCollisionObject(0)->nCollisionObjectType);
    ASSERT_EQ(KQ::COLLISION_OBJECT_TYPE_LINE_LIST, shape.GetCollisionObject(1)->nCollisionObjectType);
    EXPECT_EQ(DynamicObjectTank::k_nNumLines,
              static_cast<KQ::CollisionObjectLineList*>(shape.GetCollisionObject(1))->aLines.GetCount());
    EXPECT_EQ(10, tank->m_lineIntersections.GetCount());
    EXPECT_NEAR(114.4f, DynamicObjectGetMass(tank.Get()), 1.0e-3f);

    DynamicObjectTankUpdateControls(tank.Get(), 0.75f, -0.5f);
    EXPECT_EQ(0.75f, tank->m_fInputA);
    EXPECT_EQ(-0.5f, tank->m_fInputB);
    DynamicObjectTankUpdateControls(tank.Get(), std::numeric_limits<float>::quiet_NaN(),
                                    std::numeric_limits<float>::infinity());
    EXPECT_EQ(0.0f, tank->m_fInputA);
    EXPECT_EQ(0.0f, tank->m_fInputB);

    DynamicObjectTankUpdateControls(tank.Get(), 1.0f, 1.0f);
    tank->m_fTrackSpeedA = 3.0f;
    tank->m_fTrackSpeedB = -2.0f;
    DynamicObjectTankClearControls(tank.Get());
    EXPECT_EQ(0.0f, tank->m_fInputA);
    EXPECT_EQ(0.0f, tank->m_fInputB);
    EXPECT_EQ(3.0f, tank->m_fTrackSpeedA);
    EXPECT_EQ(-2.0f, tank->m_fTrackSpeedB);
}

// A tank a world holds keeps its body and inputs; a built tank outside one is finalised and built again, with its
// inputs, track speeds and host data cleared.
TEST(FlatTank, InitialiseKeepsTheBodyInitialiserRule)
{
    Held<DynamicObjectTank> tank(DynamicObjectTankCreateNew());
    ASSERT_TRUE(tank);
    DynamicObjectTankInitialise(tank.Get());
    KQ::CollisionObject* const pFirst = tank->m_pCollisionObject;
    ASSERT_NE(nullptr, pFirst);
    ++pFirst->m_nRefCount; // kept, so that a new shape cannot take its address
    DynamicObjectTankUpdateControls(tank.Get(), 0.5f, 0.25f);
    tank->m_fTrackSpeedA = 3.0f;
    DynamicObjectSetUserData(tank.Get(), &tank);

    tank->m_bInWorld = 1;
    DynamicObjectTankInitialise(tank.Get());
    tank->m_bInWorld = 0;
    EXPECT_EQ(pFirst, tank->m_pCollisionObject);
    EXPECT_EQ(0.5f, tank->m_fInputA);
    EXPECT_EQ(3.0f, tank->m_fTrackSpeedA);

    DynamicObjectTankInitialise(tank.Get());
    EXPECT_NE(pFirst, tank->m_pCollisionObject);
    EXPECT_EQ(1, pFirst->m_nRefCount);
    EXPECT_EQ(0.0f, tank->m_fInputA);
    EXPECT_EQ(0.0f, tank->m_fTrackSpeedA);
    EXPECT_EQ(nullptr, tank->m_pUserData);
    EXPECT_EQ(10, tank->m_lineIntersections.GetCount());
    pFirst->Release();
}

// The flat build takes the host's compound by reference and stores the callback; the compound outlives the host's
// release of it.
TEST(FlatTemplateBody, InitialiseTakesTheCompoundAndTheCallBack)
{
    Held<DynamicObjectTemplate> body(DynamicObjectTemplateCreateNew());
    KQ::CollisionObjectCombo* box = NewFlatBox();
    ASSERT_TRUE(body && box);
    DynamicObjectTemplateInitialise(body.Get(), box, DoNothing);
    EXPECT_EQ(box, body->m_pCollisionObject);
    EXPECT_EQ(&DoNothing, body->m_pUpdateCallBack);
    EXPECT_EQ(2, box->m_nRefCount);
    CollisionObjectComboRelease(&box);
    EXPECT_EQ(1, body->m_pCollisionObject->m_nRefCount);
    EXPECT_NEAR(10.0f, DynamicObjectGetMass(body.Get()), 1.0e-4f); // a unit box at the default density 10
}

// A body a world holds keeps what it has, and so does one given a null compound; a built body given its own
// compound again (the body holding the only reference) keeps it alive; one given another is finalised first.
TEST(FlatTemplateBody, InitialiseKeepsTheBodyInitialiserRule)
{
    Held<DynamicObjectTemplate> body(DynamicObjectTemplateCreateNew());
    KQ::CollisionObjectCombo* first = NewFlatBox();
    KQ::CollisionObjectCombo* second = NewFlatBox();
    ASSERT_TRUE(body && first && second);
    DynamicObjectTemplateInitialise(body.Get(), first, DoNothing);
    CollisionObjectComboRelease(&first);
    KQ::CollisionObject* const pFirst = body->m_pCollisionObject;

    body->m_bInWorld = 1;
    DynamicObjectTemplateInitialise(body.Get(), second, nullptr);
    body->m_bInWorld = 0;
    DynamicObjectTemplateInitialise(body.Get(), nullptr, nullptr);
    EXPECT_EQ(pFirst, body->m_pCollisionObject);
    EXPECT_EQ(&DoNothing, body->m_pUpdateCallBack);

    DynamicObjectSetUserData(body.Get(), &body);
    DynamicObjectTemplateInitialise(body.Get(), static_cast<KQ::CollisionObjectCombo*>(pFirst), TallyAndStep);
    ASSERT_EQ(pFirst, body->m_pCollisionObject);
    EXPECT_EQ(1, pFirst->m_nRefCount);
    EXPECT_EQ(KQ::COLLISION_OBJECT_TYPE_COMBO, pFirst->nCollisionObjectType);
    EXPECT_EQ(nullptr, body->m_pUserData);
    EXPECT_EQ(&TallyAndStep, body->m_pUpdateCallBack);

    DynamicObjectTemplateInitialise(body.Get(), second, nullptr);
    EXPECT_EQ(second, body->m_pCollisionObject);
    EXPECT_EQ(nullptr, body->m_pUpdateCallBack);
    CollisionObjectComboRelease(&second);
}

// In a world stepped through the flat calls the callback runs once a step with the body and the step's length,
// and its plain body's step lets the body fall.
class FlatTemplateBodyInAWorld : public FlatTest::FlatWorldTest
{
};

TEST_F(FlatTemplateBodyInAWorld, TheCallBackRunsOnceAStepWithTheBodyAndDt)
{
    Held<DynamicObjectTemplate> body(DynamicObjectTemplateCreateNew());
    KQ::CollisionObjectCombo* box = NewFlatBox();
    ASSERT_TRUE(body && box);
    DynamicObjectTemplateInitialise(body.Get(), box, TallyAndStep);
    CollisionObjectComboRelease(&box);
    Tally tally;
    tally.pExpectedBody = body.Get();
    DynamicObjectSetUserData(body.Get(), &tally);
    DynamicObjectSetPosition(body.Get(), 0.0f, 50.0f, 0.0f);
    PhysicsAddDynamicObject(body.Get(), 1);

    constexpr int k_nSteps = 30;
    for (int step = 0; step < k_nSteps; ++step)
    {
        PhysicsUpdate(k_fDt);
        ASSERT_EQ(step + 1, tally.nCalls) << "after step " << step;
    }
    EXPECT_EQ(0, tally.nWrongBody);
    EXPECT_EQ(0, tally.nWrongDt);
    float x, y, z;
    DynamicObjectGetPosition(body.Get(), &x, &y, &z);
    EXPECT_LT(y, 50.0f - 0.5f * 9.0f * (k_nSteps * k_fDt) * (k_nSteps * k_fDt));
    PhysicsRemoveDynamicObject(body.Get());
}

namespace
{
const FlatTest::NullCase k_nullCases[] = {
    { "TankRelease", [] { DynamicObjectTankRelease(nullptr); KQDynamicObjectTank* t = nullptr;
                          DynamicObjectTankRelease(&t); return t == nullptr; } },
    { "TankInitialise", [] { DynamicObjectTankInitialise(nullptr); return true; } },
    { "TankClearControls", [] { DynamicObjectTankClearControls(nullptr); return true; } },
    { "TankUpdateControls", [] { DynamicObjectTankUpdateControls(nullptr, 1.0f, 1.0f); return true; } },
    { "TemplateRelease", [] { DynamicObjectTemplateRelease(nullptr); KQDynamicObjectTemplate* t = nullptr;
                              DynamicObjectTemplateRelease(&t); return t == nullptr; } },
    { "TemplateInitialise", [] { DynamicObjectTemplateInitialise(nullptr, nullptr, DoNothing); return true; } },
};
} // namespace

TEST(FlatTankAndTemplateBodyHandles, ANullHandleChangesNothing)
{
    FlatTest::CheckNullCases(k_nullCases);
}

// A null body given a real compound takes no reference on it.
TEST(FlatTankAndTemplateBodyHandles, ANullTemplateBodyLeavesTheCompoundAlone)
{
    Held<KQ::CollisionObjectCombo> box(NewFlatBox());
    ASSERT_TRUE(box);
    DynamicObjectTemplateInitialise(nullptr, box.Get(), DoNothing);
    EXPECT_EQ(1, box->m_nRefCount);
}
