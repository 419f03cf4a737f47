// CollisionGroupMgrGroups.cpp
//
// Making, joining, merging and ending groups, and the choice of a pair's group that BuildGroups and RegroupPair
// share. A body takes its extra reference when its m_pCollisionGroup goes from null to a group and gives it back
// when the group is dissolved.
#include "kq/dynamics/CollisionGroupMgr.h"
#include "dynamics/CollisionGroupParts.h"

namespace KQ
{
namespace
{
void AttachMember(CollisionGroup& group, CollisionGroup::MemberNode* pNode, DynamicObject* pBody)
{
    pNode->m_data = pBody;
    PushFront(group.m_pObjectList, pNode);
    if (!pBody->m_pCollisionGroup)
        ++pBody->m_nRefCount;
    pBody->m_pCollisionGroup = &group;
}
} // namespace

// Everything is taken before anything is linked, so that a pool running dry changes nothing: each item goes back to
// the head of its free list, where it was.
CollisionGroup* CollisionGroupMgr::NewGroup(DynamicObject* pA, DynamicObject* pB)
{
    CollisionGroupRecord* pRecord = m_groupPool.Alloc();
    if (!pRecord)
        return nullptr;
    CollisionGroup::MemberNode* pNodeA = pA ? m_objectNodePool.Alloc() : nullptr;
    CollisionGroup::MemberNode* pNodeB = pB ? m_objectNodePool.Alloc() : nullptr;
    if ((pA && !pNodeA) || (pB && !pNodeB))
    {
        m_objectNodePool.Free(pNodeB);
        m_objectNodePool.Free(pNodeA);
        m_groupPool.Free(pRecord);
        return nullptr;     // out of members or groups: the caller leaves the pair ungrouped
    }
    CollisionGroup& group = pRecord->m_data;
    PushFront(m_pActiveGroupList, pRecord);
    group.Initialise(m_pGlobals, this);
    if (pA)
        AttachMember(group, pNodeA, pA);
    if (pB)
        AttachMember(group, pNodeB, pB);
    return &group;
}

bool CollisionGroupMgr::AddMember(CollisionGroup& group, DynamicObject* pBody)
{
    CollisionGroup::MemberNode* pNode = m_objectNodePool.Alloc();
    if (!pNode)
        return false;
    AttachMember(group, pNode, pBody);
    return true;
}

CollisionGroup* CollisionGroupMgr::MergeGroups(CollisionGroup* pInto, CollisionGroup* pFrom)
{
    if (!pInto || !pFrom)
        return nullptr;
    if (pInto == pFrom)
        return pInto;       // merging a group with itself would give it back while in use
    if (pInto->m_nNumCollisions + pFrom->m_nNumCollisions >= m_nMaxNumCollisions)
        return nullptr;
    ForEachItem(pFrom->m_pObjectList, [&](CollisionGroup::MemberNode* pNode) {
        Unlink(pNode);
        AttachMember(*pInto, pNode, pNode->m_data);
    });
    pInto->m_nNumCollisions += pFrom->m_nNumCollisions;
    pInto->m_bUseFastSolver = pInto->m_bUseFastSolver || pFrom->m_bUseFastSolver;
    ForEachItem(pFrom->m_pPairList, [&](DynamicObjectPairRecord* pRecord) {
        Unlink(pRecord);
        PushPairToGroup(pRecord, *pInto);
    });
    ReturnGroup(PoolItemOf(pFrom));
    return pInto;
}

void CollisionGroupMgr::ReleaseGroupPairs(CollisionGroup& group)
{
    ForEachItem(group.m_pPairList, [&](DynamicObjectPairRecord* pRecord) { ReleasePair(pRecord->m_data); });
}

void CollisionGroupMgr::PushPairToGroup(DynamicObjectPairRecord* pRecord, CollisionGroup& group)
{
    PushFront(group.m_pPairList, pRecord);
    pRecord->m_data.m_pCollisionGroup = &group;
}

// Null when no group can be had: a merge refused at the contact limit, or no group or member node left.
CollisionGroup* CollisionGroupMgr::ChooseGroup(DynamicObjectPair& pair)
{
    DynamicObject* pA = pair.m_pObjectA;
    DynamicObject* pB = pair.m_pObjectB;
    const bool bFreeA = IsFreeBody(*pA);
    const bool bFreeB = IsFreeBody(*pB);
    if (bFreeA && bFreeB)
    {
        CollisionGroup* pGroupA = pA->m_pCollisionGroup;
        CollisionGroup* pGroupB = pB->m_pCollisionGroup;
        if (!pGroupA && !pGroupB)
            return NewGroup(pA, pB);
        if (!pGroupA)
            return AddMember(*pGroupB, pA) ? pGroupB : nullptr;
        if (!pGroupB)
            return AddMember(*pGroupA, pB) ? pGroupA : nullptr;
        return pGroupA == pGroupB ? pGroupA : MergeGroups(pGroupA, pGroupB);
    }
    if (bFreeA)
        return pA->m_pCollisionGroup ? pA->m_pCollisionGroup : NewGroup(pA, nullptr);
    if (bFreeB)
        return pB->m_pCollisionGroup ? pB->m_pCollisionGroup : NewGroup(nullptr, pB);
    return NewGroup(nullptr, nullptr);
}

// Every member gives back its group and extra reference, and its node goes back to the pool.
void CollisionGroupMgr::DissolveMembers(CollisionGroup& group)
{
    ForEachItem(group.m_pObjectList, [&](CollisionGroup::MemberNode* pNode) {
        DynamicObject* pBody = pNode->m_data;
        Unlink(pNode);
        m_objectNodePool.Free(pNode);
        if (pBody->m_pCollisionGroup)
        {
            pBody->m_pCollisionGroup = nullptr;
            pBody->Release();
        }
    });
}

void CollisionGroupMgr::RemoveMember(DynamicObject& body)
{
    CollisionGroup* pGroup = body.m_pCollisionGroup;
    if (!pGroup)
        return;
    ForEachItem(pGroup->m_pObjectList, [&](CollisionGroup::MemberNode* pNode) {
        if (pNode->m_data != &body)
            return;
        Unlink(pNode);
        m_objectNodePool.Free(pNode);
    });
    body.m_pCollisionGroup = nullptr;
    body.Release();
}

void CollisionGroupMgr::ReturnGroup(CollisionGroupRecord* pRecord)
{
    pRecord->m_data.Finalise();
    Unlink(pRecord);
    m_groupPool.Free(pRecord);
}
} // namespace KQ
