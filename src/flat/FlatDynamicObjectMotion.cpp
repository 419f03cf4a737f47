// FlatDynamicObjectMotion.cpp
//
// How a flat body moves: rest and motion, velocities written and read directly, impulses (the class's, and the
// linear and angular ones applied in line), forces and the prediction steps a host may run itself.
#include "flat/FlatHandleRules.h"
#include "dynamics/VelocityChange.h"

using KQ::DynamicObject;
using KQ::Flat::FieldOf;
using KQ::Vec3;

namespace
{
// The in-line impulses act only on a body in the moving list that is neither movement-disabled nor of infinite
// mass, as the class's impulses do.
bool TakesInLineImpulse(const DynamicObject& body)
{
    const unsigned int mask = DynamicObject::DYNAMIC_OBJECT_FLAG_IN_MOVING_LIST |
                              DynamicObject::DYNAMIC_OBJECT_FLAG_MOVEMENT_DISABLED |
                              DynamicObject::DYNAMIC_OBJECT_FLAG_INFINITE_MASS;
    return (body.m_nFlags & mask) == DynamicObject::DYNAMIC_OBJECT_FLAG_IN_MOVING_LIST;
}

// A velocity is written only when it is finite, and measurable (ShapeMaths.h): an infinite or NaN one would carry
// the body's frame, and every body it meets, out of the numbers for good. A refused velocity leaves the body's as it
// was.
void SetVelocity(DynamicObject* body, Vec3 DynamicObject::*field, const Vec3& velocity)
{
    if (body != nullptr && KQ::IsMeasurable(velocity))
        body->*field = velocity;
}

// A change of velocity that is not finite is not made, as for the class's impulse (VelocityChange.h): an impulse
// that is not measurable (ShapeMaths.h), or one so large that the change overflows, changes nothing.
void ApplyLinearImpulse(DynamicObject* body, const Vec3& impulse)
{
    if (body == nullptr || !TakesInLineImpulse(*body) || !KQ::IsMeasurable(impulse))
        return;
    const Vec3 change = impulse * body->m_fInverseMass;
    KQ::AddFinitePush(*body, &change, nullptr);
}

// L as a row vector times the inverse inertia in body axes, not the world one that the class's impulse uses, and
// without the angular impulse scale.
void ApplyAngularImpulse(DynamicObject* body, const Vec3& impulse)
{
    if (body == nullptr || !TakesInLineImpulse(*body) || !KQ::IsMeasurable(impulse))
        return;
    const Vec3 change = impulse * body->m_m33InverseBodyInertia;
    KQ::AddFinitePush(*body, nullptr, &change);
}
} // namespace

void DynamicObjectSetToMoving(KQ::DynamicObject* body, int force)
{
    if (body != nullptr)
        body->SetToMoving(KQ::Flat::FromFlatBool(force) ? 1 : 0);
}

void DynamicObjectSetToResting(KQ::DynamicObject* body)
{
    if (body != nullptr)
        body->SetToResting();
}

void DynamicObjectSetLinearVelocity(KQ::DynamicObject* body, float x, float y, float z)
{
    SetVelocity(body, &DynamicObject::m_v3LinearVelocity, Vec3(x, y, z));
}

void DynamicObjectV3SetLinearVelocity(KQ::DynamicObject* body, const KQ::Vec3* v)
{
    if (body != nullptr)
        SetVelocity(body, &DynamicObject::m_v3LinearVelocity, *v);
}

void DynamicObjectGetLinearVelocity(KQ::DynamicObject* body, float* x, float* y, float* z)
{
    KQ::Flat::WritePlainVec3OrZero(FieldOf(body, &DynamicObject::m_v3LinearVelocity), x, y, z);
}

void DynamicObjectV3GetLinearVelocity(KQ::DynamicObject* body, KQ::Vec3* v)
{
    KQ::Flat::WriteV3OrZero(FieldOf(body, &DynamicObject::m_v3LinearVelocity), v);
}

void DynamicObjectSetAngularVelocity(KQ::DynamicObject* body, float x, float y, float z)
{
    SetVelocity(body, &DynamicObject::m_v3AngularVelocity, Vec3(x, y, z));
}

void DynamicObjectV3SetAngularVelocity(KQ::DynamicObject* body, const KQ::Vec3* w)
{
    if (body != nullptr)
        SetVelocity(body, &DynamicObject::m_v3AngularVelocity, *w);
}

