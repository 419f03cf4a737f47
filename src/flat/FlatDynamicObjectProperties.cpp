// FlatDynamicObjectProperties.cpp
//
// What a flat body is made of and how it behaves: mass and centre offset, friction and restitution, the gravity and
// rest-time multipliers, the host's user data and visibility, and the flag word.
#include "flat/FlatHandleRules.h"
#include <cmath>
#include <math.h>

using KQ::DynamicObject;
using KQ::Flat::ClampRestitution;
using KQ::Flat::FieldOf;
using KQ::Flat::GetFlagBit;
using KQ::Flat::SetFlagBit;
using KQ::Flat::SetValue;
using KQ::Flat::ValueOf;
using KQ::Vec3;

void DynamicObjectSetMass(KQ::DynamicObject* body, float mass)
{
    // The mass is held in two fields, m_fMass and m_fInverseMass, so it goes through the class;
    // writing m_fMass alone would leave the inverse at its old value.
    if (body != nullptr)
        body->SetMass(mass);
}

float DynamicObjectGetMass(KQ::DynamicObject* body)
{
    return ValueOf(body, &DynamicObject::m_fMass);
}

float DynamicObjectGetInverseMass(KQ::DynamicObject* body)
{
    // The stored inverse, not a division made here. It is the factor the in-line linear impulse
    // multiplies by: with 0.5 stored, an impulse of 10 along x changes the x velocity by 5.
    return ValueOf(body, &DynamicObject::m_fInverseMass);
}

void DynamicObjectSetCenterOffset(KQ::DynamicObject* body, float x, float y, float z)
{
    // The offset is in body axes, and the world centre of mass is that offset placed by the frame:
    // with no rotation and a translation of (10, 0, 0), an offset of (0, 1, 0) puts the centre at
    // (10, 1, 0). A bare write to the field would leave m_v3CenterOfMass where it was.
    if (body != nullptr)
        body->SetCenterOffset(Vec3(x, y, z));
}

void DynamicObjectV3SetCenterOffset(KQ::DynamicObject* body, const KQ::Vec3* offset)
{
    // The offset is read only once the body is known to exist, so it must be a valid pointer
    // whenever the body is.
    if (body != nullptr)
        body->SetCenterOffset(*offset);
}

void DynamicObjectGetCenterOffset(KQ::DynamicObject* body, float* x, float* y, float* z)
{
    // The offset in body axes; DynamicObjectGetCenterOfMass gives the centre in the world.
    KQ::Flat::WritePlainVec3OrZero(FieldOf(body, &DynamicObject::m_v3CenterOffset), x, y, z);
}

void DynamicObjectV3GetCenterOffset(KQ::DynamicObject* body, KQ::Vec3* offset)
{
    KQ::Flat::WriteV3OrZero(FieldOf(body, &DynamicObject::m_v3CenterOffset), offset);
}

void DynamicObjectSetFriction(KQ::DynamicObject* body, float friction)
{
    // The sign is dropped before the value is stored: -0.5 is kept, and read back, as 0.5.
    SetValue(body, &DynamicObject::m_fFriction, fabsf(friction));
}

float DynamicObjectGetFriction(KQ::DynamicObject* body)
{
    return ValueOf(body, &DynamicObject::m_fFriction);
}

void DynamicObjectSetRestitution(KQ::DynamicObject* body, float restitution)
{
    // Clamped on the way in, so the getter gives the value kept, which may differ from the one
    // passed.
    SetValue(body, &DynamicObject::m_fRestitution, ClampRestitution(restitution));
}

float DynamicObjectGetRestitution(KQ::DynamicObject* body)
{
    return ValueOf(body, &DynamicObject::m_fRestitution);
}

// A multiplier that is not finite would make the body's velocity NaN at its next update: it changes nothing.
void DynamicObjectSetGravityMult(KQ::DynamicObject* body, float multiplier)
{
    // Zero and negative multipliers are finite and are stored as given; infinities and NaN are
    // turned away before the body is touched.
    if (std::isfinite(multiplier))
        SetValue(body, &DynamicObject::m_fGravityMult, multiplier);
}

float DynamicObjectGetGravityMult(KQ::DynamicObject* body)
{
    return ValueOf(body, &DynamicObject::m_fGravityMult);
}

