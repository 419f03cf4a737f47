// CollisionCOctreeQueries.cpp
//
// The mapping from world floats to integer units, and the two queries: each reports the large list, then walks
// down from the root and leaves a record, with everything below it, once its reach rules the query out.
#include "kq/spatial/CollisionCOctree.h"
#include "spatial/CollisionCOctreeMapping.h"
#include "spatial/SpatialHelpers.h"

namespace KQ
{
typedef CollisionCOctree::Leaf Leaf;
typedef CollisionCOctree::Node Node;

namespace
{
constexpr float k_fFar = 0x1p62f;                       // integer units: where a segment's ends are limited
constexpr float k_fBeyond = 0x1p64f;                    // a bound beyond every limited end

// Calls fn(child) for every child of a node record, in octant order; a leaf has none.
template <class Fn>
void ForEachChild(const Leaf* pRecord, Fn fn)
{
    if (!(pRecord->m_nFlags & CollisionCOctree::k_nFlagNode))
        return;
    const Node* pNode = static_cast<const Node*>(pRecord);
    for (unsigned mask = pNode->m_nChildMask; mask; mask &= mask - 1)
        fn(pNode->m_pChild[CollisionCOctree::Log2_8Bit(mask & (0u - mask))]);
}
} // namespace

namespace COctreeMapping
{
unsigned CellHalf(float e)
{
    const unsigned whole = static_cast<unsigned>(Limit(e, 0.0f, k_fLargestHalf, k_fLargestHalf));
    return whole <= 1u ? 1u : 1u << (32 - __builtin_clz(whole - 1u));
}

unsigned CellCorner(float v, unsigned half)
{
    return static_cast<unsigned>(Limit(v, 0.0f, k_fSide, 0.0f)) & (0u - 2u * half);
}

bool QueryCentre(float v, unsigned& centre)
{
    centre = static_cast<unsigned>(Limit(v, 0.0f, k_fSide, 0.0f));
    return v == v;
}

unsigned QueryHalf(float e)
{
    const float widened = fabsf(e) * (1.0f + k_fRelativeMargin) + k_fRoundingMargin;
    return static_cast<unsigned>(Limit(widened, 0.0f, k_fLargestQueryHalf, k_fLargestQueryHalf));
}
} // namespace COctreeMapping

void CollisionCOctree::ReportTree(const Leaf* pRecord, SpaceDivisionCallBack callback, void* pUserData)
{
    ReportList(pRecord->m_pHead, callback, pUserData);
    ForEachChild(pRecord, [&](const Leaf* pChild) { ReportTree(pChild, callback, pUserData); });
}

void CollisionCOctree::ForAllIntersections(const AABB& box, SpaceDivisionCallBack callback, void* pUserData)
{
    ReportList(m_pLargeList, callback, pUserData);
    if (!m_pRoot)
        return;
    FindData data;
    for (int i = 0; i < 3; ++i)
    {
        // A centre that is not a number rules nothing out along its axis.
        const bool centred = COctreeMapping::QueryCentre((box.m_v3Centre[i] + m_v3Offset[i]) * m_fScale,
                                                         data.m_nCentre[i]);
        data.m_nHalf[i] = centred ? COctreeMapping::QueryHalf(box.m_v3HalfExtent[i] * m_fScale)
                                  : static_cast<unsigned>(COctreeMapping::k_fLargestQueryHalf);
    }
    data.m_pCallBack = callback;
    data.m_pUserData = pUserData;
    FindRecursive(m_pRoot, data);
}

// A record is visited when, on every axis, its centre lies within two of its halves plus the query's half extent
// of the query's centre.
void CollisionCOctree::FindRecursive(const Leaf* pRecord, const FindData& data) const
{
    for (int i = 0; i < 3; ++i)
    {
        const unsigned centre = pRecord->m_nCentre[i];
        const unsigned distance = centre > data.m_nCentre[i] ? centre - data.m_nCentre[i] : data.m_nCentre[i] - centre;
        if (distance > 2u * pRecord->m_nHalf + data.m_nHalf[i])
            return;
    }
    ReportList(pRecord->m_pHead, data.m_pCallBack, data.m_pUserData);
    ForEachChild(pRecord, [&](const Leaf* pChild) { FindRecursive(pChild, data); });
}

void CollisionCOctree::ForAllIntersectionsWithLineSegment(const Vec3& start, const Vec3& end,
                                                          SpaceDivisionCallBack callback, void* pUserData)
{
    ReportList(m_pLargeList, callback, pUserData);
    if (!m_pRoot)
        return;
    FindForLineData data;
    data.m_pCallBack = callback;
    data.m_pUserData = pUserData;
    float farthest = 0.0f;
    for (int i = 0; i < 3; ++i)
    {
        float a = (start[i] + m_v3Offset[i]) * m_fScale;
        float b = (end[i] + m_v3Offset[i]) * m_fScale;
        if (a != a || b != b)
        {
            // Not a number: nothing can be ruled out.
            ReportTree(m_pRoot, callback, pUserData);
            return;
        }
        // Ends further than 2^62 units (2^32 cubes) are limited there, so that every difference stays finite.
        a = Limit(a, -k_fFar, k_fFar, a);
        b = Limit(b, -k_fFar, k_fFar, b);
        farthest = fmaxf(farthest, fmaxf(fabsf(a), fabsf(b)));
        const float extent = b - a;
        data.m_bSlab[i] = fabsf(extent) > 0.001f;
        data.m_fStart[i] = a;
        data.m_fInverse[i] = data.m_bSlab[i] ? 1.0f / extent : 0.0f;
        data.m_fMiddle[i] = 0.5f * (a + b);
        data.m_fHalfSpan[i] = 0.5f * fabsf(extent);
    }
    // The parameter of a crossing is found to within about 2^-22 of the distances involved, the cube's included.
    const float distances = farthest + 2.0f * COctreeMapping::k_fSide;
    data.m_fMargin = COctreeMapping::k_fRoundingMargin + distances * COctreeMapping::k_fRelativeMargin;
    FindForLineRecursive(m_pRoot, data, 0.0f, 1.0f);
}

// The segment's parameter runs over [lower, upper], 0 at the start and 1 at the end; each slab axis narrows it to
// the part of the segment within the record's reach: three halves of its centre, and without end beyond a face of
// the cube that the record's cell touches, since objects beyond the cube are filed in the cells at its faces.
void CollisionCOctree::FindForLineRecursive(const Leaf* pRecord, const FindForLineData& data, float lower,
                                            float upper) const
{
    const float half = static_cast<float>(pRecord->m_nHalf);
    const float reach = 3.0f * half + data.m_fMargin;
    for (int i = 0; i < 3; ++i)
    {
        const unsigned centre = pRecord->m_nCentre[i];
        const float low = centre == pRecord->m_nHalf ? -k_fBeyond : static_cast<float>(centre) - reach;
        const float high = centre > COctreeMapping::k_nSide - pRecord->m_nHalf ? k_fBeyond
                                                                                : static_cast<float>(centre) + reach;
        const bool meets = data.m_bSlab[i] ? ClipToSlab(low, high, data.m_fStart[i], data.m_fInverse[i], lower, upper)
                                           : SpanMeetsSlab(low, high, data.m_fMiddle[i], data.m_fHalfSpan[i]);
        if (!meets)
            return;
    }
    ReportList(pRecord->m_pHead, data.m_pCallBack, data.m_pUserData);
    ForEachChild(pRecord, [&](const Leaf* pChild) { FindForLineRecursive(pChild, data, lower, upper); });
}
} // namespace KQ
