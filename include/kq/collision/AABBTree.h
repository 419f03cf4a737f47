// AABBTree.h
//
// A static bounding-volume tree over opaque items, each with an axis-aligned box: declare the count, add the
// items, build once, then ask for every item whose box meets a query box or a segment. The tree is implicit: the
// leaves are the items in a build order that makes every node cover a contiguous range of them, a node's children
// follow from halving its range, and all boxes (n leaves, then n - 1 nodes) sit in one array, found by position.
#pragma once
#include "kq/maths/AABB.h"
#include "kq/maths/Array.h"

namespace KQ
{
class KQ_API AABBTree
{
public:
    // What the tree keeps per leaf: the opaque pointer given to AddItem, never looked at by the tree.
    struct Item
    {
        void* pItem;
    };

    typedef void (*ItemCallBack)(Item* pItem, void* pUser);

    AABBTree();
    ~AABBTree();                                    // calls Finalise
    AABBTree(const AABBTree&) = delete;
    AABBTree& operator=(const AABBTree&) = delete;

    // Forgets the tree and empties both arrays, reserving room for count items and their 2·count - 1 boxes. A
    // count of 0 (or below) declares an empty tree, which then ignores AddItem.
    void Initialise(int count);

    // Appends an item and its box. After a build the node boxes are dropped first and the tree reads as empty
    // until the next Build, which then covers every item added. An item that finds no memory is not added.
    void AddItem(void* item, const AABB& box);

    // Orders the items and computes the node boxes. Nothing happens when no item was declared or added; when the
    // build's scratch finds no memory the tree stays unbuilt (empty to every query).
    void Build();

    void Finalise();                                // frees both arrays; the tree is empty, nothing declared

    const AABB& GetAABB() const;                    // the root box; the zero box while the tree is empty

    // Calls callback(item, user) for every item whose box overlaps box (touching counts).
    void ForAllItemsInBox(const AABB& box, ItemCallBack callback, void* user) const;

    // Calls callback(item, user) for every item whose box the segment from start to start + unitDirection·length
    // may pass. A direction within about 2.6 degrees of an axis is answered by the box query on the segment's box.
    void ForAllItemsAlongLine(const Vec3& start, const Vec3& unitDirection, float length, ItemCallBack callback,
                              void* user) const;

    int nRoot;                  // index of the root's box in aabbBoxes; -1 while empty or not built
    int nNumItems;              // the count declared by Initialise; the count added once built
    Array<AABB> aabbBoxes;      // the box of each leaf (index = leaf position), then the node boxes
    Array<Item> apItems;        // the items, in leaf order once built

private:
    struct BuildScratch;
    struct QueryContext;

    // The static state of every tree: the build's scratch and the query that is running. Each query saves the
    // context it finds and puts it back when done, so a callback may start another query on any tree.
    static BuildScratch g_buildScratch;
    static const QueryContext* g_pCurrentQuery;

    // Node boxes are stored depth first: for a node whose child boxes start at childBoxes, the left child's box
    // (when it is a node), then the right child's (when it is a node), then every node box of the left subtree,
    // then every one of the right subtree.
    void ForAllItemsInBoxRange(int lo, int hi, int childBoxes) const;
    void ForAllItemsAlongLineRange(int lo, int hi, int childBoxes, float tMin, float tMax) const;
    static bool ClipLineToBox(float& tMin, float& tMax, const AABB& box);
    void SplitRange(int lo, int hi);
    static void EmptyNodeVisitor(int lo, int hi, const AABB& box);      // does nothing; no walk calls it
};
} // namespace KQ
