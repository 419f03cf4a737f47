// FlatCollisionObjectCylinder.cpp
//
// The flat cylinder: its life, its two end points and radius. Each getter reads the cylinder's own field.
#include "flat/FlatSegmentShapes.h"

using KQ::CollisionObjectCylinder;
using KQ::Flat::FieldOf;

// Exposes a cylinder as two end points and a radius, set together by one call and read back one at
// a time. Both initialisers pass the cylinder untested to the segment-shape helpers. The getters
// name a field by member pointer and let the shared helpers do the reading, so a null cylinder
// reads as zero.
KQ::CollisionObjectCylinder* CollisionObjectCylinderCreateNew()
{
    return CollisionObjectCylinder::CreateNew();
}

void CollisionObjectCylinderRelease(KQ::CollisionObjectCylinder** handle)
{
    KQ::Flat::ReleaseHandle(handle);
}

void CollisionObjectCylinderInitialise(KQ::CollisionObjectCylinder* cylinder, float x0, float y0, float z0, float x1,
                                       float y1, float z1, float radius)
{
    KQ::Flat::InitialiseSegmentShape(cylinder, x0, y0, z0, x1, y1, z1, radius);
}

void CollisionObjectCylinderV3Initialise(KQ::CollisionObjectCylinder* cylinder, const KQ::Vec3* p0,
                                         const KQ::Vec3* p1, float radius)
{
    KQ::Flat::V3InitialiseSegmentShape(cylinder, p0, p1, radius);
}

void CollisionObjectCylinderGetPointA(KQ::CollisionObjectCylinder* cylinder, float* x, float* y, float* z)
{
    // The point passes through gV3 before its three floats are written out, so gV3 holds it
    // afterwards. A null cylinder writes zeros and leaves gV3 alone.
    KQ::Flat::WritePlainVec3OrZero(FieldOf(cylinder, &CollisionObjectCylinder::v3PointA), x, y, z);
}

void CollisionObjectCylinderV3GetPointA(KQ::CollisionObjectCylinder* cylinder, KQ::Vec3* p0)
{
    // The vector is written whole, fourth float included, where the plain form hands out x, y and
    // z only.
    KQ::Flat::WriteV3OrZero(FieldOf(cylinder, &CollisionObjectCylinder::v3PointA), p0);
}

void CollisionObjectCylinderGetPointB(KQ::CollisionObjectCylinder* cylinder, float* x, float* y, float* z)
{
    KQ::Flat::WritePlainVec3OrZero(FieldOf(cylinder, &CollisionObjectCylinder::v3PointB), x, y, z);
}

void CollisionObjectCylinderV3GetPointB(KQ::CollisionObjectCylinder* cylinder, KQ::Vec3* p1)
{
    KQ::Flat::WriteV3OrZero(FieldOf(cylinder, &CollisionObjectCylinder::v3PointB), p1);
}

float CollisionObjectCylinderGetRadius(KQ::CollisionObjectCylinder* cylinder)
{
    // A null cylinder gives 0, the same answer as a stored radius of 0.
    return KQ::Flat::ValueOf(cylinder, &CollisionObjectCylinder::fRadius);
}
