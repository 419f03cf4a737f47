// PhysicsUpdatePostProcess.cpp
//
// The end of a step: the host hears of every stored contact (first points only), breakable joints whose rows took
// more than their break force break, and the adds and removals the host asked for during the step are carried out.
#include "kq/dynamics/Physics.h"
#include "dynamics/GroupResolutionParts.h"
#include "dynamics/JointRows.h"
#include "kq/dynamics/CollisionGroupMgr.h"
#include <math.h>
#include "dynamics/StepTimers.h"

namespace KQ
{
void Physics::PostProcessCollisions()
{
    const StepPhaseTimer timer(STEP_PHASE_POST_PROCESS);
    EnterBusy();
    m_nFlags |= PHYSICS_FLAG_POST_PROCESSING;
    if (m_pCollisionGroupMgr)
    {
        PostProcessGroupContacts();
        // The pairs left outside groups, those of ghosts among them: reported, never examined for joints. The
        // callback is read again for every contact, as for the groups': a callback may set another, or none.
        if (m_pPostProcessCollisionCallBack)
        {
            for (DynamicObjectPairRecord* pPair = m_pCollisionGroupMgr->m_processedPairList.m_pHead; pPair;
                 pPair = pPair->m_pNext)
            {
                for (CollisionRecord* pRecord = pPair->m_data.m_pCollisionList; pRecord; pRecord = pRecord->m_pNext)
                {
                    if (m_pPostProcessCollisionCallBack)
                        m_pPostProcessCollisionCallBack(pRecord->m_data);
                }
            }
        }
    }
    m_nFlags &= ~PHYSICS_FLAG_POST_PROCESSING;
    // While the world is busy, requests the removals make themselves (a resting callback's, say) join the list.
    CarryOutDeferredWork();
    LeaveBusy();
}

void Physics::PostProcessGroupContacts()
{
    for (CollisionGroupRecord* pGroup = m_pCollisionGroupMgr->m_pActiveGroupList; pGroup; pGroup = pGroup->m_pNext)
    {
        for (DynamicObjectPairRecord* pPair = pGroup->m_data.m_pPairList; pPair; pPair = pPair->m_pNext)
        {
            for (CollisionRecord* pRecord = pPair->m_data.m_pCollisionList; pRecord; pRecord = pRecord->m_pNext)
            {
                if (m_pPostProcessCollisionCallBack)
                    m_pPostProcessCollisionCallBack(pRecord->m_data);
                BreakJointOfRow(pRecord->m_data);
            }
        }
    }
}

// Every row of a joint's chain holds the joint, whichever of them carries the load: a ball joint loaded straight
// down takes it on its y row, behind the chain's x row. The largest impulse of the chain is compared, strictly.
void Physics::BreakJointOfRow(Collision& row)
{
    PhysicsJoint* pJoint = (row.nFlags & k_nJointRowFlags) ? JointOfRow(row) : nullptr;
    if (!pJoint)
        return;
    const unsigned short flags = pJoint->m_nFlags;
    if (!(flags & PhysicsJoint::PHYSICS_JOINT_FLAG_BREAKABLE) || (flags & PhysicsJoint::PHYSICS_JOINT_FLAG_BROKEN))
        return;
    float impulse = 0.0f;
    for (const Collision* pPoint = &row; pPoint; pPoint = pPoint->pNext)
    {
        const float magnitude = fabsf(pPoint->fImpulse);
        if ((pPoint->nFlags & k_nJointRowFlags) && magnitude > impulse)
            impulse = magnitude;
    }
    if (!(impulse > pJoint->m_fBreakForce))
        return;
    pJoint->m_nFlags = static_cast<unsigned short>(flags | PhysicsJoint::PHYSICS_JOINT_FLAG_BROKEN);
    if (m_pOnBrokenJointCallBack)
        m_pOnBrokenJointCallBack(pJoint, impulse);
}
} // namespace KQ
