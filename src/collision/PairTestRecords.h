// PairTestRecords.h
//
// The records of one pair test: the call data a dispatcher builds, and the contacts a test hands off. A contact
// starts cleared and only the fields of the pair-test contract are filled; the hand-off then sets the shapes.
// Shape and polygon contacts carry their normal from B's surface towards A; line-list contacts point from A
// towards B and carry the fraction of the line as their depth.
#pragma once
#include "kq/collision/PairTest.h"

namespace KQ
{
// Objects A and B null, to be set per test; the frame is left for a swapped test to set.
inline CollisionCallData MakeCallData(NewCollisionCallBack callBack, void* userData, bool moving, bool swapped)
{
    CollisionCallData callData;
    callData.m_pCallBack = callBack;
    callData.m_pUserData = userData;
    callData.m_bMoving = moving;
    callData.m_bSwapped = swapped;
    callData.m_nReserved = 0;
    callData.m_pCollisionObjectA = nullptr;
    callData.m_pCollisionObjectB = nullptr;
    return callData;
}

// type: COLLISION_TYPE_SHAPE or COLLISION_TYPE_LINE, which is all nFlags holds.
inline Collision MakeContact(unsigned int type, const Vec3& position, const Vec3& normal, float time, float depth)
{
    Collision contact;          // constructed cleared
    contact.v3Position = position;
    contact.v3Normal = normal;
    contact.nFlags = type;
    contact.fTime = time;
    contact.fIntersectingDepth = depth;
    return contact;
}

// time: 0 in the static phase, the fraction of the step at first touch in the swept phase; depth: the penetration
// in the static phase, 0 in the swept phase.
inline Collision MakeShapeContact(const Vec3& position, const Vec3& normal, float time, float depth)
{
    return MakeContact(COLLISION_TYPE_SHAPE, position, normal, time, depth);
}

// fraction: how far along the line, from its start, the hit lies. The attributes are in the test's own order
// (object A, object B); a swapped hand-off exchanges them.
inline Collision MakeLineContact(const Vec3& position, const Vec3& normal, float fraction, unsigned int attributeA,
                                 unsigned int attributeB)
{
    Collision contact = MakeContact(COLLISION_TYPE_LINE, position, normal, 0.0f, fraction);
    contact.nAttributeA = attributeA;
    contact.nAttributeB = attributeB;
    return contact;
}
} // namespace KQ
