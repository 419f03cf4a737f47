// PhysicsUpdateJointOrder.cpp
//
// The order in which a group's joints are post-constrained after the second pass: first the roots, joints held by
// something that does not move with the group (the world, an immovable or resting body, a solid side, a body of
// another group), then outward from them joint by joint, then whatever joints no root reaches. Each joint's
// PHYSICS_JOINT_FLAG_ANCHOR_A says which of its bodies the forward sweep moves; the order lives in the step's
// scratch, and a joint that finds no room is left out for this step.
#include "kq/dynamics/Physics.h"
#include "kq/dynamics/CollisionGroup.h"
#include "kq/dynamics/DynamicObject.h"
#include "kq/dynamics/PhysicsJoint.h"

namespace KQ
{
namespace
{
constexpr unsigned short k_nOrdered = PhysicsJoint::PHYSICS_JOINT_FLAG_ORDERED;
constexpr unsigned short k_nAnchorA = PhysicsJoint::PHYSICS_JOINT_FLAG_ANCHOR_A;

bool IsBroken(const PhysicsJoint& joint)
{
    return (joint.m_nFlags & PhysicsJoint::PHYSICS_JOINT_FLAG_BROKEN) != 0;
}

bool HasFlag(const PhysicsJoint& joint, unsigned short flag)
{
    return (joint.m_nFlags & flag) != 0;
}

void SetAnchorA(PhysicsJoint& joint, bool anchorA)
{
    joint.m_nFlags = static_cast<unsigned short>(anchorA ? joint.m_nFlags | k_nAnchorA : joint.m_nFlags & ~k_nAnchorA);
}

bool HasBodyFlag(const DynamicObject& body, unsigned int flag)
{
    return (body.m_nFlags & flag) != 0;
}

struct JointOrder
{
    PhysicsJoint** ppJoints;
    int nCount;
    int nRoom;

    // Marks the joint ordered and appends it; false, with nothing changed, when the order is full.
    bool Append(PhysicsJoint& joint)
    {
        if (nCount >= nRoom)
            return false;
        joint.m_nFlags = static_cast<unsigned short>(joint.m_nFlags | k_nOrdered);
        ppJoints[nCount++] = &joint;
        return true;
    }

    // Appends every joint of the body's own list (A side) or of its referencing list (B side) that is neither
    // broken nor ordered; each append sets or clears the parent's anchor flag as asked.
    void AppendOwned(DynamicObject& body, PhysicsJoint& parent, bool anchorA)
    {
        for (PhysicsJoint* pJoint = body.m_jointList.m_pHead; pJoint; pJoint = pJoint->m_pNext)
            AppendChild(*pJoint, parent, anchorA);
    }
    void AppendReferencing(DynamicObject& body, PhysicsJoint& parent, bool anchorA)
    {
        for (DynamicObject::JointReference* pRef = body.m_referencingJoints.m_pHead; pRef; pRef = pRef->m_pNext)
            AppendChild(*pRef->m_pJoint, parent, anchorA);
    }
    void AppendChild(PhysicsJoint& joint, PhysicsJoint& parent, bool anchorA)
    {
        if (!IsBroken(joint) && !HasFlag(joint, k_nOrdered) && Append(joint))
            SetAnchorA(parent, anchorA);
    }

    // Outward from the joint at index from: each listed joint, in order, appends its unordered neighbours, which
    // are met in their turn.
    void Grow(int from)
    {
        for (int i = from; i < nCount; ++i)
        {
            PhysicsJoint& joint = *ppJoints[i];
            if (IsBroken(joint))
                continue;
            AppendOwned(*joint.m_pObjectA, joint, false);
            AppendReferencing(*joint.m_pObjectA, joint, true);
            if (joint.m_pObjectB)
            {
                AppendOwned(*joint.m_pObjectB, joint, true);
                AppendReferencing(*joint.m_pObjectB, joint, false);
            }
        }
    }
};

// Places a joint the body owns when it is a root: its body B (or, failing that, its body A) does not move with
// the group, or a side is solid.
void AppendIfRoot(JointOrder& order, PhysicsJoint& joint)
{
    const DynamicObject& a = *joint.m_pObjectA;
    const DynamicObject* pB = joint.m_pObjectB;
    const bool solidA = HasFlag(joint, PhysicsJoint::PHYSICS_JOINT_FLAG_OBJECT_A_SOLID);
    const bool solidB = HasFlag(joint, PhysicsJoint::PHYSICS_JOINT_FLAG_OBJECT_B_SOLID);
    const bool infiniteA = HasBodyFlag(a, DynamicObject::DYNAMIC_OBJECT_FLAG_INFINITE_MASS);
    bool anchorA = false;
    if (!pB || HasBodyFlag(*pB, DynamicObject::DYNAMIC_OBJECT_FLAG_MOVEMENT_DISABLED) ||
        HasBodyFlag(*pB, DynamicObject::DYNAMIC_OBJECT_FLAG_INFINITE_MASS) || !pB->m_pMovingListNode)
        anchorA = infiniteA || solidA;
    else if (infiniteA)
        anchorA = true;
    else if (!a.m_pMovingListNode || solidA || solidB)
        anchorA = solidA;
    else
        return;
    if (order.Append(joint))
        SetAnchorA(joint, anchorA);
}
} // namespace

int Physics::OrderGroupJoints(CollisionGroup& group)
{
    JointOrder order = { m_ppJointOrder, 0, m_nJointOrderRoom };
    bool met = false;
    for (CollisionGroup::MemberNode* pNode = group.m_pObjectList; pNode; pNode = pNode->m_pNext)
    {
        DynamicObject& body = *pNode->m_data;
        for (PhysicsJoint* pJoint = body.m_jointList.m_pHead; pJoint; pJoint = pJoint->m_pNext)
        {
            if (IsBroken(*pJoint))
                continue;
            met = true;
            pJoint->m_nFlags = static_cast<unsigned short>(pJoint->m_nFlags & ~k_nOrdered);
            AppendIfRoot(order, *pJoint);
        }
        // A joint whose owner is outside the group holds this body from there; broken or not, the post-constraint
        // passes over a broken one.
        for (DynamicObject::JointReference* pRef = body.m_referencingJoints.m_pHead; pRef; pRef = pRef->m_pNext)
        {
            PhysicsJoint& joint = *pRef->m_pJoint;
            if (joint.m_pObjectA->m_pCollisionGroup == &group)
                continue;
            met = true;
            joint.m_nFlags = static_cast<unsigned short>(joint.m_nFlags & ~k_nOrdered);
            if (order.Append(joint))
                SetAnchorA(joint, false);
        }
    }
    if (!met)
        return 0;
    order.Grow(0);
    for (CollisionGroup::MemberNode* pNode = group.m_pObjectList; pNode; pNode = pNode->m_pNext)
    {
        for (PhysicsJoint* pJoint = pNode->m_data->m_jointList.m_pHead; pJoint; pJoint = pJoint->m_pNext)
        {
            if (IsBroken(*pJoint) || HasFlag(*pJoint, k_nOrdered))
                continue;
            const int from = order.nCount;
            if (order.Append(*pJoint))
                order.Grow(from);
        }
    }
    return order.nCount;
}
} // namespace KQ
