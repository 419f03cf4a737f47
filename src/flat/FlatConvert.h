// FlatConvert.h
//
// The argument and result forms that every flat function shares. A flat function converts its arguments with
// these, calls one class operation and converts the result back: int booleans, plain vectors (three floats, out
// through gV3) and V3 vectors (whole), boxes given by centre and full size, oriented boxes whose frame is built in
// gFRAME, Euler angles, and degrees. Pointers are not tested: the flat interface leaves null outside its contract.
#pragma once
#include "kq/maths/EulerAngles.h"
#include "kq/kqflat.h"

namespace KQ
{
namespace Flat
{
// Boolean arguments are ints, any non-zero value meaning true; boolean results are exactly 0 or 1.
inline bool FromFlatBool(int value) { return value != 0; }
inline int ToFlatBool(bool value) { return value ? 1 : 0; }

// The degree forms use a pi one float step below the nearest one (bits 0x40490FDA), and form the product before
// the quotient, so that a host's degrees give the same radians bit for bit on both builds.
constexpr float k_fDegreePI = 3.1415925f;
inline float DegreesToRadians(float degrees) { return (degrees * k_fDegreePI) / 180.0f; }
inline float RadiansToDegrees(float radians) { return (radians * 180.0f) / k_fDegreePI; }
inline EulerAngles DegreesToRadians(float x, float y, float z)
{
    return EulerAngles(DegreesToRadians(x), DegreesToRadians(y), DegreesToRadians(z));
}

// Restitution lies in [-1, 1]: above 1 gives 1, below -1 gives -1, and a NaN, failing both tests, is kept.
inline float ClampRestitution(float restitution)
{
    if (restitution > 1.0f)
        return 1.0f;
    if (restitution < -1.0f)
        return -1.0f;
    return restitution;
}

// A plain vector result: the vector goes whole into gV3, then its x, y and z are written out in that order.
void WritePlainVec3(const Vec3& v, float* x, float* y, float* z);

// Boxes in. Plain and cube forms take the full size and halve it; the V3 box copies the size into gV3 first; the
// AABB form copies the box into gAABB and hands gAABB on. Half extents built here have a fourth float of 0.
AABB PlainBox(float cx, float cy, float cz, float sx, float sy, float sz);
AABB PlainCube(float cx, float cy, float cz, float edge);
AABB V3Box(const Vec3* centre, const Vec3* size);
AABB V3Cube(const Vec3* centre, float edge);
const AABB& PassThroughAABB(const AABB* box);

// Boxes out are full sizes: twice the half extent, fourth float 0.
inline Vec3 FullSize(const AABB& box) { return box.m_v3HalfExtent * 2.0f; }

// A frame from a position and Euler angles (radians): the rotation of the angles, of which only the nine elements
// are written, and the position, whole, as translation.
void BuildFrame(MFrame& frame, Vec3 position, const EulerAngles& angles);

// Oriented boxes: gFRAME built from the position (plain: fourth float 0; V3: copied whole). Returns gFRAME.
const MFrame& PlainOrientation(float px, float py, float pz, float ax, float ay, float az);
const MFrame& V3Orientation(const Vec3* position, float ax, float ay, float az);

// Rotations out: the Euler angles of the rotation, written as x, y and z (the D form in degrees).
void WriteEulerAngles(const Mat33& rotation, float* x, float* y, float* z);
void WriteEulerAnglesD(const Mat33& rotation, float* x, float* y, float* z);

// In-place maths updates change x, y and z of each vector and leave its fourth float as it was.
inline void AssignKeepingFourth(Vec3& target, const Vec3& value)
{
    target.Set(value.x, value.y, value.z);
}

inline void AssignKeepingFourth(Mat33& target, const Mat33& value)
{
    for (int i = 0; i < 3; ++i)
        AssignKeepingFourth(target[i], value[i]);
}

inline void AssignKeepingFourth(MFrame& target, const MFrame& value)
{
    AssignKeepingFourth(target.m_m33Rotation, value.m_m33Rotation);
    AssignKeepingFourth(target.m_v3Translation, value.m_v3Translation);
}

inline void AssignKeepingFourth(AABB& target, const AABB& value)
{
    AssignKeepingFourth(target.m_v3Centre, value.m_v3Centre);
    AssignKeepingFourth(target.m_v3HalfExtent, value.m_v3HalfExtent);
}
} // namespace Flat
} // namespace KQ
