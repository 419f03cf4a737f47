// DynamicObjectJoints.cpp
//
// A body's side of its joints: the joints it owns (it is their body A) in m_jointList, and one node in
// m_referencingJoints for each joint of another body whose body B it is. Both lists are singly linked with a tail,
// new entries going to the tail. A joint is created and destroyed only through its owner; the node on B's side
// lives exactly as long as the joint.
#include "kq/dynamics/DynamicObject.h"
#include "kq/dynamics/PhysicsJoint.h"
#include "kq/dynamics/Physics.h"
#include "maths/Construct.h"
#include <initializer_list>

namespace KQ
{
namespace
{
// Unlinks the first element of a singly linked list with head and tail that match accepts; the tail follows
// when it was the last. Returns the element, or null when none matched.
template <class Element, class Match>
Element* UnlinkFirst(Element*& pHead, Element*& pTail, Match match)
{
    Element* pPrevious = nullptr;
    for (Element* pElement = pHead; pElement; pPrevious = pElement, pElement = pElement->m_pNext)
    {
        if (!match(*pElement))
            continue;
        (pPrevious ? pPrevious->m_pNext : pHead) = pElement->m_pNext;
        if (pTail == pElement)
            pTail = pPrevious;
        pElement->m_pNext = nullptr;
        return pElement;
    }
    return nullptr;
}

// The world a joint's removal waits for: the busy world that holds either body. While it is busy its step may be
// walking the bodies' joint lists or reading the joint's stored rows, from inside whose callbacks the removal came.
Physics* BusyWorldOf(const PhysicsJoint& joint)
{
    for (const DynamicObject* pBody : { joint.m_pObjectA, joint.m_pObjectB })
    {
        Physics* pWorld = pBody && pBody->m_bInWorld ? pBody->GetPhysics() : nullptr;
        if (pWorld && pWorld->IsBusy())
            return pWorld;
    }
    return nullptr;
}
} // namespace

// Both blocks are taken before anything is linked, so that a refused second block (B's node) leaves both bodies as
// they were: the joint is destroyed again and null returned.
PhysicsJoint* DynamicObject::AddJoint(DynamicObject* pOther)
{
    if (pOther == this)
        return nullptr;             // a joint of a body with itself would hold nothing and unlink twice
    PhysicsJoint* pJoint = ConstructNew<PhysicsJoint>();
    if (!pJoint)
        return nullptr;
    JointReference* pNode = nullptr;
    if (pOther)
    {
        pNode = static_cast<JointReference*>(MemoryMgr::Alloc(static_cast<unsigned>(sizeof(JointReference)), 16));
        if (!pNode)
        {
            DestroyAndFree(pJoint);
            return nullptr;
        }
    }
    m_jointList.Append(pJoint);
    if (pNode)
    {
        pNode->m_pJoint = pJoint;
        pNode->m_pNext = nullptr;
        JointReferenceList& references = pOther->m_referencingJoints;
        (references.m_pTail ? references.m_pTail->m_pNext : references.m_pHead) = pNode;
        references.m_pTail = pNode;
    }
    pJoint->Initialise(this, pOther);
    InvalidateCollisions();
    return pJoint;
}

void DynamicObject::RemoveJoint(PhysicsJoint* pJoint)
{
    if (!pJoint || pJoint->m_pObjectA != this)
        return;
    if (Physics* pWorld = BusyWorldOf(*pJoint))
    {
        pWorld->RemoveJointWhenIdle(*pJoint);
        return;
    }
    RemoveJointNow(pJoint);
}

void DynamicObject::RemoveJointNow(PhysicsJoint* pJoint)
{
    if (!pJoint || pJoint->m_pObjectA != this)
        return;
    if (DynamicObject* pOther = pJoint->m_pObjectB)
    {
        JointReferenceList& references = pOther->m_referencingJoints;
        JointReference* pNode = UnlinkFirst(references.m_pHead, references.m_pTail,
                                            [pJoint](const JointReference& node) { return node.m_pJoint == pJoint; });
        if (pNode)
        {
            MemoryMgr::Free(pNode);
            pOther->InvalidateCollisions();
        }
    }
    PhysicsJoint* pOwned = UnlinkFirst(m_jointList.m_pHead, m_jointList.m_pTail,
                                       [pJoint](const PhysicsJoint& joint) { return &joint == pJoint; });
    DestroyAndFree(pOwned);
    InvalidateCollisions();
}

void DynamicObject::RemoveAllJoints()
{
    RemoveAllJointsBy(&DynamicObject::RemoveJoint);
}

// Each next is read before its joint goes: the removal frees the joint and, for the second list, this body's node.
void DynamicObject::RemoveAllJointsBy(void (DynamicObject::*remove)(PhysicsJoint*))
{
    PhysicsJoint* pJoint = m_jointList.m_pHead;
    while (pJoint)
    {
        PhysicsJoint* pNext = pJoint->m_pNext;
        (this->*remove)(pJoint);
        pJoint = pNext;
    }
    JointReference* pNode = m_referencingJoints.m_pHead;
    while (pNode)
    {
        JointReference* pNext = pNode->m_pNext;
        PhysicsJoint* pReferenced = pNode->m_pJoint;
        if (pReferenced->m_pObjectA)
            (pReferenced->m_pObjectA->*remove)(pReferenced);
        pNode = pNext;
    }
    InvalidateCollisions();
}

void DynamicObject::RemoveJointsToObject(DynamicObject* pOther)
{
    PhysicsJoint* pJoint = m_jointList.m_pHead;
    while (pJoint)
    {
        PhysicsJoint* pNext = pJoint->m_pNext;
        if (pJoint->m_pObjectB == pOther)
            RemoveJoint(pJoint);
        pJoint = pNext;
    }
    if (!pOther)
        return;
    pJoint = pOther->m_jointList.m_pHead;
    while (pJoint)
    {
        PhysicsJoint* pNext = pJoint->m_pNext;
        if (pJoint->m_pObjectB == this)
            pOther->RemoveJoint(pJoint);
        pJoint = pNext;
    }
}

// Partners with COLLISION_DISABLED_BETWEEN_OBJECTS take the stamp, so that the box query passes them over. A broken
// joint still keeps its bodies apart: only the flag is read.
void DynamicObject::StampJointedObjects(int stamp)
{
    for (PhysicsJoint* pJoint = m_jointList.m_pHead; pJoint; pJoint = pJoint->m_pNext)
    {
        if ((pJoint->m_nFlags & PhysicsJoint::PHYSICS_JOINT_FLAG_COLLISION_DISABLED_BETWEEN_OBJECTS) &&
            pJoint->m_pObjectB)
            pJoint->m_pObjectB->m_nQueryStamp = stamp;
    }
    for (JointReference* pNode = m_referencingJoints.m_pHead; pNode; pNode = pNode->m_pNext)
    {
        const PhysicsJoint* pJoint = pNode->m_pJoint;
        if ((pJoint->m_nFlags & PhysicsJoint::PHYSICS_JOINT_FLAG_COLLISION_DISABLED_BETWEEN_OBJECTS) &&
            pJoint->m_pObjectA)
            pJoint->m_pObjectA->m_nQueryStamp = stamp;
    }
}

// Partners in the world that rest are woken, not forced: a full moving list leaves them resting.
void DynamicObject::AddAllJointConnectedObjectToMovingList()
{
    for (PhysicsJoint* pJoint = m_jointList.m_pHead; pJoint; pJoint = pJoint->m_pNext)
    {
        DynamicObject* pOther = pJoint->m_pObjectB;
        if (pOther && pOther->m_bInWorld && !pOther->m_pMovingListNode)
            pOther->SetToMoving(0);
    }
    for (JointReference* pNode = m_referencingJoints.m_pHead; pNode; pNode = pNode->m_pNext)
    {
        DynamicObject* pOwner = pNode->m_pJoint->m_pObjectA;
        if (pOwner && pOwner->m_bInWorld && !pOwner->m_pMovingListNode)
            pOwner->SetToMoving(0);
    }
}

void DynamicObject::ResetJointAngles()
{
    for (PhysicsJoint* pJoint = m_jointList.m_pHead; pJoint; pJoint = pJoint->m_pNext)
        pJoint->m_currentAngles = EulerAngles();
    for (JointReference* pNode = m_referencingJoints.m_pHead; pNode; pNode = pNode->m_pNext)
        pNode->m_pJoint->m_currentAngles = EulerAngles();
}

// Every joint goes from both sides, so that no partner keeps a node or a joint naming this body. What remains
// after that (nothing, when the lists were only changed through these operations) is destroyed and freed.
// A body finalised or destroyed lets go of its joints at once, busy world or not: it is outside any world (or in
// the world's own finalising), so none of its joints has rows, and whatever remains of it is gone after this.
void DynamicObject::FinaliseJoints()
{
    RemoveAllJointsBy(&DynamicObject::RemoveJointNow);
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
