// FlatCollisionObjectCapsule.cpp
//
// The flat capsule: its life, its two end points and radius.
#include "flat/FlatSegmentShapes.h"

KQ::CollisionObjectCapsule* CollisionObjectCapsuleCreateNew()
{
    return KQ::CollisionObjectCapsule::CreateNew();
}

void CollisionObjectCapsuleRelease(KQ::CollisionObjectCapsule** handle)
{
    KQ::Flat::ReleaseHandle(handle);
}

void CollisionObjectCapsuleInitialise(KQ::CollisionObjectCapsule* capsule, float x0, float y0, float z0, float x1,
                                      float y1, float z1, float radius)
{
    KQ::Flat::InitialiseSegmentShape(capsule, x0, y0, z0, x1, y1, z1, radius);
}

void CollisionObjectCapsuleV3Initialise(KQ::CollisionObjectCapsule* capsule, const KQ::Vec3* p0,
                                        const KQ::Vec3* p1, float radius)
{
    KQ::Flat::V3InitialiseSegmentShape(capsule, p0, p1, radius);
}

void CollisionObjectCapsuleGetPointA(KQ::CollisionObjectCapsule* capsule, float* x, float* y, float* z)
{
    KQ::Flat::GetSegmentPointA(capsule, x, y, z);
}

void CollisionObjectCapsuleV3GetPointA(KQ::CollisionObjectCapsule* capsule, KQ::Vec3* p0)
{
    KQ::Flat::V3GetSegmentPointA(capsule, p0);
}

void CollisionObjectCapsuleGetPointB(KQ::CollisionObjectCapsule* capsule, float* x, float* y, float* z)
{
    KQ::Flat::GetSegmentPointB(capsule, x, y, z);
}

void CollisionObjectCapsuleV3GetPointB(KQ::CollisionObjectCapsule* capsule, KQ::Vec3* p1)
{
    KQ::Flat::V3GetSegmentPointB(capsule, p1);
}

float CollisionObjectCapsuleGetRadius(KQ::CollisionObjectCapsule* capsule)
{
    return KQ::Flat::GetSegmentRadius(capsule);
}
