// CollisionOctreeQuery.cpp: the box and segment queries of the octree and its diagnostics.
#include "kq/spatial/CollisionOctree.h"
#include "spatial/SpatialHelpers.h"
#include <math.h>

namespace KQ
{
namespace
{
typedef CollisionOctree::Record Record;
typedef CollisionOctree::Node Node;
typedef CollisionOctree::SmallNode SmallNode;

// Float rounding of the cells' centres, of an object's cell and of the slab parameters stays far below these.
constexpr float k_fReachMarginOfHalf = 1.0f / 64.0f;
constexpr float k_fReachMarginOfMagnitude = 1.0f / 65536.0f;

// Calls fn(child, octant) for every child of the record, in octant order.
template <class Fn>
void ForEachChild(const Record* pRecord, Fn fn)
{
    if (!pRecord->m_nChildCount)
        return;
    if (pRecord->m_nFlags & CollisionOctree::k_nFlagFullNode)
    {
        for (int octant = 0; octant < 8; ++octant)
        {
            if (Record* pChild = static_cast<const Node*>(pRecord)->m_apChild[octant])
                fn(pChild, octant);
        }
    }
    else
    {
        fn(static_cast<const SmallNode*>(pRecord)->m_pChild, pRecord->m_nChildOctant);
    }
}

// An object at level s lies in a cell of that level and reaches less than one such cell beyond it: a child is
// visited when its cell lies within one cell of the cells that the query's box covers at the child's level. The
// test is per axis, on the two halves of the record's cell along it, so a full node's eight slots cost no more
// than the lookup of those that pass; they are still visited in octant order. A chain of SmallNodes, common in a
// sparse tree, is followed in a loop rather than by recursion.
void VisitBox(const Record* pRecord, int level, const int* pCell, const CollisionOctree::FindRecursiveData& data)
{
    int cell[3] = {pCell[0], pCell[1], pCell[2]};
    for (;;)
    {
        ReportList(pRecord->m_pHead, data.m_pCallBack, data.m_pUserData);
        if (!pRecord->m_nChildCount)
            return;                                 // always so at the finest level, which has no shift left
        const int shift = level - 1;
        unsigned halves[3];                         // bit 0: the lower half along the axis is in reach; bit 1: the upper
        for (int i = 0; i < 3; ++i)
        {
            const int low = (data.m_anCellLow[i] >> shift) - 1;
            const int high = (data.m_anCellHigh[i] >> shift) + 1;
            const int lower = 2 * cell[i];
            halves[i] = (lower >= low && lower <= high ? 1u : 0u) | (lower + 1 >= low && lower + 1 <= high ? 2u : 0u);
            if (!halves[i])
                return;
        }
        if (pRecord->m_nFlags & CollisionOctree::k_nFlagFullNode)
        {
            Record* const* children = static_cast<const Node*>(pRecord)->m_apChild;
            for (int x = 0; x < 2; ++x)
            {
                if (!(halves[0] >> x & 1u))
                    continue;
                for (int y = 0; y < 2; ++y)
                {
                    if (!(halves[1] >> y & 1u))
                        continue;
                    for (int z = 0; z < 2; ++z)
                    {
                        const Record* pChild = children[4 * x + 2 * y + z];
                        if (!(halves[2] >> z & 1u) || !pChild)
                            continue;
                        const int childCell[3] = {cell[0] * 2 + x, cell[1] * 2 + y, cell[2] * 2 + z};
                        VisitBox(pChild, shift, childCell, data);
                    }
                }
            }
            return;
        }
        const int x = (pRecord->m_nChildOctant >> 2) & 1, y = (pRecord->m_nChildOctant >> 1) & 1,
                  z = pRecord->m_nChildOctant & 1;
        if (!((halves[0] >> x) & (halves[1] >> y) & (halves[2] >> z) & 1u))
            return;
        cell[0] = cell[0] * 2 + x;
        cell[1] = cell[1] * 2 + y;
        cell[2] = cell[2] * 2 + z;
        pRecord = static_cast<const SmallNode*>(pRecord)->m_pChild;
        level = shift;
    }
}

// Records at the level of the root's children hold objects of any size, larger than the world included, so they are
// always visited; below that a record's objects lie within 3h of its centre, except at the world's faces, where the
// objects beyond them gather: there the reach is unbounded on the outer side.
void VisitLine(const Record* pRecord, int level, const int* pCell, const Vec3& centre, float half, float lower,
               float upper, const CollisionOctree::FindForLineRecursiveData& data)
{
    const CollisionOctree& octree = *data.m_pOctree;
    if (level < octree.m_nDepth - 1)
    {
        const int lastCell = (1 << (octree.m_nDepth - level)) - 1;
        for (int i = 0; i < 3; ++i)
        {
            const float reach = 3.0f * half + half * k_fReachMarginOfHalf +
                                (fabsf(centre[i]) + data.m_v3Magnitude[i]) * k_fReachMarginOfMagnitude;
            const float low = pCell[i] == 0 ? -INFINITY : centre[i] - reach;
            const float high = pCell[i] == lastCell ? INFINITY : centre[i] + reach;
            const bool meets = data.m_abSlab[i]
                                   ? ClipToSlab(low, high, data.m_v3Start[i], data.m_v3Inverse[i], lower, upper)
                                   : SpanMeetsSlab(low, high, data.m_v3Middle[i], data.m_v3HalfSpan[i]);
            if (!meets)
                return;
        }
    }
    ReportList(pRecord->m_pHead, data.m_pCallBack, data.m_pUserData);
    const float childHalf = 0.5f * half;
    ForEachChild(pRecord, [&](const Record* pChild, int octant)
    {
        const int childCell[3] = {2 * pCell[0] + ((octant >> 2) & 1), 2 * pCell[1] + ((octant >> 1) & 1),
                                  2 * pCell[2] + (octant & 1)};
        const Vec3 childCentre(centre.x + ((octant & 4) ? childHalf : -childHalf),
                               centre.y + ((octant & 2) ? childHalf : -childHalf),
                               centre.z + ((octant & 1) ? childHalf : -childHalf));
        VisitLine(pChild, level - 1, childCell, childCentre, childHalf, lower, upper, data);
    });
}
} // namespace

void CollisionOctree::ForAllIntersections(const AABB& box, SpaceDivisionCallBack callback, void* pUserData)
{
    ReportList(m_pRootlessHead, callback, pUserData);
    if (!m_pRoot)
        return;
    FindRecursiveData data;
    data.m_box = box;
    data.m_pCallBack = callback;
    data.m_pUserData = pUserData;
    // The finest cells of the box's faces, limited like the objects' cells; a NaN gives no bound.
    const int cells = 1 << m_nDepth;
    const float scale = static_cast<float>(cells) / (2.0f * m_v3RootHalfSize.x);
    for (int i = 0; i < 3; ++i)
    {
        const float low = (box.m_v3Centre[i] - box.m_v3HalfExtent[i] - m_v3WorldCentre[i]) * scale;
        const float high = (box.m_v3Centre[i] + box.m_v3HalfExtent[i] - m_v3WorldCentre[i]) * scale;
        const float margin = (fabsf(low) + fabsf(high) + fabsf(m_v3WorldCentre[i] * scale)) * k_fCellRoundingMargin +
                             k_fCellRoundingMargin;
        data.m_anCellLow[i] = ToCellIndex(low - margin + 0.5f * static_cast<float>(cells), cells, 0);
        data.m_anCellHigh[i] = ToCellIndex(high + margin + 0.5f * static_cast<float>(cells), cells, cells - 1);
    }
    const int rootCell[3] = {0, 0, 0};
    VisitBox(m_pRoot, m_nDepth, rootCell, data);
}

void CollisionOctree::ForAllIntersectionsWithLineSegment(const Vec3& start, const Vec3& end,
                                                         SpaceDivisionCallBack callback, void* pUserData)
{
    ReportList(m_pRootlessHead, callback, pUserData);
    if (!m_pRoot)
        return;
    FindForLineRecursiveData data;
    data.m_pOctree = this;
    data.m_pCallBack = callback;
    data.m_pUserData = pUserData;
    data.m_v3Start = start;
    data.m_v3End = end;
    for (int i = 0; i < 3; ++i)
    {
        const float extent = end[i] - start[i];
        data.m_abSlab[i] = fabsf(extent) > 0.001f;
        data.m_v3Inverse[i] = data.m_abSlab[i] ? 1.0f / extent : 0.0f;
        data.m_v3Middle[i] = 0.5f * (start[i] + end[i]);
        data.m_v3HalfSpan[i] = 0.5f * fabsf(extent);
        data.m_v3Magnitude[i] = fabsf(start[i]) + fabsf(end[i]) + m_v3RootHalfSize.x;
    }
    const int rootCell[3] = {0, 0, 0};
    VisitLine(m_pRoot, m_nDepth, rootCell, m_v3WorldCentre, m_v3RootHalfSize.x, 0.0f, 1.0f, data);
}

bool CollisionOctree::CheckRecursive(const Record* pRecord) const
{
    if (!pRecord || (pRecord->m_nFlags & k_nFlagFree) || !IsInArena(pRecord))
        return false;
    if (pRecord->m_pHead && pRecord->m_pHead->m_ppSpaceDivisionPrevious != &pRecord->m_pHead)
        return false;
    for (const SpaceDivisionObject* pObject = pRecord->m_pHead; pObject; pObject = pObject->m_pSpaceDivisionNext)
    {
        if (pObject->m_pSpaceDivisionNext &&
            pObject->m_pSpaceDivisionNext->m_ppSpaceDivisionPrevious != &pObject->m_pSpaceDivisionNext)
            return false;
    }
    int children = 0;
    bool valid = true;
    ForEachChild(pRecord, [&](const Record* pChild, int octant)
    {
        ++children;
        valid = valid && pChild->m_pParent == pRecord && pChild->m_nIndex == octant && CheckRecursive(pChild);
    });
    return valid && children == pRecord->m_nChildCount;
}

bool CollisionOctree::CheckNodeIsInTree(const Record* pFrom, const Record* pWanted) const
{
    if (!pFrom)
        return false;
    if (pFrom == pWanted)
        return true;
    bool found = false;
    ForEachChild(pFrom, [&](const Record* pChild, int) { found = found || CheckNodeIsInTree(pChild, pWanted); });
    return found;
}

bool CollisionOctree::CheckNodeIsInFreeList(const Record* pFrom, const Record* pWanted) const
{
    // Bounded by the arena's record count, so that a damaged list cannot loop for ever.
    for (int steps = m_arena.m_nCount / k_nSmallNodeWords + 1; pFrom && steps > 0; pFrom = pFrom->m_pNextFree, --steps)
    {
        if (pFrom == pWanted)
            return true;
    }
    return false;
}
} // namespace KQ
