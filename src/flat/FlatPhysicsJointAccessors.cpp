// FlatPhysicsJointAccessors.cpp
//
// The flat joint's fields, read or written directly, and its flag bits. Each vector getter reads its own field by
// name, though several names share one: the joint types use the four vectors differently.
#include "flat/FlatHandleRules.h"
#include "kq/dynamics/PhysicsJoint.h"

using KQ::Flat::FieldOf;
using KQ::Flat::GetFlagBit;
using KQ::Flat::SetFlagBit;
using KQ::Flat::ValueOf;
using KQ::PhysicsJoint;

namespace
{
// Angles written out as they stand, not through gV3.
void WriteAngles(const KQ::EulerAngles* pAngles, float* x, float* y, float* z)
{
    // The pointer is null when FieldOf was given a null joint, so this one test covers the handle
    // rule for both angle getters.
    if (pAngles == nullptr)
    {
        KQ::Flat::WriteZeros(x, y, z);
        return;
    }
    *x = pAngles->x;
    *y = pAngles->y;
    *z = pAngles->z;
}
} // namespace

// A null joint gives 0, which the caller cannot tell from a stored type of 0.
int PhysicsJointGetType(KQ::PhysicsJoint* joint)
{
    return ValueOf(joint, &PhysicsJoint::m_nType);
}

// The pointer is handed out as stored and no reference is taken here, so the host must not release
// it on account of this call.
KQ::DynamicObject* PhysicsJointGetObjectA(KQ::PhysicsJoint* joint)
{
    return ValueOf(joint, &PhysicsJoint::m_pObjectA);
}

// Null means either a null joint or a joint whose second object field is null.
KQ::DynamicObject* PhysicsJointGetObjectB(KQ::PhysicsJoint* joint)
{
    return ValueOf(joint, &PhysicsJoint::m_pObjectB);
}

float PhysicsJointGetMaxAngle(KQ::PhysicsJoint* joint)
{
    return ValueOf(joint, &PhysicsJoint::m_fMaxAngle);
}

float PhysicsJointGetBreakForce(KQ::PhysicsJoint* joint)
{
    return ValueOf(joint, &PhysicsJoint::m_fBreakForce);
}

// Stores the number only, with no range check. The breakable bit is a separate matter, changed by
// PhysicsJointSetBreakable.
void PhysicsJointSetBreakForce(KQ::PhysicsJoint* joint, float force)
{
    KQ::Flat::SetValue(joint, &PhysicsJoint::m_fBreakForce, force);
}

void* PhysicsJointGetUserData(KQ::PhysicsJoint* joint)
{
    return ValueOf(joint, &PhysicsJoint::m_pUserData);
}

// Only the pointer is stored: the data is not copied, and a pointer that was there before is
// overwritten without being freed. The host keeps ownership of what it points to.
void PhysicsJointSetUserData(KQ::PhysicsJoint* joint, void* data)
{
    KQ::Flat::SetValue(joint, &PhysicsJoint::m_pUserData, data);
}

// FieldOf yields the address of the angles inside the joint, so they are read in place and written
// out in radians or whatever unit the set-up was given.
void PhysicsJointGetMinAngles(KQ::PhysicsJoint* joint, float* x, float* y, float* z)
{
    WriteAngles(FieldOf(joint, &PhysicsJoint::m_minAngles), x, y, z);
}

void PhysicsJointGetMaxAngles(KQ::PhysicsJoint* joint, float* x, float* y, float* z)
{
    WriteAngles(FieldOf(joint, &PhysicsJoint::m_maxAngles), x, y, z);
}

// The angles are worked out from the stored matrix, not remembered from the set-up. They may
// therefore differ from the ones the host passed in while describing the same rotation: 3π/2 about
// one axis can come back as -π/2.
void PhysicsJointGetJointOrientationA(KQ::PhysicsJoint* joint, float* ax, float* ay, float* az)
{
    KQ::Flat::WriteEulerAnglesOrZero(FieldOf(joint, &PhysicsJoint::m_m33JointOrientationA), ax, ay, az);
}

void PhysicsJointGetJointOrientationB(KQ::PhysicsJoint* joint, float* ax, float* ay, float* az)
{
    KQ::Flat::WriteEulerAnglesOrZero(FieldOf(joint, &PhysicsJoint::m_m33JointOrientationB), ax, ay, az);
}

// Copies the matrix itself and so avoids the conversion to angles. A null joint gives a matrix of
// zeros, not the identity, so the result is then no rotation.
void PhysicsJointMat33GetJointOrientationA(KQ::PhysicsJoint* joint, KQ::Mat33* out)
{
    KQ::Flat::WriteWholeOrZero(FieldOf(joint, &PhysicsJoint::m_m33JointOrientationA), out);
}

