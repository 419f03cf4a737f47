// CollisionCOctree.h
//
// A path-compressed loose octree on 30-bit integer coordinates that owns no memory: every stored object lends a
// block holding a Leaf record for itself and one spare Node record, and the tree is built from those blocks. A
// record exists only for an object's own cell or where two branches part, so a lone object hangs directly below
// the nearest such node whatever the difference in size. Each object's cell is the aligned power-of-two cube that
// fits its largest half extent; an object reaches at most two of its cell's halves from the cell's centre, and a
// query visits every record it cannot rule out at three halves. Objects beyond the cube are filed in the cells at
// its faces, and queries out there still find them. An object larger than the cube fits no cell: it goes on the
// large list, which every query reports, as the grid keeps its large objects.
#pragma once
#include "kq/spatial/SpaceDivision.h"

namespace KQ
{
class KQ_API CollisionCOctree : public SpaceDivision
{
public:
    struct Node;

    // The record header. A record in the tree is a node (it has child slots) or the leaf of one of the objects of
    // its own list; every object of a record's list has the record's cell.
    struct Leaf
    {
        unsigned m_nHalf;                               // half size of the cell, a power of two in integer units
        unsigned m_nCentre[3];                          // x, y, z: odd multiples of m_nHalf
        Node* m_pParent;                                // null at the root; in a free node the next free node
        union
        {
            SpaceDivisionObject* m_pHead;               // first object of the list (objects chain by next links)
            Node* m_pPreviousFree;                      // in a free node, the free node before it
        };
        // The flags follow the head slot one pointer further on and are never 0 for a record: an object whose
        // previous-slot link points at a head slot so tells it from one that follows another object, whose next
        // link is followed by its zero marker.
        unsigned char m_nFlags;                         // k_nFlagNode, k_nFlagLeaf, k_nFlagOutOfTree
        unsigned char m_nIndex;                         // octant of this record in its parent
        unsigned char m_nChildMask;                     // bit i set when child slot i is used
        unsigned char m_nChildCount;
    };

    // A Leaf header with eight child slots, indexed by octant: 4 when the child's centre x is not below the node's,
    // plus 2 for y, plus 1 for z.
    struct Node : public Leaf
    {
        Leaf* m_pChild[8];
    };

    static constexpr unsigned char k_nFlagNode = 1;
    static constexpr unsigned char k_nFlagLeaf = 2;
    static constexpr unsigned char k_nFlagOutOfTree = 4;     // a free node, or a leaf not linked in the tree

    // Argument block of the box query: integer centre and half extents of the query box.
    struct FindData
    {
        unsigned m_nCentre[3];
        unsigned m_nHalf[3];                            // widened by the rounding margin, and saturated
        SpaceDivisionCallBack m_pCallBack;
        void* m_pUserData;
    };

    // Argument block of the segment query, in integer units: per axis either the start and the inverse of the
    // extent (a slab axis) or the middle and half span (an axis along which the segment barely moves).
    struct FindForLineData
    {
        SpaceDivisionCallBack m_pCallBack;
        void* m_pUserData;
        bool m_bSlab[3];
        float m_fStart[3];                              // slab axis: mapped start
        float m_fInverse[3];                            // slab axis: 1/(mapped end - mapped start)
        float m_fMiddle[3];                             // other axis: middle of the two mapped ends
        float m_fHalfSpan[3];                           // other axis: half their distance
        float m_fMargin;                                // added to every record's reach against float rounding
    };

    CollisionCOctree();
    ~CollisionCOctree() override;                       // calls Finalise

    // The cube of edge `size` around `centre` maps onto [0, 2^30] on every axis. A size that is not a positive
    // finite number, or a centre that is not finite, gives a degenerate index that files every object in one
    // cell (or on the large list), so that every query reports every object; Initialise returns false then. Objects
    // still filed are forgotten, as the root and the large list become null.
    bool Initialise(const Vec3& centre, float size);
    void Finalise();                                    // root, spare and large lists null, offset and scale 0

