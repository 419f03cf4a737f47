// FlatCollisionObjectCapsule.cpp
//
// The flat capsule: its life, its two end points and radius. Each getter reads the capsule's own field.
#include "flat/FlatSegmentShapes.h"

using KQ::CollisionObjectCapsule;
using KQ::Flat::FieldOf;

// Creates, shapes, reads and releases a capsule, which is a segment between two end points with a
// radius around it. A host creates it, gives it its shape with one of the two initialise
// functions, and releases its handle when done. Both initialisers go through helpers shared by
// segment shapes, while the getters read the fields directly.
KQ::CollisionObjectCapsule* CollisionObjectCapsuleCreateNew()
{
    return CollisionObjectCapsule::CreateNew();
}

// Takes the address of the host's handle rather than the handle, so the release rule can act on
// the host's own variable.
void CollisionObjectCapsuleRelease(KQ::CollisionObjectCapsule** handle)
{
    KQ::Flat::ReleaseHandle(handle);
}

void CollisionObjectCapsuleInitialise(KQ::CollisionObjectCapsule* capsule, float x0, float y0, float z0, float x1,
                                      float y1, float z1, float radius)
{
    KQ::Flat::InitialiseSegmentShape(capsule, x0, y0, z0, x1, y1, z1, radius);
}

// Same build as the float form, with each end point given as a Vec3.
void CollisionObjectCapsuleV3Initialise(KQ::CollisionObjectCapsule* capsule, const KQ::Vec3* p0,
                                        const KQ::Vec3* p1, float radius)
{
    KQ::Flat::V3InitialiseSegmentShape(capsule, p0, p1, radius);
}

// A zero result can also be a real end point at the origin, so it does not prove that the capsule
// is missing.
void CollisionObjectCapsuleGetPointA(KQ::CollisionObjectCapsule* capsule, float* x, float* y, float* z)
{
    KQ::Flat::WritePlainVec3OrZero(FieldOf(capsule, &CollisionObjectCapsule::v3PointA), x, y, z);
}

void CollisionObjectCapsuleV3GetPointA(KQ::CollisionObjectCapsule* capsule, KQ::Vec3* p0)
{
    KQ::Flat::WriteV3OrZero(FieldOf(capsule, &CollisionObjectCapsule::v3PointA), p0);
}

void CollisionObjectCapsuleGetPointB(KQ::CollisionObjectCapsule* capsule, float* x, float* y, float* z)
{
    KQ::Flat::WritePlainVec3OrZero(FieldOf(capsule, &CollisionObjectCapsule::v3PointB), x, y, z);
}

void CollisionObjectCapsuleV3GetPointB(KQ::CollisionObjectCapsule* capsule, KQ::Vec3* p1)
{
    KQ::Flat::WriteV3OrZero(FieldOf(capsule, &CollisionObjectCapsule::v3PointB), p1);
}

float CollisionObjectCapsuleGetRadius(KQ::CollisionObjectCapsule* capsule)
{
    return KQ::Flat::ValueOf(capsule, &CollisionObjectCapsule::fRadius);
}
