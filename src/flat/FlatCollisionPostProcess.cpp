// FlatCollisionPostProcess.cpp
//
// The accessors of the record handed to the post-process callback, valid only during that callback; its next
// points are walked with PhysicsPostCollisionGetNext up to null. A null record reads as zero.
#include "flat/FlatCollisionRecord.h"

using KQ::Collision;
using KQ::Flat::ValueOf;

// Reads a contact record field by field for the post-process callback. Each accessor names a
// member and leaves the null test to the shared readers, so no accessor dereferences the record
// itself. Joint rows need care: their flags say that the record belongs to a joint.
KQ::Collision* PhysicsPostCollisionGetNext(KQ::Collision* c)
{
    return ValueOf(c, &Collision::pNext);
}

int PostCollisionIsObjectA(KQ::Collision* c)
{
    return KQ::Flat::RecordHas(c, &Collision::pObjectA);
}

KQ::DynamicObject* PostCollisionGetObjectA(KQ::Collision* c)
{
    return ValueOf(c, &Collision::pObjectA);
}

int PostCollisionIsObjectB(KQ::Collision* c)
{
    return KQ::Flat::RecordHas(c, &Collision::pObjectB);
}

KQ::DynamicObject* PostCollisionGetObjectB(KQ::Collision* c)
{
    return ValueOf(c, &Collision::pObjectB);
}

int PostCollisionIsJoint(KQ::Collision* c)
{
    // Gives 1 only if a joint flag is set and the record's pCollisionObjectA is not null; either
    // of the two flags is enough.
    return KQ::Flat::RecordIsJoint(c);
}

KQ::PhysicsJoint* PostCollisionGetJoint(KQ::Collision* c)
{
    // The flags are tested first, so an ordinary contact gives null and its pCollisionObjectA is
    // never taken for a joint.
    return KQ::Flat::RecordJoint(c);
}

int PostCollisionGetAttributeA(KQ::Collision* c)
{
    // The stored attribute is unsigned and only changes type here, so 0xFFFFFFFF reaches the host
    // as -1.
    return KQ::Flat::RecordAttribute(c, &Collision::nAttributeA);
}

int PostCollisionGetAttributeB(KQ::Collision* c)
{
    return KQ::Flat::RecordAttribute(c, &Collision::nAttributeB);
}

int PostCollisionGetFlags(KQ::Collision* c)
{
    return KQ::Flat::RecordFlags(c);
}

float PostCollisionGetIntersectingDepth(KQ::Collision* c)
{
    return ValueOf(c, &Collision::fIntersectingDepth);
}

float PostCollisionGetImpulse(KQ::Collision* c)
{
    return ValueOf(c, &Collision::fImpulse);
}

void PostCollisionGetPosition(KQ::Collision* c, float* x, float* y, float* z)
{
    // Passes through gV3, so reading the normal next replaces the position there.
    KQ::Flat::WriteRecordVec3(c, &Collision::v3Position, x, y, z);
}

void PostCollisionV3GetPosition(KQ::Collision* c, KQ::Vec3* position)
{
    KQ::Flat::WriteRecordV3(c, &Collision::v3Position, position);
}

void PostCollisionGetNormal(KQ::Collision* c, float* x, float* y, float* z)
{
    KQ::Flat::WriteRecordVec3(c, &Collision::v3Normal, x, y, z);
}

void PostCollisionV3GetNormal(KQ::Collision* c, KQ::Vec3* normal)
{
    KQ::Flat::WriteRecordV3(c, &Collision::v3Normal, normal);
}
