// White-box checker of the octree: the arena's two regions, the tree's parent, slot and list links, the free lists,
// records in use plus free records equal to records carved, and every filed object exactly once, in a record whose
// cell holds its centre and whose size fits it.
#include "spatial/IndexConformance.h"
#include "kq/spatial/CollisionOctree.h"
#include "spatial/SpatialHelpers.h"
#include <set>
#include <sstream>

namespace KQTest
{
namespace
{
// Walks the octree from its root and then along both free lists, adding a phrase to one stream for
// each broken rule, so an empty result means a consistent octree. OctreeChecker holds what these
// walks share: the records already met, the object counts, and the tallies of Nodes and SmallNodes
// in the tree. CheckCollisionOctree looks at the arena's bounds and the rootless list first, then
// lets Visit descend from the root. The tallies and object counts are complete only after that
// descent, so the balance of records and the comparison with the filed objects come last.
typedef KQ::CollisionOctree Octree;
typedef Octree::Record Record;

struct OctreeChecker
{
    explicit OctreeChecker(const Octree& checked) : octree(checked) {}
    const Octree& octree;
    std::ostringstream error;
    // Filled by the tree walk and by both free lists, so a record that is in the tree and also
    // free fails its second insert.
    std::set<const Record*> records;
    ObjectCounts objects;
    int nodesInTree = 0, smallNodesInTree = 0;

    // The arena is measured in 4-byte words whatever the pointer size, so a Node of 88 bytes spans
    // 22 words. The result means something only for a record inside the arena.
    int WordOf(const Record* pRecord) const
    {
        return static_cast<int>((reinterpret_cast<const unsigned char*>(pRecord) -
                                 reinterpret_cast<const unsigned char*>(octree.m_arena.m_pWords)) / 4);
    }

    // In the region of its kind, on a record boundary.
    bool IsPlaced(const Record* pRecord, bool full) const
    {
        if (!octree.IsInArena(pRecord))
            return false;
        const int word = WordOf(pRecord);
        // The top region ends at the arena's end and grows downwards, so its record boundaries are
        // counted from its start. With 1024 words, 272 of them used at the top, SmallNodes of 8
        // words start at 752, 760 and so on up to 1016.
        const int topStart = octree.m_arena.m_nCount - octree.m_nTopWordsUsed;
        if (full)
            return word < octree.m_nBottomWordsUsed && word % Octree::k_nNodeWords == 0;
        return word >= topStart && (word - topStart) % Octree::k_nSmallNodeWords == 0;
    }

    // The back link of a free record points at the slot that points to it: the list head for the
    // first, the m_pNextFree of the one before for the others. ppSlot follows that slot along the
    // list.
    void CheckFreeList(Record* const* ppHead, bool full, int expectedCount)
    {
        int count = 0;
        Record* const* ppSlot = ppHead;
        for (Record* pRecord = *ppHead; pRecord; pRecord = pRecord->m_pNextFree)
        {
            if (!IsPlaced(pRecord, full) || pRecord->m_nFlags != Octree::k_nFlagFree)
                error << "free record misplaced or not flagged free; ";
            if (pRecord->m_ppPreviousFree != ppSlot)
                error << "free record's previous-slot link is wrong; ";
            if (!records.insert(pRecord).second)
            {
                error << "free record reached twice; ";
                // Going on could circle for ever; the count is left unchecked, as it would mean
                // nothing here.
                return;
            }
            ppSlot = &pRecord->m_pNextFree;
            ++count;
        }
        if (count != expectedCount)
            error << "free count " << expectedCount << " but " << count << " on the list; ";
    }

