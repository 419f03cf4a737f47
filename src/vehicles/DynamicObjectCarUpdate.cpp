// DynamicObjectCarUpdate.cpp
//
// The car's step inside the world's: the steer angle, the wheels turned, the sub-steps, the hand-over to the world,
// and the wheels placed where they touch. Wheel i reads line record i, the nearest hit of its probe line that the
// world found in the previous step. Nothing allocates.
#include "kq/vehicles/DynamicObjectCar.h"
#include "vehicles/CarSubStep.h"
#include "vehicles/VehicleSubSteps.h"
#include <math.h>

namespace KQ
{
namespace
{
using Car = DynamicObjectCar;

// The share of a push on the body hit that it receives: a light body is pushed less than the car is.
float HitBodyShare(const DynamicObject& hit, const DynamicObject& car)
{
    const float share = Car::k_fHitBodyMassFactor * hit.m_fMass / car.m_fMass;
    return share < 1.0f ? share : 1.0f;
}

// The wheel count the sub-steps may use: a wheel without a record, or a record without a wheel, stands for a wheel
// added to the template after its suspension lines were made, or a shape changed since the car was built.
int GetNumProbedWheels(const Car& car)
{
    const int numWheels = car.m_wheels.GetCount();
    const int numRecords = car.m_lineIntersections.GetCount();
    return numWheels < numRecords ? numWheels : numRecords;
}

float GetMeanDrivingSpin(const Car& car)
{
    float sum = 0.0f;
    for (int i = 0; i < car.m_wheels.GetCount(); ++i)
    {
        const Car::Wheel& wheel = car.m_wheels[i];
        if (wheel.m_nWheelFlags & CAR_TEMPLATE_WHEEL_FLAG_DRIVING)
            sum += wheel.m_fPitchVelocity;
    }
    return sum * car.m_fInverseNumDrivingWheels;
}

// One wheel on its hit in a sub-step: its forces on the car and on the body hit, its suspension impulse, and the
// torque on the wheel in torque. False when the wheel's direction degenerates: nothing acts and its spin stays.
bool DriveWheelOnContact(Car& car, Car::Wheel& wheel, const DynamicObject::LineIntersection& record, float h,
                         float driveTorqueShare, float spinPlus, float& torque)
{
    const Mat33& rotation = car.m_frame.m_m33Rotation;
    const Vec3 point = record.m_v3Position * car.m_frame;
    DynamicObject* pHit = GetHitBodyInWorld(record);
    CarTyreContact contact;
    contact.v3Velocity = GetVelocityRelativeToHit(car, pHit, point);
    contact.v3Normal = record.m_v3Normal;
    contact.v3Forward = wheel.m_m33SteeredRotation[2] * rotation;
    contact.v3Axle = wheel.m_m33SteeredRotation[0] * rotation;
    contact.fDepth = record.m_fIntersectionDepth;
    const CarTyreForces forces = GetCarTyreForces(wheel, contact, car.m_fTractionControl);
    if (forces.bSkipped)
        return false;
    const float driveTorque =
        GetCarWheelDriveTorque(wheel, driveTorqueShare, car.m_fTractionControl, forces.fSlipRatio, spinPlus);
    if (forces.fSuspension > 0.0f)
    {
        const Vec3& normal = record.m_v3Normal;
        wheel.m_v3SuspensionImpulse += normal * (h * forces.fSuspension);
        if (pHit)
            PushHitBody(*pHit, forces.v3TyreForce * (-h * HitBodyShare(*pHit, car) * car.m_fInverseNumWheels), point);
        const Vec3 at = car.m_fAntiRollFudge != 0.0f ? point + (car.m_v3Up * rotation) * car.m_fAntiRollFudge : point;
        car.AccumulateForceAndTorque(forces.v3TyreForce + normal * forces.fSuspension, at);
    }
    torque = driveTorque - forces.fReaction;
    return true;
}
} // namespace

void DynamicObjectCar::Update(float dt)
{
    if (!IsVehicleStep(dt))
        return;
    SteerWheels(GetSteerAngle());
    VehicleSubSteps subSteps(*this, dt, k_fSubStepLength);
    for (int i = 0; i < subSteps.GetCount(); ++i)
        subSteps.EndSubStep(ApplySubStepForces(subSteps.GetLength()));
    subSteps.HandOver();
    PlaceWheels(dt);
    ClearLineIntersections();
}

// The car's velocity at a point ahead of it says where it is heading, which the steering assist follows.
float DynamicObjectCar::GetSteerAngle() const
{
    const Vec3 probe = (m_v3Forward * k_fProbeDistance) * m_frame;
    const Vec3 velocity = GetVelocityAtWorldPosition(probe) / m_frame.m_m33Rotation;
    return GetCarSteerAngle(m_fSteering, m_bSteeringAssist != 0, Dot(velocity, m_v3Forward),
                            Dot(velocity, Cross(m_v3Up, m_v3Forward)));
}

// Positive angles turn a steering wheel's forward axis towards its axle.
void DynamicObjectCar::SteerWheels(float steerAngle)
{
    for (int i = 0; i < m_wheels.GetCount(); ++i)
    {
        Wheel& wheel = m_wheels[i];
        wheel.m_v3SuspensionImpulse = Vec3();
        if (wheel.m_nWheelFlags & CAR_WHEEL_FLAG_REBUILD_ROTATION)
            UpdateDefaultWheelRotation(wheel);
        if (wheel.m_nWheelFlags & CAR_TEMPLATE_WHEEL_FLAG_STEERING)
        {
            wheel.m_m33SteeredRotation = wheel.m_m33DefaultRotation;
            wheel.m_m33SteeredRotation.PreRotate(Mat33::AXIS_Y, -steerAngle);
        }
    }
}

bool DynamicObjectCar::ApplySubStepForces(float h)
{
    AccumulateGravity();
    const float meanSpin = GetMeanDrivingSpin(*this);
    const float spinPlus = meanSpin > 0.0f ? meanSpin : 0.0f;
    const CarDrive drive = GetCarDrive(*this, meanSpin);
    m_nGear = drive.nGear;
    m_fEngineAngularVelocity = drive.fEngineAngularVelocity;
    const float driveTorqueShare = drive.fDriveTorque * m_fInverseNumDrivingWheels;
    bool touching = false;
    const int numWheels = GetNumProbedWheels(*this);
    for (int i = 0; i < numWheels; ++i)
    {
        Wheel& wheel = m_wheels[i];
        const LineIntersection& record = m_lineIntersections[i];
        float torque;
        if (record.m_fIntersectionDepth > 0.0f)
        {
            touching = true;
            if (!DriveWheelOnContact(*this, wheel, record, h, driveTorqueShare, spinPlus, torque))
                continue;
        }
        else
        {
            torque = GetCarWheelDriveTorque(wheel, driveTorqueShare, m_fTractionControl, 0.0f, spinPlus);
        }
        wheel.m_fPitchVelocity = GetNextCarWheelSpin(wheel, torque, h, drive.fBrake, m_fHandBrake, drive.bManual);
    }
    const Vec3& velocity = m_v3LinearVelocity;
    AccumulateLinearForce(velocity * (-m_fAirResistance * velocity.GetMagnitude()));
    if (touching)
        AccumulateLinearForce((m_v3Up * m_frame.m_m33Rotation) * (-m_fDownForce * velocity.GetMagnitudeSqrd()));
    return touching;
}

// Runs on the restored start frame. A touching wheel sits one radius above its hit along its up axis and presses the
// body hit with the suspension impulse of the step.
void DynamicObjectCar::PlaceWheels(float dt)
{
    const int numRecords = m_lineIntersections.GetCount();
    for (int i = 0; i < m_wheels.GetCount(); ++i)
    {
        Wheel& wheel = m_wheels[i];
        wheel.m_nCollisionAttribute = -1;
        wheel.m_fPitch = WrapCarWheelPitch(wheel.m_fPitch + dt * wheel.m_fPitchVelocity);
        const LineIntersection* pRecord = i < numRecords ? &m_lineIntersections[i] : nullptr;
        if (pRecord && pRecord->m_fIntersectionDepth > 0.0f)
        {
            wheel.m_localFrame.m_v3Translation =
                pRecord->m_v3Position + wheel.m_m33SteeredRotation[1] * wheel.m_fRadius;
            wheel.m_bCollision = 1;
            if (DynamicObject* pHit = GetHitBodyInWorld(*pRecord))
            {
                wheel.m_nCollisionAttribute = static_cast<int>(pRecord->m_nAttribute);
                PushHitBody(*pHit, wheel.m_v3SuspensionImpulse * -HitBodyShare(*pHit, *this),
                            pRecord->m_v3Position * m_frame);
            }
        }
        else
        {
            wheel.m_bCollision = 0;
        }
        float s, c;
        sincosf(wheel.m_fPitch, &s, &c);
        const Mat33 roll(Vec3(1.0f, 0.0f, 0.0f), Vec3(0.0f, c, s), Vec3(0.0f, -s, c));
        wheel.m_localFrame.m_m33Rotation = roll * wheel.m_m33SteeredRotation;
    }
}
} // namespace KQ