void PhysicsJointMat33GetJointOrientationB(KQ::PhysicsJoint* joint, KQ::Mat33* out)
{
    KQ::Flat::WriteWholeOrZero(FieldOf(joint, &PhysicsJoint::m_m33JointOrientationB), out);
}

// A successful read also goes through gV3 and replaces what an earlier call left there; a null
// joint zeroes the three floats and leaves gV3 alone.
void PhysicsJointGetPosOnObjectA(KQ::PhysicsJoint* joint, float* x, float* y, float* z)
{
    KQ::Flat::WritePlainVec3OrZero(FieldOf(joint, &PhysicsJoint::m_v3PosOnObjectA), x, y, z);
}

// The V3 form copies the whole vector to the caller and does not go through gV3.
void PhysicsJointV3GetPosOnObjectA(KQ::PhysicsJoint* joint, KQ::Vec3* out)
{
    KQ::Flat::WriteV3OrZero(FieldOf(joint, &PhysicsJoint::m_v3PosOnObjectA), out);
}

void PhysicsJointGetPosOnObjectB(KQ::PhysicsJoint* joint, float* x, float* y, float* z)
{
    KQ::Flat::WritePlainVec3OrZero(FieldOf(joint, &PhysicsJoint::m_v3PosOnObjectB), x, y, z);
}

void PhysicsJointV3GetPosOnObjectB(KQ::PhysicsJoint* joint, KQ::Vec3* out)
{
    KQ::Flat::WriteV3OrZero(FieldOf(joint, &PhysicsJoint::m_v3PosOnObjectB), out);
}

// Slider position 0 lives in the field that PhysicsJointGetPosOnObjectB reads, so both getters
// give the same numbers. The joint's type is not checked; the caller must know that it is a
// slider.
void PhysicsJointGetSliderPos0(KQ::PhysicsJoint* joint, float* x, float* y, float* z)
{
    KQ::Flat::WritePlainVec3OrZero(FieldOf(joint, &PhysicsJoint::m_v3PosOnObjectB), x, y, z);
}

void PhysicsJointV3GetSliderPos0(KQ::PhysicsJoint* joint, KQ::Vec3* out)
{
    KQ::Flat::WriteV3OrZero(FieldOf(joint, &PhysicsJoint::m_v3PosOnObjectB), out);
}

// Slider position 1 shares its field with the centre direction and the limit normal on object A.
// One vector thus has three names, and which one fits depends on the joint's type.
void PhysicsJointGetSliderPos1(KQ::PhysicsJoint* joint, float* x, float* y, float* z)
{
    KQ::Flat::WritePlainVec3OrZero(FieldOf(joint, &PhysicsJoint::m_v3DirectionOnObjectA), x, y, z);
}

void PhysicsJointV3GetSliderPos1(KQ::PhysicsJoint* joint, KQ::Vec3* out)
{
    KQ::Flat::WriteV3OrZero(FieldOf(joint, &PhysicsJoint::m_v3DirectionOnObjectA), out);
}

void PhysicsJointGetCenterDirectionOnObjectA(KQ::PhysicsJoint* joint, float* x, float* y, float* z)
{
    KQ::Flat::WritePlainVec3OrZero(FieldOf(joint, &PhysicsJoint::m_v3DirectionOnObjectA), x, y, z);
}

void PhysicsJointV3GetCenterDirectionOnObjectA(KQ::PhysicsJoint* joint, KQ::Vec3* out)
{
    KQ::Flat::WriteV3OrZero(FieldOf(joint, &PhysicsJoint::m_v3DirectionOnObjectA), out);
}

// Gives the same result as PhysicsJointGetCenterDirectionOnObjectA for any joint.
void PhysicsJointGetLimitNormalOnObjectA(KQ::PhysicsJoint* joint, float* x, float* y, float* z)
{
    KQ::Flat::WritePlainVec3OrZero(FieldOf(joint, &PhysicsJoint::m_v3DirectionOnObjectA), x, y, z);
}

void PhysicsJointV3GetLimitNormalOnObjectA(KQ::PhysicsJoint* joint, KQ::Vec3* out)
{
    KQ::Flat::WriteV3OrZero(FieldOf(joint, &PhysicsJoint::m_v3DirectionOnObjectA), out);
}

