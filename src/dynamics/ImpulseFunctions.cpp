// ImpulseFunctions.cpp
//
// The sequential-impulse kernels. An impulse of size j along a unit direction d pushes A by -j·d and a moved B by
// +j·d, at the contact point, so that a negative j (the usual one for a closing contact) drives A away from B.
// The angular part of every linear push is scaled by g_fAngularImpulseScale as read when the call starts.
#include "kq/dynamics/ImpulseFunctions.h"
#include "dynamics/VelocityChange.h"
#include "kq/dynamics/DynamicObject.h"
#include <math.h>

namespace KQ
{
float g_fAngularImpulseScale = 1.0f;
float g_fTargetSpeedCorrectionScale = 1.0f;
float g_fRestSpeed = 0.001f;

namespace
{
// A side moves when it holds a moving-list node and is neither movement-disabled nor of infinite mass; the
// propagated kernels also leave a layer-frozen side where it is.
constexpr unsigned int k_nSequentialGate = DynamicObject::DYNAMIC_OBJECT_FLAG_IN_MOVING_LIST |
                                           DynamicObject::DYNAMIC_OBJECT_FLAG_MOVEMENT_DISABLED |
                                           DynamicObject::DYNAMIC_OBJECT_FLAG_INFINITE_MASS;
constexpr unsigned int k_nPropagatedGate = k_nSequentialGate | DynamicObject::DYNAMIC_OBJECT_FLAG_LAYER_FROZEN;

// Sliding slower than this share of the smaller bounding radius counts as sticking.
constexpr float k_fStickingSpeedShare = 0.001f;

// The two bodies of a contact, their lever arms, and which of them the call moves.
struct Sides
{
    DynamicObject* pA;
    DynamicObject* pB;                  // may be null: a side that neither moves nor has a velocity
    bool bMoveA;
    bool bMoveB;
    Vec3 v3LeverA;                      // p - c_A
    Vec3 v3LeverB;                      // p - c_B
    float fAngularScale;
};

bool Moves(const DynamicObject* pBody, unsigned int gate)
{
    return pBody && (pBody->m_nFlags & gate) == DynamicObject::DYNAMIC_OBJECT_FLAG_IN_MOVING_LIST;
}

Sides GetSides(const Collision& c, bool moveA, bool moveB)
{
    Sides sides;
    sides.pA = c.pObjectA;
    sides.pB = c.pObjectB;
    sides.bMoveA = moveA;
    sides.bMoveB = moveB;
    sides.v3LeverA = c.v3Position - sides.pA->m_v3CenterOfMass;
    sides.v3LeverB = sides.pB ? c.v3Position - sides.pB->m_v3CenterOfMass : Vec3();
    sides.fAngularScale = g_fAngularImpulseScale;
    return sides;
}

// A always; B when the contact does not hold it fixed this step and it moves.
Sides GetSequentialSides(const Collision& c)
{
    const bool moveB = !(c.nFlags & COLLISION_FLAG_B_FIXED_THIS_STEP) && Moves(c.pObjectB, k_nSequentialGate);
    return GetSides(c, true, moveB);
}

Sides GetPropagatedSides(const Collision& c)
{
    const bool moveB = !(c.nFlags & COLLISION_FLAG_B_FIXED_THIS_STEP) && Moves(c.pObjectB, k_nPropagatedGate);
    return GetSides(c, Moves(c.pObjectA, k_nPropagatedGate), moveB);
}

Vec3 PointVelocity(const DynamicObject* pBody, const Vec3& lever)
{
    return pBody ? pBody->m_v3LinearVelocity + Cross(pBody->m_v3AngularVelocity, lever) : Vec3();
}

// u: the velocity of A at the contact point relative to B's, whichever of them moves.
Vec3 RelativeVelocity(const Sides& sides)
{
    return PointVelocity(sides.pA, sides.v3LeverA) - PointVelocity(sides.pB, sides.v3LeverB);
}

// K(d) over the moved sides: inverse mass plus the scaled angular term.
float EffectiveInverseMass(const Sides& sides, const Vec3& d)
{
    float k = 0.0f;
    if (sides.bMoveA)
    {
        const Vec3 e = Cross(sides.v3LeverA, d);
        k += sides.pA->m_fInverseMass + sides.fAngularScale * Dot(e, e * sides.pA->m_m33InverseWorldInertia);
    }
    if (sides.bMoveB)
    {
        const Vec3 e = Cross(sides.v3LeverB, d);
        k += sides.pB->m_fInverseMass + sides.fAngularScale * Dot(e, e * sides.pB->m_m33InverseWorldInertia);
    }
    return k;
}

// One side's share of a push: sign -1 for A, +1 for B; angular is I⁻¹(r × d) for that side. A share that is not
// finite is not taken (VelocityChange.h), nor counted.
void PushSide(DynamicObject& body, float signedJ, const Vec3& d, const Vec3& angular, float angularScale)
{
    const Vec3 linearChange = d * (signedJ * body.m_fInverseMass);
    const Vec3 angularChange = angular * (signedJ * angularScale);
    if (AddFinitePush(body, &linearChange, &angularChange))
        body.m_fImpulseSum += fabsf(signedJ);
}

void Push(Sides& sides, float j, const Vec3& d)
{
    if (sides.bMoveA)
    {
        const Vec3 angular = Cross(sides.v3LeverA, d) * sides.pA->m_m33InverseWorldInertia;
        PushSide(*sides.pA, -j, d, angular, sides.fAngularScale);
    }
    if (sides.bMoveB)
    {
        const Vec3 angular = Cross(sides.v3LeverB, d) * sides.pB->m_m33InverseWorldInertia;
        PushSide(*sides.pB, j, d, angular, sides.fAngularScale);
    }
}

float MinMass(const Collision& c)
{
    const float massA = c.pObjectA->m_fMass;
    return c.pObjectB && c.pObjectB->m_fMass < massA ? c.pObjectB->m_fMass : massA;
}

float MinRadius(const Collision& c)
{
    const float radiusA = c.pObjectA->m_fRadius;
    return c.pObjectB && c.pObjectB->m_fRadius < radiusA ? c.pObjectB->m_fRadius : radiusA;
}

// A normal impulse of this size carries friction: no NO_FRICTION bit and at least the rest-speed impulse.
bool CarriesFriction(const Collision& c, float j)
{
    return !(c.nFlags & COLLISION_FLAG_NO_FRICTION) && !(j > -MinMass(c) * g_fRestSpeed);
}

enum FrictionOutcome
{
    FRICTION_STILL,         // slower than the sticking speed: marked sticking, no impulse
    FRICTION_UNLIMITED,     // the whole stopping impulse, no cone
    FRICTION_LIMITED,       // cut to the cone: the contact slides
    FRICTION_HELD           // within the cone: marked sticking
};

// The friction step with the current velocities: the tangential impulse that stops the sliding, cut to
// coneLimit unless the cone does not apply, times scale, pushed along the sliding direction.
FrictionOutcome ApplyFriction(Sides& sides, Collision& c, bool useCone, float coneLimit, float scale)
{
    const Vec3& n = c.v3Normal;
    const Vec3 u = RelativeVelocity(sides);
    const Vec3 sliding = u - n * Dot(n, u);
    const float speed = sliding.GetMagnitude();
    const float radius = MinRadius(c);
    if (speed < k_fStickingSpeedShare * radius)
    {
        c.nFlags |= COLLISION_FLAG_STICKING;
        return FRICTION_STILL;
    }
    const Vec3 t = sliding * (1.0f / speed);
    const float k = EffectiveInverseMass(sides, t);
    if (!(k > 0.0f))
        return FRICTION_UNLIMITED;      // nothing that moves can take it
    float impulse = speed / k;
    FrictionOutcome outcome = FRICTION_UNLIMITED;
    const bool held = (c.nFlags & COLLISION_FLAG_RIGID_FRICTION) ||
                      ((c.nFlags & COLLISION_FLAG_STICKING) && speed <= radius);
    if (useCone && !held)
    {
        if (impulse > coneLimit)
        {
            impulse = coneLimit;
            outcome = FRICTION_LIMITED;
        }
        else
        {
            c.nFlags |= COLLISION_FLAG_STICKING;
            outcome = FRICTION_HELD;
        }
    }
    Push(sides, impulse * scale, t);
    return outcome;
}

// Rows that act on rotation only: D = Σ e·I⁻¹e over the moved sides with e = r × n, no inverse mass, no scale.
// Where every moved lever lies along the normal D is 0 and the row changes nothing.
void ApplyAngularRow(Sides& sides, float s, Collision& c)
{
    const Vec3& n = c.v3Normal;
    const Vec3 eA = Cross(sides.v3LeverA, n);
    const Vec3 eB = Cross(sides.v3LeverB, n);
    Vec3 responseA;
    Vec3 responseB;
    float d = 0.0f;
    if (sides.bMoveA)
    {
        responseA = eA * sides.pA->m_m33InverseWorldInertia;
        d += Dot(eA, responseA);
    }
    if (sides.bMoveB)
    {
        responseB = eB * sides.pB->m_m33InverseWorldInertia;
        d += Dot(eB, responseB);
    }
    if (!(d > 0.0f))
        return;
    const float j = s / d;
    if (!(j < 0.0f) && !(c.nFlags & COLLISION_FLAG_BILATERAL))
        return;
    const Vec3 changeA = responseA * j;
    const Vec3 changeB = responseB * j;
    if (!IsFiniteChange(changeA, changeB) ||
        (sides.bMoveA && !IsFinite(sides.pA->m_v3AngularVelocity - changeA)) ||
        (sides.bMoveB && !IsFinite(sides.pB->m_v3AngularVelocity + changeB)))
        return;                         // overflowed: the row changes nothing (VelocityChange.h)
    c.fImpulse -= j;
    if (sides.bMoveA)
        sides.pA->m_v3AngularVelocity -= changeA;
    if (sides.bMoveB)
        sides.pB->m_v3AngularVelocity += changeB;
}

// The normal push of the propagated kernels over the movable sides, j = scale·s/K(n); angular-only rows take the
// angular path instead. False when the call ends here: an angular row, or no side that can take the push.
bool PushPropagatedNormal(Sides& sides, Collision& c, float s, float scale, float& j)
{
    if (c.nFlags & COLLISION_FLAG_ANGULAR_ONLY)
    {
        ApplyAngularRow(sides, s, c);
        return false;
    }
    const float k = EffectiveInverseMass(sides, c.v3Normal);
    if (!(k > 0.0f))
        return false;
    j = scale * s / k;
    c.fImpulse += fabsf(j);
    Push(sides, j, c.v3Normal);
    return true;
}

// The gates every normal kernel starts with: discarded contacts, and separating ones that are not bilateral.
bool PassesNormalGates(const Collision& c, float s)
{
    if (c.nFlags & COLLISION_FLAG_DISCARD)
        return false;
    return s < 0.0f || (c.nFlags & COLLISION_FLAG_BILATERAL);
}

// One side of the response cache: a = I⁻¹(r × n) and k = 1/m + s_ang·(r × n)·a, filled when k is exactly 0.
float CachedResponse(const DynamicObject& body, const Vec3& lever, const Vec3& n, float angularScale,
                     float* pAngular, float& normal)
{
    if (normal == 0.0f)
    {
        const Vec3 e = Cross(lever, n);
        const Vec3 a = e * body.m_m33InverseWorldInertia;
        pAngular[0] = a.x;
        pAngular[1] = a.y;
        pAngular[2] = a.z;
        normal = body.m_fInverseMass + angularScale * Dot(e, a);
    }
    return normal;
}
} // namespace

namespace Optimized
{
float GetTargetSeparatingSpeed(float, Collision& c)
{
    const Sides sides = GetSides(c, false, false);
    float s = Dot(c.v3Normal, RelativeVelocity(sides));
    const float weight = (c.nFlags & COLLISION_FLAG_SCALED_CORRECTION) ? g_fTargetSpeedCorrectionScale : 1.0f;
    s -= c.fCorrectionSpeed * weight;
    return s + c.fRestitution;
}

void DoCollision(float s, Collision& c)
{
    if (!PassesNormalGates(c, s))
        return;
    Sides sides = GetSequentialSides(c);
    if (c.nFlags & COLLISION_FLAG_ANGULAR_ONLY)
    {
        ApplyAngularRow(sides, s, c);
        return;
    }
    const Vec3& n = c.v3Normal;
    float k = CachedResponse(*sides.pA, sides.v3LeverA, n, sides.fAngularScale, c.fAngularResponseA,
                             c.fNormalResponseA);
    if (sides.bMoveB)
        k += CachedResponse(*sides.pB, sides.v3LeverB, n, sides.fAngularScale, c.fAngularResponseB,
                            c.fNormalResponseB);
    if (!(k > 0.0f))
        return;
    const float j = s / k;
    c.fImpulse += fabsf(j);
    // The push along n takes the cached angular responses.
    PushSide(*sides.pA, -j, n, Vec3(c.fAngularResponseA[0], c.fAngularResponseA[1], c.fAngularResponseA[2]),
             sides.fAngularScale);
    if (sides.bMoveB)
        PushSide(*sides.pB, j, n, Vec3(c.fAngularResponseB[0], c.fAngularResponseB[1], c.fAngularResponseB[2]),
                 sides.fAngularScale);
    if (CarriesFriction(c, j))
        ApplyFriction(sides, c, true, c.fFrictionCoefficient * -j, 1.0f);
}

void DoCollisionPropagated(float s, float normalScale, float frictionScale, Collision& c)
{
    Sides sides = GetPropagatedSides(c);
    if ((!sides.bMoveA && !sides.bMoveB) || !PassesNormalGates(c, s))
        return;
    float j = 0.0f;
    if (PushPropagatedNormal(sides, c, s, normalScale, j) && CarriesFriction(c, j))
        ApplyFriction(sides, c, true, c.fFrictionCoefficient * -j, frictionScale);
}

bool DoFriction(float normalImpulse, Collision& c)
{
    if (c.nFlags & (COLLISION_FLAG_DISCARD | COLLISION_FLAG_ANGULAR_ONLY | COLLISION_FLAG_NO_FRICTION))
        return false;
    if (!(normalImpulse > 0.0f) && !(c.nFlags & COLLISION_FLAG_BILATERAL))
        return false;
    if (normalImpulse < MinMass(c) * g_fRestSpeed)
        return false;
    Sides sides = GetSequentialSides(c);
    const FrictionOutcome outcome = ApplyFriction(sides, c, true, c.fFrictionCoefficient * normalImpulse, 1.0f);
    return outcome == FRICTION_STILL || outcome == FRICTION_HELD;
}

void DoFrictionPropagated(float s, float scale, Collision& c)
{
    if (c.nFlags & COLLISION_FLAG_DISCARD)
        return;
    Sides sides = GetPropagatedSides(c);
    if (!sides.bMoveA && !sides.bMoveB)
        return;
    // The normal push acts whatever the sign of s: these contacts are held rigidly. Friction has no cone here.
    float j = 0.0f;
    if (PushPropagatedNormal(sides, c, s, scale, j))
        ApplyFriction(sides, c, false, 0.0f, scale);
}
} // namespace Optimized
} // namespace KQ
