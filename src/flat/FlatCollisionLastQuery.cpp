// FlatCollisionLastQuery.cpp
//
// The accessors of gCOLLISION, the result of the last flat line query.
#include "flat/FlatCollisionRecord.h"

using KQ::Collision;
using KQ::Flat::ValueOf;

// Reads the shared record gCOLLISION and changes nothing in it. Each new flat line query replaces
// the result, so a host must take what it needs before the next one. This function tests the flag
// for a hit; the other accessors do not call it, so the host asks it first and then reads the
// objects, joint, attributes and contact values.
int CollisionOccurred()
{
    return KQ::Flat::ToFlatBool((gCOLLISION.nFlags & KQ::COLLISION_FLAG_OCCURRED) != 0);
}

int CollisionIsObjectA()
{
    return KQ::Flat::RecordHas(&gCOLLISION, &Collision::pObjectA);
}

KQ::DynamicObject* CollisionGetObjectA()
{
    return ValueOf(&gCOLLISION, &Collision::pObjectA);
}

int CollisionIsObjectB()
{
    return KQ::Flat::RecordHas(&gCOLLISION, &Collision::pObjectB);
}

KQ::DynamicObject* CollisionGetObjectB()
{
    return ValueOf(&gCOLLISION, &Collision::pObjectB);
}

// Asked of the record as a whole, with no field named, unlike the object tests, which each name
// the pointer they look at.
int CollisionIsJoint()
{
    return KQ::Flat::RecordIsJoint(&gCOLLISION);
}

KQ::PhysicsJoint* CollisionGetJoint()
{
    return KQ::Flat::RecordJoint(&gCOLLISION);
}

// Belongs to the A side, as CollisionGetObjectA does; the B attribute goes with object B.
int CollisionGetAttributeA()
{
    return KQ::Flat::RecordAttribute(&gCOLLISION, &Collision::nAttributeA);
}

int CollisionGetAttributeB()
{
    return KQ::Flat::RecordAttribute(&gCOLLISION, &Collision::nAttributeB);
}

// Gives the flags as one number, where CollisionOccurred tests a single bit.
int CollisionGetFlags()
{
    return KQ::Flat::RecordFlags(&gCOLLISION);
}

float CollisionGetIntersectingDepth()
{
    return ValueOf(&gCOLLISION, &Collision::fIntersectingDepth);
}

float CollisionGetRestitution()
{
    return ValueOf(&gCOLLISION, &Collision::fRestitution);
}

float CollisionGetFrictionCoefficient()
{
    return ValueOf(&gCOLLISION, &Collision::fFrictionCoefficient);
}

float CollisionGetImpulse()
{
    return ValueOf(&gCOLLISION, &Collision::fImpulse);
}

float CollisionGetTime()
{
    return ValueOf(&gCOLLISION, &Collision::fTime);
}

void CollisionGetPosition(float* x, float* y, float* z)
{
    KQ::Flat::WriteRecordVec3(&gCOLLISION, &Collision::v3Position, x, y, z);
}

// Same field as the three-float form, delivered as one Vec3.
void CollisionV3GetPosition(KQ::Vec3* position)
{
    KQ::Flat::WriteRecordV3(&gCOLLISION, &Collision::v3Position, position);
}

void CollisionGetNormal(float* x, float* y, float* z)
{
    KQ::Flat::WriteRecordVec3(&gCOLLISION, &Collision::v3Normal, x, y, z);
}

void CollisionV3GetNormal(KQ::Vec3* normal)
{
    KQ::Flat::WriteRecordV3(&gCOLLISION, &Collision::v3Normal, normal);
}
