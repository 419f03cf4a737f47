// DynamicObjectCar.h
//
// A body that drives on ray-cast wheels: one probe line of its template's line-list part per wheel, whose nearest
// hits the world records between steps. Inside the world's step its Update runs sub-steps of 1/300 s with engine,
// gears, tyres, suspension, brakes, drag and down force, pushes the bodies its wheels stand on, then hands the world
// a start frame and velocities like any body. The host drives it with UpdateControls and reads the wheel frames,
// contact flags and engine speed.
#pragma once
#include "kq/dynamics/DynamicObject.h"
#include "kq/vehicles/CarTemplate.h"

namespace KQ
{
// The car's own bit of DynamicObjectCar::Wheel::m_nWheelFlags, beside the template's three.
enum CarWheelFlag : unsigned int
{
    CAR_WHEEL_FLAG_REBUILD_ROTATION = 0x8       // the host set a new camber angle: rebuilt at the next update
};

class KQ_API DynamicObjectCar : public DynamicObject
{
public:
    // A run-time wheel, in car space. Its frame is the wheel drawn: turned by the roll of the wheel and the steering,
    // placed at the contact or, without one, where it was last.
    struct Wheel
    {
        MFrame m_localFrame;                // rotation Rx(pitch)·steered rotation, translation the wheel centre
        Mat33 m_m33DefaultRotation;         // rows: axle, wheel up, wheel forward; turned by the camber angle
        Mat33 m_m33SteeredRotation;         // the default rotation turned by the steering angle
        Vec3 m_v3SuspensionImpulse;         // n·F·h summed over the sub-steps of the last update, world
        float m_fRadius;
        float m_fInverseRadius;
        float m_fPitchVelocity;             // spin, rad/s
        float m_fPitch;                     // rolling angle, kept within a half turn of 0
        float m_fCamberAngle;
        float m_fYaw;                       // the host's; the update does not read it
        float m_fRollResistance;
        float m_fBrakeTorque;               // at full brake
        float m_fInverseInertia;            // 1 / inertia; 1 when the template's inertia is not positive
        float m_fSuspensionSpringConstant;
        float m_fSuspensionDampingConstant;
        CarTemplate::SlipRatioCurve m_pSlipRatioCurve;  // null gives no traction
        CarTemplate::SlipAngleCurve m_pSlipAngleCurve;  // null gives no side force
        int m_nWheelFlags;                  // CarTemplateWheelFlag and CarWheelFlag bits
        unsigned char m_bCollision;         // touched something at the end of the last update
        int m_nCollisionAttribute;          // surface attribute of that contact; -1 when none or no body in the world
    };

    static constexpr float k_fSubStepLength = 0.0033333334f;       // s: 300 sub-steps a second
    static constexpr float k_fMaxSteering = 0.75f;                 // rad
    static constexpr float k_fSteeringAssistOffset = 0.22f;        // rad
    static constexpr float k_fProbeDistance = 2.0f;                // car-space units along forward
    static constexpr float k_fSlipSpeed = 0.1f;                    // m/s: slower, no slip ratio is taken
    static constexpr float k_fTractionControlThreshold = 0.132f;
    static constexpr float k_fTractionControlTarget = 0.12f;
    static constexpr float k_fDriveCutThreshold = 0.12f;
    static constexpr float k_fLowSpeedSlipGain = 0.02f;
    static constexpr float k_fMaxLongitudinalForce = 200.0f;       // in units of the wheel's load
    static constexpr float k_fLowSpeedLateralGain = 2.0f;
    static constexpr float k_fLowSpeedLateralSpeedSqrd = 0.25f;
    static constexpr float k_fDifferentialCoupling = 0.1f;
    static constexpr float k_fMaxSpin = 10000.0f;                  // rad/s
    static constexpr float k_fHitBodyMassFactor = 10.0f;
    static constexpr float k_fAutomaticShiftThreshold = 0.5f;      // on the mean spin of the driving wheels, rad/s
    static constexpr int k_nAutomaticGear = -1;                    // the requested gear that asks for the gearbox
    static constexpr int k_nReverseGear = 0;
    static constexpr int k_nNeutralGear = 1;
    static constexpr int k_nFirstGear = 2;

