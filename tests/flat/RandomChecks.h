// RandomChecks.h
//
// The checks the random program makes after every step, shared with the tests of the faults it found: every body in
// the live world's moving list, or in its body list, has a finite frame and finite velocities.
#pragma once
#include "kq/dynamics/DynamicObject.h"
#include "kq/dynamics/Physics.h"
#include "kq/kqflat.h"
#include <cmath>

namespace FlatRandom
{
inline bool IsFiniteVector(const KQ::Vec3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

inline bool IsFiniteBody(const KQ::DynamicObject& body)
{
    const KQ::MFrame& f = body.m_frame;
    return IsFiniteVector(f.m_m33Rotation[0]) && IsFiniteVector(f.m_m33Rotation[1]) &&
           IsFiniteVector(f.m_m33Rotation[2]) && IsFiniteVector(f.m_v3Translation) &&
           IsFiniteVector(body.m_v3LinearVelocity) && IsFiniteVector(body.m_v3AngularVelocity);
}

// The first body of the moving list that is not finite, or null; null too without a live world. Counts the bodies
// checked into pChecked when given.
inline const KQ::DynamicObject* FindNonFiniteMovingBody(int* pChecked = nullptr)
{
    KQ::Physics* pWorld = pPhysics;
    if (pWorld == nullptr || pWorld != KQ::Physics::s_pPhysics)
        return nullptr;
    for (KQ::Physics::MovingListNode* pNode = pWorld->m_movingList.m_pHead; pNode; pNode = pNode->m_pNext)
    {
        if (pChecked != nullptr)
            ++*pChecked;
        if (!IsFiniteBody(*pNode->m_data))
            return pNode->m_data;
    }
    return nullptr;
}
// The first body in the live world's body list that is not finite, moving or resting, or null.
inline const KQ::DynamicObject* FindNonFiniteBody()
{
    KQ::Physics* pWorld = pPhysics;
    if (pWorld == nullptr || pWorld != KQ::Physics::s_pPhysics)
        return nullptr;
    for (KQ::Physics::DynamicObjectNode* pNode = pWorld->m_dynamicObjectList.m_pHead; pNode; pNode = pNode->m_pNext)
    {
        if (!IsFiniteBody(*pNode->m_pObject))
            return pNode->m_pObject;
    }
    return nullptr;
}
} // namespace FlatRandom
