// FuzzGeometry.h
//
// Geometry the fuzz targets share: frames and directions read from the input, whether a cloud is one whose
// checks float arithmetic can carry out (finite, within magnitudes whose squares do not overflow, a spread not
// lost beside its distance from the origin), and the index ranges of a built hull.
#pragma once
#include "fuzz/FuzzInput.h"
#include "kq/collision/ConvexHull.h"
#include "kq/maths/AABB.h"
#include "kq/maths/MFrame.h"
#include <cfloat>
#include <math.h>

namespace KQFuzz
{
inline bool IsFinite(const KQ::Vec3& v)
{
    return isfinite(v.x) && isfinite(v.y) && isfinite(v.z);
}

inline bool AllFinite(const KQ::Vec3* pPoints, int count)
{
    for (int i = 0; i < count; ++i)
    {
        if (!IsFinite(pPoints[i]))
            return false;
    }
    return true;
}

inline float LargestMagnitude(const KQ::Vec3& v)
{
    return fmaxf(fabsf(v.x), fmaxf(fabsf(v.y), fabsf(v.z)));
}

// The largest extent of the points along an axis; 0 without points, NaN or infinite with a non-finite point.
inline float Spread(const KQ::Vec3* pPoints, int count)
{
    float spread = 0.0f;
    for (int axis = 0; axis < 3 && count > 0; ++axis)
    {
        float low = pPoints[0][axis];
        float high = low;
        for (int i = 1; i < count; ++i)
        {
            low = fminf(low, pPoints[i][axis]);
            high = fmaxf(high, pPoints[i][axis]);
        }
        spread = fmaxf(spread, high - low);
    }
    for (int i = 0; i < count; ++i)
    {
        if (!IsFinite(pPoints[i]))
            return NAN;
    }
    return spread;
}

// Points whose geometric checks mean something in single precision: finite, no coordinate beyond 1e8 (so that
// products of four stay finite), a spread above 1e-6 and above 1e-4 of the largest coordinate.
inline bool IsMeasurable(const KQ::Vec3* pPoints, int count, float spread)
{
    if (count <= 0 || !(spread > 1.0e-6f))
        return false;
    for (int i = 0; i < count; ++i)
    {
        const float magnitude = LargestMagnitude(pPoints[i]);
        if (!(magnitude <= 1.0e8f) || magnitude * 1.0e-4f > spread)
            return false;
    }
    return true;
}

// Planes the plane build's absolute tolerances were made for: points within 50 of the origin, normals finite and
// neither tiny nor huge.
inline bool IsOrdinaryPlaneList(const KQ::Vec3* pNormals, const KQ::Vec3* pPoints, int count)
{
    for (int i = 0; i < count; ++i)
    {
        const float length = pNormals[i].GetMagnitude();
        if (!IsFinite(pNormals[i]) || !(length > 1.0e-3f && length < 1.0e3f) || !IsFinite(pPoints[i]) ||
            !(LargestMagnitude(pPoints[i]) <= 50.0f))
            return false;
    }
    return true;
}

// Whether the box holds the point, to rounding: a box held as centre and half extent places its sides to within a
// few units in the last place of its centre, which far from the origin is more than its width's rounding.
inline bool BoxHolds(const KQ::AABB& box, const KQ::Vec3& p)
{
    for (int axis = 0; axis < 3; ++axis)
    {
        const float reach = box.m_v3HalfExtent[axis] * 1.00001f + 4.0f * FLT_EPSILON * fabsf(box.m_v3Centre[axis]);
        if (!(fabsf(p[axis] - box.m_v3Centre[axis]) <= reach))
            return false;
    }
    return true;
}

// Every corner and neighbour a built hull names is one it has, and the face records follow one another.
inline bool HullIndicesInRange(const KQ::ConvexHull& hull)
{
    int offset = 0;
    for (int f = 0; f < hull.GetNumFaces(); ++f)
    {
        if (hull.anFaceOffsets[f] != offset || offset >= hull.anFaces.GetCount())
            return false;
        const int count = hull.GetFaceVertexCount(f);
        if (count < 3 || offset + 1 + 2 * count > hull.anFaces.GetCount())
            return false;
        for (int k = 0; k < count; ++k)
        {
            if (hull.GetFaceVertex(f, k) < 0 || hull.GetFaceVertex(f, k) >= hull.GetNumVertices() ||
                hull.GetFaceNeighbour(f, k) < 0 || hull.GetFaceNeighbour(f, k) >= hull.GetNumFaces())
                return false;
        }
        offset += 1 + 2 * count;
    }
    return offset == hull.anFaces.GetCount();
}

// A unit direction mostly; now and then the zero vector, or an arbitrary vector as it stands.
inline KQ::Vec3 ReadDirection(Input& input)
{
    const KQ::Vec3 v = input.Choice(8) == 0 ? input.Vector() : input.OrdinaryVector(1.0f);
    const float length = v.GetMagnitude();
    return length > 1.0e-6f && isfinite(length) ? v * (1.0f / length) : v;
}

// A rigid frame: a turn about an axis by an angle and a translation, any of them possibly not finite.
inline KQ::MFrame ReadFrame(Input& input)
{
    KQ::MFrame frame;
    frame.SetIdentity();
    const KQ::Vec3 axis = ReadDirection(input);
    const float angle = input.Choice(4) == 0 ? input.Float() : input.OrdinaryFloat(4.0f);
    if (fabsf(axis.GetMagnitude() - 1.0f) < 1.0e-4f)
        frame.m_m33Rotation.Initialise(axis, angle);
    frame.m_v3Translation = input.Choice(4) == 0 ? input.Vector() : input.OrdinaryVector(10.0f);
    return frame;
}
} // namespace KQFuzz
