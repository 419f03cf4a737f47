// FlatPhysicsSettings.cpp
//
// The flat world box, gravity and limits. Boxes cross by centre and full size; the getters copy the world box into
// gAABB before they write it out, except the AABB form, which gives the box itself. Without a world nothing is
// stored, zeros are reported and the registers are left alone.
#include "flat/FlatHandleRules.h"
#include "flat/FlatWorldAccess.h"

using KQ::AABB;
using KQ::Flat::CurrentWorld;
using KQ::Physics;
using KQ::Vec3;

namespace
{
void SetWorldBox(const AABB& box)
{
    if (Physics* pWorld = CurrentWorld())
        pWorld->SetWorldDimensions(box);
}

// The world box copied into gAABB, or null without a world.
const AABB* WorldBoxThroughRegister()
{
    const Physics* pWorld = CurrentWorld();
    if (pWorld == nullptr)
        return nullptr;
    gAABB = pWorld->GetWorldDimensions();
    return &gAABB;
}

template <class Value>
void SetLimit(void (Physics::*setter)(Value), Value value)
{
    if (Physics* pWorld = CurrentWorld())
        (pWorld->*setter)(value);
}

template <class Value>
Value GetLimit(Value (Physics::*getter)() const)
{
    const Physics* pWorld = CurrentWorld();
    return pWorld != nullptr ? (pWorld->*getter)() : Value();
}
} // namespace

void PhysicsSetWorldDimensions(float cx, float cy, float cz, float sx, float sy, float sz)
{
    SetWorldBox(KQ::Flat::PlainBox(cx, cy, cz, sx, sy, sz));
}

void PhysicsGetWorldDimensions(float* cx, float* cy, float* cz, float* sx, float* sy, float* sz)
{
    const AABB* pBox = WorldBoxThroughRegister();
    const Vec3 centre = pBox != nullptr ? pBox->m_v3Centre : Vec3();
    const Vec3 size = pBox != nullptr ? KQ::Flat::FullSize(*pBox) : Vec3();
    *cx = centre.x;
    *cy = centre.y;
    *cz = centre.z;
    *sx = size.x;
    *sy = size.y;
    *sz = size.z;
}

// The box is built, the size through gV3, only when there is a world to take it.
void PhysicsV3SetWorldDimensions(const KQ::Vec3* centre, const KQ::Vec3* size)
{
    if (CurrentWorld() != nullptr)
        SetWorldBox(KQ::Flat::V3Box(centre, size));
}

void PhysicsV3GetWorldDimensions(KQ::Vec3* centre, KQ::Vec3* size)
{
    const AABB* pBox = WorldBoxThroughRegister();
    *centre = pBox != nullptr ? pBox->m_v3Centre : Vec3();
    *size = pBox != nullptr ? KQ::Flat::FullSize(*pBox) : Vec3();
}

void PhysicsAABBSetWorldDimensions(const KQ::AABB* box)
{
    if (CurrentWorld() != nullptr)
        SetWorldBox(KQ::Flat::PassThroughAABB(box));
}

void PhysicsAABBGetWorldDimensions(KQ::AABB* box)
{
    const Physics* pWorld = CurrentWorld();
    *box = pWorld != nullptr ? pWorld->GetWorldDimensions() : AABB();
}

void PhysicsSetGravity(float x, float y, float z)
{
    if (Physics* pWorld = CurrentWorld())
        pWorld->SetGravity(Vec3(x, y, z));
}

void PhysicsGetGravity(float* x, float* y, float* z)
{
    KQ::Flat::WritePlainVec3OrZero(KQ::Flat::FieldOf(CurrentWorld(), &Physics::m_v3Gravity), x, y, z);
}

void PhysicsV3SetGravity(const KQ::Vec3* g)
{
    if (Physics* pWorld = CurrentWorld())
        pWorld->SetGravity(*g);
}

void PhysicsV3GetGravity(KQ::Vec3* g)
{
    KQ::Flat::WriteV3OrZero(KQ::Flat::FieldOf(CurrentWorld(), &Physics::m_v3Gravity), g);
}

void PhysicsSetMaxNumCollisions(int max)
{
    SetLimit(&Physics::SetMaxNumCollisions, max);
}

int PhysicsGetMaxNumCollisions()
{
    return GetLimit(&Physics::GetMaxNumCollisions);
}

void PhysicsSetMaxNumMovingObjects(int max)
{
    SetLimit(&Physics::SetMaxNumMovingObjects, max);
}

int PhysicsGetMaxNumMovingObjects()
{
    return GetLimit(&Physics::GetMaxNumMovingObjects);
}

void PhysicsSetSlowSolverMaxNumCollisions(int max)
{
    SetLimit(&Physics::SetSlowSolverMaxNumCollisions, max);
}

int PhysicsGetSlowSolverMaxNumCollisions()
{
    return GetLimit(&Physics::GetSlowSolverMaxNumCollisions);
}

void PhysicsSetSlowSolverMaxNumObjects(int max)
{
    SetLimit(&Physics::SetSlowSolverMaxNumObjects, max);
}

int PhysicsGetSlowSolverMaxNumObjects()
{
    return GetLimit(&Physics::GetSlowSolverMaxNumObjects);
}

void PhysicsSetMaxNumObjectPairs(int max)
{
    SetLimit(&Physics::SetMaxNumObjectPairs, max);
}

int PhysicsGetMaxNumObjectPairs()
{
    return GetLimit(&Physics::GetMaxNumObjectPairs);
}

// The type has int as its fixed underlying type, so every int, valid or not, converts to it unchanged; the world
// files no body under a type outside 0 to 4.
void PhysicsSetSpacialDivisionType(int type)
{
    SetLimit(&Physics::SetSpacialDivisionType, static_cast<Physics::SpacialDivisionType>(type));
}

int PhysicsGetSpacialDivisionType()
{
    return static_cast<int>(GetLimit(&Physics::GetSpacialDivisionType));
}
