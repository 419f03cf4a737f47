// DynamicObjectShape.cpp
//
// A body's shape and what follows from it: replacing the shape, mass and inertia from the shape or given, and the
// flag setters that scale or fix the mass properties.
#include "kq/dynamics/DynamicObject.h"
#include "dynamics/DynamicObjectParts.h"
#include "collision/ShapeMaths.h"
#include <cmath>

namespace KQ
{
namespace
{
Mat33 Scaled(const Mat33& m, float s)
{
    return Mat33(m[0] * s, m[1] * s, m[2] * s);
}

// The inverse of an inertia by cofactors, taken of the tensor scaled by a power of two near its largest element:
// the determinant, a product of three moments, underflows for a sphere of radius 1 mm and overflows for a box of
// a kilometre, which would leave an inverse of NaN or of zero. Scaling by a power of two is exact, so wherever the
// plain inverse is representable this is the same to the bit.
Mat33 InverseOfInertia(const Mat33& inertia)
{
    float largest = 0.0f;
    for (int row = 0; row < 3; ++row)
    {
        for (int column = 0; column < 3; ++column)
            largest = fmaxf(largest, fabsf(inertia[row][column]));
    }
    if (!(largest > 0.0f) || !std::isfinite(largest))
        return inertia.GetInverse();
    int exponent = 0;
    frexpf(largest, &exponent);
    exponent = exponent < -125 ? -125 : exponent;       // 2 to the power -exponent stays a finite float
    const float down = ldexpf(1.0f, -exponent);
    return Scaled(Scaled(inertia, down).GetInverse(), down);
}

// A body inertia and its inverse, which every setter of the body inertia ends with. An inertia whose inverse single
// precision cannot hold (a capsule far shorter than it is wide, say) changes nothing, and the result is false.
bool SetBodyInertia(DynamicObject& body, const Mat33& inertia)
{
    const Mat33 inverse = InverseOfInertia(inertia);
    if (!IsFinite(inverse))
        return false;
    body.m_m33BodyInertia = inertia;
    body.m_m33InverseBodyInertia = inverse;
    return true;
}

// The inertia of a solid box of the body's mass, diagonal in body axes. Two zero extents, a zero mass or sizes
// that are not finite would give an infinite inverse: such a box changes nothing and the result is false.
bool SetSolidBoxInertia(DynamicObject& body, float width, float height, float depth)
{
    const float m = body.m_fMass * (1.0f / 12.0f);
    const Vec3 diagonal(m * (height * height + depth * depth), m * (depth * depth + width * width),
                        m * (width * width + height * height));
    for (int i = 0; i < 3; ++i)
    {
        if (!(diagonal[i] > 0.0f) || !std::isfinite(diagonal[i]))
            return false;
    }
    body.m_m33BodyInertia =
        Mat33(Vec3(diagonal.x, 0.0f, 0.0f), Vec3(0.0f, diagonal.y, 0.0f), Vec3(0.0f, 0.0f, diagonal.z));
    body.m_m33InverseBodyInertia = Mat33(Vec3(1.0f / diagonal.x, 0.0f, 0.0f), Vec3(0.0f, 1.0f / diagonal.y, 0.0f),
                                         Vec3(0.0f, 0.0f, 1.0f / diagonal.z));
    body.UpdateWorldSpaceInertialTensor();
    return true;
}

// A body set free of movement-disabled or infinite mass: its pairs are invalidated and it is no longer a rest
// candidate, so that rest detection looks at it afresh.
void ClearFixingFlag(DynamicObject& body, unsigned int flag)
{
    body.m_nFlags &= ~flag;
    body.InvalidateCollisions();
    body.m_nFlags &= ~DynamicObject::DYNAMIC_OBJECT_FLAG_REST_CANDIDATE;
}

// The new compound replaces the body's shape, its creation reference becoming the body's; a compound that could
// not be made leaves the shape as it was. The compound is built before the old shape goes, because the arguments
// it is built from may live in the old shape (its GetAABB(), say).
template <class Build>
void ReplaceByNewCombo(DynamicObject& body, int what, Build build)
{
    CollisionObjectCombo* pCombo = NewCombo(build);
    if (!pCombo)
        return;
    if (!IsWeighable(*pCombo))
    {
        pCombo->Release();
        return;
    }
    ReleaseCollisionObject(body);
    body.m_pCollisionObject = pCombo;
    body.SetCollisionObjectChanged(what);
}
} // namespace

bool IsWeighable(const CollisionObjectCombo& combo)
{
    float mass = 0.0f;
    Vec3 centre;
    Mat33 inertia = k_m33Identity;
    combo.CalculateMass(DynamicObject::k_fDensity, mass, centre, inertia);
    return std::isfinite(mass) && IsMeasurable(centre) && IsFinite(inertia);
}

void DynamicObject::SetCollisionObject(CollisionObjectCombo* pCombo, int what)
{
    if (!pCombo || !IsWeighable(*pCombo))
        return;
    // The new reference first: passing the shape the body alone holds must not free it.
    ++pCombo->m_nRefCount;
    ReleaseCollisionObject(*this);
    m_pCollisionObject = pCombo;
    SetCollisionObjectChanged(what);
}

void DynamicObject::ReinitCollisionAsABox(const AABB& box, int what)
{
    ReplaceByNewCombo(*this, what, [&](CollisionObjectCombo& combo) { combo.InitialiseAsABox(box); });
}

void DynamicObject::ReinitCollisionAsAnOrientedBox(const AABB& box, const MFrame& frame, int what)
{
    ReplaceByNewCombo(*this, what, [&](CollisionObjectCombo& combo) { combo.InitialiseAsAnOrientedBox(box, frame); });
}

void DynamicObject::ReinitCollisionAsACapsule(const Vec3& pointA, const Vec3& pointB, float radius, int what)
{
    ReplaceByNewCombo(*this, what,
                      [&](CollisionObjectCombo& combo) { combo.InitialiseAsACapsule(pointA, pointB, radius); });
}

void DynamicObject::ReinitCollisionAsASphere(const Vec3& centre, float radius, int what)
{
    ReplaceByNewCombo(*this, what, [&](CollisionObjectCombo& combo) { combo.InitialiseAsASphere(centre, radius); });
}

void DynamicObject::ReinitCollisionAsACylinder(const Vec3& pointA, const Vec3& pointB, float radius, int what)
{
    ReplaceByNewCombo(*this, what,
                      [&](CollisionObjectCombo& combo) { combo.InitialiseAsACylinder(pointA, pointB, radius); });
}

void DynamicObject::SetCollisionObjectChanged(int what)
{
    if (!m_pCollisionObject || m_pCollisionObject->nCollisionObjectType != COLLISION_OBJECT_TYPE_COMBO)
    {
        ResizeLineIntersections(*this, 0);
        return;
    }
    const CollisionObjectCombo& combo = *static_cast<const CollisionObjectCombo*>(m_pCollisionObject);
    if (what & (SHAPE_CHANGED_MASS | SHAPE_CHANGED_INERTIA | SHAPE_CHANGED_CENTRE))
    {
        float mass = 0.0f;
        Vec3 centre;
        Mat33 inertia = k_m33Identity;
        combo.CalculateMass(k_fDensity, mass, centre, inertia);
        m_fRadius = combo.GetAABB().m_v3HalfExtent.GetMagnitude();
        // A shape that weighs nothing (no part, probe lines only, no volume) has a zero mass and a zero inertia,
        // which would give non-finite tensors: it weighs the least a body may, and the inertia stays as it was. So
        // does a shape whose inertia is not finite (a part of infinite size, say); and a centre that the centre
        // offset's setter refuses (not finite, or so far out that its square overflows) is not taken, since the
        // body's frames would follow it.
        const bool weighs = mass > 0.0f && std::isfinite(mass) && IsFinite(inertia[0]) && IsFinite(inertia[1]) &&
                            IsFinite(inertia[2]);
        if (!weighs)
            mass = k_fMinMass;
        if ((what & SHAPE_CHANGED_CENTRE) && IsMeasurable(centre))
            m_v3CenterOffset = centre;
        if ((what & SHAPE_CHANGED_INERTIA) && weighs)
        {
            // Without bit 1 the inertia keeps the body's own mass; a body without one takes the shape's as it is.
            const bool keepMass = !(what & SHAPE_CHANGED_MASS) && m_fMass > 0.0f;
            SetBodyInertia(*this, keepMass ? Scaled(inertia, m_fMass / mass) : inertia);
        }
        if (what & SHAPE_CHANGED_MASS)
        {
            // The mass first, so that SetMass rescales the inertia only when it clamps.
            m_fMass = mass;
            SetMass(mass);
        }
    }
    ResizeLineIntersections(*this, GetShapeLineCount(*this));
    InvalidateCollisions();
}

void DynamicObject::SetMass(float mass)
{
    if (!std::isfinite(mass))
        return;
    const float previous = m_fMass;
    if (mass < k_fMinMass)
    {
        m_fMass = k_fMinMass;
        m_fInverseMass = k_fMaxMass;
    }
    else if (mass > k_fMaxMass)
    {
        m_fMass = k_fMaxMass;
        m_fInverseMass = k_fMinMass;
    }
    else
    {
        m_fMass = mass;
        m_fInverseMass = 1.0f / mass;
    }
    // A body without a mass yet (fresh or finalised) keeps its inertia as it is: there is nothing to scale from.
    if (previous > 0.0f && std::isfinite(previous))
        SetBodyInertia(*this, Scaled(m_m33BodyInertia, m_fMass / previous));
    UpdateWorldSpaceInertialTensor();
}

void DynamicObject::SetInertiaFromBox(float width, float height, float depth)
{
    SetSolidBoxInertia(*this, width, height, depth);
}

void DynamicObject::SetInertiaFromBox(const AABB& box)
{
    if (!IsMeasurable(box.m_v3Centre))
        return;
    const Vec3 size = box.m_v3HalfExtent * 2.0f;
    if (SetSolidBoxInertia(*this, size.x, size.y, size.z))
        m_v3CenterOffset = box.m_v3Centre;
}

void DynamicObject::SetRotationDisabled(bool disabled)
{
    const bool isDisabled = (m_nFlags & DYNAMIC_OBJECT_FLAG_ROTATION_DISABLED) != 0;
    if (disabled == isDisabled)
        return;
    if (disabled)
    {
        m_nFlags |= DYNAMIC_OBJECT_FLAG_ROTATION_DISABLED;
        SetBodyInertia(*this, Scaled(m_m33BodyInertia, k_fRotationDisabledScale));
        m_v3AngularVelocity = Vec3();
    }
    else
    {
        m_nFlags &= ~DYNAMIC_OBJECT_FLAG_ROTATION_DISABLED;
        SetBodyInertia(*this, Scaled(m_m33BodyInertia, 1.0f / k_fRotationDisabledScale));
    }
    UpdateWorldSpaceInertialTensor();
}

void DynamicObject::SetMovementDisabled(bool disabled)
{
    const bool isDisabled = (m_nFlags & DYNAMIC_OBJECT_FLAG_MOVEMENT_DISABLED) != 0;
    if (disabled == isDisabled)
        return;
    if (!disabled)
    {
        ClearFixingFlag(*this, DYNAMIC_OBJECT_FLAG_MOVEMENT_DISABLED);
        return;
    }
    m_v3LinearVelocity = Vec3();
    m_v3AngularVelocity = Vec3();
    m_nFlags |= DYNAMIC_OBJECT_FLAG_MOVEMENT_DISABLED;
    SetToResting();
    InvalidateCollisions();
}

void DynamicObject::SetInfiniteMass(bool infinite)
{
    const bool isInfinite = (m_nFlags & DYNAMIC_OBJECT_FLAG_INFINITE_MASS) != 0;
    if (infinite == isInfinite)
        return;
    if (!infinite)
    {
        ClearFixingFlag(*this, DYNAMIC_OBJECT_FLAG_INFINITE_MASS);
        return;
    }
    m_nFlags |= DYNAMIC_OBJECT_FLAG_INFINITE_MASS;
    InvalidateCollisions();
}

void DynamicObject::UpdateWorldSpaceInertialTensor()
{
    const Mat33& rotation = m_frame.m_m33Rotation;
    m_m33WorldInertia = rotation.GetTranspose() * m_m33BodyInertia * rotation;
    m_m33InverseWorldInertia = InverseOfInertia(m_m33WorldInertia);
    // A tensor far from round loses its smallest moment to rounding once turned: then the body inverse, turned.
    if (!IsFinite(m_m33InverseWorldInertia))
        m_m33InverseWorldInertia = rotation.GetTranspose() * m_m33InverseBodyInertia * rotation;
}
} // namespace KQ
