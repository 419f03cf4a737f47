// FlatSurfaceAttributes.cpp
//
// The flat surface-attribute table of the world. Every accessor goes through GetSurfaceAttribute, so an index
// outside the table reads and changes the world's default attribute. Without a world nothing changes, the getters
// give 0 or null and an add gives -1, the index of no entry.
#include "flat/FlatHandleRules.h"
#include "flat/FlatWorldAccess.h"
#include <math.h>

using KQ::Flat::CurrentWorld;
using KQ::Flat::SetValue;
using KQ::Physics;
using KQ::SurfaceAttribute;

namespace
{
// Attribute i of the current world (the default one for an index outside the table), or null without a world.
SurfaceAttribute* AttributeAt(int i)
{
    Physics* pWorld = CurrentWorld();
    return pWorld != nullptr ? pWorld->GetSurfaceAttribute(i) : nullptr;
}
} // namespace

int PhysicsAddSurfaceAttribute()
{
    Physics* pWorld = CurrentWorld();
    return pWorld != nullptr ? pWorld->AddSurfaceAttribute() : -1;
}

void PhysicsRemoveSurfaceAttribute(int i)
{
    if (Physics* pWorld = CurrentWorld())
        pWorld->RemoveSurfaceAttribute(i);
}

int PhysicsGetNumSurfaceAttributes()
{
    return KQ::Flat::CountSurfaceAttributes();
}

void SurfaceAttributeSetCollisionFriction(int i, float f)
{
    SetValue(AttributeAt(i), &SurfaceAttribute::m_fCollisionFriction, fabsf(f));
}

float SurfaceAttributeGetCollisionFriction(int i)
{
    return KQ::Flat::ValueOf(AttributeAt(i), &SurfaceAttribute::m_fCollisionFriction);
}

void SurfaceAttributeSetRestitution(int i, float e)
{
    SetValue(AttributeAt(i), &SurfaceAttribute::m_fRestitution, KQ::Flat::ClampRestitution(e));
}

float SurfaceAttributeGetRestitution(int i)
{
    return KQ::Flat::ValueOf(AttributeAt(i), &SurfaceAttribute::m_fRestitution);
}

void SurfaceAttributeSetUserData(int i, void* data)
{
    SetValue(AttributeAt(i), &SurfaceAttribute::m_pUserData, data);
}

void* SurfaceAttributeGetUserData(int i)
{
    return KQ::Flat::ValueOf(AttributeAt(i), &SurfaceAttribute::m_pUserData);
}
