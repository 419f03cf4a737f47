// DynamicObjectPairs.cpp
//
// A body's side of the world's pairs: every DynamicObjectPair it belongs to has a node in m_pPairList, newest
// first. Pairs are made and given back through the world's collision group manager, reached through m_pGlobals; a
// body in no world reaches none and so makes no pair.
#include "kq/dynamics/DynamicObject.h"
#include "kq/dynamics/CollisionGroupMgr.h"
#include "kq/dynamics/DynamicObjectPair.h"
#include "kq/dynamics/Globals.h"
#include "kq/dynamics/Physics.h"

namespace KQ
{
namespace
{
constexpr unsigned int k_nRestFlags =
    DynamicObject::DYNAMIC_OBJECT_FLAG_REST_REQUESTED | DynamicObject::DYNAMIC_OBJECT_FLAG_REST_CANDIDATE;

CollisionGroupMgr* GetCollisionGroupMgr(const DynamicObject& body)
{
    if (!body.m_pGlobals || !body.m_pGlobals->m_pPhysics)
        return nullptr;
    return body.m_pGlobals->m_pPhysics->m_pCollisionGroupMgr;
}

void PushNode(DynamicObject& body, DynamicObjectPairNode& node, DynamicObjectPair* pPair)
{
    node.m_pPair = pPair;
    node.m_pNext = body.m_pPairList;
    node.m_ppPrevious = &body.m_pPairList;
    if (body.m_pPairList)
        body.m_pPairList->m_ppPrevious = &node.m_pNext;
    body.m_pPairList = &node;
    ++body.m_nNumPairs;
}

bool Joins(const DynamicObjectPair& pair, const DynamicObject* pOne, const DynamicObject* pOther)
{
    return (pair.m_pObjectA == pOne && pair.m_pObjectB == pOther) ||
           (pair.m_pObjectA == pOther && pair.m_pObjectB == pOne);
}
} // namespace

DynamicObjectPair* DynamicObject::CreatePair(DynamicObject& other)
{
    CollisionGroupMgr* pMgr = GetCollisionGroupMgr(*this);
    DynamicObjectPair* pPair = pMgr ? pMgr->AllocPair() : nullptr;
    if (!pPair)
        return nullptr;
    pPair->m_pObjectA = this;
    pPair->m_pObjectB = &other;
    pPair->m_pCollisionGroup = nullptr;
    pMgr->QueuePair(pPair);
    PushNode(*this, pPair->m_nodeA, pPair);
    PushNode(other, pPair->m_nodeB, pPair);
    return pPair;
}

// The shorter list is walked: the other's only when it is strictly shorter.
DynamicObjectPair* DynamicObject::GetPair(DynamicObject& other, bool create)
{
    const DynamicObject& walked = other.m_nNumPairs < m_nNumPairs ? other : *this;
    for (const DynamicObjectPairNode* pNode = walked.m_pPairList; pNode; pNode = pNode->m_pNext)
    {
        if (Joins(*pNode->m_pPair, this, &other))
            return pNode->m_pPair;
    }
    return create ? CreatePair(other) : nullptr;
}

void DynamicObject::InvalidateCollisions()
{
    for (DynamicObjectPairNode* pNode = m_pPairList; pNode; pNode = pNode->m_pNext)
        pNode->m_pPair->m_nFlags |= DynamicObjectPair::DYNAMIC_OBJECT_PAIR_FLAG_INVALIDATED;
}

void DynamicObject::StampPairedObjects(int stamp)
{
    for (DynamicObjectPairNode* pNode = m_pPairList; pNode; pNode = pNode->m_pNext)
    {
        DynamicObjectPair& pair = *pNode->m_pPair;
        pair.m_pObjectA->m_nQueryStamp = stamp;
        if (pair.m_pObjectB)
            pair.m_pObjectB->m_nQueryStamp = stamp;
    }
}

// Each release takes the pair's node out of this list, so the head is released until none is left.
void DynamicObject::ReleaseAllPairs()
{
    CollisionGroupMgr* pMgr = GetCollisionGroupMgr(*this);
    if (!pMgr)
        return;
    while (m_pPairList)
        pMgr->ReleasePair(*m_pPairList->m_pPair);
}

void DynamicObject::FreeRestingPairCollisions()
{
    CollisionGroupMgr* pMgr = GetCollisionGroupMgr(*this);
    if (!pMgr)
        return;
    for (DynamicObjectPairNode* pNode = m_pPairList; pNode; pNode = pNode->m_pNext)
    {
        DynamicObjectPair& pair = *pNode->m_pPair;
        if ((pair.m_pObjectA->m_nFlags & k_nRestFlags) && (pair.m_pObjectB->m_nFlags & k_nRestFlags))
            pMgr->FreePairCollisions(pair);
    }
}

void DynamicObject::OnPairReleased(DynamicObjectPair&)
{
    --m_nNumPairs;
}

void DynamicObject::UpdatePairsForMovementStatusChange()
{
}
} // namespace KQ