void DynamicObjectSetRestTimeMultiplier(KQ::DynamicObject* body, float multiplier)
{
    // Passed on as given, with no clamp or finite test at this level.
    SetValue(body, &DynamicObject::m_fRestTimeMultiplier, multiplier);
}

float DynamicObjectGetRestTimeMultiplier(KQ::DynamicObject* body)
{
    return ValueOf(body, &DynamicObject::m_fRestTimeMultiplier);
}

void DynamicObjectSetUserData(KQ::DynamicObject* body, void* data)
{
    // Only the pointer is kept: nothing here reads, copies or frees what it points to, so its
    // lifetime stays with the host.
    SetValue(body, &DynamicObject::m_pUserData, data);
}

void* DynamicObjectGetUserData(KQ::DynamicObject* body)
{
    return ValueOf(body, &DynamicObject::m_pUserData);
}

void DynamicObjectSetVisible(KQ::DynamicObject* body, int visible)
{
    // The flat value becomes a truth value before it is narrowed to unsigned char. A direct cast
    // would keep the low eight bits alone and turn 256 into 0.
    SetValue(body, &DynamicObject::m_bVisible, static_cast<unsigned char>(KQ::Flat::FromFlatBool(visible)));
}

int DynamicObjectIsVisible(KQ::DynamicObject* body)
{
    // Visibility has a field of its own and is not a bit of m_nFlags, so this is a plain read
    // widened to int.
    return ValueOf(body, &DynamicObject::m_bVisible);
}

// The three setters that do more than flip their bit go through the class.
void DynamicObjectSetRotationDisabled(KQ::DynamicObject* body, int on)
{
    if (body != nullptr)
        body->SetRotationDisabled(KQ::Flat::FromFlatBool(on));
}

int DynamicObjectIsRotationDisabled(KQ::DynamicObject* body)
{
    return GetFlagBit(body, &DynamicObject::m_nFlags, DynamicObject::DYNAMIC_OBJECT_FLAG_ROTATION_DISABLED);
}

void DynamicObjectSetMovementDisabled(KQ::DynamicObject* body, int on)
{
    // While the movement-disabled bit is set, the in-line linear and angular impulses change
    // nothing, because TakesInLineImpulse requires it to be clear.
    if (body != nullptr)
        body->SetMovementDisabled(KQ::Flat::FromFlatBool(on));
}

int DynamicObjectIsMovementDisabled(KQ::DynamicObject* body)
{
    return GetFlagBit(body, &DynamicObject::m_nFlags, DynamicObject::DYNAMIC_OBJECT_FLAG_MOVEMENT_DISABLED);
}

void DynamicObjectSetInfiniteMass(KQ::DynamicObject* body, int on)
{
    if (body != nullptr)
        body->SetInfiniteMass(KQ::Flat::FromFlatBool(on));
}

int DynamicObjectIsInfiniteMass(KQ::DynamicObject* body)
{
    // The answer is the flag itself, not a test of the inverse mass. TakesInLineImpulse reads the
    // same bit and refuses in-line impulses while it is set.
    return GetFlagBit(body, &DynamicObject::m_nFlags, DynamicObject::DYNAMIC_OBJECT_FLAG_INFINITE_MASS);
}

void DynamicObjectSetForceFastSolverEnabled(KQ::DynamicObject* body, int on)
{
    // This flag and the plain ones below are masks in the one word m_nFlags, written without a
    // call into the class, so no other state of the body is brought up to date here.
    SetFlagBit(body, &DynamicObject::m_nFlags, DynamicObject::DYNAMIC_OBJECT_FLAG_FORCE_FAST_SOLVER, on);
}

int DynamicObjectIsForceFastSolverEnabled(KQ::DynamicObject* body)
{
    return GetFlagBit(body, &DynamicObject::m_nFlags, DynamicObject::DYNAMIC_OBJECT_FLAG_FORCE_FAST_SOLVER);
}

void DynamicObjectSetAllDampingDisabled(KQ::DynamicObject* body, int on)
{
    SetFlagBit(body, &DynamicObject::m_nFlags, DynamicObject::DYNAMIC_OBJECT_FLAG_ALL_DAMPING_DISABLED, on);
}

int DynamicObjectIsAllDampingDisabled(KQ::DynamicObject* body)
{
    return GetFlagBit(body, &DynamicObject::m_nFlags, DynamicObject::DYNAMIC_OBJECT_FLAG_ALL_DAMPING_DISABLED);
}

