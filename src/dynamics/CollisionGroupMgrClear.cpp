// CollisionGroupMgrClear.cpp
//
// The start of a step: last step's groups are dissolved and their pairs queued again, then each pending pair is
// given back or, when its bodies are still, kept with its contacts and regrouped before any pair test.
#include "kq/dynamics/CollisionGroupMgr.h"
#include "dynamics/CollisionGroupParts.h"
#include "dynamics/StepTimers.h"

namespace KQ
{
namespace
{
// The bits of a kept contact that belong to the step that made it: rigid friction and two solver marks. Sticking
// stays, so that a still contact keeps holding.
constexpr unsigned int k_nStepBits = COLLISION_FLAG_RIGID_FRICTION | 0x200u | 0x400u;

void ResetForNewStep(Collision& collision)
{
    collision.fImpulse = 0.0f;
    ClearResponses(collision);
    collision.nFlags &= ~k_nStepBits;
}

bool IsKeptPair(const DynamicObjectPair& pair)
{
    if (!HoldsMovingListNode(*pair.m_pObjectA) && !HoldsMovingListNode(*pair.m_pObjectB))
        return false;
    return (pair.m_pObjectA->m_nFlags & DynamicObject::DYNAMIC_OBJECT_FLAG_REST_CANDIDATE) &&
           (pair.m_pObjectB->m_nFlags & DynamicObject::DYNAMIC_OBJECT_FLAG_REST_CANDIDATE) &&
           !(pair.m_nFlags & DynamicObjectPair::DYNAMIC_OBJECT_PAIR_FLAG_INVALIDATED);
}
} // namespace

void CollisionGroupMgr::Clear(bool keep)
{
    const StepPhaseTimer timer(STEP_PHASE_GROUP_CLEAR);
    ExchangeProcessedAndPending();
    ForEachItem(m_pActiveGroupList, [&](CollisionGroupRecord* pRecord) { DissolveGroupForNewStep(pRecord); });
    if (keep)
    {
        KeepOrReleasePending();
        return;
    }
    ForEachItem(m_pendingPairQueue.m_pHead, [&](DynamicObjectPairRecord* pRecord) {
        pRecord->m_data.m_nFlags |= DynamicObjectPair::DYNAMIC_OBJECT_PAIR_FLAG_PENDING;
        ReleasePair(pRecord->m_data);
    });
}

// The pairs tested last step are the ones to look at now. The queue is normally empty at this point; whatever it
// held moves to the processed list, which is not pending.
void CollisionGroupMgr::ExchangeProcessedAndPending()
{
    const PairQueue processed = m_processedPairList;
    m_processedPairList = m_pendingPairQueue;
    m_pendingPairQueue = processed;
    QueueRepointHead(m_processedPairList);
    QueueRepointHead(m_pendingPairQueue);
    ForEachItem(m_processedPairList.m_pHead, [](DynamicObjectPairRecord* pRecord) {
        pRecord->m_data.m_nFlags &= ~DynamicObjectPair::DYNAMIC_OBJECT_PAIR_FLAG_PENDING;
    });
}

// Every pair is queued again; one holding contacts between two bodies that are not ghosts first carries each body's
// movement to the other, when that other can move.
void CollisionGroupMgr::DissolveGroupForNewStep(CollisionGroupRecord* pRecord)
{
    CollisionGroup& group = pRecord->m_data;
    ForEachItem(group.m_pPairList, [&](DynamicObjectPairRecord* pPairRecord) {
        DynamicObjectPair& pair = pPairRecord->m_data;
        Unlink(pPairRecord);
        pair.m_pCollisionGroup = nullptr;
        if (pair.m_pCollisionList && !IsGhostPair(pair))
        {
            if (!IsMovementDisabledOrInfinite(*pair.m_pObjectB))
                pair.m_pObjectA->PropagateMovementTo(*pair.m_pObjectB);
            if (!IsMovementDisabledOrInfinite(*pair.m_pObjectA))
                pair.m_pObjectB->PropagateMovementTo(*pair.m_pObjectA);
        }
        QueuePair(&pair);
    });
    DissolveMembers(group);
    ReturnGroup(pRecord);
}

// A pair is kept when a body of it is moving, both are rest candidates and it is not invalidated. A kept pair with
// a ghost body stays pending with its contacts: reported at the end of the step, never grouped or solved. A kept
// pair without contacts stays pending to be tested again.
void CollisionGroupMgr::KeepOrReleasePending()
{
    ForEachItem(m_pendingPairQueue.m_pHead, [&](DynamicObjectPairRecord* pRecord) {
        DynamicObjectPair& pair = pRecord->m_data;
        pair.m_nFlags |= DynamicObjectPair::DYNAMIC_OBJECT_PAIR_FLAG_PENDING;
        if (!IsKeptPair(pair))
            ReleasePair(pair);
        else if (pair.m_pCollisionList && !IsGhostPair(pair))
            RegroupPair(pair);
    });
}

// Contacts to be discarded are freed; the others start the step with no impulse and no cached responses. When the
// pair cannot be grouped (a refused merge, no group or member node left) it stays pending so that BuildGroups tries
// again after its test.
void CollisionGroupMgr::RegroupPair(DynamicObjectPair& pair)
{
    int count = 0;
    ForEachItem(pair.m_pCollisionList, [&](CollisionRecord* pRecord) {
        if (pRecord->m_data.nFlags & COLLISION_FLAG_DISCARD)
        {
            Unlink(pRecord);
            FreeCollisionChain(&pRecord->m_data);
            return;
        }
        ResetForNewStep(pRecord->m_data);
        ++count;
    });
    if (count == 0)
    {
        ReleasePair(pair);
        return;
    }
    CollisionGroup* pGroup = ChooseGroup(pair);
    if (!pGroup)
        return;
    DynamicObjectPairRecord* pRecord = PoolItemOf(&pair);
    UnlinkPair(pRecord);
    PushPairToGroup(pRecord, *pGroup);
    pGroup->m_nNumCollisions += count;
}
} // namespace KQ
