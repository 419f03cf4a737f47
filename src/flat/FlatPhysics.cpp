// FlatPhysics.cpp
//
// The flat world's life, set-up and step, and the adding and removing of objects. Every function but create,
// destroy, the two renders and PhysicsObjectAddedToPhysics acts on CurrentWorld and does nothing without one.
#include "flat/FlatConvert.h"
#include "flat/FlatPhysicsLimits.h"
#include "flat/FlatWorldAccess.h"
#include "kq/dynamics/DynamicObject.h"
#include "kq/dynamics/PhysicsObject.h"

using KQ::Flat::CurrentWorld;
using KQ::Physics;

// A world already in pPhysics, stale or live, refuses; a world the class interface created is taken as it is.
int PhysicsCreateInstance()
{
    if (pPhysics != nullptr)
        return 0;
    Physics::CreateInstance();
    pPhysics = Physics::s_pPhysics;
    return pPhysics != nullptr ? 1 : 0;
}

// DestroyInstance does nothing while the world is busy, a step among others: a callback's call leaves the world
// running, so pPhysics keeps it. Otherwise the live world, if any, is gone, and pPhysics is cleared.
void PhysicsDestroyInstance()
{
    if (pPhysics == nullptr)
        return;
    Physics::DestroyInstance();
    if (Physics::s_pPhysics == nullptr)
        pPhysics = nullptr;
}

void PhysicsSetupSimulation(int n)
{
    Physics* pWorld = CurrentWorld();
    if (pWorld == nullptr)
        return;
    if (n > 0)
    {
        const KQ::Flat::SimulationLimits limits = KQ::Flat::LimitsForObjectCount(n);
        pWorld->SetMaxNumObjectPairs(limits.m_nMaxNumObjectPairs);
        pWorld->SetMaxNumCollisions(limits.m_nMaxNumCollisions);
        pWorld->SetMaxNumMovingObjects(limits.m_nMaxNumMovingObjects);
    }
    pWorld->SetupSimulation();
}

// Directly on the flag word: the set-up is not marked changed, so no pool is rebuilt for it.
void PhysicsSetMovementPropagationEnabled(int on)
{
    Physics* pWorld = CurrentWorld();
    if (pWorld == nullptr)
        return;
    if (KQ::Flat::FromFlatBool(on))
        pWorld->m_nFlags |= Physics::PHYSICS_FLAG_MOVEMENT_PROPAGATION;
    else
        pWorld->m_nFlags &= ~static_cast<unsigned int>(Physics::PHYSICS_FLAG_MOVEMENT_PROPAGATION);
}

int PhysicsIsMovementPropagationEnabled()
{
    const Physics* pWorld = CurrentWorld();
    return KQ::Flat::ToFlatBool(pWorld != nullptr && (pWorld->m_nFlags & Physics::PHYSICS_FLAG_MOVEMENT_PROPAGATION));
}

// The world refuses a step asked for while it is busy: from a callback, this changes nothing.
void PhysicsUpdate(float dt)
{
    if (Physics* pWorld = CurrentWorld())
        pWorld->Update(dt);
}

void PhysicsRender()
{
}

void PhysicsRenderBoundingBoxes()
{
}

void PhysicsAddDynamicObject(KQ::DynamicObject* body, int moving)
{
    if (Physics* pWorld = CurrentWorld())
        pWorld->AddDynamicObject(body, KQ::Flat::FromFlatBool(moving));
}

void PhysicsRemoveDynamicObject(KQ::DynamicObject* body)
{
    if (Physics* pWorld = CurrentWorld())
        pWorld->RemoveDynamicObject(body);
}

void PhysicsSetDynamicObjectIsMoving(KQ::DynamicObject* body, int force)
{
    if (Physics* pWorld = CurrentWorld())
        pWorld->SetDynamicObjectIsMoving(body, force);
}

int PhysicsObjectAddedToPhysics(KQ::PhysicsObject* object)
{
    return KQ::Flat::ToFlatBool(object != nullptr && object->m_bInWorld != 0);
}
