// DynamicObjectTemplate.h
//
// A body whose whole per-step update is a function of the host's: each step the world calls Update, which calls the
// callback with the body and dt and does nothing else. Gravity, the prediction of the next frame and every other
// duty of DynamicObject::Update are the callback's; calling DynamicObject::Update(dt) from it gives a plain body's
// step. Without a callback the body gains no gravity, and the world's predictions carry it on with the velocities it
// has.
//
// The callback runs inside the world's step, in its pre-update: the world is busy, so its Update called from there
// returns at once, and bodies added or removed there are added or removed when the step ends.
#pragma once
#include "kq/dynamics/DynamicObject.h"

namespace KQ
{
class KQ_API DynamicObjectTemplate : public DynamicObject
{
public:
    typedef void (*UpdateCallBack)(DynamicObjectTemplate* pBody, float dt);

    static DynamicObjectTemplate* CreateNew();  // in no world, without a shape or callback; null when no block
    DynamicObjectTemplate();                    // no callback
    ~DynamicObjectTemplate() override;          // Finalise

    // DynamicObject::Initialise(pCombo), then the callback is stored (null for none). Outside a world, a body
    // holding a shape is finalised first; inside one nothing changes.
    void Initialise(CollisionObjectCombo* pCombo, UpdateCallBack pUpdateCallBack);
    // See DynamicObject::Update.
    void Update(float dt) override;
    // DynamicObject::Finalise; the callback stays.
    void Finalise();

    UpdateCallBack m_pUpdateCallBack;
};

// On both builds the callback takes the tail padding after the body's last field: the size is the body's.
static_assert(sizeof(DynamicObjectTemplate) == (sizeof(void*) == 8 ? 944 : 864), "template body layout");
} // namespace KQ
