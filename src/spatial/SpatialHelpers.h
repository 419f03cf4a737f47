// SpatialHelpers.h
//
// What the octree and the grid share: float-to-cell conversions and their object lists. A coordinate becomes a cell
// index only after it has been limited in float, so that NaN, infinity or a point far outside the world never
// reaches an int conversion.
#pragma once
#include "kq/SpaceDivision.h"

namespace KQ
{
// The cell of a coordinate measured in cells from the lower face: [0, cells - 1], the border cells taking
// everything beyond them; NaN gives ifNaN. cells must not exceed 2^24, the last integer a float counts exactly.
inline int ToCellIndex(float value, int cells, int ifNaN)
{
    if (value >= 0.0f)
        return value < static_cast<float>(cells - 1) ? static_cast<int>(value) : cells - 1;
    return value < 0.0f ? 0 : ifNaN;
}

// The largest of the three magnitudes; NaN when any of them is NaN.
inline float LargestMagnitude(const Vec3& v)
{
    float largest = fabsf(v.x);
    const float y = fabsf(v.y);
    const float z = fabsf(v.z);
    if (y > largest || y != y)
        largest = y;
    if (z > largest || z != z)
        largest = z;
    return largest;
}
// The object goes to the head of the list that starts at the slot.
inline void PushObject(SpaceDivisionObject** ppHead, SpaceDivisionObject& object)
{
    object.m_pSpaceDivisionNext = *ppHead;
    object.m_ppSpaceDivisionPrevious = ppHead;
    if (*ppHead)
        (*ppHead)->m_ppSpaceDivisionPrevious = &object.m_pSpaceDivisionNext;
    *ppHead = &object;
}

// Calls the callback for every object of the list, in list order.
inline void ReportList(SpaceDivisionObject* pObject, SpaceDivisionCallBack callback, void* pUserData)
{
    while (pObject)
    {
        SpaceDivisionObject* pNext = pObject->m_pSpaceDivisionNext;
        callback(*pObject, pUserData);
        pObject = pNext;
    }
}
} // namespace KQ