    // Takes in the object's spare node (the second record of its node memory); an object with no node memory is
    // ignored here and by Add.
    void InitialiseSpaceDivisionObject(SpaceDivisionObject& object) override;
    // Gives the spare node back, moving its content into another spare when the tree uses it. An object still
    // filed is removed first.
    void FinaliseSpaceDivisionObject(SpaceDivisionObject& object) override;

    // See SpaceDivision::Add. Refiling an object whose cell has not changed (or that stays on the large list) does
    // nothing.
    void Add(SpaceDivisionObject& object) override;
    void Remove(SpaceDivisionObject& object) override;
    void ForAllIntersections(const AABB& box, SpaceDivisionCallBack callback, void* pUserData) override;
    void ForAllIntersectionsWithLineSegment(const Vec3& start, const Vec3& end, SpaceDivisionCallBack callback,
                                            void* pUserData) override;

    // The index of the single set bit of an 8-bit mask, by a de Bruijn lookup in pnLookUp.
    static unsigned Log2_8Bit(unsigned mask) { return pnLookUp[(mask * 0x17000000u) >> 29]; }
    static const unsigned pnLookUp[8];

    static Leaf* GetLeaf(SpaceDivisionObject& object);       // the object's own leaf record, or null
    static Node* GetSpareNode(SpaceDivisionObject& object);  // the spare node that follows it, or null

    // Diagnostics; nothing in the library calls them. IsInFreeList walks the spare list; the checks do nothing.
    bool IsInFreeList(const Node* pNode) const;
    const Leaf* CheckFreeList() const { return nullptr; }
    const Leaf* CheckTree() const { return nullptr; }
    const Leaf* CheckTree(const Leaf*) const { return nullptr; }
    bool CheckIsInTree(const Leaf*) const { return false; }
    bool CheckIsInTree(const Leaf*, const Leaf*) const { return false; }

    // A world point p maps to (p + m_v3Offset) * m_fScale on each axis.
    Vec3 m_v3Offset;                                    // size/2 - centre
    float m_fScale;                                     // 2^30/size
    Leaf* m_pRoot;                                      // a leaf or a node; null when the tree is empty
    Node* m_pSpareList;                                 // the first free node
    // Objects whose largest half extent exceeds the cube's half (or is not a number), chained by their next links.
    // The leaf of such an object stays out of the tree with half 0, which no cell has.
    SpaceDivisionObject* m_pLargeList;

private:
    Node* AllocNode();
    void FreeNode(Node* pNode);
    static void FreeLeaf(Leaf* pLeaf);
    void FreeLeafOrNode(Leaf* pRecord);
    Leaf** GetSlot(const Leaf* pRecord);                // the parent's child slot or the root that holds it
    static void AddItemHere(Node* pParent, Leaf** ppSlot, Leaf& leaf);
    static void AddToThisNode(Leaf* pRecord, Leaf& leaf);
    void AddAbove(Leaf* pRecord, Leaf& leaf);
    void SplitAbove(Leaf* pRecord, Leaf& leaf, unsigned differingBits);
    Node* ReplaceLeafWithNode(Leaf** ppSlot);
    void ReplaceNodeWithLeaf(Leaf** ppSlot);
    void Collapse(Node* pNode);
    void RemoveThisNode(Leaf* pRecord);
    void InsertItemIntoTree(Leaf& leaf);
    void HandOver(Leaf* pFrom, Leaf* pTo);

    void FindRecursive(const Leaf* pRecord, const FindData& data) const;
    void FindForLineRecursive(const Leaf* pRecord, const FindForLineData& data, float lower, float upper) const;
    static void ReportTree(const Leaf* pRecord, SpaceDivisionCallBack callback, void* pUserData);
};

// The node memory an object lends is one Leaf and one Node.
static_assert(sizeof(CollisionCOctree::Leaf) == (sizeof(void*) == 8 ? 40 : 28), "Leaf layout");
static_assert(sizeof(CollisionCOctree::Node) == sizeof(CollisionCOctree::Leaf) + 8 * sizeof(void*), "Node layout");
} // namespace KQ
