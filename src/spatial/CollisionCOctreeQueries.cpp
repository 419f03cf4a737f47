// CollisionCOctreeQueries.cpp
//
// The mapping from world floats to integer units, and the two queries: each walks down from the root and leaves a
// record, with everything below it, once its reach rules the query out.
#include "kq/CollisionCOctree.h"
#include "spatial/CollisionCOctreeMapping.h"

namespace KQ
{
typedef CollisionCOctree::Leaf Leaf;
typedef CollisionCOctree::Node Node;

namespace COctreeMapping
{
float LargestHalfExtent(const Vec3& halfExtent, float scale)
{
    int largest = 0;
    for (int i = 1; i < 3; ++i)
    {
        if (fabsf(halfExtent[i]) >= fabsf(halfExtent[largest]))
            largest = i;
    }
    return halfExtent[largest] * scale;
}

unsigned CellHalf(float e)
{
    if (e > k_fLargestHalf)
        return k_nLargestHalf;
    const int whole = static_cast<int>(e);
    if (whole <= 0)
        return 0;
    return whole == 1 ? 1u : 1u << (32 - __builtin_clz(static_cast<unsigned>(whole) - 1u));
}

unsigned CellCorner(float v, unsigned half)
{
    const unsigned mask = 0u - 2u * half;
    if (v < 0.0f)
        return 0;
    if (v > k_fSide)
        return mask & k_nSide;
    return static_cast<unsigned>(static_cast<int>(v)) & mask;
}

unsigned QueryCentre(float v)
{
    if (v < 0.0f)
        v = 0.0f;
    else if (v > k_fSide)
        v = k_fSide;
    return static_cast<unsigned>(static_cast<int>(v));
}

unsigned QueryHalf(float e)
{
    return static_cast<unsigned>(static_cast<int>(e));
}
} // namespace COctreeMapping

void CollisionCOctree::ReportAll(const Leaf* pRecord, SpaceDivisionCallBack callback, void* pUserData)
{
    for (SpaceDivisionObject* pObject = pRecord->m_pHead; pObject;)
    {
        SpaceDivisionObject* pNext = pObject->m_pSpaceDivisionNext;
        callback(*pObject, pUserData);
        pObject = pNext;
    }
}

void CollisionCOctree::ForAllIntersections(const AABB& box, SpaceDivisionCallBack callback, void* pUserData)
{
    if (!m_pRoot)
        return;
    FindData data;
    for (int i = 0; i < 3; ++i)
    {
        data.m_nCentre[i] = COctreeMapping::QueryCentre((box.m_v3Centre[i] + m_v3Offset[i]) * m_fScale);
        data.m_nHalf[i] = COctreeMapping::QueryHalf(box.m_v3HalfExtent[i] * m_fScale);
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
    ReportAll(pRecord, data.m_pCallBack, data.m_pUserData);
    if (!(pRecord->m_nFlags & k_nFlagNode))
        return;
    const Node* pNode = static_cast<const Node*>(pRecord);
    for (unsigned mask = pNode->m_nChildMask; mask; mask &= mask - 1)
        FindRecursive(pNode->m_pChild[Log2_8Bit(mask & (0u - mask))], data);
}

void CollisionCOctree::ForAllIntersectionsWithLineSegment(const Vec3& start, const Vec3& end,
                                                          SpaceDivisionCallBack callback, void* pUserData)
{
    if (!m_pRoot)
        return;
    FindForLineData data;
    data.m_pCallBack = callback;
    data.m_pUserData = pUserData;
    for (int i = 0; i < 3; ++i)
    {
        const float a = (start[i] + m_v3Offset[i]) * m_fScale;
        const float b = (end[i] + m_v3Offset[i]) * m_fScale;
        const float extent = b - a;
        data.m_bSlab[i] = fabsf(extent) > 0.001f;
        data.m_fStart[i] = a;
        data.m_fInverse[i] = data.m_bSlab[i] ? 1.0f / extent : 0.0f;
        data.m_fMiddle[i] = 0.5f * (a + b);
        data.m_fHalfSpan[i] = 0.5f * fabsf(extent);
    }
    FindForLineRecursive(m_pRoot, data, 0.0f, 1.0f);
}

// The segment's parameter runs over [lower, upper], 0 at the start and 1 at the end; each slab axis narrows it to
// the part of the segment within three halves of the record's centre.
void CollisionCOctree::FindForLineRecursive(const Leaf* pRecord, const FindForLineData& data, float lower,
                                            float upper) const
{
    const float reach = 3.0f * static_cast<float>(pRecord->m_nHalf);
    for (int i = 0; i < 3; ++i)
    {
        const float centre = static_cast<float>(pRecord->m_nCentre[i]);
        if (data.m_bSlab[i])
        {
            const float inverse = data.m_fInverse[i];
            const float signedReach = inverse < 0.0f ? -reach : reach;
            const float t1 = (centre - data.m_fStart[i] - signedReach) * inverse;
            const float t2 = (centre - data.m_fStart[i] + signedReach) * inverse;
            if (t1 > upper || t2 < lower)
                return;
            if (t1 > lower)
                lower = t1;
            if (t2 < upper)
                upper = t2;
        }
        else if (fabsf(data.m_fMiddle[i] - centre) > data.m_fHalfSpan[i] + reach)
        {
            return;
        }
    }
    ReportAll(pRecord, data.m_pCallBack, data.m_pUserData);
    if (!(pRecord->m_nFlags & k_nFlagNode))
        return;
    const Node* pNode = static_cast<const Node*>(pRecord);
    for (unsigned mask = pNode->m_nChildMask; mask; mask &= mask - 1)
        FindForLineRecursive(pNode->m_pChild[Log2_8Bit(mask & (0u - mask))], data, lower, upper);
}
} // namespace KQ
