// CollisionObjectCylinder.cpp
#include "kq/collision/CollisionObjectCylinder.h"
#include "collision/RoundShapes.h"
#include "kq/maths/Geometry.h"
#include "maths/Construct.h"

namespace KQ
{
namespace
{
// A cap is hit where the segment crosses its plane strictly from the outer side to the inner side, strictly
// inside the rim; the crossing point, at fraction f of the segment, is a candidate.
bool CrossCap(const Vec3& start, const Vec3& end, const Vec3& centre, const Vec3& inward, float radius, Vec3& hit)
{
    const float startSide = Dot(start - centre, inward);
    const float endSide = Dot(end - centre, inward);
    if (!(startSide < 0.0f && endSide > 0.0f))
        return false;
    const float f = startSide / (startSide - endSide);
    hit = start + (end - start) * f;
    return DistanceSqrd(hit, centre) < radius * radius;
}
} // namespace

CollisionObjectCylinder* CollisionObjectCylinder::CreateNew()
{
    return ConstructNew<CollisionObjectCylinder>();
}

CollisionObjectCylinder::CollisionObjectCylinder()
    : CollisionObjectSimple(COLLISION_OBJECT_TYPE_CYLINDER), fRadius(0.0f), v3PointA(), v3PointB()
{
}

CollisionObjectCylinder::~CollisionObjectCylinder()
{
    Finalise();
}

void CollisionObjectCylinder::Initialise(const Vec3& pointA, const Vec3& pointB, float radius)
{
    v3PointA = pointA;
    v3PointB = pointB;
    fRadius = radius;
    UpdateBaseBox();
}

void CollisionObjectCylinder::Finalise()
{
    v3PointA = Vec3();
    v3PointB = Vec3();
    fRadius = 0.0f;
    UpdateBaseBox();
}

bool CollisionObjectCylinder::TestLineForCollision(const Vec3& start, const Vec3& unitDirection, float length,
                                                   Collision& collision) const
{
    const Vec3 end = start + unitDirection * length;
    const Vec3 w = v3PointB - v3PointA;
    bool taken = false;
    Vec3 hit;
    // A zero axis has no caps: neither side test can see a strict crossing of it, and no normal is formed.
    if (CrossCap(start, end, v3PointB, -w, fRadius, hit))
        taken |= TakeLineHit(start, unitDirection, length, hit, GetNormalised(w), *this, collision);
    if (CrossCap(start, end, v3PointA, w, fRadius, hit))
        taken |= TakeLineHit(start, unitDirection, length, hit, -GetNormalised(w), *this, collision);
    float time = 0.0f;
    Vec3 axisPoint;
    Vec3 normal;
    if (Geometry::TestSphereMovementAgainstLine(start, end, v3PointA, v3PointB, fRadius, time, axisPoint, normal))
        taken |= TakeLineHit(start, unitDirection, length, axisPoint + normal * fRadius, normal, *this, collision);
    return taken;
}

AABB CollisionObjectCylinder::CalculateBoundingBox() const
{
    Vec3 a;
    GetShapeAxis(v3PointA, v3PointB, a);
    AABB box;
    box.InitialiseToFit2Points(v3PointA, v3PointB);
    // The extents of a cap disc at right angles to the axis.
    box.m_v3HalfExtent += Vec3(fRadius * sqrtf(a.y * a.y + a.z * a.z), fRadius * sqrtf(a.x * a.x + a.z * a.z),
                               fRadius * sqrtf(a.x * a.x + a.y * a.y));
    return box;
}

void CollisionObjectCylinder::CalculateMass(float density, float& mass, Vec3& centreOfMass, Mat33& inertia) const
{
    Vec3 axis;
    const float length = GetShapeAxis(v3PointA, v3PointB, axis);
    const float radiusSq = fRadius * fRadius;
    mass = density * k_fPI * length * radiusSq;
    centreOfMass = (v3PointA + v3PointB) * 0.5f;
    const float transverse = (0.25f * radiusSq + k_fOneTwelfth * length * length) * mass;
    inertia = RotateAxialInertia(axis, transverse, 0.5f * mass * radiusSq);
}
} // namespace KQ
