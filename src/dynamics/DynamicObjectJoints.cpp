// DynamicObjectJoints.cpp
//
// A body's side of its joints: the joints it owns (it is their body A) in m_jointList, and one node in
// m_referencingJoints for each joint of another body whose body B it is.
#include "kq/dynamics/DynamicObject.h"
#include "kq/dynamics/PhysicsJoint.h"

namespace KQ
{
void DynamicObject::ResetJointAngles()
{
    for (PhysicsJoint* pJoint = m_jointList.m_pHead; pJoint; pJoint = pJoint->m_pNext)
        pJoint->m_currentAngles = EulerAngles();
    for (JointReference* pNode = m_referencingJoints.m_pHead; pNode; pNode = pNode->m_pNext)
        pNode->m_pJoint->m_currentAngles = EulerAngles();
}

// Every joint still owned is destroyed and every referencing node freed. Removing the joints from their partners
// first (RemoveAllJoints) comes with the joint operations (issue 16).
void DynamicObject::FinaliseJoints()
{
    m_jointList.Clear();
    JointReference* pNode = m_referencingJoints.m_pHead;
    while (pNode)
    {
        JointReference* pNext = pNode->m_pNext;
        MemoryMgr::Free(pNode);
        pNode = pNext;
    }
    m_referencingJoints.m_pHead = nullptr;
    m_referencingJoints.m_pTail = nullptr;
}
} // namespace KQ
