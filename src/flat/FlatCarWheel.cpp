// FlatCarWheel.cpp
//
// The flat car wheels: frames local and in the world, as OpenGL matrices, the local rotation and position, the
// scalar fields, the flags and the contact. A wheel index outside the car's wheels names no wheel, which the
// handle rules then treat as a missing object.
#include "flat/FlatHandleRules.h"
#include "flat/OpenGlMatrix.h"
#include "kq/vehicles/DynamicObjectCar.h"

using KQ::DynamicObjectCar;
using KQ::Flat::FieldOf;
using KQ::Flat::GetFlagBit;
using KQ::Flat::SetFlagBit;
using KQ::Flat::SetValue;
using KQ::Flat::ValueOf;
using KQ::Mat33;
using KQ::MFrame;
// Reads and edits the wheels of a built car, each named by the car and an index. WheelOf turns
// that pair into a pointer or null, and the functions reach their wheel through it, directly or by
// way of the frame and scalar helpers below. Local frames are read as stored in the wheel, while
// world frames are worked out at each call from the car's current m_frame. Setters write straight
// into the live wheel; the camber setter also raises a flag that asks for a rebuild.
typedef DynamicObjectCar::Wheel Wheel;

namespace
{
// Wheel i of the car, or null for a missing car or an index outside [0, count).
Wheel* WheelOf(DynamicObjectCar* car, int i)
{
    // The tests run left to right, so the car is known to exist before its count is read and the
    // index is in range before the element is touched. With four wheels, 0 to 3 give a wheel while
    // -1 and 4 give null; a car without wheels gives null for every index. The pointer leads into
    // the car's own array, so callers use it within the call and do not keep it.
    return car != nullptr && i >= 0 && i < car->m_wheels.GetCount() ? &car->m_wheels[i] : nullptr;
}

// The frame is relative to the car. A missing wheel comes out as a null frame, which callers
// either test or pass to a writer that accepts null.
const MFrame* LocalFrameOf(DynamicObjectCar* car, int i)
{
    return FieldOf(WheelOf(car, i), &Wheel::m_localFrame);
}

const Mat33* LocalRotationOf(DynamicObjectCar* car, int i)
{
    const MFrame* pFrame = LocalFrameOf(car, i);
    // The test must come before the member's address is taken: an address formed from a null frame
    // would not reliably be null, and the writers could no longer recognise the missing wheel.
    return pFrame != nullptr ? &pFrame->m_m33Rotation : nullptr;
}

// The local frame carried by the car's current frame: rotation Rw·Rc, translation tw·Rc + tc. Built on a zero
// frame, so that every fourth float is 0 (Mul writes only the nine elements).
MFrame WorldFrame(const DynamicObjectCar& car, const Wheel& wheel)
{
    const MFrame& local = wheel.m_localFrame;
    const MFrame& carFrame = car.m_frame;
    MFrame world;
    // Vectors multiply from the left here (v * R), so the wheel's own rotation stands first and
    // the car's second. Swapping them would turn the wheel wrongly as soon as the car is rotated.
    Mat33::Mul(local.m_m33Rotation, carFrame.m_m33Rotation, world.m_m33Rotation);
    // The wheel's offset is turned into world axes before the car's position is added. With an
    // unrotated car at (10, 0, 0) and a wheel at (1, 0, 2), the result is (11, 0, 2).
    world.m_v3Translation = local.m_v3Translation * carFrame.m_m33Rotation + carFrame.m_v3Translation;
    return world;
}

// The member pointer picks the field, so one function carries the index check for all the scalar
// setters. Values are stored without a range check.
void SetWheelValue(DynamicObjectCar* car, int i, float Wheel::*field, float value)
{
    SetValue(WheelOf(car, i), field, value);
}

float WheelValue(DynamicObjectCar* car, int i, float Wheel::*field)
{
    return ValueOf(WheelOf(car, i), field);
}
} // namespace

void DynamicObjectCarWheelGetLocalFrame(KQ::DynamicObjectCar* car, int i, KQ::MFrame* out)
{
    KQ::Flat::WriteWholeOrZero(LocalFrameOf(car, i), out);
}

// A missing wheel writes a zero frame. Its rotation is zero too, not the identity, so using it as
// a transform would collapse points onto the origin. The car is dereferenced only once a wheel was
// found, which proves the car is not null.
void DynamicObjectCarWheelGetFrame(KQ::DynamicObjectCar* car, int i, KQ::MFrame* out)
{
    const Wheel* pWheel = WheelOf(car, i);
    *out = pWheel != nullptr ? WorldFrame(*car, *pWheel) : MFrame();
}

void DynamicObjectCarWheelGetLocalOpenGLMatrix(KQ::DynamicObjectCar* car, int i, float* m16)
{
    KQ::Flat::WriteOpenGlMatrixOrZero(LocalFrameOf(car, i), m16);
}

