// CollisionCOctree.cpp
//
// Set-up, the records lent by the objects, and filing: insertion by walking down from the root, removal with the
// hand-over of leaf records between the objects of one cell and the pruning of nodes that no longer part branches.
// Objects larger than the cube stay out of the tree, on the large list.
#include "kq/spatial/CollisionCOctree.h"
#include "spatial/CollisionCOctreeMapping.h"
#include "spatial/SpatialHelpers.h"
#include <cmath>
#include <cstddef>
#include <cstring>
#include <new>

namespace KQ
{
typedef CollisionCOctree::Leaf Leaf;
typedef CollisionCOctree::Node Node;

static_assert(offsetof(Leaf, m_nFlags) == offsetof(Leaf, m_pHead) + sizeof(void*),
              "a record's flags follow its head slot one pointer further on");

namespace
{
// The octant of a cell in a node: 4 when its centre x is not below the node's, plus 2 for y, plus 1 for z.
unsigned OctantIn(const Leaf& node, const unsigned centre[3])
{
    return (centre[0] >= node.m_nCentre[0] ? 4u : 0u) | (centre[1] >= node.m_nCentre[1] ? 2u : 0u) |
           (centre[2] >= node.m_nCentre[2] ? 1u : 0u);
}

// An object's previous-slot link points either at a record's head slot, followed one pointer further on by the
// record's non-zero flags, or at the next link of the object before it, followed by that object's zero marker.
bool IsRecordHeadSlot(SpaceDivisionObject** ppSlot)
{
    unsigned word;
    std::memcpy(&word, reinterpret_cast<const unsigned char*>(ppSlot) + sizeof(void*), sizeof(word));
    return word != 0;
}

Leaf* RecordOfHeadSlot(SpaceDivisionObject** ppSlot)
{
    return reinterpret_cast<Leaf*>(reinterpret_cast<unsigned char*>(ppSlot) - offsetof(Leaf, m_pHead));
}

// The object whose next link is at ppSlot. The offset of that link is measured on `sample`, any object: the base
// is polymorphic, so offsetof does not apply to it.
SpaceDivisionObject* ObjectOfNextSlot(SpaceDivisionObject** ppSlot, SpaceDivisionObject& sample)
{
    const std::ptrdiff_t offset = reinterpret_cast<unsigned char*>(&sample.m_pSpaceDivisionNext) -
                                  reinterpret_cast<unsigned char*>(&sample);
    return reinterpret_cast<SpaceDivisionObject*>(reinterpret_cast<unsigned char*>(ppSlot) - offset);
}
} // namespace

const unsigned CollisionCOctree::pnLookUp[8] = { 0, 1, 2, 4, 7, 3, 6, 5 };

CollisionCOctree::CollisionCOctree()
    : m_v3Offset(), m_fScale(0.0f), m_pRoot(nullptr), m_pSpareList(nullptr), m_pLargeList(nullptr)
{
}

CollisionCOctree::~CollisionCOctree()
{
    Finalise();
}

bool CollisionCOctree::Initialise(const Vec3& centre, float size)
{
    m_pRoot = nullptr;
    m_pLargeList = nullptr;
    m_fScale = COctreeMapping::k_fSide / size;
    const float half = 0.5f * size;
    m_v3Offset = Vec3(half - centre.x, half - centre.y, half - centre.z);
    const bool valid = size > 0.0f && std::isfinite(m_fScale) && m_fScale > 0.0f && std::isfinite(m_v3Offset.x) &&
                       std::isfinite(m_v3Offset.y) && std::isfinite(m_v3Offset.z);
    if (!valid)
    {
        // Everything maps to 0: one cell that every query visits.
        m_fScale = 0.0f;
        m_v3Offset = Vec3();
    }
    return valid;
}

void CollisionCOctree::Finalise()
{
    m_pRoot = nullptr;
    m_pSpareList = nullptr;
    m_pLargeList = nullptr;
    m_v3Offset = Vec3();
    m_fScale = 0.0f;
}

Leaf* CollisionCOctree::GetLeaf(SpaceDivisionObject& object)
{
    void* pMemory = object.GetSpaceDivisionNodeMemory();
    return pMemory ? std::launder(static_cast<Leaf*>(pMemory)) : nullptr;
}

Node* CollisionCOctree::GetSpareNode(SpaceDivisionObject& object)
{
    unsigned char* pMemory = static_cast<unsigned char*>(object.GetSpaceDivisionNodeMemory());
    return pMemory ? std::launder(reinterpret_cast<Node*>(pMemory + sizeof(Leaf))) : nullptr;
}

void CollisionCOctree::InitialiseSpaceDivisionObject(SpaceDivisionObject& object)
{
    unsigned char* pMemory = static_cast<unsigned char*>(object.GetSpaceDivisionNodeMemory());
    if (!pMemory)
        return;
    Leaf* pLeaf = new (pMemory) Leaf();
    pLeaf->m_nFlags = k_nFlagLeaf;
    Node* pSpare = new (pMemory + sizeof(Leaf)) Node();
    pSpare->m_nFlags = k_nFlagNode;
    FreeNode(pSpare);
}

void CollisionCOctree::FinaliseSpaceDivisionObject(SpaceDivisionObject& object)
{
    Node* pSpare = GetSpareNode(object);
    if (!pSpare)
        return;
    if (object.IsFiled())
        Remove(object);
    if (pSpare->m_nFlags & k_nFlagOutOfTree)
    {
        Node* pPrevious = pSpare->m_pPreviousFree;
        Node* pNext = pSpare->m_pParent;
        if (pPrevious)
            pPrevious->m_pParent = pNext;
        else
            m_pSpareList = pNext;
        if (pNext)
            pNext->m_pPreviousFree = pPrevious;
    }
    else if (pSpare->m_nFlags & k_nFlagNode)
    {
        // In use in the tree: another object's spare takes its whole content. One is always free, since the tree
        // holds fewer nodes than filed objects and this object is no longer filed.
        Node* pCopy = AllocNode();
        if (!pCopy)
            return;
        *pCopy = *pSpare;
        *GetSlot(pCopy) = pCopy;
        for (unsigned mask = pCopy->m_nChildMask; mask; mask &= mask - 1)
            pCopy->m_pChild[Log2_8Bit(mask & (0u - mask))]->m_pParent = pCopy;
        if (pCopy->m_pHead)
            pCopy->m_pHead->m_ppSpaceDivisionPrevious = &pCopy->m_pHead;
    }
    pSpare->m_nFlags = 0;   // neither free nor in use: a second Finalise finds nothing to do
}

bool CollisionCOctree::IsInFreeList(const Node* pNode) const
{
    for (const Node* pFree = m_pSpareList; pFree; pFree = pFree->m_pParent)
    {
        if (pFree == pNode)
            return true;
    }
    return false;
}

Node* CollisionCOctree::AllocNode()
{
    Node* pNode = m_pSpareList;
    if (!pNode)
        return nullptr;
    m_pSpareList = pNode->m_pParent;
    if (m_pSpareList)
        m_pSpareList->m_pPreviousFree = nullptr;
    for (Leaf*& pChild : pNode->m_pChild)
        pChild = nullptr;
    pNode->m_pParent = nullptr;
    pNode->m_pHead = nullptr;
    pNode->m_nFlags = k_nFlagNode;
    return pNode;
}

void CollisionCOctree::FreeNode(Node* pNode)
{
    pNode->m_nFlags |= k_nFlagOutOfTree;
    pNode->m_pPreviousFree = nullptr;
    pNode->m_pParent = m_pSpareList;
    if (m_pSpareList)
        m_pSpareList->m_pPreviousFree = pNode;
    m_pSpareList = pNode;
}

void CollisionCOctree::FreeLeaf(Leaf* pLeaf)
{
    pLeaf->m_nFlags |= k_nFlagOutOfTree;
}

void CollisionCOctree::FreeLeafOrNode(Leaf* pRecord)
{
    if (pRecord->m_nFlags & k_nFlagNode)
        FreeNode(static_cast<Node*>(pRecord));
    else
        FreeLeaf(pRecord);
}

Leaf** CollisionCOctree::GetSlot(const Leaf* pRecord)
{
    return pRecord->m_pParent ? &pRecord->m_pParent->m_pChild[pRecord->m_nIndex] : &m_pRoot;
}

void CollisionCOctree::AddItemHere(Node* pParent, Leaf** ppSlot, Leaf& leaf)
{
    leaf.m_nFlags &= static_cast<unsigned char>(~k_nFlagOutOfTree);
    *ppSlot = &leaf;
    leaf.m_nIndex = 0;
    leaf.m_nChildMask = 0;
    leaf.m_nChildCount = 0;
    leaf.m_pParent = pParent;
    leaf.m_pHead->m_ppSpaceDivisionPrevious = &leaf.m_pHead;
}

void CollisionCOctree::AddToThisNode(Leaf* pRecord, Leaf& leaf)
{
    PushObject(&pRecord->m_pHead, *leaf.m_pHead);
}

void CollisionCOctree::AddAbove(Leaf* pRecord, Leaf& leaf)
{
    Node* pAbove = AllocNode();
    pAbove->m_nHalf = leaf.m_nHalf;
    for (int i = 0; i < 3; ++i)
        pAbove->m_nCentre[i] = leaf.m_nCentre[i];
    PushObject(&pAbove->m_pHead, *leaf.m_pHead);
    *GetSlot(pRecord) = pAbove;
    pAbove->m_pParent = pRecord->m_pParent;
    pAbove->m_nIndex = pRecord->m_nIndex;
    const unsigned octant = OctantIn(*pAbove, pRecord->m_nCentre);
    pAbove->m_pChild[octant] = pRecord;
    pAbove->m_nChildMask = static_cast<unsigned char>(1u << octant);
    pAbove->m_nChildCount = 1;
    pRecord->m_pParent = pAbove;
    pRecord->m_nIndex = static_cast<unsigned char>(octant);
}

// The cells of the record and the leaf are disjoint; their centres first differ in the bits of differingBits.
void CollisionCOctree::SplitAbove(Leaf* pRecord, Leaf& leaf, unsigned differingBits)
{
    const unsigned bit = 31u - static_cast<unsigned>(__builtin_clz(differingBits));
    const unsigned half = 1u << bit;
    Node* pAbove = AllocNode();
    pAbove->m_nHalf = half;
    for (int i = 0; i < 3; ++i)
        pAbove->m_nCentre[i] = (leaf.m_nCentre[i] & ~((half << 1) - 1u)) + half;
    *GetSlot(pRecord) = pAbove;
    pAbove->m_pParent = pRecord->m_pParent;
    pAbove->m_nIndex = pRecord->m_nIndex;
    const unsigned recordOctant = OctantIn(*pAbove, pRecord->m_nCentre);
    const unsigned leafOctant = OctantIn(*pAbove, leaf.m_nCentre);
    pAbove->m_pChild[recordOctant] = pRecord;
    pRecord->m_pParent = pAbove;
    pRecord->m_nIndex = static_cast<unsigned char>(recordOctant);
    AddItemHere(pAbove, &pAbove->m_pChild[leafOctant], leaf);
    leaf.m_nIndex = static_cast<unsigned char>(leafOctant);
    pAbove->m_nChildCount = 2;
    pAbove->m_nChildMask = static_cast<unsigned char>((1u << recordOctant) | (1u << leafOctant));
}

Node* CollisionCOctree::ReplaceLeafWithNode(Leaf** ppSlot)
{
    Leaf* pLeaf = *ppSlot;
    Node* pNode = AllocNode();
    static_cast<Leaf&>(*pNode) = *pLeaf;
    pNode->m_nFlags = k_nFlagNode;
    pNode->m_nChildMask = 0;
    pNode->m_nChildCount = 0;
    pNode->m_pHead->m_ppSpaceDivisionPrevious = &pNode->m_pHead;
    *ppSlot = pNode;
    FreeLeaf(pLeaf);
    return pNode;
}

void CollisionCOctree::ReplaceNodeWithLeaf(Leaf** ppSlot)
{
    Node* pNode = static_cast<Node*>(*ppSlot);
    Leaf* pLeaf = GetLeaf(*pNode->m_pHead);
    *pLeaf = *pNode;
    pLeaf->m_nFlags = k_nFlagLeaf;
    pLeaf->m_nChildMask = 0;
    pLeaf->m_nChildCount = 0;
    pLeaf->m_pHead->m_ppSpaceDivisionPrevious = &pLeaf->m_pHead;
    *ppSlot = pLeaf;
    FreeNode(pNode);
}

// A node with one child and no objects gives its place to the child.
void CollisionCOctree::Collapse(Node* pNode)
{
    Leaf* pChild = pNode->m_pChild[Log2_8Bit(pNode->m_nChildMask)];
    *GetSlot(pNode) = pChild;
    pChild->m_pParent = pNode->m_pParent;
    pChild->m_nIndex = pNode->m_nIndex;
    FreeNode(pNode);
}

// A record without objects or children leaves the tree; a parent left with objects only becomes a leaf, one left
// with a single child and no objects collapses.
void CollisionCOctree::RemoveThisNode(Leaf* pRecord)
{
    Node* pParent = pRecord->m_pParent;
    if (pParent)
    {
        pParent->m_pChild[pRecord->m_nIndex] = nullptr;
        pParent->m_nChildMask &= static_cast<unsigned char>(~(1u << pRecord->m_nIndex));
        --pParent->m_nChildCount;
        if (pParent->m_nChildCount == 0)
        {
            if (!pParent->m_pHead)
                RemoveThisNode(pParent);
            else
                ReplaceNodeWithLeaf(GetSlot(pParent));
        }
        else if (pParent->m_nChildCount == 1 && !pParent->m_pHead)
        {
            Collapse(pParent);
        }
    }
    else
    {
        m_pRoot = nullptr;
    }
    FreeLeafOrNode(pRecord);
}

void CollisionCOctree::InsertItemIntoTree(Leaf& leaf)
{
    if (!m_pRoot)
    {
        AddItemHere(nullptr, &m_pRoot, leaf);
        return;
    }
    Leaf* pRecord = m_pRoot;
    for (;;)
    {
        const unsigned differingBits = (leaf.m_nCentre[0] ^ pRecord->m_nCentre[0]) |
                                       (leaf.m_nCentre[1] ^ pRecord->m_nCentre[1]) |
                                       (leaf.m_nCentre[2] ^ pRecord->m_nCentre[2]);
        if ((differingBits >> 1) >= pRecord->m_nHalf && (differingBits >> 1) >= leaf.m_nHalf)
        {
            SplitAbove(pRecord, leaf, differingBits);
            return;
        }
        if (pRecord->m_nHalf < leaf.m_nHalf)
        {
            AddAbove(pRecord, leaf);
            return;
        }
        if (pRecord->m_nHalf == leaf.m_nHalf)
        {
            AddToThisNode(pRecord, leaf);
            return;
        }
        // The leaf's cell lies inside the record's.
        Node* pNode = (pRecord->m_nFlags & k_nFlagNode) ? static_cast<Node*>(pRecord)
                                                         : ReplaceLeafWithNode(GetSlot(pRecord));
        const unsigned octant = OctantIn(*pNode, leaf.m_nCentre);
        if (!pNode->m_pChild[octant])
        {
            AddItemHere(pNode, &pNode->m_pChild[octant], leaf);
            leaf.m_nIndex = static_cast<unsigned char>(octant);
            ++pNode->m_nChildCount;
            pNode->m_nChildMask |= static_cast<unsigned char>(1u << octant);
            return;
        }
        pRecord = pNode->m_pChild[octant];
    }
}

void CollisionCOctree::Add(SpaceDivisionObject& object)
{
    Leaf* pLeaf = GetLeaf(object);
    if (!pLeaf)
        return;
    // The cell's half is capped at the cube's own, and an object in a cell reaches two halves from its centre at
    // most: one whose largest half extent passes the cube's half fits no cell and goes on the large list, which a
    // leaf of half 0 marks.
    const AABB box = object.GetCollisionGridWorldAABB();
    const float e = LargestMagnitude(box.m_v3HalfExtent) * m_fScale;
    const bool large = !(e <= COctreeMapping::k_fLargestHalf);
    const unsigned half = large ? 0u : COctreeMapping::CellHalf(e);
    unsigned centre[3] = { 0, 0, 0 };
    for (int i = 0; i < 3 && !large; ++i)
        centre[i] = COctreeMapping::CellCorner((box.m_v3Centre[i] + m_v3Offset[i]) * m_fScale, half) + half;
    if (object.IsFiled())
    {
        if (pLeaf->m_nHalf == half && pLeaf->m_nCentre[0] == centre[0] && pLeaf->m_nCentre[1] == centre[1] &&
            pLeaf->m_nCentre[2] == centre[2])
            return;
        Remove(object);
    }
    if (!m_pSpareList)
        return;     // the object brought no spare node: it was not taken in by InitialiseSpaceDivisionObject
    pLeaf->m_nHalf = half;
    for (int i = 0; i < 3; ++i)
        pLeaf->m_nCentre[i] = centre[i];
    pLeaf->m_nFlags = k_nFlagLeaf | k_nFlagOutOfTree;
    if (large)
    {
        pLeaf->m_pHead = nullptr;
        PushObject(&m_pLargeList, object);
        return;
    }
    pLeaf->m_pHead = &object;
    object.m_pSpaceDivisionNext = nullptr;
    InsertItemIntoTree(*pLeaf);
}

// The leaf `pTo`, of an object of the same cell, takes the place of `pFrom` in the tree.
void CollisionCOctree::HandOver(Leaf* pFrom, Leaf* pTo)
{
    *pTo = *pFrom;
    *GetSlot(pTo) = pTo;
    pTo->m_pHead->m_ppSpaceDivisionPrevious = &pTo->m_pHead;
    FreeLeaf(pFrom);
}

void CollisionCOctree::Remove(SpaceDivisionObject& object)
{
    SpaceDivisionObject** ppSlot = object.m_ppSpaceDivisionPrevious;
    if (!ppSlot)
        return;
    Leaf* pOwnLeaf = GetLeaf(object);
    const bool ownLeafInTree = pOwnLeaf && !(pOwnLeaf->m_nFlags & k_nFlagOutOfTree);
    SpaceDivisionObject* pNext = object.m_pSpaceDivisionNext;
    UnlinkObject(object);
    if (pOwnLeaf && pOwnLeaf->m_nHalf == 0)
        return;     // from the large list, which no record heads
    if (IsRecordHeadSlot(ppSlot))
    {
        Leaf* pRecord = RecordOfHeadSlot(ppSlot);
        if (pNext)
        {
            if (ownLeafInTree)
                HandOver(pRecord, GetLeaf(*pNext));     // the record is the object's own leaf
        }
        else if (pRecord->m_nChildCount == 0)
        {
            RemoveThisNode(pRecord);
        }
        else if (pRecord->m_nChildCount == 1)
        {
            Collapse(static_cast<Node*>(pRecord));
        }
    }
    else if (ownLeafInTree)
    {
        HandOver(pOwnLeaf, GetLeaf(*ObjectOfNextSlot(ppSlot, object)));
    }
}
} // namespace KQ
