// CollisionObjectCapsule.cpp
#include "kq/collision/CollisionObjectCapsule.h"
#include "collision/RoundShapes.h"
#include "kq/maths/Geometry.h"
#include "maths/Construct.h"

namespace KQ
{
namespace
{
// An end sphere's hit counts only on its outer half, where the normal leans away from the other end; the
// inner half lies inside the capsule's side. The allowance lets a hit on the boundary circle count.
constexpr float k_fOuterHalfAllowance = 0.001f;
} // namespace

CollisionObjectCapsule* CollisionObjectCapsule::CreateNew()
{
    return ConstructNew<CollisionObjectCapsule>();
}

CollisionObjectCapsule::CollisionObjectCapsule()
    : CollisionObjectSimple(COLLISION_OBJECT_TYPE_CAPSULE), fRadius(0.0f), v3PointA(), v3PointB()
{
}

CollisionObjectCapsule::~CollisionObjectCapsule()
{
    Finalise();
}

void CollisionObjectCapsule::Initialise(const Vec3& pointA, const Vec3& pointB, float radius)
{
    v3PointA = pointA;
    v3PointB = pointB;
    fRadius = radius;
    UpdateBaseBox();
}

void CollisionObjectCapsule::Finalise()
{
    v3PointA = Vec3();
    v3PointB = Vec3();
    fRadius = 0.0f;
    UpdateBaseBox();
}

bool CollisionObjectCapsule::TestLineForCollision(const Vec3& start, const Vec3& unitDirection, float length,
                                                  Collision& collision) const
{
    const Vec3 end = start + unitDirection * length;
    bool taken = false;
    float time = 0.0f;
    Vec3 hit;
    Vec3 normal;
    if (Geometry::TestPointMovementAgainstSphere(start, end, v3PointA, fRadius, time, hit, normal) &&
        Dot(v3PointB - v3PointA, normal) < k_fOuterHalfAllowance)
        taken |= TakeLineHit(start, unitDirection, length, hit, normal, *this, collision);
    if (Geometry::TestPointMovementAgainstSphere(start, end, v3PointB, fRadius, time, hit, normal) &&
        Dot(v3PointA - v3PointB, normal) < k_fOuterHalfAllowance)
        taken |= TakeLineHit(start, unitDirection, length, hit, normal, *this, collision);
    // The side: the function gives the point of the axis nearest the entry, and the normal out from it.
    Vec3 axisPoint;
    if (Geometry::TestSphereMovementAgainstLine(start, end, v3PointA, v3PointB, fRadius, time, axisPoint, normal))
        taken |= TakeLineHit(start, unitDirection, length, axisPoint + normal * fRadius, normal, *this, collision);
    return taken;
}

AABB CollisionObjectCapsule::CalculateBoundingBox() const
{
    AABB box;
    box.InitialiseToFit2Points(v3PointA, v3PointB);
    box.m_v3HalfExtent += Vec3(fRadius, fRadius, fRadius);
    return box;
}

void CollisionObjectCapsule::CalculateMass(float density, float& mass, Vec3& centreOfMass, Mat33& inertia) const
{
    Vec3 axis;
    const float length = GetShapeAxis(v3PointA, v3PointB, axis);
    const float radiusSq = fRadius * fRadius;
    const float cylinderMass = density * k_fPI * length * radiusSq;
    const float sphereMass = density * k_fSphereVolumeFactor * radiusSq * fRadius;    // both end halves together
    mass = cylinderMass + sphereMass;
    centreOfMass = (v3PointA + v3PointB) * 0.5f;
    // The transverse moment comes from the cylinder part alone. Coincident ends leave no cylinder, and that moment
    // would be 0 about two axes, an inertia no body can invert: such a capsule is its sphere, in mass as in its
    // line test.
    const float transverse = length > 0.0f ? (0.25f * radiusSq + k_fOneTwelfth * length * length) * cylinderMass
                                           : 0.4f * sphereMass * radiusSq;
    const float axial = (0.4f * sphereMass + 0.5f * cylinderMass) * radiusSq;
    inertia = RotateAxialInertia(axis, transverse, axial);
}
} // namespace KQ
