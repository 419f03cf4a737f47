// CollisionGroupMgr.cpp
//
// The manager's set-up, its contact records and its pair lists. Groups are built and merged in
// CollisionGroupMgrGroups.cpp, classified in CollisionGroupMgrBuild.cpp and dissolved in CollisionGroupMgrClear.cpp.
#include "kq/dynamics/CollisionGroupMgr.h"
#include "dynamics/CollisionGroupParts.h"
#include "kq/collision/CollisionObject.h"
#include "kq/dynamics/Globals.h"
#include "kq/maths/ElementBlock.h"

namespace KQ
{
void CollisionGroupMgr_Collision_SetNext(Collision* pAfter, Collision* pInserted)
{
    pInserted->pNext = pAfter->pNext;
    pAfter->pNext = pInserted;
}

CollisionGroupMgr::CollisionGroupMgr()
    : m_pGlobals(nullptr), m_collisionPool(), m_objectNodePool(), m_groupPool(), m_pActiveGroupList(nullptr),
      m_pairPool(), m_processedPairList{ nullptr, nullptr }, m_pendingPairQueue{ nullptr, nullptr }, m_nSpare(0),
      m_nMaxNumCollisions(0), m_nNumCollisionsInUse(0), m_pSortRecords(nullptr), m_nNumSortRecords(0)
{
}

CollisionGroupMgr::~CollisionGroupMgr()
{
    Finalise();
}

void CollisionGroupMgr::Initialise(Globals* pGlobals, int maxCollisions)
{
    // Set up again, the pairs still out would leave their bodies' lists pointing into a rebuilt pool: give them
    // back first.
    Finalise();
    m_pairPool.Finalise();
    m_pGlobals = pGlobals;
    m_nSpare = 0;
    m_nMaxNumCollisions = maxCollisions;
    m_nNumCollisionsInUse = 0;
    if (!pGlobals)
        return;
    // Constructed contacts are cleared records already; a pair record is cleared when AllocPair hands it out.
    m_collisionPool.Initialise(pGlobals->m_nMaxNumCollisions);
    m_objectNodePool.Initialise(pGlobals->m_nMaxNumCollisions);
    m_groupPool.Initialise(pGlobals->m_nMaxNumCollisions);
    m_pairPool.Initialise(pGlobals->m_nMaxNumObjectPairs);
    const int pairs = m_pairPool.GetBlockSize();
    const int members = m_objectNodePool.GetBlockSize();
    m_nNumSortRecords = pairs > members ? pairs : members;
    m_pSortRecords = ElementBlock<SortRecord>::Allocate(m_nNumSortRecords);
    if (!m_pSortRecords)
        m_nNumSortRecords = 0;
}

void CollisionGroupMgr::Finalise()
{
    // Clear gives back the pairs of the groups and of the processed list, which it swaps into the pending queue;
    // pairs pending at this moment end in the processed list, and go back here.
    Clear(false);
    while (m_processedPairList.m_pHead)
        ReleasePair(m_processedPairList.m_pHead->m_data);
    m_collisionPool.Finalise();
    m_objectNodePool.Finalise();
    m_groupPool.Finalise();
    m_pActiveGroupList = nullptr;
    m_nMaxNumCollisions = 0;
    m_nNumCollisionsInUse = 0;
    ElementBlock<SortRecord>::Free(m_pSortRecords);
    m_pSortRecords = nullptr;
    m_nNumSortRecords = 0;
}

// ---- Contacts -------------------------------------------------------------------------------------------------

// A record holding a copy of the contact with its chain cut, in no list; null when the pool is empty.
CollisionRecord* CollisionGroupMgr::TakeCollision(const Collision& collision)
{
    CollisionRecord* pRecord = m_collisionPool.Alloc();
    if (!pRecord)
        return nullptr;
    ++m_nNumCollisionsInUse;
    pRecord->m_data = collision;
    pRecord->m_data.pNext = nullptr;
    pRecord->m_pNext = nullptr;
    pRecord->m_ppPrevious = nullptr;
    return pRecord;
}

Collision* CollisionGroupMgr::AddCollision(DynamicObjectPair& pair, const Collision& collision)
{
    CollisionRecord* pRecord = TakeCollision(collision);
    if (!pRecord)
        return nullptr;     // full: the contact is lost
    PushFront(pair.m_pCollisionList, pRecord);
    return &pRecord->m_data;
}

Collision* CollisionGroupMgr::AddCollisionToPair(DynamicObjectPair& pair, Collision& collision)
{
    return AddCollision(pair, collision);
}

void CollisionGroupMgr::AddChainedCollision(Collision& after, const Collision& collision)
{
    CollisionRecord* pRecord = TakeCollision(collision);
    if (pRecord)
        CollisionGroupMgr_Collision_SetNext(&after, &pRecord->m_data);
}

void CollisionGroupMgr::FreeCollisionChain(Collision* pCollision)
{
    while (pCollision)
    {
        Collision* pNext = pCollision->pNext;
        m_collisionPool.Free(PoolItemOf(pCollision));
        --m_nNumCollisionsInUse;
        pCollision = pNext;
    }
}

void CollisionGroupMgr::FreePairCollisions(DynamicObjectPair& pair)
{
    ForEachItem(pair.m_pCollisionList, [&](CollisionRecord* pRecord) {
        Unlink(pRecord);
        FreeCollisionChain(&pRecord->m_data);
    });
}

// ---- Pair lists -----------------------------------------------------------------------------------------------

DynamicObjectPair* CollisionGroupMgr::AllocPair()
{
    DynamicObjectPairRecord* pRecord = m_pairPool.Alloc();
    if (!pRecord)
        return nullptr;
    pRecord->m_data = DynamicObjectPair{ nullptr, nullptr, nullptr, nullptr, {}, {}, 0u };
    pRecord->m_pNext = nullptr;
    pRecord->m_ppPrevious = nullptr;
    return &pRecord->m_data;
}

// Mesh pairs go first, so that a body's contacts with static geometry are found before those with other bodies.
void CollisionGroupMgr::QueuePair(DynamicObjectPair* pPair)
{
    if (!pPair)
        return;
    pPair->m_nFlags |= DynamicObjectPair::DYNAMIC_OBJECT_PAIR_FLAG_PENDING;
    const CollisionObject* pShape = pPair->m_pObjectA ? pPair->m_pObjectA->m_pCollisionObject : nullptr;
    if (pShape && pShape->nCollisionObjectType == COLLISION_OBJECT_TYPE_AABB_MESH)
        QueuePushFront(m_pendingPairQueue, PoolItemOf(pPair));
    else
        QueuePushBack(m_pendingPairQueue, PoolItemOf(pPair));
}

// The list is known from the pair: its group's, else the pending queue when it is pending, else the processed list.
// It leaves with no group and not pending.
void CollisionGroupMgr::UnlinkPair(DynamicObjectPairRecord* pRecord)
{
    DynamicObjectPair& pair = pRecord->m_data;
    if (pair.m_pCollisionGroup)
        Unlink(pRecord);
    else if (pair.m_nFlags & DynamicObjectPair::DYNAMIC_OBJECT_PAIR_FLAG_PENDING)
        QueueUnlink(m_pendingPairQueue, pRecord);
    else
        QueueUnlink(m_processedPairList, pRecord);
    pair.m_pCollisionGroup = nullptr;
    pair.m_nFlags &= ~DynamicObjectPair::DYNAMIC_OBJECT_PAIR_FLAG_PENDING;
}

void CollisionGroupMgr::RequeuePair(DynamicObjectPair& pair)
{
    UnlinkPair(PoolItemOf(&pair));
    QueuePair(&pair);
}

DynamicObjectPair* CollisionGroupMgr::PopPendingPair()
{
    DynamicObjectPairRecord* pRecord = m_pendingPairQueue.m_pHead;
    if (!pRecord)
        return nullptr;
    UnlinkPair(pRecord);
    QueuePushFront(m_processedPairList, pRecord);
    return &pRecord->m_data;
}

DynamicObjectPair* CollisionGroupMgr::GetFirstPendingPair()
{
    return m_pendingPairQueue.m_pHead ? &m_pendingPairQueue.m_pHead->m_data : nullptr;
}

void CollisionGroupMgr::AddToProcessedList(DynamicObjectPair* pPair)
{
    if (pPair)
        QueuePushFront(m_processedPairList, PoolItemOf(pPair));
}

namespace
{
void UnlinkNode(DynamicObjectPairNode& node)
{
    if (node.m_ppPrevious)
    {
        *node.m_ppPrevious = node.m_pNext;
        if (node.m_pNext)
            node.m_pNext->m_ppPrevious = node.m_ppPrevious;
    }
    node.m_ppPrevious = nullptr;
    node.m_pNext = nullptr;
}
} // namespace

void CollisionGroupMgr::ReleasePair(DynamicObjectPair& pair)
{
    DynamicObjectPairRecord* pRecord = PoolItemOf(&pair);
    FreePairCollisions(pair);
    UnlinkPair(pRecord);
    pair.m_nFlags &= ~DynamicObjectPair::DYNAMIC_OBJECT_PAIR_FLAG_INVALIDATED;
    if (pair.m_pObjectA)
        pair.m_pObjectA->OnPairReleased(pair);
    if (pair.m_pObjectB)
        pair.m_pObjectB->OnPairReleased(pair);
    UnlinkNode(pair.m_nodeA);
    UnlinkNode(pair.m_nodeB);
    m_pairPool.Free(pRecord);
}
} // namespace KQ