// Gives the same result as DynamicObjectCarWheelGetLocalOpenGLMatrix; keep the two in step.
void DynamicObjectCarWheelGetLocalOpenGLFrame(KQ::DynamicObjectCar* car, int i, float* m16)
{
    KQ::Flat::WriteOpenGlMatrixOrZero(LocalFrameOf(car, i), m16);
}

// Uses the world frame, so the car's own matrix must not already be on the OpenGL stack, or the
// car's motion would be applied twice.
void DynamicObjectCarWheelMultOpenGLMatrix(KQ::DynamicObjectCar* car, int i)
{
    const Wheel* pWheel = WheelOf(car, i);
    // A missing wheel leaves the current OpenGL matrix as it is; multiplying by a zero matrix
    // would flatten whatever is drawn next.
    if (pWheel != nullptr)
        KQ::MultOpenGlMatrixThroughGFrame(WorldFrame(*car, *pWheel));
}

// Uses the frame relative to the car: to draw the wheel in its place in the world, the host
// multiplies by the car's matrix first.
void DynamicObjectCarWheelMultLocalOpenGLMatrix(KQ::DynamicObjectCar* car, int i)
{
    const MFrame* pFrame = LocalFrameOf(car, i);
    if (pFrame != nullptr)
        KQ::MultOpenGlMatrix(*pFrame);
}

// The angles are derived from the local rotation matrix, not from m_fYaw and m_fPitch, so a value
// just given to those setters does not show here until the local frame is rebuilt.
void DynamicObjectCarWheelGetLocalRotation(KQ::DynamicObjectCar* car, int i, float* x, float* y, float* z)
{
    KQ::Flat::WriteEulerAnglesOrZero(LocalRotationOf(car, i), x, y, z);
}

void DynamicObjectCarWheelGetLocalRotationD(KQ::DynamicObjectCar* car, int i, float* x, float* y, float* z)
{
    KQ::Flat::WriteEulerAnglesDOrZero(LocalRotationOf(car, i), x, y, z);
}

// The position is in car space, so it does not include where the car stands in the world.
void DynamicObjectCarWheelGetLocalPosition(KQ::DynamicObjectCar* car, int i, float* x, float* y, float* z)
{
    const MFrame* pFrame = LocalFrameOf(car, i);
    KQ::Flat::WritePlainVec3OrZero(pFrame != nullptr ? &pFrame->m_v3Translation : nullptr, x, y, z);
}

void DynamicObjectCarWheelV3GetLocalPosition(KQ::DynamicObjectCar* car, int i, KQ::Vec3* position)
{
    const MFrame* pFrame = LocalFrameOf(car, i);
    KQ::Flat::WriteV3OrZero(pFrame != nullptr ? &pFrame->m_v3Translation : nullptr, position);
}

// The radius alone: the inverse radius, which the update does not read, keeps the value the build gave it.
void DynamicObjectCarWheelSetRadius(KQ::DynamicObjectCar* car, int i, float radius)
{
    SetWheelValue(car, i, &Wheel::m_fRadius, radius);
}

float DynamicObjectCarWheelGetRadius(KQ::DynamicObjectCar* car, int i)
{
    return WheelValue(car, i, &Wheel::m_fRadius);
}

// Takes the inverse, unlike the template register, which takes the moment of inertia itself: an
// inertia of 4 there corresponds to 0.25 here.
void DynamicObjectCarWheelSetInvInertia(KQ::DynamicObjectCar* car, int i, float inverseInertia)
{
    SetWheelValue(car, i, &Wheel::m_fInverseInertia, inverseInertia);
}

float DynamicObjectCarWheelGetInvInertia(KQ::DynamicObjectCar* car, int i)
{
    return WheelValue(car, i, &Wheel::m_fInverseInertia);
}

// Changes this wheel of this car alone; the template register and the car's other wheels keep
// their values.
void DynamicObjectCarWheelSetBrakeTorque(KQ::DynamicObjectCar* car, int i, float torque)
{
    SetWheelValue(car, i, &Wheel::m_fBrakeTorque, torque);
}

float DynamicObjectCarWheelGetBrakeTorque(KQ::DynamicObjectCar* car, int i)
{
    return WheelValue(car, i, &Wheel::m_fBrakeTorque);
}

void DynamicObjectCarWheelSetRollResistance(KQ::DynamicObjectCar* car, int i, float resistance)
{
    SetWheelValue(car, i, &Wheel::m_fRollResistance, resistance);
}

float DynamicObjectCarWheelGetRollResistance(KQ::DynamicObjectCar* car, int i)
{
    return WheelValue(car, i, &Wheel::m_fRollResistance);
}

void DynamicObjectCarWheelSetSuspensionSpringConstant(KQ::DynamicObjectCar* car, int i, float constant)
{
    SetWheelValue(car, i, &Wheel::m_fSuspensionSpringConstant, constant);
}

float DynamicObjectCarWheelGetSuspensionSpringConstant(KQ::DynamicObjectCar* car, int i)
{
    return WheelValue(car, i, &Wheel::m_fSuspensionSpringConstant);
}

