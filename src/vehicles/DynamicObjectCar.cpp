// DynamicObjectCar.cpp
//
// A car's life: construction, the build from a template, the wheel rotations, the controls and the resets. The
// step is in DynamicObjectCarUpdate.cpp.
#include "kq/vehicles/DynamicObjectCar.h"
#include "kq/collision/CollisionObjectCombo.h"
#include "maths/Construct.h"
#include <cmath>

namespace KQ
{
namespace
{
// Masks the template's flags down to the three that describe a wheel, so that a stray bit cannot
// pass for one of the car's own run-time flags.
constexpr unsigned int k_nTemplateWheelBits =
    CAR_TEMPLATE_WHEEL_FLAG_STEERING | CAR_TEMPLATE_WHEEL_FLAG_DRIVING | CAR_TEMPLATE_WHEEL_FLAG_HAND_BRAKE;

// Below three ratios a template has no forward gear; the car then drives with these. The first is 2.6 (0x40266666),
// not the template default 2.66.
constexpr int k_nFallbackGears = 3;
constexpr float k_fallbackGearRatios[k_nFallbackGears] = { -2.9f, 0.0f, 2.6f };

constexpr float k_fParallel = 1.0e-6f;      // |up × forward| below this: the directions give no axle

// A shape the body can be built on: without mass (no part, or the probe lines alone) its inertia would be zero.
bool Weighs(const CollisionObjectCombo* pCombo)
{
    if (!pCombo)
        return false;
    float mass = 0.0f;
    Vec3 centre;
    Mat33 inertia = k_m33Identity;
    pCombo->CalculateMass(DynamicObject::k_fDensity, mass, centre, inertia);
    // The comparison also fails for a NaN mass, and isfinite turns away an infinite one.
    return mass > 0.0f && std::isfinite(mass);
}

float FiniteOrZero(float x)
{
    // A NaN or infinite input counts as a released control. Otherwise it would spread through the
    // forces into the car's motion.
    return std::isfinite(x) ? x : 0.0f;
}

// A wheel as the template describes it, at rest and unturned, without a contact.
void StartWheel(DynamicObjectCar::Wheel& wheel, const CarTemplate::Wheel& description)
{
    wheel.m_nWheelFlags = static_cast<int>(description.m_nWheelFlags & k_nTemplateWheelBits);
    wheel.m_localFrame.SetIdentity();
    wheel.m_m33DefaultRotation.SetIdentity();
    wheel.m_m33SteeredRotation.SetIdentity();
    wheel.m_v3SuspensionImpulse = Vec3();
    wheel.m_fRadius = description.m_fRadius;
    wheel.m_fInverseRadius = 1.0f / description.m_fRadius;
    wheel.m_fPitchVelocity = 0.0f;
    wheel.m_fPitch = 0.0f;
    wheel.m_fCamberAngle = 0.0f;
    wheel.m_fYaw = 0.0f;
    wheel.m_fRollResistance = description.m_fRollResistance;
    wheel.m_fBrakeTorque = description.m_fBrakeTorque;
    wheel.m_fSuspensionSpringConstant = description.m_fSuspensionSpringConstant;
    wheel.m_fSuspensionDampingConstant = description.m_fSuspensionDampingConstant;
    wheel.m_pSlipRatioCurve = description.m_pSlipRatioCurve;
    wheel.m_pSlipAngleCurve = description.m_pSlipAngleCurve;
    // An inertia of 4 gives 0.25. Zero or a negative value counts as an inertia of 1, which avoids
    // the division by zero.
    wheel.m_fInverseInertia = description.m_fInertia > 0.0f ? 1.0f / description.m_fInertia : 1.0f;
    wheel.m_bCollision = 0;
    // -1 stands for no body under the wheel, as PlaceWheels also sets it at each step before
    // looking at the record.
    wheel.m_nCollisionAttribute = -1;
}

int CountWheels(const CarTemplate& carTemplate)
{
    int count = 0;
    for (const CarTemplate::WheelNode* pNode = carTemplate.m_wheelList.m_pHead; pNode; pNode = pNode->m_pNext)
        ++count;
    return count;
}
} // namespace

DynamicObjectCar* DynamicObjectCar::CreateNew()
{
    return ConstructNew<DynamicObjectCar>();
}

DynamicObjectCar::DynamicObjectCar()
    : m_fSteering(0.0f), m_fAccelerator(0.0f), m_fBrake(0.0f), m_fHandBrake(0.0f), m_bSteeringAssist(0),
      m_fTractionControl(0.0f), m_nRequestedGear(0), m_v3Forward(), m_v3Up(), m_wheels(), m_nGear(0),
      m_fEngineAngularVelocity(0.0f), m_fInverseNumDrivingWheels(0.0f), m_fInverseNumWheels(0.0f), m_gearRatios(),
      m_fDifferentialRatio(0.0f), m_fTransmissionEfficiency(0.0f), m_fTorqueMultiplier(0.0f), m_fAntiRollFudge(0.0f),
      m_pTorqueCurve(nullptr), m_fAirResistance(0.0f), m_fDownForce(0.0f)
{
    // Also puts the car in neutral, replacing the 0 of the list above, which is the place of the
    // reverse ratio.
    ClearControls();
}

DynamicObjectCar::~DynamicObjectCar()
{
    // Finalise keeps the wheels and the ratios, so both arrays are freed separately.
    Finalise();
    m_gearRatios.Finalise();
    m_wheels.Finalise();
}

// Builds the car in a fixed order: shape, directions, wheels, mass, gears, then the values derived
// from them. A failure on the way ends in Finalise, so no half-built car remains. The template's
// values are copied, and later changes to them do not reach the car.
void DynamicObjectCar::Initialise(CarTemplate* pTemplate)
{
    // The world holds a car filed by its shape: re-building it there would pull the shape from under it.
    if (m_bInWorld)
        return;
    // The old car goes before the template is checked, so a refused template leaves no car rather
    // than the previous one.
    if (m_pCollisionObject)
        Finalise();
    if (!pTemplate || !Weighs(pTemplate->m_pCollisionObjectCombo))
        return;
    DynamicObject::Initialise(pTemplate->m_pCollisionObjectCombo);
    // Must come before BuildWheels, which derives each wheel's rotation from these two directions.
    SetOrientation(pTemplate->m_v3Forward, pTemplate->m_v3Up);
    if (!BuildWheels(*pTemplate))
    {
        Finalise();                     // a car without its wheels or gears is not made
        return;
    }
    // The density used in Weighs only tests the shape; the car's mass is the template's own
    // figure.
    SetMass(pTemplate->m_fMass);
    if (!CopyGearRatios(*pTemplate))
    {
        Finalise();
        return;
    }
    m_fDifferentialRatio = pTemplate->m_fDifferentialRatio;
    m_fTransmissionEfficiency = pTemplate->m_fTransmissionEfficiency;
    m_fTorqueMultiplier = pTemplate->m_fTorqueMultiplier;
    m_pTorqueCurve = pTemplate->m_pTorqueCurve;
    m_fAirResistance = pTemplate->m_fAirResistance;
    m_fDownForce = pTemplate->m_fDownForce;
    m_fAntiRollFudge = pTemplate->m_fAntiRollFudge;
    // Counts the driving flags, so the wheels must be in place by now.
    InitialiseCommon();
    ClearControls();
}

// Makes one wheel for each list node, in list order, so that wheel i matches probe line i. False
// means that the array did not reach the needed size.
bool DynamicObjectCar::BuildWheels(const CarTemplate& carTemplate)
{
    const int numWheels = CountWheels(carTemplate);
    if (numWheels == 0)
        return true;                    // the wheels there are stay
    m_wheels.Initialise(numWheels, numWheels, -1);
    if (m_wheels.GetCount() != numWheels)
        return false;
    m_fInverseNumWheels = 1.0f / static_cast<float>(numWheels);
    int i = 0;
    for (const CarTemplate::WheelNode* pNode = carTemplate.m_wheelList.m_pHead; pNode; pNode = pNode->m_pNext)
    {
        const CarTemplate::Wheel& description = pNode->m_wheel;
        Wheel& wheel = m_wheels[i++];
        StartWheel(wheel, description);
        // StartWheel leaves the rotations at identity, so this has to run before the up axis in
        // row 1 is used. For a wheel with radius 0.3 and its line ending at height -0.5, with a
        // unit up axis along y, the centre comes to -0.2.
        UpdateDefaultWheelRotation(wheel);
        // At full extension: the centre one radius above the bottom of the suspension line.
        wheel.m_localFrame.m_v3Translation =
            description.m_v3SuspensionBottom + wheel.m_m33SteeredRotation[1] * description.m_fRadius;
        // The rolling angle is 0 here, so the steered rotation alone will do; PlaceWheels puts the
        // roll in front of it at each step.
        wheel.m_localFrame.m_m33Rotation = wheel.m_m33SteeredRotation;
    }
    return true;
}

bool DynamicObjectCar::CopyGearRatios(const CarTemplate& carTemplate)
{
    const Array<float, false>& ratios = carTemplate.m_gearRatios;
    // The fallback replaces the whole set instead of filling it up: a template cut to two ratios
    // gives the car -2.9, 0 and 2.6.
    const bool fallback = ratios.GetCount() < k_nFallbackGears;
    const int numGears = fallback ? k_nFallbackGears : ratios.GetCount();
    m_gearRatios.Initialise(numGears, numGears, -1);
    if (m_gearRatios.GetCount() != numGears)
        return false;
    for (int i = 0; i < numGears; ++i)
        m_gearRatios[i] = fallback ? k_fallbackGearRatios[i] : ratios[i];
    return true;
}

void DynamicObjectCar::InitialiseCommon()
{
    int numDriving = 0;
    for (int i = 0; i < m_wheels.GetCount(); ++i)
        numDriving += (m_wheels[i].m_nWheelFlags & CAR_TEMPLATE_WHEEL_FLAG_DRIVING) ? 1 : 0;
    // Two driving wheels give 0.5. With none the factor is 1, which avoids dividing by zero and
    // does no harm to the means, as their sums are then 0.
    m_fInverseNumDrivingWheels = numDriving > 0 ? 1.0f / static_cast<float>(numDriving) : 1.0f;
    m_fEngineAngularVelocity = 0.0f;
}

void DynamicObjectCar::SetOrientation(const Vec3& forward, const Vec3& up)
{
    m_v3Forward = forward;
    m_v3Up = up;
    // Wheels that already exist are turned to the new directions at once; during a first build
    // there are none yet.
    for (int i = 0; i < m_wheels.GetCount(); ++i)
        UpdateDefaultWheelRotation(m_wheels[i]);
}

void DynamicObjectCar::UpdateDefaultWheelRotation(Wheel& wheel)
{
    Mat33& rotation = wheel.m_m33DefaultRotation;
    // For up (0, 1, 0) and forward (0, 0, 1) the axle is (1, 0, 0) and the rotation comes out as
    // identity.
    const Vec3 axle = Cross(m_v3Up, m_v3Forward);
    const float length = axle.GetMagnitude();
    if (length < k_fParallel)
    {
        rotation.SetIdentity();
    }
    else
    {
        rotation[0] = axle * (1.0f / length);
        rotation[2] = m_v3Forward;
        // The up row is computed afresh from the other two, so the given up need not be at right
        // angles to forward. Forward goes in as it is, and its length carries over to this row.
        rotation[1] = Cross(rotation[2], rotation[0]);
    }
    // Comes after the rows are set, since writing them would wipe out the camber.
    rotation.PreRotate(Mat33::AXIS_Z, wheel.m_fCamberAngle);
    // The request is now met; left set, it would make SteerWheels rebuild the rotation at every
    // step.
    wheel.m_nWheelFlags &= ~static_cast<int>(CAR_WHEEL_FLAG_REBUILD_ROTATION);
    // Wheels that do not steer keep this copy, because SteerWheels writes the steered rotation of
    // steering wheels only.
    wheel.m_m33SteeredRotation = rotation;
}

// Stores the inputs for the steps to come and moves nothing itself. Values are checked for being
// finite but not clamped, so limits are up to the code that reads them.
void DynamicObjectCar::UpdateControls(float steering, float accelerator, float brake, float handBrake,
                                      bool steeringAssist, float tractionControl, int gear)
{
    m_fSteering = FiniteOrZero(steering);
    m_fAccelerator = FiniteOrZero(accelerator);
    m_fBrake = FiniteOrZero(brake);
    m_fHandBrake = FiniteOrZero(handBrake);
    m_bSteeringAssist = steeringAssist ? 1 : 0;
    m_fTractionControl = FiniteOrZero(tractionControl);
    m_nRequestedGear = gear;
}

void DynamicObjectCar::ClearControls()
{
    m_fSteering = 0.0f;
    m_fAccelerator = 0.0f;
    m_fBrake = 0.0f;
    m_fHandBrake = 0.0f;
    m_bSteeringAssist = 0;
    m_fTractionControl = 0.0f;
    // This is the gear in use; the next sub-step chooses it anew through GetCarDrive.
    m_nGear = k_nNeutralGear;
}

// Averages spin times radius over the driving wheels. At 40 and 44 rad/s with radius 0.3 that is
// (12 + 13.2) × 0.5 = 12.6 m/s. It follows the wheels and not the body, so spinning or locked
// wheels make it differ from the car's real speed.
float DynamicObjectCar::GetCarSpeedFromWheels() const
{
    float sum = 0.0f;
    for (int i = 0; i < m_wheels.GetCount(); ++i)
    {
        const Wheel& wheel = m_wheels[i];
        if (wheel.m_nWheelFlags & CAR_TEMPLATE_WHEEL_FLAG_DRIVING)
            sum += wheel.m_fPitchVelocity * wheel.m_fRadius;
    }
    return sum * m_fInverseNumDrivingWheels;
}

// Lets go of the shape through the base class and brings the controls to rest. The wheels and
// ratios stay in their arrays until a new build or the destructor.
void DynamicObjectCar::Finalise()
{
    DynamicObject::Finalise();
    ClearControls();
    m_fEngineAngularVelocity = 0.0f;
    // With this at 0, GetCarSpeedFromWheels reads 0 even though the old wheels may still hold a
    // spin.
    m_fInverseNumDrivingWheels = 0.0f;
    m_fInverseNumWheels = 0.0f;
}
} // namespace KQ
