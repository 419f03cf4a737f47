// FlatCar.cpp
//
// The flat car: its life and its build from a template, the controls, engine speed, gears and speeds, the two
// fields a host tunes, and the car-space directions. Its wheels are in FlatCarWheel.cpp.
#include "flat/FlatBodyIntake.h"
#include "flat/FlatHandleRules.h"
#include "kq/vehicles/DynamicObjectCar.h"

using KQ::DynamicObjectCar;
using KQ::Flat::FieldOf;
using KQ::Flat::SetValue;
using KQ::Flat::ValueOf;
using KQ::Vec3;

namespace
{
// Revolutions a minute from radians a second: 60 / 2π, bits 0x4118C9F3.
constexpr float k_fRpmPerRadianPerSecond = 9.549304f;

// The blend of GetSpeed, formed in double and rounded once.
constexpr double k_dVelocityShare = 0.7;
constexpr double k_dWheelShare = 0.3;

// The body's speed, negative when the driving wheels roll backwards; -0 rolls forwards.
float SignedSpeed(const DynamicObjectCar& car, float wheelSpeed)
{
    const float speed = car.m_v3LinearVelocity.GetMagnitude();
    return wheelSpeed < 0.0f ? -speed : speed;
}
} // namespace

KQ::DynamicObjectCar* DynamicObjectCarCreateNew()
{
    return DynamicObjectCar::CreateNew();
}

void DynamicObjectCarRelease(KQ::DynamicObjectCar** handle)
{
    KQ::Flat::ReleaseHandle(handle);
}

// A template without a body shape (never begun, or finalised) would leave the car finalised and empty: it changes
// nothing, as a null one does. The host holds the template across the call.
void DynamicObjectCarInitialise(KQ::DynamicObjectCar* car, KQ::CarTemplate* t)
{
    if (!KQ::Flat::MayTakeShape(car) || t == nullptr || t->m_pCollisionObjectCombo == nullptr)
        return;
    KQ::Flat::ReinitialiseOn(*car, t);
}

void DynamicObjectCarClearControls(KQ::DynamicObjectCar* car)
{
    if (car == nullptr)
        return;
    car->ClearControls();
    car->UpdateControls(0.0f, 0.0f, 0.0f, 0.0f, true, 1.0f, DynamicObjectCar::k_nAutomaticGear);
}

void DynamicObjectCarUpdateControls(KQ::DynamicObjectCar* car, float steering, float accelerator, float brake,
                                    float handBrake, int steeringAssist, float tractionControl, int gear)
{
    if (car != nullptr)
        car->UpdateControls(steering, accelerator, brake, handBrake, KQ::Flat::FromFlatBool(steeringAssist),
                            tractionControl, gear);
}

float DynamicObjectCarGetRPM(KQ::DynamicObjectCar* car)
{
    return car != nullptr ? k_fRpmPerRadianPerSecond * car->m_fEngineAngularVelocity : 0.0f;
}

int DynamicObjectCarGetGear(KQ::DynamicObjectCar* car)
{
    return ValueOf(car, &DynamicObjectCar::m_nGear);
}

int DynamicObjectCarGetNumGears(KQ::DynamicObjectCar* car)
{
    return car != nullptr ? car->m_gearRatios.GetCount() : 0;
}

float DynamicObjectCarGetSpeedFromWheels(KQ::DynamicObjectCar* car)
{
    return car != nullptr ? car->GetCarSpeedFromWheels() : 0.0f;
}

float DynamicObjectCarGetSpeedFromVelocity(KQ::DynamicObjectCar* car)
{
    return car != nullptr ? SignedSpeed(*car, car->GetCarSpeedFromWheels()) : 0.0f;
}

float DynamicObjectCarGetSpeed(KQ::DynamicObjectCar* car)
{
    if (car == nullptr)
        return 0.0f;
    const float wheelSpeed = car->GetCarSpeedFromWheels();
    const float speed = SignedSpeed(*car, wheelSpeed);
    return static_cast<float>(k_dVelocityShare * static_cast<double>(speed) +
                              k_dWheelShare * static_cast<double>(wheelSpeed));
}

void DynamicObjectCarSetTorqueMultiplier(KQ::DynamicObjectCar* car, float multiplier)
{
    SetValue(car, &DynamicObjectCar::m_fTorqueMultiplier, multiplier);
}

float DynamicObjectCarGetTorqueMultiplier(KQ::DynamicObjectCar* car)
{
    return ValueOf(car, &DynamicObjectCar::m_fTorqueMultiplier);
}

void DynamicObjectCarSetAntiRollFudge(KQ::DynamicObjectCar* car, float fudge)
{
    SetValue(car, &DynamicObjectCar::m_fAntiRollFudge, fudge);
}

float DynamicObjectCarGetAntiRollFudge(KQ::DynamicObjectCar* car)
{
    return ValueOf(car, &DynamicObjectCar::m_fAntiRollFudge);
}

void DynamicObjectCarSetOrientation(KQ::DynamicObjectCar* car, float fx, float fy, float fz, float ux, float uy,
                                    float uz)
{
    if (car != nullptr)
        car->SetOrientation(Vec3(fx, fy, fz), Vec3(ux, uy, uz));
}

void DynamicObjectCarV3SetOrientation(KQ::DynamicObjectCar* car, const KQ::Vec3* forward, const KQ::Vec3* up)
{
    if (car != nullptr)
        car->SetOrientation(*forward, *up);
}

void DynamicObjectCarGetForward(KQ::DynamicObjectCar* car, float* x, float* y, float* z)
{
    KQ::Flat::WritePlainVec3OrZero(FieldOf(car, &DynamicObjectCar::m_v3Forward), x, y, z);
}

void DynamicObjectCarV3GetForward(KQ::DynamicObjectCar* car, KQ::Vec3* forward)
{
    KQ::Flat::WriteV3OrZero(FieldOf(car, &DynamicObjectCar::m_v3Forward), forward);
}

void DynamicObjectCarGetUp(KQ::DynamicObjectCar* car, float* x, float* y, float* z)
{
    KQ::Flat::WritePlainVec3OrZero(FieldOf(car, &DynamicObjectCar::m_v3Up), x, y, z);
}

void DynamicObjectCarV3GetUp(KQ::DynamicObjectCar* car, KQ::Vec3* up)
{
    KQ::Flat::WriteV3OrZero(FieldOf(car, &DynamicObjectCar::m_v3Up), up);
}

int DynamicObjectCarGetNumWheels(KQ::DynamicObjectCar* car)
{
    return car != nullptr ? car->m_wheels.GetCount() : 0;
}
