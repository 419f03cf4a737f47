// CarSubStep.cpp
#include "vehicles/CarSubStep.h"
#include "vehicles/VehicleMaths.h"
#include <math.h>

namespace KQ
{
namespace
{
using Car = DynamicObjectCar;

float SteeringLimited(float angle)
{
    return Clamp(angle, -Car::k_fMaxSteering, Car::k_fMaxSteering);
}

// The slip ratio and the longitudinal force for the rim speed against the ground speed along the wheel. At low
// ground speed the ratio would divide by almost nothing: the force then follows the speed difference instead.
void GetLongitudinal(const Car::Wheel& wheel, float groundSpeed, float tractionControl, CarTyreForces& forces)
{
    const float slip = wheel.m_fRadius * wheel.m_fPitchVelocity - groundSpeed;
    float force;
    if (fabsf(groundSpeed) > Car::k_fSlipSpeed)
    {
        float ratio = slip / fabsf(groundSpeed);
        if (fabsf(ratio) > Car::k_fTractionControlThreshold)
            ratio = ratio * (1.0f - tractionControl) + SignOf(ratio) * tractionControl * Car::k_fTractionControlTarget;
        forces.fSlipRatio = ratio;
        force = wheel.m_pSlipRatioCurve ? wheel.m_pSlipRatioCurve(ratio) : 0.0f;
    }
    else
    {
        forces.fSlipRatio = 0.0f;
        force = slip * Car::k_fLowSpeedSlipGain;
    }
    forces.fLongitudinal = Clamp(force, -Car::k_fMaxLongitudinalForce, Car::k_fMaxLongitudinalForce);
}
} // namespace

float GetCarSteerAngle(float steering, bool steeringAssist, float forwardSpeed, float lateralSpeed)
{
    if (forwardSpeed < 0.0f)
    {
        forwardSpeed = -forwardSpeed;
        lateralSpeed = -lateralSpeed;
    }
    if (!steeringAssist || forwardSpeed < 1.0f)
        return SteeringLimited(steering);
    const float slide = atan2f(lateralSpeed, forwardSpeed);
    if (steering > 0.0f)
        return Car::k_fSteeringAssistOffset + slide < 0.0f
                   ? 0.0f
                   : SteeringLimited(steering * (Car::k_fSteeringAssistOffset + slide));
    if (steering < 0.0f)
        return slide - Car::k_fSteeringAssistOffset > 0.0f
                   ? 0.0f
                   : SteeringLimited(steering * (Car::k_fSteeringAssistOffset - slide));
    return 0.0f;
}

void GetGearWheelTorque(const DynamicObjectCar& car, int gear, float spinPlus, float& engineAngularVelocity,
                        float& wheelTorque)
{
    wheelTorque = 0.0f;
    if (gear < 0 || gear >= car.m_gearRatios.GetCount())
        return;                 // a gear the car does not have is neutral
    const float ratio = car.m_gearRatios[gear] * car.m_fDifferentialRatio;
    if (ratio == 0.0f)
        return;
    engineAngularVelocity = spinPlus * ratio;
    const float torque = car.m_pTorqueCurve ? car.m_pTorqueCurve(engineAngularVelocity) : 0.0f;
    wheelTorque = car.m_fTransmissionEfficiency * ratio * (torque * car.m_fTorqueMultiplier);
}

CarDrive GetCarDrive(const DynamicObjectCar& car, float meanSpin)
{
    CarDrive drive;
    drive.bManual = car.m_nRequestedGear != Car::k_nAutomaticGear;
    drive.fThrottle = car.m_fAccelerator;
    drive.fBrake = car.m_fBrake;
    if (drive.bManual)
    {
        drive.nGear = car.m_nRequestedGear;
    }
    else
    {
        const float threshold = car.m_fAccelerator < car.m_fBrake ? Car::k_fAutomaticShiftThreshold
                                                                   : -Car::k_fAutomaticShiftThreshold;
        if (meanSpin >= threshold)
        {
            drive.nGear = Car::k_nFirstGear;
        }
        else
        {
            // Holding the brake stops the car, then reverses it; the accelerator then brakes.
            drive.nGear = Car::k_nReverseGear;
            drive.fThrottle = car.m_fBrake;
            drive.fBrake = -car.m_fAccelerator;
        }
    }
    // Reverse reads the curve at 0: the mean spin is taken as not negative.
    const float spinPlus = meanSpin > 0.0f ? meanSpin : 0.0f;
    drive.fEngineAngularVelocity = car.m_fEngineAngularVelocity;
    float wheelTorque = 0.0f;
    GetGearWheelTorque(car, drive.nGear, spinPlus, drive.fEngineAngularVelocity, wheelTorque);
    if (!drive.bManual && drive.nGear == Car::k_nFirstGear)
    {
        for (int gear = Car::k_nFirstGear + 1; gear < car.m_gearRatios.GetCount(); ++gear)
        {
            float engineAngularVelocity = drive.fEngineAngularVelocity;
            float torque = 0.0f;
            GetGearWheelTorque(car, gear, spinPlus, engineAngularVelocity, torque);
            if (torque > wheelTorque)
            {
                drive.nGear = gear;
                drive.fEngineAngularVelocity = engineAngularVelocity;
                wheelTorque = torque;
            }
        }
    }
    drive.fDriveTorque = drive.fThrottle * wheelTorque;
    return drive;
}

CarTyreForces GetCarTyreForces(const DynamicObjectCar::Wheel& wheel, const CarTyreContact& contact,
                               float tractionControl)
{
    CarTyreForces forces = {};
    const Vec3& normal = contact.v3Normal;
    const float forwardLength = contact.v3Forward.GetMagnitude();
    if (forwardLength < 0.001f)
    {
        forces.bSkipped = true;
        return forces;
    }
    const float normalSpeed = Dot(contact.v3Velocity, normal);
    const Vec3 tangential = contact.v3Velocity - normal * normalSpeed;
    const Vec3 direction = contact.v3Forward * (1.0f / forwardLength);
    const Vec3 side = Cross(normal, direction);
    const float groundSpeed = Dot(tangential, direction);
    forces.v3Direction = direction;
    GetLongitudinal(wheel, groundSpeed, tractionControl, forces);
    const float sideSpeed = Dot(tangential, side);
    if (tangential.GetMagnitudeSqrd() > Car::k_fLowSpeedLateralSpeedSqrd)
        forces.fLateral = wheel.m_pSlipAngleCurve
                              ? wheel.m_pSlipAngleCurve(-atan2f(sideSpeed, fabsf(groundSpeed)), forces.fSlipRatio)
                              : 0.0f;
    else
        forces.fLateral = -Car::k_fLowSpeedLateralGain * sideSpeed;
    forces.fCamber = Clamp(1.0f - fabsf(Dot(contact.v3Axle, normal)), 0.0f, 1.0f);
    // The damper reads a normal speed clamped to ±1.
    forces.fSuspension = (1.0f - contact.fDepth) * wheel.m_fSuspensionSpringConstant -
                         Clamp(normalSpeed, -1.0f, 1.0f) * wheel.m_fSuspensionDampingConstant;
    // A wheel that does not press on the ground gets no force and gives the wheel no reaction.
    if (forces.fSuspension > 0.0f)
    {
        const float load = forces.fSuspension;
        forces.v3TyreForce =
            side * (forces.fLateral * forces.fCamber * load) + direction * (forces.fLongitudinal * load);
        forces.fReaction = forces.fLongitudinal * load * wheel.m_fRadius;
    }
    return forces;
}

float GetCarWheelDriveTorque(const DynamicObjectCar::Wheel& wheel, float driveTorqueShare, float tractionControl,
                             float slipRatio, float spinPlus)
{
    if (!(wheel.m_nWheelFlags & CAR_TEMPLATE_WHEEL_FLAG_DRIVING))
        return 0.0f;
    float drive = driveTorqueShare;
    if (fabsf(slipRatio) > Car::k_fDriveCutThreshold)
        drive *= 1.0f - tractionControl;
    const float lag = spinPlus - wheel.m_fPitchVelocity;
    return drive + lag * fabsf(lag) * Car::k_fDifferentialCoupling;
}

float GetNextCarWheelSpin(const DynamicObjectCar::Wheel& wheel, float torque, float h, float brake, float handBrake,
                          bool manual)
{
    const float spin = wheel.m_fPitchVelocity;
    // The gearbox's signed b brakes one way, as the host's pedal stands for; a manual foot brake acts against the
    // spin, like the hand brake, so that braking a wheel rolling backwards stops it instead of spinning it faster.
    const float footBrake = manual ? brake * wheel.m_fBrakeTorque * SignOf(spin) : brake * wheel.m_fBrakeTorque;
    torque -= wheel.m_fRollResistance * spin + footBrake;
    const bool handBraking = handBrake > 0.0f && (wheel.m_nWheelFlags & CAR_TEMPLATE_WHEEL_FLAG_HAND_BRAKE);
    if (handBraking)
        torque -= 2.0f * wheel.m_fBrakeTorque * SignOf(spin) * handBrake;
    float next = Clamp(spin + torque * h * wheel.m_fInverseInertia, -Car::k_fMaxSpin, Car::k_fMaxSpin);
    if ((handBraking || (manual && brake > 0.0f)) && spin * next <= 0.0f)
        next = 0.0f;
    return next;
}

float WrapCarWheelPitch(float pitch)
{
    if (pitch > k_fPI || pitch < -k_fPI)
    {
        pitch = fmodf(pitch, k_f2PI);       // exact, within a whole turn of 0 with the sign kept
        if (pitch > k_fPI)
            pitch -= k_f2PI;
        else if (pitch < -k_fPI)
            pitch += k_f2PI;
    }
    return pitch;
}
} // namespace KQ
