// FlatCollisionObjectSphere.cpp
//
// The flat sphere: its life, its centre and radius.
#include "flat/FlatHandleRules.h"

using KQ::CollisionObjectSphere;
using KQ::Flat::FieldOf;
using KQ::Vec3;

// Exposes a sphere as a centre and a radius, set together and read back separately. The
// initialisers do nothing for a null sphere, and the getters read it as zero.
KQ::CollisionObjectSphere* CollisionObjectSphereCreateNew()
{
    return CollisionObjectSphere::CreateNew();
}

void CollisionObjectSphereRelease(KQ::CollisionObjectSphere** handle)
{
    KQ::Flat::ReleaseHandle(handle);
}

void CollisionObjectSphereInitialise(KQ::CollisionObjectSphere* sphere, float cx, float cy, float cz, float radius)
{
    if (sphere != nullptr)
        sphere->Initialise(Vec3(cx, cy, cz), radius);
}

void CollisionObjectSphereV3Initialise(KQ::CollisionObjectSphere* sphere, const KQ::Vec3* centre, float radius)
{
    // The host's vector goes to the class by dereference, so it must exist whenever the sphere
    // does.
    if (sphere != nullptr)
        sphere->Initialise(*centre, radius);
}

void CollisionObjectSphereGetPoint(KQ::CollisionObjectSphere* sphere, float* x, float* y, float* z)
{
    // A successful read also leaves the centre in gV3, replacing an earlier result there.
    KQ::Flat::WritePlainVec3OrZero(FieldOf(sphere, &CollisionObjectSphere::v3Point), x, y, z);
}

void CollisionObjectSphereV3GetPoint(KQ::CollisionObjectSphere* sphere, KQ::Vec3* centre)
{
    // Hands out the whole vector, fourth float included.
    KQ::Flat::WriteV3OrZero(FieldOf(sphere, &CollisionObjectSphere::v3Point), centre);
}

float CollisionObjectSphereGetRadius(KQ::CollisionObjectSphere* sphere)
{
    // Zero can mean a null sphere as well as a radius of 0.
    return KQ::Flat::ValueOf(sphere, &CollisionObjectSphere::fRadius);
}