void DynamicObjectGetAngularVelocity(KQ::DynamicObject* body, float* x, float* y, float* z)
{
    KQ::Flat::WritePlainVec3OrZero(FieldOf(body, &DynamicObject::m_v3AngularVelocity), x, y, z);
}

void DynamicObjectV3GetAngularVelocity(KQ::DynamicObject* body, KQ::Vec3* w)
{
    KQ::Flat::WriteV3OrZero(FieldOf(body, &DynamicObject::m_v3AngularVelocity), w);
}

void DynamicObjectGetVelocityAtWorldPosition(KQ::DynamicObject* body, float px, float py, float pz, float* vx,
                                             float* vy, float* vz)
{
    if (body == nullptr)
    {
        KQ::Flat::WriteZeros(vx, vy, vz);
        return;
    }
    KQ::Flat::WritePlainVec3(body->GetVelocityAtWorldPosition(Vec3(px, py, pz)), vx, vy, vz);
}

void DynamicObjectV3GetVelocityAtWorldPosition(KQ::DynamicObject* body, const KQ::Vec3* p, KQ::Vec3* v)
{
    *v = body != nullptr ? body->GetVelocityAtWorldPosition(*p) : Vec3();
}

void DynamicObjectApplyImpulse(KQ::DynamicObject* body, float jx, float jy, float jz, float px, float py, float pz)
{
    if (body != nullptr)
        body->ApplyImpulse(Vec3(jx, jy, jz), Vec3(px, py, pz));
}

void DynamicObjectV3ApplyImpulse(KQ::DynamicObject* body, const KQ::Vec3* j, const KQ::Vec3* p)
{
    if (body != nullptr)
        body->ApplyImpulse(*j, *p);
}

void DynamicObjectApplyLinearImpulse(KQ::DynamicObject* body, float jx, float jy, float jz)
{
    ApplyLinearImpulse(body, Vec3(jx, jy, jz));
}

void DynamicObjectV3ApplyLinearImpulse(KQ::DynamicObject* body, const KQ::Vec3* j)
{
    if (body != nullptr)
        ApplyLinearImpulse(body, *j);
}

void DynamicObjectApplyAngularImpulse(KQ::DynamicObject* body, float lx, float ly, float lz)
{
    ApplyAngularImpulse(body, Vec3(lx, ly, lz));
}

void DynamicObjectV3ApplyAngularImpulse(KQ::DynamicObject* body, const KQ::Vec3* l)
{
    if (body != nullptr)
        ApplyAngularImpulse(body, *l);
}

void DynamicObjectAccumulateGravity(KQ::DynamicObject* body)
{
    if (body != nullptr)
        body->AccumulateGravity();
}

void DynamicObjectAccumulateForceAndTorque(KQ::DynamicObject* body, float fx, float fy, float fz, float px, float py,
                                           float pz)
{
    if (body != nullptr)
        body->AccumulateForceAndTorque(Vec3(fx, fy, fz), Vec3(px, py, pz));
}

void DynamicObjectV3AccumulateForceAndTorque(KQ::DynamicObject* body, const KQ::Vec3* f, const KQ::Vec3* p)
{
    if (body != nullptr)
        body->AccumulateForceAndTorque(*f, *p);
}

void DynamicObjectAccumulateLinearForce(KQ::DynamicObject* body, float fx, float fy, float fz)
{
    if (body != nullptr)
        body->AccumulateLinearForce(Vec3(fx, fy, fz));
}

void DynamicObjectV3AccumulateLinearForce(KQ::DynamicObject* body, const KQ::Vec3* f)
{
    if (body != nullptr)
        body->AccumulateLinearForce(*f);
}

void DynamicObjectApplyForceAndTorqueToVelocities(KQ::DynamicObject* body, float dt)
{
    if (body != nullptr)
        body->ApplyForceAndTorqueToVelocities(dt);
}

void DynamicObjectClearForceAndTorque(KQ::DynamicObject* body)
{
    if (body != nullptr)
        body->ClearForceAndTorque();
}

void DynamicObjectAssertForceAndTorqueCleared(KQ::DynamicObject*)
{
}

void DynamicObjectApplyVelocityFromNextFrame(KQ::DynamicObject* body, float dt)
{
    if (body != nullptr)
        body->ApplyVelocityFromNextFrame(dt);
}

void DynamicObjectApplyNextFrame(KQ::DynamicObject* body)
{
    if (body != nullptr)
        body->ApplyNextFrame();
}

void DynamicObjectUpdateWorldSpaceInertialTensor(KQ::DynamicObject* body)
{
    if (body != nullptr)
        body->UpdateWorldSpaceInertialTensor();
}
