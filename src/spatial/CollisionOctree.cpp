// CollisionOctree.cpp: set-up, the arena's records, filing and removal. The queries are in CollisionOctreeQuery.cpp.
#include "kq/spatial/CollisionOctree.h"
#include "kq/maths/MemoryMgr.h"
#include "spatial/SpatialHelpers.h"
#include <stdint.h>
#include <string.h>
#include <new>

namespace KQ
{
namespace
{
constexpr int k_nNodeWords = CollisionOctree::k_nNodeWords;
constexpr int k_nSmallNodeWords = CollisionOctree::k_nSmallNodeWords;
// Records hold pointers: the arena's end must keep the SmallNodes carved down from it aligned.
constexpr int k_nAlignWords = static_cast<int>(alignof(CollisionOctree::Node) / 4);
// Relocation of Nodes is refused while the bottom region holds this many Nodes or fewer, so the root never moves.
constexpr int k_nFixedNodes = 4;
constexpr int k_nMaxFinestCells = 65536;

int HighestBit(int value)
{
    int bit = 0;
    while (value >> (bit + 1))
        ++bit;
    return bit;
}

void PushFree(CollisionOctree::Record* pRecord, CollisionOctree::Record** ppHead, int& count)
{
    pRecord->m_nFlags = CollisionOctree::k_nFlagFree;
    pRecord->m_pNextFree = *ppHead;
    pRecord->m_ppPreviousFree = ppHead;
    if (*ppHead)
        (*ppHead)->m_ppPreviousFree = &pRecord->m_pNextFree;
    *ppHead = pRecord;
    ++count;
}

// A record's objects follow it to another record.
void MoveObjects(CollisionOctree::Record* pFrom, CollisionOctree::Record* pTo)
{
    pTo->m_pHead = pFrom->m_pHead;
    if (pTo->m_pHead)
        pTo->m_pHead->m_ppSpaceDivisionPrevious = &pTo->m_pHead;
}
} // namespace

CollisionOctree::CollisionOctree()
    : m_nDepth(0), m_pFreeNodes(nullptr), m_pFreeSmallNodes(nullptr), m_nBottomWordsUsed(0), m_nTopWordsUsed(0),
      m_arena{0, 0, 0, nullptr}, m_v3WorldCentre(), m_v3RootHalfSize(), m_pRoot(nullptr), m_pRootlessHead(nullptr),
      m_nFreeNodeCount(0), m_nFreeSmallNodeCount(0)
{
}

CollisionOctree::~CollisionOctree()
{
    Finalise();
}

void CollisionOctree::Finalise()
{
    if (m_arena.m_pWords)
        MemoryMgr::Free(m_arena.m_pWords);
    m_arena = WordArray{0, 0, 0, nullptr};
    m_nDepth = 0;
    m_pFreeNodes = m_pFreeSmallNodes = nullptr;
    m_nBottomWordsUsed = m_nTopWordsUsed = 0;
    m_v3WorldCentre = Vec3();
    m_v3RootHalfSize = Vec3();
    m_pRoot = nullptr;
    m_pRootlessHead = nullptr;
    m_nFreeNodeCount = m_nFreeSmallNodeCount = 0;
}

bool CollisionOctree::Initialise(float minSize, int maxMemory, const AABB& worldBox)
{
    Finalise();
    const float extent = 2.0f * LargestMagnitude(worldBox.m_v3HalfExtent);

    // Finest cells needed along the world's longest side, limited in float before it becomes an int: a minimum
    // size of 0 (or below) asks for the finest tree, a non-finite quotient for the coarsest or the finest.
    const float cells = minSize > 0.0f ? extent / minSize + 1.0f : static_cast<float>(k_nMaxFinestCells);
    const int finest = static_cast<int>(Limit(cells, 1.0f, static_cast<float>(k_nMaxFinestCells), 1.0f));
    m_nDepth = HighestBit(finest) + 1;

    const float byDepth = minSize * static_cast<float>(m_nDepth);
    float rootHalf = 0.5f * (extent < byDepth ? byDepth : extent);
    if (!(rootHalf > 0.0f))
        rootHalf = 1.0f;                            // a world of no size and no cell size: any positive cube will do
    m_v3WorldCentre = worldBox.m_v3Centre;
    m_v3RootHalfSize = Vec3(rootHalf, rootHalf, rootHalf);

    // One Node record at least; only a budget beyond one record gives a root.
    const int requested = maxMemory > 0 ? maxMemory / 4 : 0;
    int words = requested > k_nNodeWords ? requested : k_nNodeWords;
    words -= words % k_nAlignWords;
    void* pBlock = MemoryMgr::Alloc(static_cast<unsigned>(words) * 4u, 16);
    if (!pBlock)
        return false;
    memset(pBlock, 0, static_cast<size_t>(words) * 4u);
    m_arena = WordArray{words, words, -1, static_cast<unsigned*>(pBlock)};
    if (requested <= k_nNodeWords)
        return true;

    // The root, then a SmallNode from the top and a Node from the bottom in turn, for as long as both fit.
    m_pRoot = new (GetRecordAt(0)) Node();
    m_pRoot->m_nFlags = k_nFlagFullNode;
    m_nBottomWordsUsed = k_nNodeWords;
    for (;;)
    {
        if (m_nBottomWordsUsed + k_nSmallNodeWords > words - m_nTopWordsUsed)
            break;
        m_nTopWordsUsed += k_nSmallNodeWords;
        PushFree(new (GetRecordAt(words - m_nTopWordsUsed)) SmallNode(), &m_pFreeSmallNodes, m_nFreeSmallNodeCount);
        if (m_nBottomWordsUsed + k_nNodeWords > words - m_nTopWordsUsed)
            break;
        PushFree(new (GetRecordAt(m_nBottomWordsUsed)) Node(), &m_pFreeNodes, m_nFreeNodeCount);
        m_nBottomWordsUsed += k_nNodeWords;
    }
    return true;
}

CollisionOctree::Record* CollisionOctree::GetRecordAt(int word) const
{
    return reinterpret_cast<Record*>(reinterpret_cast<unsigned char*>(m_arena.m_pWords) + static_cast<size_t>(word) * 4u);
}

bool CollisionOctree::IsInArena(const void* pAddress) const
{
    const uintptr_t address = reinterpret_cast<uintptr_t>(pAddress);
    const uintptr_t start = reinterpret_cast<uintptr_t>(m_arena.m_pWords);
    return m_arena.m_pWords && address >= start && address < start + static_cast<uintptr_t>(m_arena.m_nCount) * 4u;
}

CollisionOctree::Record* CollisionOctree::PopFree(Record** ppHead, int& count)
{
    Record* pRecord = *ppHead;
    *ppHead = pRecord->m_pNextFree;
    if (*ppHead)
        (*ppHead)->m_ppPreviousFree = ppHead;
    --count;
    return pRecord;
}

void CollisionOctree::UnlinkFree(Record* pRecord, int& count)
{
    *pRecord->m_ppPreviousFree = pRecord->m_pNextFree;
    if (pRecord->m_pNextFree)
        pRecord->m_pNextFree->m_ppPreviousFree = pRecord->m_ppPreviousFree;
    --count;
}

void CollisionOctree::FreeNode(Node* pNode)
{
    PushFree(pNode, &m_pFreeNodes, m_nFreeNodeCount);
}

void CollisionOctree::FreeSmallNode(SmallNode* pSmallNode)
{
    PushFree(pSmallNode, &m_pFreeSmallNodes, m_nFreeSmallNodeCount);
}

// The slot that held pOld in its parent (or the root) now holds pNew, which already carries pOld's parent and index.
void CollisionOctree::ReplaceInParent(const Record* pOld, Record* pNew)
{
    Record* pParent = pNew->m_pParent;
    if (!pParent)
        m_pRoot = static_cast<Node*>(pNew);
    else if (pParent->m_nFlags & k_nFlagFullNode)
        static_cast<Node*>(pParent)->m_apChild[pOld->m_nIndex] = pNew;
    else
        static_cast<SmallNode*>(pParent)->m_pChild = pNew;
}

void CollisionOctree::DetachFromParent(Record* pRecord)
{
    Record* pParent = pRecord->m_pParent;
    if (pParent->m_nFlags & k_nFlagFullNode)
    {
        static_cast<Node*>(pParent)->m_apChild[pRecord->m_nIndex] = nullptr;
    }
    else
    {
        static_cast<SmallNode*>(pParent)->m_pChild = nullptr;
        pParent->m_nChildOctant = 0;
    }
    --pParent->m_nChildCount;
}

// A record in use moves to pTo: its children, its parent's slot and its first object follow.
void CollisionOctree::CopyRecord(Record* pFrom, Record* pTo, bool full, Record** ppCurrent)
{
    if (full)
        *static_cast<Node*>(pTo) = *static_cast<Node*>(pFrom);
    else
        *static_cast<SmallNode*>(pTo) = *static_cast<SmallNode*>(pFrom);
    if (pTo->m_pHead)
        pTo->m_pHead->m_ppSpaceDivisionPrevious = &pTo->m_pHead;
    if (full)
    {
        for (Record* pChild : static_cast<Node*>(pTo)->m_apChild)
        {
            if (pChild)
                pChild->m_pParent = pTo;
        }
    }
    else if (static_cast<SmallNode*>(pTo)->m_pChild)
    {
        static_cast<SmallNode*>(pTo)->m_pChild->m_pParent = pTo;
    }
    ReplaceInParent(pFrom, pTo);
    if (ppCurrent && *ppCurrent == pFrom)
        *ppCurrent = pTo;
}

bool CollisionOctree::Relocate(int word, bool full, Record** ppCurrent)
{
    Record** ppFreeHead = full ? &m_pFreeNodes : &m_pFreeSmallNodes;
    int& freeCount = full ? m_nFreeNodeCount : m_nFreeSmallNodeCount;
    Record* pRecord = GetRecordAt(word);
    if (pRecord->m_nFlags & k_nFlagFree)
    {
        UnlinkFree(pRecord, freeCount);
        return true;
    }
    if (!*ppFreeHead)
        return false;
    CopyRecord(pRecord, PopFree(ppFreeHead, freeCount), full, ppCurrent);
    return true;
}

bool CollisionOctree::RelocateBigItem(int word, Record** ppCurrent)
{
    return Relocate(word, true, ppCurrent);
}

bool CollisionOctree::RelocateSmallItem(int word, Record** ppCurrent)
{
    return Relocate(word, false, ppCurrent);
}

CollisionOctree::Record* CollisionOctree::AllocNode(Record** ppCurrent)
{
    if (m_pFreeNodes)
        return new (PopFree(&m_pFreeNodes, m_nFreeNodeCount)) Node();
    if (m_nTopWordsUsed == 0)
        return nullptr;

    // A new Node at the end of the bottom region pushes the SmallNodes at the start of the top region aside. All of
    // the moves must be possible before the first is made: the zone must lie within the top region (else the Node
    // would reach past the arena's end), and every record in use there needs a free SmallNode outside the zone.
    // With f of the zone's records free, that asks for zoneRecords - f of the other free ones, which is to say
    // zoneRecords free SmallNodes in all.
    const int topStart = m_arena.m_nCount - m_nTopWordsUsed;
    const int overlap = m_nBottomWordsUsed + k_nNodeWords - topStart;
    if (overlap > 0)
    {
        const int zoneRecords = (overlap + k_nSmallNodeWords - 1) / k_nSmallNodeWords;
        if (zoneRecords * k_nSmallNodeWords > m_nTopWordsUsed || m_nFreeSmallNodeCount < zoneRecords)
            return nullptr;
        // Free records of the zone leave their list first, so that no record in use is copied into the zone.
        for (int pass = 0; pass < 2; ++pass)
        {
            for (int i = 0; i < zoneRecords; ++i)
            {
                const int word = topStart + i * k_nSmallNodeWords;
                const bool isFree = (GetRecordAt(word)->m_nFlags & k_nFlagFree) != 0;
                if (isFree == (pass == 0))
                    RelocateSmallItem(word, ppCurrent);
            }
        }
        m_nTopWordsUsed -= zoneRecords * k_nSmallNodeWords;
    }
    Record* pRecord = GetRecordAt(m_nBottomWordsUsed);
    m_nBottomWordsUsed += k_nNodeWords;
    return new (pRecord) Node();
}

CollisionOctree::Record* CollisionOctree::AllocSmallNode(Record** ppCurrent)
{
    if (m_pFreeSmallNodes)
        return new (PopFree(&m_pFreeSmallNodes, m_nFreeSmallNodeCount)) SmallNode();
    if (m_nBottomWordsUsed / k_nNodeWords <= k_nFixedNodes || m_nFreeNodeCount == 0)
        return nullptr;
    const int topStart = m_arena.m_nCount - m_nTopWordsUsed;
    if (m_nBottomWordsUsed + k_nSmallNodeWords > topStart)
    {
        // The last Node is in use or free; either way a free Node elsewhere exists to take it.
        if (!RelocateBigItem(m_nBottomWordsUsed - k_nNodeWords, ppCurrent))
            return nullptr;
        m_nBottomWordsUsed -= k_nNodeWords;
    }
    m_nTopWordsUsed += k_nSmallNodeWords;
    return new (GetRecordAt(m_arena.m_nCount - m_nTopWordsUsed)) SmallNode();
}

void CollisionOctree::MapToCells(const Vec3& point, int* pCell) const
{
    const int cells = 1 << m_nDepth;
    const float scale = static_cast<float>(cells) / (2.0f * m_v3RootHalfSize.x);
    for (int i = 0; i < 3; ++i)
        pCell[i] = ToCellIndex((point[i] - m_v3WorldCentre[i]) * scale + 0.5f * static_cast<float>(cells), cells, 0);
}

// The child of the record in the octant, made when missing. *ppRecord follows the record when an allocation moves it
// or a SmallNode turns into a full Node; null when no record could be had (the caller stops at *ppRecord).
CollisionOctree::Record* CollisionOctree::FindOrMakeChild(Record** ppRecord, int octant)
{
    Record* pRecord = *ppRecord;
    if (pRecord->m_nFlags & k_nFlagFullNode)
    {
        if (Record* pChild = static_cast<Node*>(pRecord)->m_apChild[octant])
            return pChild;
    }
    else if (pRecord->m_nChildCount && pRecord->m_nChildOctant == octant)
    {
        return static_cast<SmallNode*>(pRecord)->m_pChild;
    }
    else if (pRecord->m_nChildCount)
    {
        // A second octant: the SmallNode becomes a full Node. Everything is copied before the SmallNode is freed.
        Record* pNode = AllocNode(ppRecord);
        if (!pNode)
            return nullptr;
        SmallNode* pSmall = static_cast<SmallNode*>(*ppRecord);
        pNode->m_nFlags = k_nFlagFullNode;
        pNode->m_pParent = pSmall->m_pParent;
        pNode->m_nIndex = pSmall->m_nIndex;
        ReplaceInParent(pSmall, pNode);
        MoveObjects(pSmall, pNode);
        static_cast<Node*>(pNode)->m_apChild[pSmall->m_nChildOctant] = pSmall->m_pChild;
        pSmall->m_pChild->m_pParent = pNode;
        pNode->m_nChildCount = 1;
        FreeSmallNode(pSmall);
        *ppRecord = pNode;
        return FindOrMakeChild(ppRecord, octant);
    }

    Record* pChild = AllocSmallNode(ppRecord);
    if (!pChild)
        return nullptr;
    pRecord = *ppRecord;
    pChild->m_pParent = pRecord;
    pChild->m_nIndex = static_cast<unsigned char>(octant);
    if (pRecord->m_nFlags & k_nFlagFullNode)
    {
        static_cast<Node*>(pRecord)->m_apChild[octant] = pChild;
    }
    else
    {
        static_cast<SmallNode*>(pRecord)->m_pChild = pChild;
        pRecord->m_nChildOctant = static_cast<unsigned char>(octant);
    }
    ++pRecord->m_nChildCount;
    return pChild;
}

void CollisionOctree::Add(SpaceDivisionObject& object)
{
    if (object.IsFiled())
        Remove(object);
    if (!m_pRoot)
    {
        PushObject(&m_pRootlessHead, object);
        return;
    }
    const AABB box = object.GetCollisionGridWorldAABB();
    const float extent = LargestMagnitude(box.m_v3HalfExtent);
    int cell[3];
    MapToCells(box.m_v3Centre, cell);

    // Down from the root while the object is smaller than the level's half size; where no record can be had, the
    // object stays at the record reached, which every query that could meet it still visits.
    Record* pRecord = m_pRoot;
    float half = m_v3RootHalfSize.x;
    for (int level = m_nDepth - 1; level >= 0; --level)
    {
        half *= 0.5f;
        const int octant = ((cell[0] >> level) & 1) * 4 + ((cell[1] >> level) & 1) * 2 + ((cell[2] >> level) & 1);
        Record* pChild = FindOrMakeChild(&pRecord, octant);
        if (!pChild)
            break;
        pRecord = pChild;
        if (!(extent < half))
            break;
    }
    PushObject(&pRecord->m_pHead, object);
}

// A full Node with one child becomes a SmallNode. The SmallNode is taken and filled before the Node is freed: the
// free list writes over the Node's first words, and the allocation may move the Node itself.
void CollisionOctree::Demote(Record* pNode)
{
    Record* pSmall = AllocSmallNode(&pNode);
    if (!pSmall)
        return;                                     // no SmallNode to be had: a full Node with one child is valid too
    Node* pFull = static_cast<Node*>(pNode);
    int octant = 0;
    while (!pFull->m_apChild[octant])
        ++octant;
    pSmall->m_pParent = pFull->m_pParent;
    pSmall->m_nIndex = pFull->m_nIndex;
    MoveObjects(pFull, pSmall);
    static_cast<SmallNode*>(pSmall)->m_pChild = pFull->m_apChild[octant];
    pSmall->m_nChildOctant = static_cast<unsigned char>(octant);
    pSmall->m_nChildCount = 1;
    pFull->m_apChild[octant]->m_pParent = pSmall;
    ReplaceInParent(pFull, pSmall);
    FreeNode(pFull);
}

// Upward from a record whose list became empty: records that hold nothing go back to their free lists.
void CollisionOctree::Prune(Record* pRecord)
{
    while (pRecord->m_pParent)
    {
        Record* pParent = pRecord->m_pParent;
        const bool full = (pRecord->m_nFlags & k_nFlagFullNode) != 0;
        if (full && pRecord->m_nChildCount == 1)
        {
            Demote(pRecord);
            return;
        }
        // A full Node left with neither children nor objects (its demotion failed earlier) goes like an empty
        // SmallNode; kept, it would hold arena space that nothing reclaims.
        if (pRecord->m_pHead || pRecord->m_nChildCount)
            return;
        DetachFromParent(pRecord);
        if (full)
            FreeNode(static_cast<Node*>(pRecord));
        else
            FreeSmallNode(static_cast<SmallNode*>(pRecord));
        pRecord = pParent;
    }
}

void CollisionOctree::Remove(SpaceDivisionObject& object)
{
    if (!object.IsFiled())
        return;
    SpaceDivisionObject** ppSlot = object.m_ppSpaceDivisionPrevious;
    UnlinkObject(object);
    // An emptied slot inside the arena is a record's head (one outside it is another object's next link): that
    // record's list is now empty.
    if (!*ppSlot && IsInArena(ppSlot))
        Prune(reinterpret_cast<Record*>(ppSlot));
}
} // namespace KQ
