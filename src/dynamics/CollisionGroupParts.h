// CollisionGroupParts.h
//
// What the collision group manager's source files share, and the world's contact intake with them: the body tests
// that decide membership and fixed sides, the contact's cached responses, its A/B bits and the length of its chain.
#pragma once
#include "kq/dynamics/CollisionGroupMgr.h"
#include "kq/dynamics/DynamicObject.h"
#include "dynamics/PoolLinks.h"

namespace KQ
{
inline bool HoldsMovingListNode(const DynamicObject& body)
{
    return body.m_pMovingListNode != nullptr;
}

// A body that may join a group: in the moving list, neither movement-disabled nor of infinite mass.
inline bool IsFreeBody(const DynamicObject& body)
{
    return (body.m_nFlags & (DynamicObject::DYNAMIC_OBJECT_FLAG_IN_MOVING_LIST |
                             DynamicObject::DYNAMIC_OBJECT_FLAG_MOVEMENT_DISABLED |
                             DynamicObject::DYNAMIC_OBJECT_FLAG_INFINITE_MASS)) ==
           DynamicObject::DYNAMIC_OBJECT_FLAG_IN_MOVING_LIST;
}

inline bool IsMovementDisabledOrInfinite(const DynamicObject& body)
{
    return (body.m_nFlags & (DynamicObject::DYNAMIC_OBJECT_FLAG_MOVEMENT_DISABLED |
                             DynamicObject::DYNAMIC_OBJECT_FLAG_INFINITE_MASS)) != 0;
}

inline bool IsGhostPair(const DynamicObjectPair& pair)
{
    return ((pair.m_pObjectA->m_nFlags | pair.m_pObjectB->m_nFlags) & DynamicObject::DYNAMIC_OBJECT_FLAG_GHOST) != 0;
}

// The eight floats the impulse functions cache on a contact, dropped when the contact is turned round or carried into
// a new step.
inline void ClearResponses(Collision& collision)
{
    for (int i = 0; i < 3; ++i)
    {
        collision.fAngularResponseA[i] = 0.0f;
        collision.fAngularResponseB[i] = 0.0f;
    }
    collision.fNormalResponseA = 0.0f;
    collision.fNormalResponseB = 0.0f;
}

// Rows made by joints carry the joint in pCollisionObjectA, where the end of the step looks for it to break it.
constexpr unsigned int k_nJointRowFlags = COLLISION_FLAG_JOINT | COLLISION_FLAG_JOINT_LIMIT | COLLISION_FLAG_ANGULAR_ONLY;

// The flag word with the two bits exchanged: bitA set where bitB was, and the reverse.
inline unsigned int ExchangeBits(unsigned int flags, unsigned int bitA, unsigned int bitB)
{
    const unsigned int kept = flags & ~(bitA | bitB);
    return kept | ((flags & bitA) ? bitB : 0u) | ((flags & bitB) ? bitA : 0u);
}

// The points chained after the contact.
inline int CountChainedPoints(const Collision& collision)
{
    int count = 0;
    for (const Collision* pPoint = collision.pNext; pPoint; pPoint = pPoint->pNext)
        ++count;
    return count;
}
} // namespace KQ