void DynamicObjectCarWheelSetSuspensionDampingConstant(KQ::DynamicObjectCar* car, int i, float constant)
{
    SetWheelValue(car, i, &Wheel::m_fSuspensionDampingConstant, constant);
}

float DynamicObjectCarWheelGetSuspensionDampingConstant(KQ::DynamicObjectCar* car, int i)
{
    return WheelValue(car, i, &Wheel::m_fSuspensionDampingConstant);
}

// Writes the angle only. m_localFrame is not touched here, so the frame and matrix getters still
// return the earlier rotation straight after this call.
void DynamicObjectCarWheelSetYaw(KQ::DynamicObjectCar* car, int i, float yaw)
{
    SetWheelValue(car, i, &Wheel::m_fYaw, yaw);
}

float DynamicObjectCarWheelGetYaw(KQ::DynamicObjectCar* car, int i)
{
    return WheelValue(car, i, &Wheel::m_fYaw);
}

void DynamicObjectCarWheelSetPitch(KQ::DynamicObjectCar* car, int i, float pitch)
{
    SetWheelValue(car, i, &Wheel::m_fPitch, pitch);
}

float DynamicObjectCarWheelGetPitch(KQ::DynamicObjectCar* car, int i)
{
    return WheelValue(car, i, &Wheel::m_fPitch);
}

// Sets the rate of spin and leaves the pitch angle m_fPitch where it was.
void DynamicObjectCarWheelSetPitchVelocity(KQ::DynamicObjectCar* car, int i, float spin)
{
    SetWheelValue(car, i, &Wheel::m_fPitchVelocity, spin);
}

float DynamicObjectCarWheelGetPitchVelocity(KQ::DynamicObjectCar* car, int i)
{
    return WheelValue(car, i, &Wheel::m_fPitchVelocity);
}

// The resting rotation depends on the camber: the car rebuilds it at its next update.
void DynamicObjectCarWheelSetCamberAngle(KQ::DynamicObjectCar* car, int i, float angle)
{
    Wheel* pWheel = WheelOf(car, i);
    if (pWheel == nullptr)
        return;
    pWheel->m_fCamberAngle = angle;
    // Added with OR because the same word holds the steering, driving and hand brake bits, which a
    // plain assignment would wipe out.
    pWheel->m_nWheelFlags |= static_cast<int>(KQ::CAR_WHEEL_FLAG_REBUILD_ROTATION);
}

float DynamicObjectCarWheelGetCamberAngle(KQ::DynamicObjectCar* car, int i)
{
    return WheelValue(car, i, &Wheel::m_fCamberAngle);
}

// A car's wheel uses the template's flag constants, so the bits mean the same in both flag words.
void DynamicObjectCarWheelSetSteeringFlag(KQ::DynamicObjectCar* car, int i, int on)
{
    SetFlagBit(WheelOf(car, i), &Wheel::m_nWheelFlags, KQ::CAR_TEMPLATE_WHEEL_FLAG_STEERING, on);
}

int DynamicObjectCarWheelGetSteeringFlag(KQ::DynamicObjectCar* car, int i)
{
    return GetFlagBit(WheelOf(car, i), &Wheel::m_nWheelFlags, KQ::CAR_TEMPLATE_WHEEL_FLAG_STEERING);
}

void DynamicObjectCarWheelSetDrivingFlag(KQ::DynamicObjectCar* car, int i, int on)
{
    SetFlagBit(WheelOf(car, i), &Wheel::m_nWheelFlags, KQ::CAR_TEMPLATE_WHEEL_FLAG_DRIVING, on);
}

int DynamicObjectCarWheelGetDrivingFlag(KQ::DynamicObjectCar* car, int i)
{
    return GetFlagBit(WheelOf(car, i), &Wheel::m_nWheelFlags, KQ::CAR_TEMPLATE_WHEEL_FLAG_DRIVING);
}

void DynamicObjectCarWheelSetHandBrakeFlag(KQ::DynamicObjectCar* car, int i, int on)
{
    SetFlagBit(WheelOf(car, i), &Wheel::m_nWheelFlags, KQ::CAR_TEMPLATE_WHEEL_FLAG_HAND_BRAKE, on);
}

int DynamicObjectCarWheelGetHandBrakeFlag(KQ::DynamicObjectCar* car, int i)
{
    return GetFlagBit(WheelOf(car, i), &Wheel::m_nWheelFlags, KQ::CAR_TEMPLATE_WHEEL_FLAG_HAND_BRAKE);
}

// The contact byte as 0 to 255, never sign-extended.
int DynamicObjectCarWheelGetCollisionFlag(KQ::DynamicObjectCar* car, int i)
{
    return static_cast<int>(ValueOf(WheelOf(car, i), &Wheel::m_bCollision));
}

// Returned without looking at m_bCollision; a host that needs to know whether the wheel is in
// contact asks DynamicObjectCarWheelGetCollisionFlag as well.
int DynamicObjectCarWheelGetCollisionAttribute(KQ::DynamicObjectCar* car, int i)
{
    return ValueOf(WheelOf(car, i), &Wheel::m_nCollisionAttribute);
}
