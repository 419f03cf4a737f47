// SpatialHelpers.h
//
// What the three indexes share: the limiting of floats before they become integers, and their object lists. A
// coordinate becomes a cell index or an integer unit only after it has been limited in float, so that NaN,
// infinity or a point far outside the world never reaches an integer conversion.
#pragma once
#include "kq/spatial/SpaceDivision.h"

namespace KQ
{
// Rounding of a coordinate mapped to cells stays far below this fraction of the magnitudes involved; queries widen
// their cell ranges by it.
constexpr float k_fCellRoundingMargin = 1.0f / 1048576.0f;

// The value limited to [low, high], NaN giving ifNaN. Every float that becomes an integer passes through here with
// bounds that the integer type holds.
inline float Limit(float value, float low, float high, float ifNaN)
{
    if (value >= low)
        return value < high ? value : high;
    return value < low ? low : ifNaN;
}

// The cell of a coordinate measured in cells from the lower face: [0, cells - 1], the border cells taking
// everything beyond them; NaN gives ifNaN. cells must not exceed 2^24, the last integer a float counts exactly.
inline int ToCellIndex(float value, int cells, int ifNaN)
{
    return static_cast<int>(
        Limit(value, 0.0f, static_cast<float>(cells - 1), static_cast<float>(ifNaN)));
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

// A filed object leaves its list: the slot that pointed at it takes its next object, and both its links become null.
inline void UnlinkObject(SpaceDivisionObject& object)
{
    SpaceDivisionObject** ppSlot = object.m_ppSpaceDivisionPrevious;
    SpaceDivisionObject* pNext = object.m_pSpaceDivisionNext;
    *ppSlot = pNext;
    if (pNext)
        pNext->m_ppSpaceDivisionPrevious = ppSlot;
    object.m_ppSpaceDivisionPrevious = nullptr;
    object.m_pSpaceDivisionNext = nullptr;
}

// Calls the callback for every object of the list, in list order.
// One axis of a segment walk against a record's reach low..high. A slab axis (the segment moves along it; inverse
// is 1 / its extent there) narrows the parameter range [lower, upper]; any other axis is the segment's middle and
// half span there, which must reach the slab. False when nothing of the segment can meet the record.
inline bool ClipToSlab(float low, float high, float start, float inverse, float& lower, float& upper)
{
    const float t1 = ((inverse < 0.0f ? high : low) - start) * inverse;
    const float t2 = ((inverse < 0.0f ? low : high) - start) * inverse;
    if (t1 > upper || t2 < lower)
        return false;
    if (t1 > lower)
        lower = t1;
    if (t2 < upper)
        upper = t2;
    return true;
}

inline bool SpanMeetsSlab(float low, float high, float middle, float halfSpan)
{
    return !(middle + halfSpan < low || middle - halfSpan > high);
}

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
