// FlatCarTemplateWheel.cpp
//
// The flat wheel description register, gCarTemplateWheel: every function edits or reads one of its fields. The
// tyre curves are not reached; they keep what the constructor and Clear give them.
#include "flat/FlatHandleRules.h"

using KQ::Flat::GetFlagBit;
using KQ::Flat::SetFlagBit;
using KQ::Vec3;
// Edits and reads one shared wheel description, gCarTemplateWheel, which CarTemplateAddWheel
// passes to a template. A host sets the fields, adds the wheel, then changes whatever differs for
// the next one, since values stay in place until they are overwritten or cleared. The register is
// a global object, so no function here takes a handle or has a missing-object case. Two wheels
// cannot be described side by side: finish and add one before starting the next.
typedef KQ::CarTemplate::Wheel Wheel;

// Call this before describing a wheel that must not inherit from the last one. Without it, a
// radius of 0.3 set for a front wheel is still there when the rear wheel is added.
void CarTemplateWheelClear()
{
    gCarTemplateWheel.Clear();
}

void CarTemplateWheelSetSuspensionTop(float x, float y, float z)
{
    gCarTemplateWheel.m_v3SuspensionTop = Vec3(x, y, z);
}

// The pointer is read at once and must not be null; the three-float form has no such precondition.
void CarTemplateWheelV3SetSuspensionTop(const KQ::Vec3* top)
{
    gCarTemplateWheel.m_v3SuspensionTop = *top;
}

void CarTemplateWheelGetSuspensionTop(float* x, float* y, float* z)
{
    // The plain writer is enough here, without the zero fallback of the handle functions, because
    // the register always exists.
    KQ::Flat::WritePlainVec3(gCarTemplateWheel.m_v3SuspensionTop, x, y, z);
}

void CarTemplateWheelV3GetSuspensionTop(KQ::Vec3* top)
{
    *top = gCarTemplateWheel.m_v3SuspensionTop;
}

void CarTemplateWheelSetSuspensionBottom(float x, float y, float z)
{
    gCarTemplateWheel.m_v3SuspensionBottom = Vec3(x, y, z);
}

void CarTemplateWheelV3SetSuspensionBottom(const KQ::Vec3* bottom)
{
    gCarTemplateWheel.m_v3SuspensionBottom = *bottom;
}

void CarTemplateWheelGetSuspensionBottom(float* x, float* y, float* z)
{
    KQ::Flat::WritePlainVec3(gCarTemplateWheel.m_v3SuspensionBottom, x, y, z);
}

void CarTemplateWheelV3GetSuspensionBottom(KQ::Vec3* bottom)
{
    *bottom = gCarTemplateWheel.m_v3SuspensionBottom;
}

void CarTemplateWheelSetRadius(float radius)
{
    gCarTemplateWheel.m_fRadius = radius;
}

float CarTemplateWheelGetRadius()
{
    return gCarTemplateWheel.m_fRadius;
}

// The moment of inertia itself: the car takes its inverse when it is initialised.
void CarTemplateWheelSetInertia(float inertia)
{
    gCarTemplateWheel.m_fInertia = inertia;
}

float CarTemplateWheelGetInertia()
{
    return gCarTemplateWheel.m_fInertia;
}

void CarTemplateWheelSetBrakeTorque(float torque)
{
    gCarTemplateWheel.m_fBrakeTorque = torque;
}

float CarTemplateWheelGetBrakeTorque()
{
    return gCarTemplateWheel.m_fBrakeTorque;
}

void CarTemplateWheelSetRollResistance(float resistance)
{
    gCarTemplateWheel.m_fRollResistance = resistance;
}

float CarTemplateWheelGetRollResistance()
{
    return gCarTemplateWheel.m_fRollResistance;
}

// Stored as given, with no range check, like the other scalar fields of the register.
void CarTemplateWheelSetSuspensionSpringConstant(float constant)
{
    gCarTemplateWheel.m_fSuspensionSpringConstant = constant;
}

float CarTemplateWheelGetSuspensionSpringConstant()
{
    return gCarTemplateWheel.m_fSuspensionSpringConstant;
}

void CarTemplateWheelSetSuspensionDampingConstant(float constant)
{
    gCarTemplateWheel.m_fSuspensionDampingConstant = constant;
}

float CarTemplateWheelGetSuspensionDampingConstant()
{
    return gCarTemplateWheel.m_fSuspensionDampingConstant;
}

// Steering, driving and hand brake are separate bits of the one m_nWheelFlags word, so a wheel can
// carry several of them, such as a front wheel that both steers and drives.
void CarTemplateWheelSetSteeringFlag(int on)
{
    SetFlagBit(&gCarTemplateWheel, &Wheel::m_nWheelFlags, KQ::CAR_TEMPLATE_WHEEL_FLAG_STEERING, on);
}

int CarTemplateWheelGetSteeringFlag()
{
    return GetFlagBit(&gCarTemplateWheel, &Wheel::m_nWheelFlags, KQ::CAR_TEMPLATE_WHEEL_FLAG_STEERING);
}

void CarTemplateWheelSetDrivingFlag(int on)
{
    SetFlagBit(&gCarTemplateWheel, &Wheel::m_nWheelFlags, KQ::CAR_TEMPLATE_WHEEL_FLAG_DRIVING, on);
}

int CarTemplateWheelGetDrivingFlag()
{
    return GetFlagBit(&gCarTemplateWheel, &Wheel::m_nWheelFlags, KQ::CAR_TEMPLATE_WHEEL_FLAG_DRIVING);
}

void CarTemplateWheelSetHandBrakeFlag(int on)
{
    SetFlagBit(&gCarTemplateWheel, &Wheel::m_nWheelFlags, KQ::CAR_TEMPLATE_WHEEL_FLAG_HAND_BRAKE, on);
}

int CarTemplateWheelGetHandBrakeFlag()
{
    return GetFlagBit(&gCarTemplateWheel, &Wheel::m_nWheelFlags, KQ::CAR_TEMPLATE_WHEEL_FLAG_HAND_BRAKE);
}