    static DynamicObjectCar* CreateNew();   // in no world, without a shape; null when no block comes back
    DynamicObjectCar();                     // every car field zero or empty, gear 1, requested gear 0
    ~DynamicObjectCar() override;           // Finalise, then the wheel and ratio buffers are given back

    // Builds the car from the template: the body on its compound at the template's mass, the directions, one wheel
    // per template wheel (a template without wheels keeps the wheels there are), the ratios (fewer than three give
    // -2.9, 0, 2.6) and the engine values; the controls are cleared. Outside a world, a car holding a shape is
    // finalised first; inside one nothing changes. A null template, one without a body shape or whose shape weighs
    // nothing, or a refused block leaves the car without a shape, which the world will not take.
    void Initialise(CarTemplate* pTemplate);
    // Counts the driving wheels (1 / count, or 1 when there is none) and stops the engine.
    void InitialiseCommon();
    // Both stored as passed; every wheel's default rotation is rebuilt from them.
    void SetOrientation(const Vec3& forward, const Vec3& up);
    // The default rotation from forward and up (the identity when they are parallel), turned by the camber angle;
    // the steered rotation becomes a copy and the rebuild flag is cleared.
    void UpdateDefaultWheelRotation(Wheel& wheel);
    // Stored for the following updates; a value that is not finite is stored as 0. A resting car is not woken.
    void UpdateControls(float steering, float accelerator, float brake, float handBrake, bool steeringAssist,
                        float tractionControl, int gear);
    // Inputs 0 and the gear in use neutral; the requested gear is kept.
    void ClearControls();
    // Mean rim speed (spin × radius) of the driving wheels.
    float GetCarSpeedFromWheels() const;
    // See DynamicObject::Update.
    void Update(float dt) override;
    // DynamicObject::Finalise, the controls cleared, the engine stopped and both inverse counts 0. The wheels and
    // ratios stay until the destructor.
    void Finalise();

    float m_fSteering;                      // rad before limiting; positive turns the wheels towards their axles
    float m_fAccelerator;
    float m_fBrake;                         // foot brake
    float m_fHandBrake;
    unsigned char m_bSteeringAssist;
    float m_fTractionControl;               // share 0..1
    int m_nRequestedGear;                   // index into the ratios; -1: automatic
    Vec3 m_v3Forward;                       // car space
    Vec3 m_v3Up;                            // car space
    Array<Wheel, false> m_wheels;           // in template order
    int m_nGear;                            // gear in use
    float m_fEngineAngularVelocity;         // rad/s
    float m_fInverseNumDrivingWheels;
    float m_fInverseNumWheels;
    Array<float, false> m_gearRatios;       // 0 reverse, 1 neutral, 2 and up forward
    float m_fDifferentialRatio;
    float m_fTransmissionEfficiency;
    float m_fTorqueMultiplier;
    float m_fAntiRollFudge;                 // share of each suspension force also pushed along up
    CarTemplate::TorqueCurve m_pTorqueCurve;    // null gives no torque
    float m_fAirResistance;
    float m_fDownForce;

private:
    // Parts of Initialise: false when a block is refused.
    bool BuildWheels(const CarTemplate& carTemplate);
    bool CopyGearRatios(const CarTemplate& carTemplate);
    // The phases of Update, in order.
    float GetSteerAngle() const;
    void SteerWheels(float steerAngle);
    // Gravity, engine, tyres, brakes, drag and down force of one sub-step of length h into the accumulators and the
    // wheel spins; true when a wheel touched.
    bool ApplySubStepForces(float h);
    void PlaceWheels(float dt);
};

static_assert(sizeof(DynamicObjectCar::Wheel) == (sizeof(void*) == 8 ? 256 : 240), "car wheel layout");
// On i386 the car's first fields take the 12 bytes of tail padding after the body's last pointer.
static_assert(sizeof(DynamicObjectCar) == (sizeof(void*) == 8 ? 1104 : 992), "car layout");
} // namespace KQ
