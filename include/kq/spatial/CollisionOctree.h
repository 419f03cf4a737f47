// CollisionOctree.h
//
// The default spatial index: a loose octree over the world box whose records are carved from one arena of fixed
// size, so that filing and refiling objects never allocates. Full Nodes (eight child slots) are carved from the
// bottom of the arena and SmallNodes (one child slot, the common case in a sparse tree) from the top; when one kind
// runs out, the boundary between the two regions moves by relocating the record that stands in the way.
// An object lies at the first level below the root whose half size h satisfies h <= e < 2h for its largest half
// extent e (or at the finest level), so its box stays within 3h of its record's centre.
#pragma once
#include "kq/spatial/SpaceDivision.h"

namespace KQ
{
class KQ_API CollisionOctree : public SpaceDivision
{
public:
    // The header both record kinds share. While a record is in use its first word is the head of its object list
    // (so an object's previous-slot link that points at a record's head points at the record itself) and its second
    // the parent; while it is free the same words hold the links of its free list.
    struct Record
    {
        union
        {
            SpaceDivisionObject* m_pHead;
            Record* m_pNextFree;
        };
        union
        {
            Record* m_pParent;                      // null for the root
            Record** m_ppPreviousFree;
        };
        unsigned char m_nIndex;                     // octant of this record in its parent
        unsigned char m_nChildOctant;               // SmallNode: octant of its single child
        unsigned char m_nChildCount;
        unsigned char m_nFlags;                     // k_nFlagFullNode, k_nFlagFree
    };
    struct Node : Record
    {
        Record* m_apChild[8];                       // by octant: 4 for the upper half in x, plus 2 for y, plus 1 for z
    };
    struct SmallNode : Record
    {
        Record* m_pChild;
    };

    static constexpr unsigned char k_nFlagFullNode = 1;
    static constexpr unsigned char k_nFlagFree = 2;
    static constexpr int k_nNodeWords = static_cast<int>(sizeof(Node) / 4);
    static constexpr int k_nSmallNodeWords = static_cast<int>(sizeof(SmallNode) / 4);

    // The arena of 32-bit words: count, capacity, growth step and buffer. Records are laid over the words; the
    // words themselves are never read.
    struct WordArray
    {
        int m_nCount;
        int m_nCapacity;
        int m_nGrowthStep;
        unsigned* m_pWords;
    };

    // Argument blocks of the two queries' recursive walks.
    struct FindRecursiveData
    {
        AABB m_box;
        int m_anCellLow[3];                         // finest cells of the box's lower and upper faces
        int m_anCellHigh[3];
        SpaceDivisionCallBack m_pCallBack;
        void* m_pUserData;
    };
    struct FindForLineRecursiveData
    {
        CollisionOctree* m_pOctree;
        SpaceDivisionCallBack m_pCallBack;
        void* m_pUserData;
        Vec3 m_v3Start;
        Vec3 m_v3End;
        bool m_abSlab[3];                           // the segment runs along this axis (extent above 0.001)
        Vec3 m_v3Inverse;                           // slab axes: 1 / extent
        Vec3 m_v3Middle;                            // other axes: middle and half span of the two ends
        Vec3 m_v3HalfSpan;
        Vec3 m_v3Magnitude;                         // |start| + |end| + root half size: the scale of the rounding
    };

    CollisionOctree();
    ~CollisionOctree() override;                    // calls Finalise

    // Lays the tree over the world box with cells no finer than minSize and carves the arena from maxMemory bytes.
    // Forgets every object filed before (the caller removes them first). False when the arena could not be
    // allocated: the octree then has no root and files every object on its rootless list.
    bool Initialise(float minSize, int maxMemory, const AABB& worldBox);
    void Finalise();                                // every field empty, the arena given back

    // See SpaceDivision.
    void Add(SpaceDivisionObject& object) override;
    void Remove(SpaceDivisionObject& object) override;
    void ForAllIntersections(const AABB& box, SpaceDivisionCallBack callback, void* pUserData) override;
    void ForAllIntersectionsWithLineSegment(const Vec3& start, const Vec3& end, SpaceDivisionCallBack callback,
                                            void* pUserData) override;

    // Record management. The allocators take the caller's current record and update it when they move it; they
    // return a zeroed record, or null when none can be had.
    Record* AllocNode(Record** ppCurrent);
    Record* AllocSmallNode(Record** ppCurrent);
    void FreeNode(Node* pNode);
    void FreeSmallNode(SmallNode* pSmallNode);
    // Moves the record at an arena word out of the way: a free one leaves its free list, one in use is copied into a
    // free record of its kind outside the region being vacated. False when no such free record exists.
    bool RelocateBigItem(int word, Record** ppCurrent);
    bool RelocateSmallItem(int word, Record** ppCurrent);

    // Diagnostics; nothing in the library calls them.
    void CheckNodeIsValid() const {}
    bool CheckRecursive(const Record* pRecord) const;       // the subtree's parent, slot and list links agree
    bool CheckNodeIsInTree(const Record* pFrom, const Record* pWanted) const;
    bool CheckNodeIsInFreeList(const Record* pFrom, const Record* pWanted) const;

    Record* GetRecordAt(int word) const;
    bool IsInArena(const void* pAddress) const;

    int m_nDepth;                                   // levels below the root; the finest level has 2^depth cells
    Record* m_pFreeNodes;
    Record* m_pFreeSmallNodes;
    int m_nBottomWordsUsed;                         // by Node records from the bottom of the arena
    int m_nTopWordsUsed;                            // by SmallNode records from the top
    WordArray m_arena;
    Vec3 m_v3WorldCentre;
    Vec3 m_v3RootHalfSize;                          // three equal components
    Node* m_pRoot;                                  // the first Node record; null when the arena holds no root
    // Objects filed while there is no root. Every query reports them.
    SpaceDivisionObject* m_pRootlessHead;
    // Records on the two free lists, so that a move of the boundary knows beforehand whether it can succeed.
    int m_nFreeNodeCount;
    int m_nFreeSmallNodeCount;

private:
    bool Relocate(int word, bool full, Record** ppCurrent);
    Record* FindOrMakeChild(Record** ppRecord, int octant);
    void Prune(Record* pRecord);
    void Demote(Record* pNode);
    void DetachFromParent(Record* pRecord);
    void ReplaceInParent(const Record* pOld, Record* pNew);
    Record* PopFree(Record** ppHead, int& count);
    void UnlinkFree(Record* pRecord, int& count);
    void CopyRecord(Record* pFrom, Record* pTo, bool full, Record** ppCurrent);
    void MapToCells(const Vec3& point, int* pCell) const;
};

static_assert(sizeof(CollisionOctree::Node) == (sizeof(void*) == 8 ? 88 : 44), "Node layout");
static_assert(sizeof(CollisionOctree::SmallNode) == (sizeof(void*) == 8 ? 32 : 16), "SmallNode layout");
} // namespace KQ
