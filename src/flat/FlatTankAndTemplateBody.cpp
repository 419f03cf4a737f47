// FlatTankAndTemplateBody.cpp
//
// The flat tank (its life, its fixed body and its two track inputs) and the flat template body (its life and its
// build from a host's compound and callback). Both builds keep the body-initialiser rule of FlatBodyIntake.h.
#include "flat/FlatBodyIntake.h"
#include "flat/FlatHandleRules.h"
#include "kq/vehicles/DynamicObjectTank.h"
#include "kq/vehicles/DynamicObjectTemplate.h"

using KQ::DynamicObjectTank;
using KQ::DynamicObjectTemplate;

KQ::DynamicObjectTank* DynamicObjectTankCreateNew()
{
    return DynamicObjectTank::CreateNew();
}

void DynamicObjectTankRelease(KQ::DynamicObjectTank** handle)
{
    KQ::Flat::ReleaseHandle(handle);
}

// The class keeps the rule itself: a tank in a world is left alone, one holding a shape is finalised first.
void DynamicObjectTankInitialise(KQ::DynamicObjectTank* tank)
{
    if (KQ::Flat::MayTakeShape(tank))
        tank->Initialise();
}

void DynamicObjectTankClearControls(KQ::DynamicObjectTank* tank)
{
    if (tank != nullptr)
        tank->ClearControls();
}

void DynamicObjectTankUpdateControls(KQ::DynamicObjectTank* tank, float inputA, float inputB)
{
    if (tank != nullptr)
        tank->UpdateControls(inputA, inputB);
}

KQ::DynamicObjectTemplate* DynamicObjectTemplateCreateNew()
{
    return DynamicObjectTemplate::CreateNew();
}

void DynamicObjectTemplateRelease(KQ::DynamicObjectTemplate** handle)
{
    KQ::Flat::ReleaseHandle(handle);
}

// The shape is referenced across the call, so that the one the body already holds survives being passed again.
void DynamicObjectTemplateInitialise(KQ::DynamicObjectTemplate* body, KQ::CollisionObjectCombo* shape,
                                     KQ::DynamicObjectTemplate::UpdateCallBack callBack)
{
    if (!KQ::Flat::MayTakeShape(body) || shape == nullptr)
        return;
    ++shape->m_nRefCount;
    body->Initialise(shape, callBack);
    shape->Release();
}