    // Levels count down from m_nDepth at the root to 0 at the finest; pCell is the record's cell
    // among those of its own level, and half is that cell's half size.
    void Visit(const Record* pRecord, int level, const int* pCell, float half)
    {
        const bool full = (pRecord->m_nFlags & Octree::k_nFlagFullNode) != 0;
        if (!IsPlaced(pRecord, full) || (pRecord->m_nFlags & Octree::k_nFlagFree))
            error << "record in the tree misplaced or flagged free; ";
        if (!records.insert(pRecord).second)
        {
            error << "record reached twice; ";
            // Keeps a cycle of child links from recursing without end, and the record from being
            // tallied twice.
            return;
        }
        (full ? nodesInTree : smallNodesInTree)++;
        // Only the root may stand empty; other records are freed once they have neither objects
        // nor children.
        if (pRecord != octree.m_pRoot && !pRecord->m_pHead && !pRecord->m_nChildCount)
            error << "record holds neither objects nor children; ";

        CheckObjectList(&pRecord->m_pHead, "a record", objects, error);
        const int cells = 1 << octree.m_nDepth;
        // Finest cells per unit, the same on all three axes because the root is a cube: 2048 /
        // 2000 = 1.024 in a world of half size 1000 and depth 11.
        const float scale = static_cast<float>(cells) / (2.0f * octree.m_v3RootHalfSize.x);
        for (const KQ::SpaceDivisionObject* pObject = pRecord->m_pHead; pObject; pObject = pObject->m_pSpaceDivisionNext)
        {
            if (objects[pObject] > 1)
                break;
            const KQ::AABB box = pObject->GetCollisionGridWorldAABB();
            for (int i = 0; i < 3; ++i)
            {
                const int cell = KQ::ToCellIndex((box.m_v3Centre[i] - octree.m_v3WorldCentre[i]) * scale +
                                                     0.5f * static_cast<float>(cells), cells, 0);
                // Dropping the low bits gives the enclosing cell at a coarser level: finest cells
                // 1024 and 1025 both lie in cell 512 of level 1, and every cell lies in cell 0 at
                // the root.
                if ((cell >> level) != pCell[i])
                    error << "object filed outside its cell; ";
            }
            // Below the root's children an object reaches less than one cell of its level beyond its own.
            if (level < octree.m_nDepth - 1 && !(KQ::LargestMagnitude(box.m_v3HalfExtent) < 2.0f * half))
                error << "object too large for its level; ";
        }

        int children = 0;
        for (int octant = 0; octant < 8; ++octant)
        {
            const Record* pChild = nullptr;
            if (full)
                pChild = static_cast<const Octree::Node*>(pRecord)->m_apChild[octant];
            else if (pRecord->m_nChildCount && pRecord->m_nChildOctant == octant)
                pChild = static_cast<const Octree::SmallNode*>(pRecord)->m_pChild;
            if (!pChild)
                continue;
            ++children;
            if (level == 0)
                error << "child below the finest level; ";
            if (pChild->m_pParent != pRecord || pChild->m_nIndex != octant)
                error << "child's parent or index is wrong; ";
            // The octant's bits are x, y, z from high to low: octant 5 of cell (1, 0, 3) is cell
            // (3, 0, 7) one level down.
            const int childCell[3] = {2 * pCell[0] + ((octant >> 2) & 1), 2 * pCell[1] + ((octant >> 1) & 1),
                                      2 * pCell[2] + (octant & 1)};
            if (level > 0)
                Visit(pChild, level - 1, childCell, 0.5f * half);
        }
        if (children != pRecord->m_nChildCount)
            error << "child count " << int(pRecord->m_nChildCount) << " but " << children << " children; ";
        // A SmallNode has room for one child, and with none its octant and pointer must both be
        // cleared. Full Nodes are exempt, as they may have up to eight.
        if (!full && (pRecord->m_nChildCount > 1 || (!pRecord->m_nChildCount &&
                                                     (pRecord->m_nChildOctant ||
                                                      static_cast<const Octree::SmallNode*>(pRecord)->m_pChild))))
            error << "SmallNode's child fields disagree; ";
    }
};
} // namespace

std::string CheckCollisionOctree(KQ::SpaceDivision& index, const std::vector<const KQ::SpaceDivisionObject*>& filed)
{
    const Octree* pOctree = dynamic_cast<const Octree*>(&index);
    if (!pOctree)
        return "not an octree";
    OctreeChecker checker(*pOctree);
    const Octree& octree = *pOctree;
    const int words = octree.m_arena.m_nCount;
    std::ostringstream& error = checker.error;

    // With 8-byte pointers the word count must be even, so a budget of 100 bytes gives 24 words,
    // not 25.
    if (octree.m_arena.m_nCapacity != words || words % static_cast<int>(alignof(void*) / 4) != 0)
        error << "arena count, capacity or alignment is wrong; ";
    // The regions may leave a gap too small for a record: 748 and 272 words used out of 1024 leave
    // 4.
    if (octree.m_nBottomWordsUsed % Octree::k_nNodeWords || octree.m_nTopWordsUsed % Octree::k_nSmallNodeWords ||
        octree.m_nBottomWordsUsed + octree.m_nTopWordsUsed > words || octree.m_nBottomWordsUsed < 0 ||
        octree.m_nTopWordsUsed < 0)
        error << "regions overlap or are not whole records; ";

    CheckObjectList(&octree.m_pRootlessHead, "the rootless list", checker.objects, error);
    if (!octree.m_pRoot)
    {
        if (octree.m_nBottomWordsUsed || octree.m_nTopWordsUsed || octree.m_pFreeNodes || octree.m_pFreeSmallNodes)
            error << "records carved without a root; ";
    }
    else
    {
        // The root has to stay at word 0, clear of the boundary between the regions, which moves
        // as records are carved.
        if (octree.m_pRoot != octree.GetRecordAt(0) || octree.m_pRoot->m_pParent ||
            !(octree.m_pRoot->m_nFlags & Octree::k_nFlagFullNode))
            error << "the root is not the first Node record; ";
        if (octree.m_pRootlessHead)
            error << "objects on the rootless list beside a root; ";
        const int rootCell[3] = {0, 0, 0};
        checker.Visit(octree.m_pRoot, octree.m_nDepth, rootCell, octree.m_v3RootHalfSize.x);
        if (!octree.CheckRecursive(octree.m_pRoot))
            error << "CheckRecursive disagrees; ";
    }
    const int treeNodes = checker.nodesInTree, treeSmallNodes = checker.smallNodesInTree;
    checker.CheckFreeList(&octree.m_pFreeNodes, true, octree.m_nFreeNodeCount);
    checker.CheckFreeList(&octree.m_pFreeSmallNodes, false, octree.m_nFreeSmallNodeCount);
    // Every carved Node is either in the tree or free: 48048 words make 2184 Nodes of 22 words,
    // which in an empty octree are the root and 2183 free ones.
    if (treeNodes + octree.m_nFreeNodeCount != octree.m_nBottomWordsUsed / Octree::k_nNodeWords)
        error << "Nodes in use " << treeNodes << " + free " << octree.m_nFreeNodeCount << " != carved; ";
    if (treeSmallNodes + octree.m_nFreeSmallNodeCount != octree.m_nTopWordsUsed / Octree::k_nSmallNodeWords)
        error << "SmallNodes in use " << treeSmallNodes << " + free " << octree.m_nFreeSmallNodeCount << " != carved; ";
    CheckMetTheFiledOnce(checker.objects, filed, error);
    return error.str();
}
} // namespace KQTest