// On object B the direction field has two names, centre direction and limit normal; no slider
// getter reads it.
void PhysicsJointGetCenterDirectionOnObjectB(KQ::PhysicsJoint* joint, float* x, float* y, float* z)
{
    KQ::Flat::WritePlainVec3OrZero(FieldOf(joint, &PhysicsJoint::m_v3DirectionOnObjectB), x, y, z);
}

void PhysicsJointV3GetCenterDirectionOnObjectB(KQ::PhysicsJoint* joint, KQ::Vec3* out)
{
    KQ::Flat::WriteV3OrZero(FieldOf(joint, &PhysicsJoint::m_v3DirectionOnObjectB), out);
}

void PhysicsJointGetLimitNormalOnObjectB(KQ::PhysicsJoint* joint, float* x, float* y, float* z)
{
    KQ::Flat::WritePlainVec3OrZero(FieldOf(joint, &PhysicsJoint::m_v3DirectionOnObjectB), x, y, z);
}

void PhysicsJointV3GetLimitNormalOnObjectB(KQ::PhysicsJoint* joint, KQ::Vec3* out)
{
    KQ::Flat::WriteV3OrZero(FieldOf(joint, &PhysicsJoint::m_v3DirectionOnObjectB), out);
}

// The flag setters here all rewrite one bit of the shared word m_nFlags and keep the others. With
// a bit of value 2, a word of 5 becomes 7 when switched on and 5 again when switched off.
void PhysicsJointSetObjectASolid(KQ::PhysicsJoint* joint, int on)
{
    SetFlagBit(joint, &PhysicsJoint::m_nFlags, PhysicsJoint::PHYSICS_JOINT_FLAG_OBJECT_A_SOLID, on);
}

// The masked bit is reduced to 0 or 1, so the host never sees the mask's own value.
int PhysicsJointIsObjectASolid(KQ::PhysicsJoint* joint)
{
    return GetFlagBit(joint, &PhysicsJoint::m_nFlags, PhysicsJoint::PHYSICS_JOINT_FLAG_OBJECT_A_SOLID);
}

void PhysicsJointSetObjectBSolid(KQ::PhysicsJoint* joint, int on)
{
    SetFlagBit(joint, &PhysicsJoint::m_nFlags, PhysicsJoint::PHYSICS_JOINT_FLAG_OBJECT_B_SOLID, on);
}

int PhysicsJointIsObjectBSolid(KQ::PhysicsJoint* joint)
{
    return GetFlagBit(joint, &PhysicsJoint::m_nFlags, PhysicsJoint::PHYSICS_JOINT_FLAG_OBJECT_B_SOLID);
}

// Only the joint's own flag word changes; neither of the two objects is touched here.
void PhysicsJointSetCollisionDisabledBetweenObjects(KQ::PhysicsJoint* joint, int on)
{
    SetFlagBit(joint, &PhysicsJoint::m_nFlags, PhysicsJoint::PHYSICS_JOINT_FLAG_COLLISION_DISABLED_BETWEEN_OBJECTS,
               on);
}

int PhysicsJointIsCollisionDisabledBetweenObjects(KQ::PhysicsJoint* joint)
{
    return GetFlagBit(joint, &PhysicsJoint::m_nFlags,
                      PhysicsJoint::PHYSICS_JOINT_FLAG_COLLISION_DISABLED_BETWEEN_OBJECTS);
}

// The break force is left as it is, so switching this off and on again keeps the force set
// earlier.
void PhysicsJointSetBreakable(KQ::PhysicsJoint* joint, int on)
{
    SetFlagBit(joint, &PhysicsJoint::m_nFlags, PhysicsJoint::PHYSICS_JOINT_FLAG_BREAKABLE, on);
}

int PhysicsJointIsBreakable(KQ::PhysicsJoint* joint)
{
    return GetFlagBit(joint, &PhysicsJoint::m_nFlags, PhysicsJoint::PHYSICS_JOINT_FLAG_BREAKABLE);
}

// Changes the bit and nothing more: the broken-joint callback is not called from here, and the
// breakable bit and break force stay. Passing 0 clears the mark again.
void PhysicsJointSetBroken(KQ::PhysicsJoint* joint, int on)
{
    SetFlagBit(joint, &PhysicsJoint::m_nFlags, PhysicsJoint::PHYSICS_JOINT_FLAG_BROKEN, on);
}

// A null joint reports 0, the same answer as a joint that is not broken.
int PhysicsJointIsBroken(KQ::PhysicsJoint* joint)
{
    return GetFlagBit(joint, &PhysicsJoint::m_nFlags, PhysicsJoint::PHYSICS_JOINT_FLAG_BROKEN);
}
