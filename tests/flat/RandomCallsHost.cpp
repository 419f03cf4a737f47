// RandomCallsHost.cpp
//
// The random program's host family: what a host does besides single calls, made of flat calls like any other, so
// that a run keeps a world worth stepping. Random settings soon leave a world with no index, a world box the bodies
// have left, or none at all; here the host puts the settings back, wakes and drops bodies, adds them again, and
// makes a new world with the ground when there is none.
#include "flat/RandomCall.h"
#include "kq/dynamics/Physics.h"
#include "kq/vehicles/DynamicObjectCar.h"
#include "kq/vehicles/DynamicObjectTank.h"
#include "kq/vehicles/DynamicObjectTemplate.h"
#include <type_traits>

namespace FlatRandom
{
namespace
{
bool HasWorld()
{
    return pPhysics != nullptr && pPhysics == KQ::Physics::s_pPhysics;
}

// The world's defaults, an index of a kind drawn, and a box around the whole scene.
void RestoreSettings(Program& p)
{
    CallWith(p, "PhysicsSetWorldDimensions", &PhysicsSetWorldDimensions, 0.0f, 0.0f, 0.0f, 200.0f, 200.0f, 200.0f);
    CallWith(p, "PhysicsSetSpacialDivisionType", &PhysicsSetSpacialDivisionType, p.Random().Below(5));
    CallWith(p, "PhysicsSetMaxNumMovingObjects", &PhysicsSetMaxNumMovingObjects, 1024);
    CallWith(p, "PhysicsSetMaxNumCollisions", &PhysicsSetMaxNumCollisions, 4096);
    CallWith(p, "PhysicsSetMaxNumObjectPairs", &PhysicsSetMaxNumObjectPairs, 8192);
    CallWith(p, "PhysicsSetSlowSolverMaxNumObjects", &PhysicsSetSlowSolverMaxNumObjects, 129);
    CallWith(p, "PhysicsSetSlowSolverMaxNumCollisions", &PhysicsSetSlowSolverMaxNumCollisions, 128);
    CallWith(p, "PhysicsSetGravity", &PhysicsSetGravity, 0.0f, -9.81f, 0.0f);
}

void WakeEverything(Program& p)
{
    CallWith(p, "PhysicsWakeUpAllIntersectingObjects", &PhysicsWakeUpAllIntersectingObjects, 0.0f, 0.0f, 0.0f,
             200.0f, 200.0f, 200.0f);
}

// A body put back above the ground, moving.
void DropBody(Program& p)
{
    KQDynamicObject* pBody = p.Body();
    CallWith(p, "DynamicObjectSetPosition", &DynamicObjectSetPosition, pBody, p.Random().Uniform(-10.0f, 10.0f),
             p.Random().Uniform(1.0f, 6.0f), p.Random().Uniform(-10.0f, 10.0f));
    CallWith(p, "DynamicObjectSetLinearVelocity", &DynamicObjectSetLinearVelocity, pBody, p.Ordinary(), p.Ordinary(),
             p.Ordinary());
    CallWith(p, "PhysicsAddDynamicObject", &PhysicsAddDynamicObject, pBody, 1);
    CallWith(p, "DynamicObjectSetToMoving", &DynamicObjectSetToMoving, pBody, 1);
}

void AddEverything(Program& p)
{
    p.m_handles.ForEachKind([&p](const char*, const auto& slots) {
        for (auto* pObject : slots)
        {
            if constexpr (std::is_convertible<decltype(pObject), KQDynamicObject*>::value)
                CallWith(p, "PhysicsAddDynamicObject", &PhysicsAddDynamicObject, pObject, 1);
        }
    });
    for (KQStaticObject* pStatic : p.m_handles.m_statics)
        CallWith(p, "PhysicsAddStaticObject", &PhysicsAddStaticObject, pStatic);
}

// A new world, with the program's callbacks and everything the host holds in it.
void RemakeWorld(Program& p)
{
    if (HasWorld())
        return;
    CallWith(p, "PhysicsCreateInstance", &PhysicsCreateInstance);
    InstallCallbacks();
    AddEverything(p);
}

const Call k_hostCalls[] = {
    KQR_CUSTOM_W(RestoreSettings, 2, RestoreSettings(p);),
    KQR_CUSTOM_W(WakeEverything, 2, WakeEverything(p);),
    KQR_CUSTOM_W(DropBody, 4, DropBody(p);),
    KQR_CUSTOM(AddEverything, AddEverything(p);),
    KQR_CUSTOM_W(RemakeWorld, 2, RemakeWorld(p);),
};
} // namespace

const Family k_hostFamily = KQR_FAMILY("host", k_hostCalls, 3);
} // namespace FlatRandom
