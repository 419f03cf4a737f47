// DynamicObjectTemplate.cpp
#include "kq/vehicles/DynamicObjectTemplate.h"
#include "maths/Construct.h"

namespace KQ
{
DynamicObjectTemplate* DynamicObjectTemplate::CreateNew()
{
    return ConstructNew<DynamicObjectTemplate>();
}

DynamicObjectTemplate::DynamicObjectTemplate() : m_pUpdateCallBack(nullptr)
{
}

DynamicObjectTemplate::~DynamicObjectTemplate()
{
    Finalise();
}

void DynamicObjectTemplate::Initialise(CollisionObjectCombo* pCombo, UpdateCallBack pUpdateCallBack)
{
    // The world holds the body filed by its shape: re-building it there would pull the shape from under it.
    if (m_bInWorld)
        return;
    if (m_pCollisionObject)
        Finalise();
    DynamicObject::Initialise(pCombo);
    m_pUpdateCallBack = pUpdateCallBack;
}

void DynamicObjectTemplate::Update(float dt)
{
    if (m_pUpdateCallBack)
        m_pUpdateCallBack(this, dt);
}

void DynamicObjectTemplate::Finalise()
{
    DynamicObject::Finalise();
}
} // namespace KQ
