// PhysicsSurfaceAttributes.cpp
//
// The surface attribute record and the world's table of them, with the default attribute that every index outside
// the table names.
#include "kq/dynamics/Physics.h"

namespace KQ
{
void SurfaceAttribute::Clear()
{
    m_fCollisionFriction = 1.0f;
    m_fRestitution = 0.5f;
    m_fSpareFactor0 = 1.0f;
    m_fSpareFactor1 = 1.0f;
    m_pUserData = nullptr;
}

// The attribute is copied before the table grows: it may be one of the table's own entries, which a growth moves.
// A default-constructed copy clears the slot, which Append hands back holding whatever an entry removed from there
// left.
int Physics::AddSurfaceAttribute(SurfaceAttribute* pAttribute)
{
    const SurfaceAttribute copy = pAttribute ? *pAttribute : SurfaceAttribute();
    SurfaceAttribute* pEntry = m_surfaceAttributeArray.Append();
    if (!pEntry)
        return -1;              // the table could not grow: the index names the default attribute
    *pEntry = copy;
    return m_surfaceAttributeArray.GetCount() - 1;
}

int Physics::AddSurfaceAttribute()
{
    return AddSurfaceAttribute(nullptr);
}

void Physics::RemoveSurfaceAttribute(int index)
{
    const int count = m_surfaceAttributeArray.GetCount();
    if (index < 0 || index >= count)
        return;
    for (int i = index + 1; i < count; ++i)
        m_surfaceAttributeArray[i - 1] = m_surfaceAttributeArray[i];
    m_surfaceAttributeArray.m_nCount = count - 1;
}

SurfaceAttribute* Physics::GetSurfaceAttribute(int index)
{
    if (index < 0 || index >= m_surfaceAttributeArray.GetCount())
        return &m_defaultSurfaceAttribute;
    return &m_surfaceAttributeArray[index];
}

int Physics::GetNumSurfaceAttributes() const
{
    return m_surfaceAttributeArray.GetCount();
}

void Physics::SetDefaultSurfaceAttribute(SurfaceAttribute* pAttribute)
{
    if (pAttribute)
        m_defaultSurfaceAttribute = *pAttribute;
    else
        m_defaultSurfaceAttribute.Clear();
}

SurfaceAttribute* Physics::GetDefaultSurfaceAttribute()
{
    return &m_defaultSurfaceAttribute;
}
} // namespace KQ
