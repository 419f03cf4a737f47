// DynamicObjectMotion.cpp
//
// How a body moves: the per-step update with gravity, the prediction of the next frame, the advance to it,
// velocities derived from frames, extrapolation towards a remote state, forces and impulses, and the small
// bookkeeping of the solver and rest detection. Straight-line arithmetic on the body; nothing allocates.
#include "kq/dynamics/DynamicObject.h"
#include "kq/dynamics/Globals.h"
#include "kq/dynamics/ImpulseFunctions.h"
#include "kq/dynamics/Physics.h"
#include "collision/ShapeMaths.h"
#include "dynamics/VelocityChange.h"
#include <cfloat>
#include <cmath>

namespace KQ
{
namespace
{
constexpr unsigned int k_nMoveGate = DynamicObject::DYNAMIC_OBJECT_FLAG_IN_MOVING_LIST |
                                     DynamicObject::DYNAMIC_OBJECT_FLAG_MOVEMENT_DISABLED |
                                     DynamicObject::DYNAMIC_OBJECT_FLAG_INFINITE_MASS;

// Scaled down to the limit when longer; strict, so a vector exactly at the limit is kept. A vector whose squared
// length overflows (a gravity or impulse times a huge step, say) would be scaled by 0, which makes an infinite
// component NaN: it is first brought to its direction, in which an infinite component counts 1 and the others 0.
void ClampLength(Vec3& v, float limit)
{
    const float lengthSqrd = v.GetMagnitudeSqrd();
    if (!(lengthSqrd > limit * limit))
        return;
    if (lengthSqrd <= FLT_MAX)
    {
        v *= limit / sqrtf(lengthSqrd);
        return;
    }
    Vec3 direction;
    if (std::isinf(v.x) || std::isinf(v.y) || std::isinf(v.z))
    {
        for (int i = 0; i < 3; ++i)
            direction[i] = std::isinf(v[i]) ? std::copysign(1.0f, v[i]) : 0.0f;
    }
    else
    {
        const float largest = std::fmax(std::fabs(v.x), std::fmax(std::fabs(v.y), std::fabs(v.z)));
        direction = v * (1.0f / largest);
    }
    direction *= limit / direction.GetMagnitude();
    v.Set(direction.x, direction.y, direction.z);
}

// The world rotation that carries `from` to `to` (to = from·D), as a unit axis and an angle.
void GetRelativeRotation(const Mat33& from, const Mat33& to, Vec3& axis, float& angle)
{
    (from.GetTranspose() * to).GetRotationAxisAndMagnitude(axis, angle);
}

// The rows made orthonormal again after rounding: row 0 keeps its direction, row 1 its plane.
void Orthonormalise(Mat33& m)
{
    m[0].Normalise();
    m[1] = Cross(Cross(m[0], m[1]), m[0]);
    m[1].Normalise();
    m[2] = Cross(m[0], m[1]);
}
} // namespace

void DynamicObject::Update(float dt)
{
    if (!(std::fabs(dt) <= k_fLongestStep))
        return;
    if (m_nFlags & DYNAMIC_OBJECT_FLAG_FIND_VELOCITY_FROM_NEXT_FRAME)
    {
        ApplyVelocityFromNextFrame(dt);
        return;
    }
    // A body in no world (the flat update reaches such bodies too) has no gravity to add, and still predicts.
    // A huge multiplier times a long step may overflow where the gravity times each would not: the gravity is then
    // scaled by each in turn, so that its zero components stay 0 rather than becoming NaN.
    const Physics* pPhysics = GetPhysics();
    if (pPhysics)
    {
        const float scale = m_fGravityMult * dt;
        m_v3LinearVelocity += std::isfinite(scale) ? pPhysics->m_v3Gravity * scale
                                                   : (pPhysics->m_v3Gravity * m_fGravityMult) * dt;
    }
    ApplyVelocityToNextFrame(dt);
}

void DynamicObject::UpdateGraphics(float, float)
{
    m_graphicsFrame = m_frame;
}

void DynamicObject::ApplyVelocityToNextFrame(float dt)
{
    if (!(m_nFlags & DYNAMIC_OBJECT_FLAG_FIND_VELOCITY_FROM_NEXT_FRAME))
        IntegrateToNextFrame(dt);
}

void DynamicObject::IntegrateToNextFrame(float dt)
{
    if (!(std::fabs(dt) <= k_fLongestStep))
        return;                 // the prediction from before stays
    m_nextFrame = m_frame;
    ClampLength(m_v3AngularVelocity, k_fMaxAngularSpeed);
    ClampLength(m_v3LinearVelocity, k_fMaxLinearSpeed);
    Mat33& nextRotation = m_nextFrame.m_m33Rotation;
    if (m_nFlags & DYNAMIC_OBJECT_FLAG_ROTATION_DISABLED)
    {
        m_v3AngularVelocity = Vec3();
    }
    else
    {
        if (!(m_nFlags & DYNAMIC_OBJECT_FLAG_ALL_DAMPING_DISABLED))
            m_v3AngularVelocity *= k_fAngularDamping;
        const float speed = m_v3AngularVelocity.GetMagnitude();
        if (speed > k_fMinAngularSpeed)
        {
            Mat33 turn;
            turn.Initialise(m_v3AngularVelocity * (1.0f / speed), speed * dt);
            Mat33::MulInPlace(nextRotation, turn);
        }
    }
    m_v3NextCenterOfMass = m_v3CenterOfMass + m_v3LinearVelocity * dt;
    m_nextFrame.m_v3Translation = m_v3NextCenterOfMass - m_v3CenterOffset * nextRotation;
    // The angular velocity turns with the body, so that it stays the same in body space: w·R_curᵀ·R_next, written
    // through the two body tensors (which are inverses of each other) as the change of w's body coordinates.
    const Vec3& w = m_v3AngularVelocity;
    const Vec3 change = w / nextRotation - w / m_frame.m_m33Rotation;
    m_v3AngularVelocity = w - ((change * m_m33BodyInertia) * m_m33InverseBodyInertia) * nextRotation;
}

void DynamicObject::ApplyNextFrame()
{
    m_previousFrame = m_frame;
    m_frame = m_nextFrame;
    Orthonormalise(m_frame.m_m33Rotation);
    m_v3CenterOfMass = m_v3NextCenterOfMass;
    UpdateWorldSpaceInertialTensor();
}

void DynamicObject::ApplyVelocityFromNextFrame(float dt)
{
    if (!(dt > 0.0f))
        return;                 // a zero, negative or NaN step gives no velocity
    const float inverseDt = 1.0f / dt;
    const Vec3 linear = (m_v3NextCenterOfMass - m_v3CenterOfMass) * inverseDt;
    Vec3 axis;
    float angle = 0.0f;
    GetRelativeRotation(m_frame.m_m33Rotation, m_nextFrame.m_m33Rotation, axis, angle);
    const Vec3 angular = axis * (angle * inverseDt);
    // A step so short (a denormal, say) that the velocities overflow gives none either (VelocityChange.h).
    if (!IsFiniteChange(linear, angular))
        return;
    m_v3LinearVelocity = linear;
    m_v3AngularVelocity = angular;
}

void DynamicObject::SetVelocitiesToMoveToFrame(const MFrame& target, float dt)
{
    if (!(dt > 0.0f) || !IsRigidFrame(target))
        return;
    m_nextFrame = target;
    m_v3NextCenterOfMass = m_v3CenterOffset * target;
    ApplyVelocityFromNextFrame(dt);
}

void DynamicObject::Extrapolate(const MFrame& frame0, const MFrame& frame1, const Vec3& velocity0,
                                const Vec3& velocity1, float dt, float lead)
{
    if (!(dt > 0.0f))
        return;
    // A parabola through P0 at tau 0 and P1 at tau 1 whose slope at P1 follows velocity1.
    const Vec3 p0 = m_v3CenterOffset * frame0;
    const Vec3 p1 = m_v3CenterOffset * frame1;
    const Vec3 r = (velocity1 * 2.0f - velocity0) * dt + p0 - p1;
    const float tau = lead / dt + 1.0f;
    const Vec3 target = p0 + (p1 - p0 - r) * tau + r * (tau * tau);
    const Vec3 velocity = (target - m_v3CenterOfMass) * (1.0f / dt);
    const Mat33& rotation1 = frame1.m_m33Rotation;
    if (velocity.GetMagnitude() > k_fExtrapolationSlack / dt + (velocity1.GetMagnitude() + k_fExtrapolationSlack))
    {
        // Too far to steer: placed there at once.
        SetFrame(MFrame(rotation1, target - m_v3CenterOffset * rotation1));
        m_v3LinearVelocity = velocity1;
        m_v3AngularVelocity = Vec3();
        return;
    }
    Vec3 axis;
    float angle = 0.0f;
    GetRelativeRotation(frame0.m_m33Rotation, rotation1, axis, angle);
    Mat33 turn;
    turn.Initialise(axis, tau * angle);
    const Mat33 rotationAtTau = frame0.m_m33Rotation * turn;
    Vec3 axisToTau;
    float angleToTau = 0.0f;
    GetRelativeRotation(m_frame.m_m33Rotation, rotationAtTau, axisToTau, angleToTau);
    const float limit = 1.0f + fabsf(angle);
    if (fabsf(angleToTau) > limit)
        angleToTau = angleToTau < 0.0f ? -limit : limit;
    m_v3LinearVelocity = velocity;
    m_v3AngularVelocity = axisToTau * (angleToTau / dt);
    ApplyVelocityToNextFrame(dt);
}

Vec3 DynamicObject::GetVelocityAtWorldPosition(const Vec3& position) const
{
    return m_v3LinearVelocity + Cross(m_v3AngularVelocity, position - m_v3CenterOfMass);
}

void DynamicObject::ApplyImpulse(const Vec3& impulse, const Vec3& position)
{
    if ((m_nFlags & k_nMoveGate) != DYNAMIC_OBJECT_FLAG_IN_MOVING_LIST || !IsMeasurable(impulse) ||
        !IsMeasurable(position))
        return;
    const Vec3 linearChange = impulse * m_fInverseMass;
    const Vec3 angularChange =
        (Cross(position - m_v3CenterOfMass, impulse) * m_m33InverseWorldInertia) * g_fAngularImpulseScale;
    AddFinitePush(*this, &linearChange, &angularChange);       // not made when it overflows (VelocityChange.h)
}

void DynamicObject::AccumulateGravity()
{
    const Physics* pPhysics = GetPhysics();
    if (pPhysics)
        m_v3Force += pPhysics->m_v3Gravity * (m_fMass * m_fGravityMult);
}

// A force or point that is not measurable (ShapeMaths.h) adds nothing.
void DynamicObject::AccumulateForceAndTorque(const Vec3& force, const Vec3& position)
{
    if (!IsMeasurable(force) || !IsMeasurable(position))
        return;
    m_v3Force += force;
    m_v3Torque += Cross(position - m_v3CenterOfMass, force);
}

void DynamicObject::AccumulateLinearForce(const Vec3& force)
{
    if (!IsMeasurable(force))
        return;
    m_v3Force += force;
}

void DynamicObject::ApplyForceAndTorqueToVelocities(float dt)
{
    if (!m_pMovingListNode)
        return;
    const Vec3 linearChange = m_v3Force * (m_fInverseMass * dt);
    const Vec3 angularChange = (m_v3Torque * m_m33InverseWorldInertia) * dt;
    AddFinitePush(*this, &linearChange, &angularChange);       // not made when it overflows (VelocityChange.h)
}

void DynamicObject::ClearForceAndTorque()
{
    m_v3Force = Vec3();
    m_v3Torque = Vec3();
}

void DynamicObject::UpdatePreviousVelocities()
{
    m_v3PreviousLinearVelocity = m_v3LinearVelocity;
    m_v3PreviousAngularVelocity = m_v3AngularVelocity;
}

void DynamicObject::ResetToPreviousVelocities()
{
    m_v3LinearVelocity = m_v3PreviousLinearVelocity;
    m_v3AngularVelocity = m_v3PreviousAngularVelocity;
}

void DynamicObject::UpdateAccumulatedMovement(float scale, float factor)
{
    m_v3AccumulatedMovement += (m_v3LinearVelocity * scale - m_v3AccumulatedMovement) * factor;
}

void DynamicObject::UpdatePropagateMovement(float rise, float fall)
{
    const float target =
        k_fMovementGain * m_fMass * (m_v3LinearVelocity.GetMagnitude() + m_v3AngularVelocity.GetMagnitude());
    m_fMovement += (target - m_fMovement) * (target > m_fMovement ? rise : fall);
}

void DynamicObject::PropagateMovementTo(DynamicObject& other) const
{
    const float share = k_fMovementPropagationShare * m_fMovement;
    if (share > other.m_fMovement)
        other.m_fMovement = share;
}
} // namespace KQ
