// AABBTree.cpp
#include "kq/collision/AABBTree.h"
#include "collision/ShapeMaths.h"
#include <cmath>

namespace KQ
{
namespace
{
const AABB k_aabbEmptyTree;                         // centre and half extent 0

constexpr float k_fAxisAlignedDirection = 0.999f;   // beyond this |d_i| the segment's own box is tight enough
constexpr float k_fSmallDirection = 0.01f;          // below this |d_i| the slab test takes no reciprocal

// The union of the boxes of the items order[first] ... order[last - 1]; the range is not empty.
AABB UnionOfItems(const AABB* pBoxes, const int* pOrder, int first, int last)
{
    Bounds bounds(pBoxes[pOrder[first]]);
    for (int i = first + 1; i < last; ++i)
        bounds.Add(pBoxes[pOrder[i]]);
    return bounds.GetBox();
}

// Heap sort of item indices by one coordinate of their box centres, ascending. Equal keys end in the order the
// procedure leaves them, which the build depends on being the same everywhere: the right child is taken only when
// its key is strictly greater, and a sift stops at the first child whose key is not greater than its own.
void SiftDown(int* pOrder, int root, int count, const AABB* pBoxes, int axis)
{
    for (;;)
    {
        int child = 2 * root + 1;
        if (child >= count)
            return;
        if (child + 1 < count && pBoxes[pOrder[child + 1]].m_v3Centre[axis] > pBoxes[pOrder[child]].m_v3Centre[axis])
            ++child;
        if (pBoxes[pOrder[root]].m_v3Centre[axis] >= pBoxes[pOrder[child]].m_v3Centre[axis])
            return;
        const int swap = pOrder[root];
        pOrder[root] = pOrder[child];
        pOrder[child] = swap;
        root = child;
    }
}

void HeapSortByCentre(int* pOrder, int count, const AABB* pBoxes, int axis)
{
    for (int i = count / 2 - 1; i >= 0; --i)
        SiftDown(pOrder, i, count, pBoxes, axis);
    for (int f = count; f >= 2; --f)
    {
        const int swap = pOrder[0];
        pOrder[0] = pOrder[f - 1];
        pOrder[f - 1] = swap;
        SiftDown(pOrder, 0, f - 1, pBoxes, axis);
    }
}

// Puts element order[j] of the array at position j for every j, in place: each cycle of the permutation is walked
// once, with done marking the positions already written.
template <class T>
void ApplyOrder(T* pElements, const int* pOrder, unsigned char* pDone, int count)
{
    for (int i = 0; i < count; ++i)
        pDone[i] = 0;
    for (int start = 0; start < count; ++start)
    {
        if (pDone[start])
            continue;
        const T first = pElements[start];
        int position = start;
        while (pOrder[position] != start)
        {
            pElements[position] = pElements[pOrder[position]];
            pDone[position] = 1;
            position = pOrder[position];
        }
        pElements[position] = first;
        pDone[position] = 1;
    }
}
} // namespace

// The build's working arrays, one per process: the item indices in the order of each axis, a side mark per item
// and a buffer for partitioning. They are sized at the start of a build and given back at its end, so that no
// block of the library outlives the build (a host may change its memory hooks between builds).
struct AABBTree::BuildScratch
{
    Array<int> anOrder[3];
    Array<unsigned char> abLeft;
    Array<int> anPartition;

    bool Initialise(int count)
    {
        for (Array<int>& order : anOrder)
            order.Initialise(count, count, 0);
        abLeft.Initialise(count, count, 0);
        anPartition.Initialise(count, count, 0);
        bool ready = abLeft.GetCount() == count && anPartition.GetCount() == count;
        for (const Array<int>& order : anOrder)
            ready = ready && order.GetCount() == count;
        return ready;
    }

