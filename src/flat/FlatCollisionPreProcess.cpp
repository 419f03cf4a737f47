// FlatCollisionPreProcess.cpp
//
// The accessors of the record handed to the pre-process callback, valid only during that callback. A null record
// reads as zero.
#include "flat/FlatCollisionRecord.h"

using KQ::Collision;
using KQ::Flat::ValueOf;

// Reads a contact record for the pre-process callback, including the restitution and friction
// coefficient it carries. A host can loop from the first record until this function gives null,
// and passing null again still gives null. All accessors here only read; none changes the record.
KQ::Collision* PreCollisionGetNext(KQ::Collision* c)
{
    return ValueOf(c, &Collision::pNext);
}

int PreCollisionIsObjectA(KQ::Collision* c)
{
    // The answer is exactly 1 or 0, from whether the body pointer is set.
    return KQ::Flat::RecordHas(c, &Collision::pObjectA);
}

KQ::DynamicObject* PreCollisionGetObjectA(KQ::Collision* c)
{
    return ValueOf(c, &Collision::pObjectA);
}

int PreCollisionIsObjectB(KQ::Collision* c)
{
    return KQ::Flat::RecordHas(c, &Collision::pObjectB);
}

KQ::DynamicObject* PreCollisionGetObjectB(KQ::Collision* c)
{
    return ValueOf(c, &Collision::pObjectB);
}

int PreCollisionIsJoint(KQ::Collision* c)
{
    // For a joint row, ask this before treating pCollisionObjectA as a shape: under either joint
    // flag that member holds the joint.
    return KQ::Flat::RecordIsJoint(c);
}

KQ::PhysicsJoint* PreCollisionGetJoint(KQ::Collision* c)
{
    return KQ::Flat::RecordJoint(c);
}

int PreCollisionGetAttributeA(KQ::Collision* c)
{
    return KQ::Flat::RecordAttribute(c, &Collision::nAttributeA);
}

int PreCollisionGetAttributeB(KQ::Collision* c)
{
    return KQ::Flat::RecordAttribute(c, &Collision::nAttributeB);
}

int PreCollisionGetFlags(KQ::Collision* c)
{
    // The flag bits are kept in the conversion to int, so a host can test them with masks.
    return KQ::Flat::RecordFlags(c);
}

float PreCollisionGetIntersectingDepth(KQ::Collision* c)
{
    return ValueOf(c, &Collision::fIntersectingDepth);
}

float PreCollisionGetRestitution(KQ::Collision* c)
{
    // Zero is a valid restitution and also what a null record gives, so test the record itself to
    // tell them apart.
    return ValueOf(c, &Collision::fRestitution);
}

float PreCollisionGetFrictionCoefficient(KQ::Collision* c)
{
    return ValueOf(c, &Collision::fFrictionCoefficient);
}

void PreCollisionGetPosition(KQ::Collision* c, float* x, float* y, float* z)
{
    KQ::Flat::WriteRecordVec3(c, &Collision::v3Position, x, y, z);
}

void PreCollisionV3GetPosition(KQ::Collision* c, KQ::Vec3* position)
{
    KQ::Flat::WriteRecordV3(c, &Collision::v3Position, position);
}

void PreCollisionGetNormal(KQ::Collision* c, float* x, float* y, float* z)
{
    KQ::Flat::WriteRecordVec3(c, &Collision::v3Normal, x, y, z);
}

void PreCollisionV3GetNormal(KQ::Collision* c, KQ::Vec3* normal)
{
    // Copies the normal whole, where the plain form above sends only x, y and z through gV3.
    KQ::Flat::WriteRecordV3(c, &Collision::v3Normal, normal);
}
