// CollisionObjectSphere.cpp
#include "kq/collision/CollisionObjectSphere.h"
#include "collision/RoundShapes.h"
#include "kq/maths/Geometry.h"
#include "maths/Construct.h"

namespace KQ
{
// A ball given by a centre and a radius, from which the line test, the box and the mass are worked
// out afresh at each call. Initialise and Finalise store both values before calling UpdateBaseBox,
// because the box depends on them.
CollisionObjectSphere* CollisionObjectSphere::CreateNew()
{
    return ConstructNew<CollisionObjectSphere>();
}

CollisionObjectSphere::CollisionObjectSphere()
    : CollisionObjectSimple(COLLISION_OBJECT_TYPE_SPHERE), fRadius(0.0f), v3Point()
{
}

CollisionObjectSphere::~CollisionObjectSphere()
{
    Finalise();
}

void CollisionObjectSphere::Initialise(const Vec3& point, float radius)
{
    v3Point = point;
    fRadius = radius;
    UpdateBaseBox();
}

void CollisionObjectSphere::Finalise()
{
    v3Point = Vec3();
    fRadius = 0.0f;
    UpdateBaseBox();
}

bool CollisionObjectSphere::TestLineForCollision(const Vec3& start, const Vec3& unitDirection, float length,
                                                 Collision& collision) const
{
    // The geometry test takes the two ends of a segment, not a direction and a length.
    const Vec3 end = start + unitDirection * length;
    float time = 0.0f;
    Vec3 hit;
    Vec3 normal;
    if (!Geometry::TestPointMovementAgainstSphere(start, end, v3Point, fRadius, time, hit, normal))
        return false;
    // Touching the ball is not enough to return true: TakeLineHit has the last word on the hit.
    return TakeLineHit(start, unitDirection, length, hit, normal, *this, collision);
}

AABB CollisionObjectSphere::CalculateBoundingBox() const
{
    return AABB(v3Point, Vec3(fRadius, fRadius, fRadius));
}

void CollisionObjectSphere::CalculateMass(float density, float& mass, Vec3& centreOfMass, Mat33& inertia) const
{
    mass = density * k_fSphereVolumeFactor * fRadius * fRadius * fRadius;
    centreOfMass = v3Point;
    // Two fifths of mass times radius squared, the same about every axis through the centre, so no
    // rotation is needed: mass 10 and radius 2 give 16.
    const float moment = 0.4f * mass * fRadius * fRadius;
    inertia = Mat33(Vec3(moment, 0.0f, 0.0f), Vec3(0.0f, moment, 0.0f), Vec3(0.0f, 0.0f, moment));
}
} // namespace KQ
