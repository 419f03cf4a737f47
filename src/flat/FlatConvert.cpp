// FlatConvert.cpp
#include "flat/FlatConvert.h"

namespace KQ
{
namespace Flat
{
// Written from a copy: the three result pointers may point into gV3 or into the vector being read.
void WritePlainVec3(const Vec3& v, float* x, float* y, float* z)
{
    const Vec3 value = v;
    gV3 = value;
    *x = value.x;
    *y = value.y;
    *z = value.z;
}

AABB PlainBox(float cx, float cy, float cz, float sx, float sy, float sz)
{
    return AABB(Vec3(cx, cy, cz), Vec3(sx, sy, sz) * 0.5f);
}

AABB PlainCube(float cx, float cy, float cz, float edge)
{
    const float half = edge * 0.5f;
    return AABB(Vec3(cx, cy, cz), Vec3(half, half, half));
}

AABB V3Box(const Vec3* centre, const Vec3* size)
{
    const Vec3 wholeCentre = *centre;       // read first: the centre may be gV3 itself
    gV3 = *size;
    return AABB(wholeCentre, gV3 * 0.5f);
}

AABB V3Cube(const Vec3* centre, float edge)
{
    const float half = edge * 0.5f;
    return AABB(*centre, Vec3(half, half, half));
}

const AABB& PassThroughAABB(const AABB* box)
{
    gAABB = *box;
    return gAABB;
}

// The position is a copy: it may lie in the frame being built.
void BuildFrame(MFrame& frame, Vec3 position, const EulerAngles& angles)
{
    frame.m_m33Rotation.Initialise(angles);
    frame.m_v3Translation = position;
}

const MFrame& PlainOrientation(float px, float py, float pz, float ax, float ay, float az)
{
    BuildFrame(gFRAME, Vec3(px, py, pz), EulerAngles(ax, ay, az));
    return gFRAME;
}

const MFrame& V3Orientation(const Vec3* position, float ax, float ay, float az)
{
    BuildFrame(gFRAME, *position, EulerAngles(ax, ay, az));
    return gFRAME;
}

void WriteEulerAngles(const Mat33& rotation, float* x, float* y, float* z)
{
    EulerAngles angles;
    angles.Initialise(rotation);
    *x = angles.x;
    *y = angles.y;
    *z = angles.z;
}

void WriteEulerAnglesD(const Mat33& rotation, float* x, float* y, float* z)
{
    EulerAngles angles;
    angles.Initialise(rotation);
    *x = RadiansToDegrees(angles.x);
    *y = RadiansToDegrees(angles.y);
    *z = RadiansToDegrees(angles.z);
}
} // namespace Flat
} // namespace KQ
