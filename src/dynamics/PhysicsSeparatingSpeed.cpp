// PhysicsSeparatingSpeed.cpp
//
// The separating speed every stored contact asks for, fixed when it is taken in: fCorrectionSpeed, the speed that
// removes the contact's error (penetration, or a joint's drift), and fRestitution, which the intake left holding the
// bounce coefficient and which leaves holding the bounce's target speed. Both enter the target of every kernel and
// every solver row.
#include "kq/dynamics/Physics.h"
#include "kq/dynamics/DynamicObject.h"

namespace KQ
{
namespace
{
constexpr float k_fBilateralGain = 80.0f;       // per second, of a bilateral row's error
constexpr float k_fStableGain = 1.2f;
constexpr float k_fBilateralKnee = 0.1f;        // of the radius: beyond it the gain falls to a tenth
constexpr float k_fKneeSlope = 0.1f;
constexpr float k_fLimitGain = 0.25f;           // per step, of a joint limit's violation
constexpr float k_fLimitCap = 0.5f;             // of the radius, per second
constexpr float k_fApproachGain = 0.7f;         // per step, of a gap or of a shallow penetration
constexpr float k_fSlop = 0.02f;                // of the radius: penetration left alone
constexpr float k_fBounceFloor = 0.1f;          // of the radius, per second: slower approaches do not bounce
constexpr float k_fGravityCap = 0.1f;           // of the gravity magnitude, the deepest penetration corrected
constexpr float k_fPenetrationGain = 50.0f;
constexpr float k_fPenetrationSlope = 0.02f;

float Clamp(float value, float low, float high)
{
    return value < low ? low : (value > high ? high : value);
}

// Joint and rigid-friction rows: a firm pull on small errors, a tenth of it beyond 0.1 of the radius, never faster
// than twice the faster body plus 1.5 radii per second.
float BilateralCorrection(const Collision& c, float radius)
{
    const float c0 = Clamp(c.fIntersectingDepth, -2.0f * radius, 2.0f * radius);
    if (c.nFlags & COLLISION_FLAG_STABLE)
        return k_fStableGain * c0;
    const float x = k_fBilateralGain * c0;
    const float knee = k_fBilateralKnee * radius;
    const float speedA = c.pObjectA->m_v3LinearVelocity.GetMagnitude();
    const float speedB = c.pObjectB ? c.pObjectB->m_v3LinearVelocity.GetMagnitude() : 0.0f;
    const float cap = 2.0f * (speedA > speedB ? speedA : speedB) + 1.5f * radius;
    if (x > knee)
    {
        const float correction = knee + k_fKneeSlope * (x - knee);
        return correction < cap ? correction : cap;
    }
    if (x < -knee)
    {
        const float correction = (x + knee) * k_fKneeSlope - knee;
        return correction > -cap ? correction : -cap;
    }
    return x;
}

// A contact found by the swept test before touching (depth not above 0) closes the gap over the step and bounces
// only when the bounce is large; a penetrating one bounces with the approach speed and is pushed out, gently when
// the penetration is small.
void ContactCorrection(Collision& c, float dt, float radius, float approach, float gravityMagnitude)
{
    const float depth = c.fIntersectingDepth;
    const float e = c.fRestitution;
    const float slop = k_fSlop * radius;
    if (depth <= 0.0f)
    {
        const float t = c.fTime;
        const float bounce = -(approach * (t + 1.0f)) * e;
        c.fRestitution = 0.0f;
        const float close = slop / dt + t * approach;
        c.fCorrectionSpeed = (close < 0.0f ? close : 0.0f) + (bounce >= 2.0f * radius ? bounce : 0.0f);
        return;
    }
    const float rebound = approach * e;
    c.fRestitution = rebound <= -k_fBounceFloor * radius ? rebound : 0.0f;
    const float excess = depth - slop;
    const float q = excess < k_fGravityCap * gravityMagnitude ? excess : k_fGravityCap * gravityMagnitude;
    if (q < 0.0f)
    {
        c.fCorrectionSpeed = k_fApproachGain * q / dt;
        return;
    }
    c.nFlags |= COLLISION_FLAG_SCALED_CORRECTION;
    const float pushed = k_fPenetrationGain * q;
    c.fCorrectionSpeed = pushed > slop ? (pushed - slop) * k_fPenetrationSlope + slop : pushed;
}
} // namespace

void Physics::PreCalculateSeparatingSpeed(float dt, Collision& c)
{
    c.fCorrectionSpeed = 0.0f;
    const DynamicObject* pA = c.pObjectA;
    const DynamicObject* pB = c.pObjectB;
    if (!pA)
        return;
    const float radius = pB && pB->m_fRadius < pA->m_fRadius ? pB->m_fRadius : pA->m_fRadius;
    const bool discard = (c.nFlags & COLLISION_FLAG_DISCARD) != 0;
    if (c.nFlags & COLLISION_FLAG_BILATERAL)
    {
        if (!discard)
            c.fCorrectionSpeed = BilateralCorrection(c, radius);
        return;
    }
    if (discard)
        return;
    // A stable contact asks for no separating speed at all: neither a correction nor, in place of the coefficient
    // left by the intake, a bounce.
    if (c.nFlags & COLLISION_FLAG_STABLE)
    {
        c.fRestitution = 0.0f;
        return;
    }
    if (c.nFlags & COLLISION_FLAG_JOINT_LIMIT)
    {
        const float depth = c.fIntersectingDepth;
        if (depth > 0.0f)
        {
            c.nFlags |= COLLISION_FLAG_SCALED_CORRECTION;
            const float correction = k_fLimitGain * depth / dt;
            c.fCorrectionSpeed = correction < k_fLimitCap * radius ? correction : k_fLimitCap * radius;
        }
        else
            c.fCorrectionSpeed = k_fApproachGain * depth / dt;
        return;
    }
    const Vec3 velocityB = pB ? pB->GetVelocityAtWorldPosition(c.v3Position) : Vec3();
    const float approach = Dot(c.v3Normal, pA->GetVelocityAtWorldPosition(c.v3Position) - velocityB);
    ContactCorrection(c, dt, radius, approach, m_fGravityMagnitude);
}
} // namespace KQ