    void Finalise()
    {
        for (Array<int>& order : anOrder)
            order.Finalise();
        abLeft.Finalise();
        anPartition.Finalise();
    }
};

// The running query: what to call, and the box or the segment (start, direction and the reciprocal of each
// direction component, 0 where the component is small). It is the current query from construction to
// destruction and then puts back the one it found, which a callback's own query may have interrupted.
struct AABBTree::QueryContext
{
    QueryContext(const AABBTree& tree, ItemCallBack callback, void* user)
        : pCallBack(callback), pUser(user), pItems(const_cast<Item*>(tree.apItems.GetData())),
          pBoxes(tree.aabbBoxes.GetData()), pOuter(g_pCurrentQuery)
    {
        g_pCurrentQuery = this;
    }
    ~QueryContext() { g_pCurrentQuery = pOuter; }
    QueryContext(const QueryContext&) = delete;
    QueryContext& operator=(const QueryContext&) = delete;

    void Report(int leaf) const { pCallBack(&pItems[leaf], pUser); }

    ItemCallBack pCallBack;
    void* pUser;
    Item* pItems;                   // the tree's own, handed to the callback
    const AABB* pBoxes;
    const QueryContext* pOuter;
    AABB box;
    Vec3 v3Origin;
    Vec3 v3Direction;
    Vec3 v3Reciprocal;
};

AABBTree::BuildScratch AABBTree::g_buildScratch;
const AABBTree::QueryContext* AABBTree::g_pCurrentQuery = nullptr;

namespace
{
// The children of the node covering leaves [lo, hi), whose child boxes start at childBoxes. passes(box, node)
// tests one child's box; for a node child that passes, descend(lo, hi, childBoxes) walks it, for a leaf child
// that passes, report(leaf) calls back. The left child is a node when it holds two leaves or more; the right child
// is never smaller than the left, so a leaf on the right means a leaf on the left too.
template <class Passes, class Descend, class Report>
void VisitChildren(const AABB* pBoxes, int lo, int hi, int childBoxes, const Passes& passes, const Descend& descend,
                   const Report& report)
{
    const int mid = (lo + hi) >> 1;
    const bool leftIsNode = mid - lo >= 2;
    const bool rightIsNode = hi - mid >= 2;
    if (!leftIsNode)
    {
        if (passes(pBoxes[lo]))
            report(lo);
    }
    else if (passes(pBoxes[childBoxes]))
    {
        descend(lo, mid, childBoxes + 1 + (rightIsNode ? 1 : 0));
    }
    if (!rightIsNode)
    {
        if (passes(pBoxes[mid]))
            report(mid);
    }
    else if (passes(pBoxes[childBoxes + (leftIsNode ? 1 : 0)]))
    {
        descend(mid, hi, childBoxes + (mid - lo));
    }
}
} // namespace

AABBTree::AABBTree() : nRoot(-1), nNumItems(0)
{
}

AABBTree::~AABBTree()
{
    Finalise();
}

void AABBTree::Initialise(int count)
{
    nRoot = -1;
    nNumItems = count > 0 ? count : 0;
    aabbBoxes.Finalise();
    apItems.Finalise();
    if (nNumItems == 0)
        return;
    const long long boxes = 2LL * nNumItems - 1;
    aabbBoxes.Initialise(0, boxes > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(boxes), -1);
    apItems.Initialise(0, nNumItems, -1);
}

void AABBTree::AddItem(void* item, const AABB& box)
{
    if (nRoot == -1 && nNumItems == 0)
        return;                                     // declared empty
    if (nRoot != -1)
    {
        nRoot = -1;                                 // built before: the node boxes go, the leaves stay
        aabbBoxes.m_nCount = apItems.GetCount();
    }
    if (!aabbBoxes.Append(box))
        return;
    const Item entry = { item };
    if (!apItems.Append(entry))
        --aabbBoxes.m_nCount;                       // no room for the item: its box goes too
}

void AABBTree::Build()
{
    const int count = apItems.GetCount();
    if (count == 0)
        return;
    nRoot = -1;
    aabbBoxes.m_nCount = count;                     // node boxes of an earlier build are replaced
    nNumItems = count;
    if (count == 1)
    {
        nRoot = 0;                                  // the single leaf box is the root box
        return;
    }

    // All 2n - 1 boxes fit before any node box is written, so that a build never stops half way.
    aabbBoxes.IncrementSize(count - 1);
    const bool roomForNodes = aabbBoxes.GetCount() == 2LL * count - 1;
    aabbBoxes.m_nCount = count;
    if (!roomForNodes || !g_buildScratch.Initialise(count))
    {
        g_buildScratch.Finalise();
        return;
    }
    for (int axis = 0; axis < 3; ++axis)
    {
        int* pOrder = g_buildScratch.anOrder[axis].GetData();
        for (int i = 0; i < count; ++i)
            pOrder[i] = i;
        HeapSortByCentre(pOrder, count, aabbBoxes.GetData(), axis);
    }
    aabbBoxes.Append(UnionOfItems(aabbBoxes.GetData(), g_buildScratch.anOrder[0].GetData(), 0, count));
    SplitRange(0, count);
    nRoot = count;

    const int* pLeafOrder = g_buildScratch.anOrder[0].GetData();
    unsigned char* pDone = g_buildScratch.abLeft.GetData();
    ApplyOrder(aabbBoxes.GetData(), pLeafOrder, pDone, count);
    ApplyOrder(apItems.GetData(), pLeafOrder, pDone, count);
    g_buildScratch.Finalise();
}

// Splits leaves [lo, hi) at the middle of the axis order whose two halves have the smallest sum of squared half
// extents (x before y before z on ties), appends the boxes of the halves that are nodes and splits those in turn,
// left first. Every axis order is then rearranged so that each half holds the same items in all three.
void AABBTree::SplitRange(int lo, int hi)
{
    const int mid = (lo + hi) >> 1;
    const AABB* pBoxes = aabbBoxes.GetData();
    AABB left[3];
    AABB right[3];
    float cost[3];
    for (int axis = 0; axis < 3; ++axis)
    {
        const int* pOrder = g_buildScratch.anOrder[axis].GetData();
        left[axis] = UnionOfItems(pBoxes, pOrder, lo, mid);
        right[axis] = UnionOfItems(pBoxes, pOrder, mid, hi);
        cost[axis] = left[axis].m_v3HalfExtent.GetMagnitudeSqrd() + right[axis].m_v3HalfExtent.GetMagnitudeSqrd();
    }
    int chosen = cost[0] <= cost[1] ? 0 : 1;
    if (cost[2] < cost[chosen])
        chosen = 2;

    unsigned char* pLeft = g_buildScratch.abLeft.GetData();
    const int* pChosen = g_buildScratch.anOrder[chosen].GetData();
    for (int i = lo; i < hi; ++i)
        pLeft[pChosen[i]] = i < mid ? 1 : 0;
    int* pPartition = g_buildScratch.anPartition.GetData();
    for (int axis = 0; axis < 3; ++axis)
    {
        if (axis == chosen)
            continue;
        int* pOrder = g_buildScratch.anOrder[axis].GetData();
        int next = lo;
        for (int i = lo; i < hi; ++i)
        {
            if (pLeft[pOrder[i]])
                pPartition[next++] = pOrder[i];
        }
        for (int i = lo; i < hi; ++i)
        {
            if (!pLeft[pOrder[i]])
                pPartition[next++] = pOrder[i];
        }
        for (int i = lo; i < hi; ++i)
            pOrder[i] = pPartition[i];
    }

    const bool leftIsNode = mid - lo >= 2;
    const bool rightIsNode = hi - mid >= 2;
    if (leftIsNode)
        aabbBoxes.Append(left[chosen]);
    if (rightIsNode)
        aabbBoxes.Append(right[chosen]);
    if (leftIsNode)
        SplitRange(lo, mid);
    if (rightIsNode)
        SplitRange(mid, hi);
}

void AABBTree::Finalise()
{
    aabbBoxes.Finalise();
    apItems.Finalise();
    nRoot = -1;
    nNumItems = 0;
}

const AABB& AABBTree::GetAABB() const
{
    return nRoot == -1 ? k_aabbEmptyTree : aabbBoxes[nRoot];
}

void AABBTree::ForAllItemsInBox(const AABB& box, ItemCallBack callback, void* user) const
{
    if (nRoot == -1 || !aabbBoxes[nRoot].Intersects(box))
        return;
    QueryContext query(*this, callback, user);
    query.box = box;
    if (nNumItems == 1)
        query.Report(0);
    else
        ForAllItemsInBoxRange(0, nNumItems, nNumItems + 1);
}

void AABBTree::ForAllItemsInBoxRange(int lo, int hi, int childBoxes) const
{
    const QueryContext& query = *g_pCurrentQuery;
    VisitChildren(
        query.pBoxes, lo, hi, childBoxes, [&query](const AABB& box) { return box.Intersects(query.box); },
        [this](int childLo, int childHi, int grandChildBoxes)
        { ForAllItemsInBoxRange(childLo, childHi, grandChildBoxes); },
        [&query](int leaf) { query.Report(leaf); });
}

void AABBTree::ForAllItemsAlongLine(const Vec3& start, const Vec3& unitDirection, float length,
                                    ItemCallBack callback, void* user) const
{
    if (fabsf(unitDirection.x) > k_fAxisAlignedDirection || fabsf(unitDirection.y) > k_fAxisAlignedDirection ||
        fabsf(unitDirection.z) > k_fAxisAlignedDirection)
    {
        AABB box;
        box.InitialiseToFit2Points(start, start + unitDirection * length);
        ForAllItemsInBox(box, callback, user);
        return;
    }
    if (nRoot == -1)
        return;
    QueryContext query(*this, callback, user);
    query.v3Origin = start;
    query.v3Direction = unitDirection;
    for (int i = 0; i < 3; ++i)
        query.v3Reciprocal[i] = fabsf(unitDirection[i]) > k_fSmallDirection ? 1.0f / unitDirection[i] : 0.0f;
    if (nNumItems == 1)
    {
        float tMin = 0.0f;
        float tMax = length;
        if (ClipLineToBox(tMin, tMax, aabbBoxes[0]))
            query.Report(0);
        return;
    }
    ForAllItemsAlongLineRange(0, nNumItems, nNumItems + 1, 0.0f, length);
}

void AABBTree::ForAllItemsAlongLineRange(int lo, int hi, int childBoxes, float tMin, float tMax) const
{
    const QueryContext& query = *g_pCurrentQuery;
    // Each child starts from this node's interval, not from its sibling's; the last clip is kept for the descent.
    float childMin = tMin;
    float childMax = tMax;
    VisitChildren(
        query.pBoxes, lo, hi, childBoxes,
        [&](const AABB& box)
        {
            childMin = tMin;
            childMax = tMax;
            return ClipLineToBox(childMin, childMax, box);
        },
        [&](int childLo, int childHi, int grandChildBoxes)
        { ForAllItemsAlongLineRange(childLo, childHi, grandChildBoxes, childMin, childMax); },
        [&query](int leaf) { query.Report(leaf); });
}

// Slab clipping of the running segment's parameter interval against box, axis by axis. An axis along which the
// segment barely moves is tested at the interval's two ends instead of by division: the start of the interval must
// not lie beyond the far face and its end not short of the near face.
bool AABBTree::ClipLineToBox(float& tMin, float& tMax, const AABB& box)
{
    const QueryContext& query = *g_pCurrentQuery;
    for (int i = 0; i < 3; ++i)
    {
        const float d = query.v3Direction[i];
        const float s = std::signbit(d) ? -1.0f : 1.0f;
        const float c = box.m_v3Centre[i];
        const float e = box.m_v3HalfExtent[i];
        const float o = query.v3Origin[i];
        if (fabsf(d) > k_fSmallDirection)
        {
            const float nearT = (c - s * e - o) * query.v3Reciprocal[i];
            if (nearT > tMax)
                return false;
            if (nearT > tMin)
                tMin = nearT;
            const float farT = (c + s * e - o) * query.v3Reciprocal[i];
            if (tMin > farT)
                return false;
            if (farT < tMax)
                tMax = farT;
        }
        else if (s * (o + d * tMin - c) > e || s * (o + d * tMax - c) < -e)
        {
            return false;
        }
    }
    return true;
}

void AABBTree::EmptyNodeVisitor(int, int, const AABB&)
{
}
} // namespace KQ
