// The faults the random program found, each kept as the short list of flat calls its failing seed shrank to: a
// world with a fixed floor box, a ball and a box resting on it and a car from a flat template, the calls (some of
// them from inside a host callback, as the program made them), then a few steps. Every moving body must stay
// finite, each call must come back, and nothing may leak.
#include "flat/RandomChecks.h"
#include "kq/vehicles/DynamicObjectCar.h"
#include "support/Held.h"
#include <cfloat>
#include <cmath>
#include <gtest/gtest.h>

namespace
{
// The bodies of a case; the world is pPhysics.
struct FaultWorld
{
    KQDynamicObject* m_pFloor = nullptr;
    KQDynamicObject* m_pBall = nullptr;
    KQDynamicObject* m_pBox = nullptr;
    KQCarTemplate* m_pTemplate = nullptr;
    KQ::DynamicObjectCar* m_pCar = nullptr;
};

// Calls a case makes from inside the post-process callback, once, at the first contact the world reports.
void (*s_pDuringPostProcess)(FaultWorld&) = nullptr;
FaultWorld* s_pWorld = nullptr;

void PostProcess(KQ::Collision&)
{
    void (*pCalls)(FaultWorld&) = s_pDuringPostProcess;
    s_pDuringPostProcess = nullptr;
    if (pCalls != nullptr)
        pCalls(*s_pWorld);
}

// A car of four wheels on a box, the front pair steering, the rear pair driving.
void AddCar(FaultWorld& w)
{
    w.m_pTemplate = CarTemplateCreateNew();
    CarTemplateBeginInitialise(w.m_pTemplate);
    KQCollisionObjectConvex* pBox = CollisionObjectConvexCreateNew();
    CollisionObjectConvexInitialiseAsABox(pBox, 0.0f, 0.25f, 0.0f, 1.8f, 0.5f, 4.4f);
    CarTemplateAddCollisionObjectConvex(w.m_pTemplate, pBox);
    CollisionObjectConvexRelease(&pBox);
    for (int i = 0; i < 4; ++i)
    {
        CarTemplateWheelClear();
        CarTemplateWheelSetSuspensionTop((i & 1) ? -0.8f : 0.8f, 0.0f, (i & 2) ? -1.3f : 1.3f);
        CarTemplateWheelSetSuspensionBottom((i & 1) ? -0.8f : 0.8f, -1.0f, (i & 2) ? -1.3f : 1.3f);
        CarTemplateWheelSetSteeringFlag((i & 2) == 0);
        CarTemplateWheelSetDrivingFlag((i & 2) != 0);
        CarTemplateAddWheel(w.m_pTemplate);
    }
    CarTemplateEndInitialise(w.m_pTemplate);
    CarTemplateWheelClear();
    w.m_pCar = KQ::DynamicObjectCar::CreateNew();
    w.m_pCar->Initialise(w.m_pTemplate);
    DynamicObjectSetPosition(w.m_pCar, 6.0f, 1.2f, 0.0f);
    PhysicsAddDynamicObject(w.m_pCar, 1);
}

void BuildWorld(FaultWorld& w)
{
    ASSERT_EQ(1, PhysicsCreateInstance());
    PhysicsSetPostProcessCollisionCallBack(&PostProcess);
    w.m_pFloor = DynamicObjectCreateNew();
    DynamicObjectInitialiseAsABox(w.m_pFloor, 0.0f, -0.5f, 0.0f, 40.0f, 1.0f, 40.0f);
    DynamicObjectSetInfiniteMass(w.m_pFloor, 1);
    DynamicObjectSetMovementDisabled(w.m_pFloor, 1);
    PhysicsAddDynamicObject(w.m_pFloor, 0);
    w.m_pBall = DynamicObjectCreateNew();
    DynamicObjectInitialiseAsASphere(w.m_pBall, 0.0f, 0.0f, 0.0f, 0.5f);
    DynamicObjectSetPosition(w.m_pBall, 0.0f, 0.5f, 0.0f);
    PhysicsAddDynamicObject(w.m_pBall, 1);
    w.m_pBox = DynamicObjectCreateNew();
    DynamicObjectInitialiseAsABox(w.m_pBox, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f);
    DynamicObjectSetPosition(w.m_pBox, 3.0f, 0.5f, 0.0f);
    PhysicsAddDynamicObject(w.m_pBox, 1);
    AddCar(w);
}

void EndWorld(FaultWorld& w)
{
    DynamicObjectRelease(&w.m_pFloor);
    DynamicObjectRelease(&w.m_pBall);
    DynamicObjectRelease(&w.m_pBox);
    CarTemplateRelease(&w.m_pTemplate);
    if (w.m_pCar != nullptr)
        w.m_pCar->Release();
    w.m_pCar = nullptr;
    PhysicsDestroyInstance();
    KQ::Physics::DestroyInstance();
    pPhysics = nullptr;
    s_pDuringPostProcess = nullptr;
}

struct FaultCase
{
    const char* pName;                  // the fault, and the seed whose run shrank to it
    void (*pCalls)(FaultWorld& w);      // made after one step
    void (*pDuringPostProcess)(FaultWorld& w);
    float fDt;                          // of the steps that follow
};

const FaultCase k_faults[] = {
    // The flat in-line impulses took NaN and infinity, which the class's impulse refuses.
    { "an angular impulse of NaN from a post-process callback (seed 3)", nullptr,
      [](FaultWorld& w) { DynamicObjectApplyAngularImpulse(w.m_pBall, 0.5f, NAN, -2.0f); }, 1.0f / 60.0f },
    { "a linear impulse of NaN and infinity (seed 4)",
      [](FaultWorld& w) {
          const KQVec3 j(-NAN, -2.17197204f, INFINITY);
          DynamicObjectV3ApplyLinearImpulse(w.m_pBox, &j);
      },
      nullptr, 1.0f / 60.0f },
    // The speed limit scaled a velocity whose square overflowed by 0: an infinite component became NaN (and a huge
    // one 0). With that mended, a step so long that the largest speed carries a body past the largest float made
    // frames infinite: such a step is now refused like an infinite one.
    { "a step of 1e37 s", nullptr, nullptr, 1.0e37f },
    // A gravity multiplier that is not finite made the gravity NaN on its zero components; so did a huge one times a
    // long step.
    { "an infinite gravity multiplier", [](FaultWorld& w) { DynamicObjectSetGravityMult(w.m_pBall, INFINITY); },
      nullptr, 1.0f / 60.0f },
    { "the largest gravity multiplier and a step of 10 s",
      [](FaultWorld& w) { DynamicObjectSetGravityMult(w.m_pBall, FLT_MAX); }, nullptr, 10.0f },
    // A car's sub-steps grew with the step without bound: the largest float asked for two billion of them.
    { "the car stepped by the largest float (seed 7)", nullptr, nullptr, FLT_MAX },
    { "the car stepped by a million seconds", nullptr, nullptr, 1.0e6f },
};
} // namespace

TEST(FlatRandomProgramFaults, EachLeavesTheMovingBodiesFinite)
{
    for (const FaultCase& c : k_faults)
    {
        SCOPED_TRACE(c.pName);
        FaultWorld w;
        s_pWorld = &w;
        BuildWorld(w);
        PhysicsUpdate(1.0f / 60.0f);
        if (c.pCalls != nullptr)
            c.pCalls(w);
        s_pDuringPostProcess = c.pDuringPostProcess;
        for (int step = 0; step < 3; ++step)
        {
            PhysicsUpdate(c.fDt);
            EXPECT_EQ(nullptr, FlatRandom::FindNonFiniteMovingBody()) << "after step " << step;
        }
        EndWorld(w);
        s_pWorld = nullptr;
    }
}
