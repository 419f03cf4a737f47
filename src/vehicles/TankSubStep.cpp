// TankSubStep.cpp
#include "vehicles/TankSubStep.h"
#include "kq/vehicles/DynamicObjectTank.h"
#include "vehicles/VehicleMaths.h"
#include <math.h>

namespace KQ
{
namespace
{
using Tank = DynamicObjectTank;

constexpr float k_fMinForwardLength = 0.001f;
constexpr float k_fSideSlideSpeedSqrd = 0.05f;     // |v_t|² above this: the side force follows the slide angle

float Min(float a, float b)
{
    return a < b ? a : b;
}
} // namespace

float DecayTrackSpeed(float speed, float h)
{
    // With a decay of 0.2, a speed of 0.5 becomes 0.3 and -0.5 becomes -0.3, while 0.1 stops at 0.
    const float decay = Tank::k_fIdleDecay * h;
    if (speed > 0.0f)
        return speed > decay ? speed - decay : 0.0f;
    if (speed < 0.0f)
        return speed < -decay ? speed + decay : 0.0f;
    return speed;
}

bool GetTankLineForce(const TankLineContact& contact, float h, float& trackSpeed, Vec3& force)
{
    const Vec3& normal = contact.v3Normal;
    const float normalSpeed = Dot(contact.v3Velocity, normal);
    // The damper reads a normal speed clamped to ±1.
    const float load = (1.0f - contact.fDepth) * Tank::k_fSuspensionStiffness -
                       Clamp(normalSpeed, -1.0f, 1.0f) * Tank::k_fSuspensionDamping;
    // Written negated so that a NaN load is refused as well.
    if (!(load > 0.0f))
        return false;
    const float forwardLength = contact.v3Forward.GetMagnitude();
    if (forwardLength < k_fMinForwardLength)
        return false;
    const Vec3 tangential = contact.v3Velocity - normal * normalSpeed;
    const Vec3 direction = contact.v3Forward * (1.0f / forwardLength);
    // Left unnormalised: with a unit normal its length shrinks as the forward axis tilts towards
    // the normal, weakening the side force.
    const Vec3 side = Cross(normal, direction);
    const float forwardSpeed = Dot(tangential, direction);
    // Both gains are held to 2/h, beyond which one sub-step's impulse would overshoot.
    const float limit = 2.0f / h;
    // Only the sign of the forward speed counts: a track speed of 3 gives a factor of 2 moving
    // forward, 4 moving backward.
    const float traction = Min(limit, Tank::k_fTractionLoadFactor * load) * (trackSpeed - SignOf(forwardSpeed));
    // The caller's track speed changes here, so the next line on the same track pulls with the
    // reduced value.
    trackSpeed -= Tank::k_fTrackReaction * traction * h;
    const float sideSpeed = Dot(tangential, side);
    // The absolute value keeps the angle within ±π/2 with the sign of the side speed, also in
    // reverse; equal speeds give about 0.785.
    const float slide = tangential.GetMagnitudeSqrd() > k_fSideSlideSpeedSqrd ? atan2f(sideSpeed, fabsf(forwardSpeed))
                                                                                : SignOf(sideSpeed);
    const float sideForce = -Min(limit, load) * slide;
    force = direction * traction + normal * load + side * sideForce;
    return true;
}
} // namespace KQ
