// KqScenePools.h
//
// The kqphysics scene program's view of the world's fixed pools: the raised limits for a body count, the use of each
// pool read after every step (untimed) with its high-water mark, and the census's contact count. A pool whose mark
// reaches its room ran out; a contact mark within the relief margin of the room means the contact-pool relief may
// have put bodies to rest. Marks are read between steps, so a peak inside a step and gone by its end is not seen.
#pragma once
#include "kq/dynamics/CollisionGroupMgr.h"
#include "kq/dynamics/DynamicObject.h"
#include "kq/dynamics/Physics.h"
#include "kq/spatial/CollisionOctree.h"
#include <algorithm>
#include <cstdio>
#include <string>

namespace KQBench
{
// The world relieves the contact pool once fewer than this many records are free.
constexpr int k_nContactReliefMargin = 64;

struct PoolLimits
{
    int nMovingBodies;
    int nContacts;          // the contact pool; the group and member-node pools are as large
    int nPairs;
    int nIndexBytes;
};

// Room for every body to move, sixteen contact points and pairs a body, and index memory of 256 bytes a body.
inline PoolLimits ScenePoolLimits(int bodies)
{
    const int n = std::max(bodies, 256);
    return PoolLimits{ n + 64, 16 * n, 16 * n, 256 * n };
}

class PoolWatch
{
public:
    void Initialise(const PoolLimits& limits)
    {
        m_limits = limits;
        m_nMoving = m_nContacts = m_nPairs = m_nGroups = m_nMembers = m_nIndexBytes = 0;
    }

    void Sample(const KQ::Physics& world)
    {
        int moving = 0, pairs = 0, groups = 0, members = 0;
        for (const KQ::Physics::MovingListNode* pNode = world.m_movingList.m_pHead; pNode; pNode = pNode->m_pNext)
            ++moving;
        for (const KQ::Physics::DynamicObjectNode* pNode = world.m_dynamicObjectList.m_pHead; pNode;
             pNode = pNode->m_pNext)
            pairs += pNode->m_pObject->m_nNumPairs;
        const KQ::CollisionGroupMgr* pManager = world.m_pCollisionGroupMgr;
        for (const KQ::CollisionGroupRecord* pRecord = pManager ? pManager->m_pActiveGroupList : nullptr; pRecord;
             pRecord = pRecord->m_pNext)
        {
            ++groups;
            members += pRecord->m_data.m_nNumObjects;
        }
        m_nMoving = std::max(m_nMoving, moving);
        m_nContacts = std::max(m_nContacts, pManager ? pManager->m_nNumCollisionsInUse : 0);
        m_nPairs = std::max(m_nPairs, pairs / 2);       // each pair is in both its bodies' lists
        m_nGroups = std::max(m_nGroups, groups);
        m_nMembers = std::max(m_nMembers, members);
        m_nIndexBytes = std::max(m_nIndexBytes, IndexBytesInUse(world));
    }

    // Appends the limits, the marks and the flags; false when a pool ran out or the relief may have acted.
    bool Describe(const KQ::Physics& world, std::string& fields) const
    {
        const int indexRoom = IndexBytesRoom(world);
        const bool bMovingOut = m_nMoving >= m_limits.nMovingBodies;
        const bool bContactsOut = m_nContacts >= m_limits.nContacts || m_nGroups >= m_limits.nContacts ||
                                  m_nMembers >= m_limits.nContacts;
        const bool bPairsOut = m_nPairs >= m_limits.nPairs;
        const bool bIndexOut = indexRoom <= 0 || m_nIndexBytes + k_nIndexNodeBytes > indexRoom;
        const bool bRelief = m_nContacts + k_nContactReliefMargin - 1 >= m_limits.nContacts;
        char text[512];
        std::snprintf(text, sizeof(text),
                      " limit_moving=%d limit_contacts=%d limit_pairs=%d limit_index_bytes=%d"
                      " high_moving=%d high_contacts=%d high_groups=%d high_members=%d high_pairs=%d"
                      " high_index_bytes=%d pool_out=%s relief=%s",
                      m_limits.nMovingBodies, m_limits.nContacts, m_limits.nPairs, m_limits.nIndexBytes, m_nMoving,
                      m_nContacts, m_nGroups, m_nMembers, m_nPairs, m_nIndexBytes,
                      bMovingOut ? "moving" : bContactsOut ? "contacts" : bPairsOut ? "pairs" : bIndexOut ? "index"
                                                                                                  : "none",
                      bRelief ? "possible" : "no");
        fields += text;
        const bool bOk = !bMovingOut && !bContactsOut && !bPairsOut && !bIndexOut && !bRelief;
        if (!bOk)
            std::fprintf(stderr, "kqphysics: a pool ran out or came within the relief margin:%s\n", text);
        return bOk;
    }

private:
    static constexpr int k_nIndexNodeBytes = 4 * KQ::CollisionOctree::k_nNodeWords;

    static const KQ::CollisionOctree* Octree(const KQ::Physics& world)
    {
        if (world.GetSpacialDivisionType() != KQ::Physics::SPACIAL_DIVISION_TYPE_OCTREE)
            return nullptr;
        return static_cast<const KQ::CollisionOctree*>(world.m_pSpaceDivision);
    }

    static int IndexBytesInUse(const KQ::Physics& world)
    {
        const KQ::CollisionOctree* pOctree = Octree(world);
        if (!pOctree)
            return 0;
        const int words = pOctree->m_nBottomWordsUsed - pOctree->m_nFreeNodeCount * KQ::CollisionOctree::k_nNodeWords +
                          pOctree->m_nTopWordsUsed -
                          pOctree->m_nFreeSmallNodeCount * KQ::CollisionOctree::k_nSmallNodeWords;
        return 4 * words;
    }

    static int IndexBytesRoom(const KQ::Physics& world)
    {
        const KQ::CollisionOctree* pOctree = Octree(world);
        return pOctree && pOctree->m_pRoot ? 4 * pOctree->m_arena.m_nCapacity : 0;
    }

    PoolLimits m_limits = {};
    int m_nMoving = 0, m_nContacts = 0, m_nPairs = 0, m_nGroups = 0, m_nMembers = 0, m_nIndexBytes = 0;
};

// Every pair's stored contact points (each contact and the points chained to it) and the pairs holding any.
inline void CountContacts(const KQ::Physics& world, long& contactPoints, long& touchingPairs)
{
    for (const KQ::Physics::DynamicObjectNode* pNode = world.m_dynamicObjectList.m_pHead; pNode;
         pNode = pNode->m_pNext)
    {
        for (const KQ::DynamicObjectPairNode* pPairNode = pNode->m_pObject->m_pPairList; pPairNode;
             pPairNode = pPairNode->m_pNext)
        {
            const KQ::DynamicObjectPair& pair = *pPairNode->m_pPair;
            if (pPairNode != &pair.m_nodeA)
                continue;                       // counted once, from body A's list
            long points = 0;
            for (const KQ::CollisionRecord* pRecord = pair.m_pCollisionList; pRecord; pRecord = pRecord->m_pNext)
            {
                for (const KQ::Collision* pPoint = &pRecord->m_data; pPoint; pPoint = pPoint->pNext)
                    ++points;
            }
            contactPoints += points;
            touchingPairs += points > 0;
        }
    }
}
} // namespace KQBench
