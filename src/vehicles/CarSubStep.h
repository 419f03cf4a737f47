// CarSubStep.h
//
// The arithmetic of one car sub-step in small functions of plain values: the steer angle, the gear and the drive
// torque, one wheel's tyre and suspension forces, its drive torque and its spin, and the wrap of its rolling angle.
// The car's update strings them together; they read the car and its wheels but touch no world.
#pragma once
#include "kq/vehicles/DynamicObjectCar.h"

namespace KQ
{
// The steer angle for the input and the car's velocity at the probe point, split along forward and along the axle
// direction up × forward (car space). Both parts change sign when the car runs backwards. Without the assist, or
// below 1 m/s, the input clamped to ±0.75; with it, the input scaled by how far the car slides.
float GetCarSteerAngle(float steering, bool steeringAssist, float forwardSpeed, float lateralSpeed);

// What the engine gives in a sub-step.
struct CarDrive
{
    int nGear;                      // the gear in use from here
    float fEngineAngularVelocity;   // rad/s; kept from before when the gear's ratio is 0
    float fThrottle;
    float fBrake;                   // b: the foot brake, or minus the accelerator while the gearbox reverses
    float fDriveTorque;             // T: the throttle times the wheel torque of the gear
    bool bManual;                   // the host chose the gear
};

// The gear and throttle from the controls and the mean spin of the driving wheels, then the drive torque. The
// gearbox takes first gear at a mean spin of at least the shift threshold (0.5 with less accelerator than brake,
// else -0.5) and the gear above that gives the strictly largest wheel torque; below it, reverse with the brake pedal
// as throttle. A gear outside the ratios drives as neutral.
CarDrive GetCarDrive(const DynamicObjectCar& car, float meanSpin);

// W of one gear at the mean spin spinPlus (not negative), with the engine speed spinPlus·r for r = ratio ×
// differential ratio. A ratio of 0, or a gear outside the ratios, gives W = 0 and leaves the engine speed as it is.
// A null torque curve gives no torque.
void GetGearWheelTorque(const DynamicObjectCar& car, int gear, float spinPlus, float& engineAngularVelocity,
                        float& wheelTorque);

// One wheel's contact, in the world.
struct CarTyreContact
{
    Vec3 v3Velocity;        // of the car at the hit, less that of the body hit
    Vec3 v3Normal;          // of the surface hit, towards the car
    Vec3 v3Forward;         // the wheel's forward axis (row 2 of its steered rotation), not normalised
    Vec3 v3Axle;            // row 0 of its steered rotation
    float fDepth;           // the record's depth: the fraction of the suspension line at the hit
};

struct CarTyreForces
{
    bool bSkipped;          // the forward axis is too short for a direction: no forces and no change of spin
    float fSlipRatio;       // σ after traction control; 0 at low speed
    float fLongitudinal;    // F_long, in units of the load
    float fLateral;         // F_lat, in units of the load
    float fCamber;          // share of the side force the tilt of the axle to the normal leaves
    float fSuspension;      // F
    Vec3 v3Direction;       // unit drive direction
    Vec3 v3TyreForce;       // F_t along the ground; zero unless F > 0
    float fReaction;        // the torque of the tyre on the wheel, F_long·F·radius; 0 unless F > 0
};

// The tyre and suspension forces of one wheel with the traction control share.
CarTyreForces GetCarTyreForces(const DynamicObjectCar::Wheel& wheel, const CarTyreContact& contact,
                               float tractionControl);

// τ_d of a driving wheel: its share of the drive torque (cut by the traction control share when the slip ratio is
// beyond the cut threshold) and the differential's pull towards the mean spin spinPlus; 0 for any other wheel.
float GetCarWheelDriveTorque(const DynamicObjectCar::Wheel& wheel, float driveTorqueShare, float tractionControl,
                             float slipRatio, float spinPlus);

// The spin after one sub-step of length h under the torque, less rolling resistance, foot brake b and hand brake,
// clamped to ±10000. A brake that would reverse the spin stops it at 0: the hand brake on a hand-brake wheel, and
// the foot brake in a manual gear, where it acts against the spin. The gearbox's b is signed.
float GetNextCarWheelSpin(const DynamicObjectCar::Wheel& wheel, float torque, float h, float brake, float handBrake,
                          bool manual);

// The rolling angle brought back within half a turn of 0 by whole turns.
float WrapCarWheelPitch(float pitch);
} // namespace KQ
