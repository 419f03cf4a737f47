// FlatCollisionObjectCylinder.cpp
//
// The flat cylinder: its life, its two end points and radius.
#include "flat/FlatSegmentShapes.h"

KQ::CollisionObjectCylinder* CollisionObjectCylinderCreateNew()
{
    return KQ::CollisionObjectCylinder::CreateNew();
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
    KQ::Flat::GetSegmentPointA(cylinder, x, y, z);
}

void CollisionObjectCylinderV3GetPointA(KQ::CollisionObjectCylinder* cylinder, KQ::Vec3* p0)
{
    KQ::Flat::V3GetSegmentPointA(cylinder, p0);
}

void CollisionObjectCylinderGetPointB(KQ::CollisionObjectCylinder* cylinder, float* x, float* y, float* z)
{
    KQ::Flat::GetSegmentPointB(cylinder, x, y, z);
}

void CollisionObjectCylinderV3GetPointB(KQ::CollisionObjectCylinder* cylinder, KQ::Vec3* p1)
{
    KQ::Flat::V3GetSegmentPointB(cylinder, p1);
}

float CollisionObjectCylinderGetRadius(KQ::CollisionObjectCylinder* cylinder)
{
    return KQ::Flat::GetSegmentRadius(cylinder);
}
