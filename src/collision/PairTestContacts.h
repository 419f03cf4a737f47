// PairTestContacts.h
//
// The records the pair tests hand off: each starts cleared, and only the fields the pair-test contract names are
// filled; the hand-off then sets the shapes. Shape and polygon contacts carry their normal from B's surface
// towards A; line-list contacts point from A towards B and carry the fraction of the line as their depth.
#pragma once
#include "kq/collision/PairTest.h"

namespace KQ
{
// time: 0 in the static phase, the fraction of the step at first touch in the swept phase; depth: the penetration
// in the static phase, 0 in the swept phase.
inline Collision MakeShapeContact(const Vec3& position, const Vec3& normal, float time, float depth)
{
    Collision contact;          // constructed cleared
    contact.v3Position = position;
    contact.v3Normal = normal;
    contact.nFlags = COLLISION_TYPE_SHAPE;
    contact.fTime = time;
    contact.fIntersectingDepth = depth;
    return contact;
}

// fraction: how far along the line, from its start, the hit lies. The attributes are in the test's own order
// (object A, object B); a swapped hand-off exchanges them.
inline Collision MakeLineContact(const Vec3& position, const Vec3& normal, float fraction, unsigned int attributeA,
                                 unsigned int attributeB)
{
    Collision contact;          // constructed cleared
    contact.v3Position = position;
    contact.v3Normal = normal;
    contact.nFlags = COLLISION_TYPE_LINE;
    contact.fIntersectingDepth = fraction;
    contact.nAttributeA = attributeA;
    contact.nAttributeB = attributeB;
    return contact;
}
} // namespace KQ