void DynamicObjectSetExtraStability(KQ::DynamicObject* body, int on)
{
    SetFlagBit(body, &DynamicObject::m_nFlags, DynamicObject::DYNAMIC_OBJECT_FLAG_EXTRA_STABILITY, on);
}

int DynamicObjectIsExtraStability(KQ::DynamicObject* body)
{
    return GetFlagBit(body, &DynamicObject::m_nFlags, DynamicObject::DYNAMIC_OBJECT_FLAG_EXTRA_STABILITY);
}

void DynamicObjectSetRigidFrictionDisabled(KQ::DynamicObject* body, int on)
{
    SetFlagBit(body, &DynamicObject::m_nFlags, DynamicObject::DYNAMIC_OBJECT_FLAG_RIGID_FRICTION_DISABLED, on);
}

int DynamicObjectIsRigidFrictionDisabled(KQ::DynamicObject* body)
{
    return GetFlagBit(body, &DynamicObject::m_nFlags, DynamicObject::DYNAMIC_OBJECT_FLAG_RIGID_FRICTION_DISABLED);
}

// Only the bit: the body's pairs stay valid, and the next step's collision finding passes the body over.
void DynamicObjectSetCollisionDisabled(KQ::DynamicObject* body, int on)
{
    SetFlagBit(body, &DynamicObject::m_nFlags, DynamicObject::DYNAMIC_OBJECT_FLAG_COLLISION_DISABLED, on);
}

int DynamicObjectIsCollisionDisabled(KQ::DynamicObject* body)
{
    return GetFlagBit(body, &DynamicObject::m_nFlags, DynamicObject::DYNAMIC_OBJECT_FLAG_COLLISION_DISABLED);
}

void DynamicObjectSetUpdateDisabled(KQ::DynamicObject* body, int on)
{
    // The bit alone is changed: the body's moving-list node is left as it is, so
    // DynamicObjectIsInMovingList answers the same before and after.
    SetFlagBit(body, &DynamicObject::m_nFlags, DynamicObject::DYNAMIC_OBJECT_FLAG_UPDATE_DISABLED, on);
}

int DynamicObjectIsUpdateDisabled(KQ::DynamicObject* body)
{
    return GetFlagBit(body, &DynamicObject::m_nFlags, DynamicObject::DYNAMIC_OBJECT_FLAG_UPDATE_DISABLED);
}

void DynamicObjectSetGhost(KQ::DynamicObject* body, int on)
{
    // A separate bit from collision-disabled: setting one does not make the getter of the other
    // report it.
    SetFlagBit(body, &DynamicObject::m_nFlags, DynamicObject::DYNAMIC_OBJECT_FLAG_GHOST, on);
}

int DynamicObjectIsGhost(KQ::DynamicObject* body)
{
    return GetFlagBit(body, &DynamicObject::m_nFlags, DynamicObject::DYNAMIC_OBJECT_FLAG_GHOST);
}

void DynamicObjectSetFindVelocityFromNextFrame(KQ::DynamicObject* body, int on)
{
    // This sets the mode and works out no velocity; DynamicObjectApplyVelocityFromNextFrame is the
    // call that takes a time step and does so at once.
    SetFlagBit(body, &DynamicObject::m_nFlags, DynamicObject::DYNAMIC_OBJECT_FLAG_FIND_VELOCITY_FROM_NEXT_FRAME, on);
}

int DynamicObjectGetFindVelocityFromNextFrame(KQ::DynamicObject* body)
{
    return GetFlagBit(body, &DynamicObject::m_nFlags,
                      DynamicObject::DYNAMIC_OBJECT_FLAG_FIND_VELOCITY_FROM_NEXT_FRAME);
}

int DynamicObjectIsWorldObject(KQ::DynamicObject* body)
{
    // Unlike the flags above, this one has no setter beside it: a host can ask for it here but not
    // change it.
    return GetFlagBit(body, &DynamicObject::m_nFlags, DynamicObject::DYNAMIC_OBJECT_FLAG_WORLD_OBJECT);
}

int DynamicObjectIsInMovingList(KQ::DynamicObject* body)
{
    // Membership is told by the list node, not by the in-moving-list flag that TakesInLineImpulse
    // tests, so code that changes one must keep the other in step. A null body stops at the first
    // test and reads as not in the list.
    return KQ::Flat::ToFlatBool(body != nullptr && body->m_pMovingListNode != nullptr);
}
