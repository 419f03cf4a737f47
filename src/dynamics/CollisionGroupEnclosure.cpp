// CollisionGroupEnclosure.cpp
//
// Whether the unit normals of a group's contacts against resting bodies surround the origin. Up to three distinct
// normals are kept; their tips span a plane, and the origin is enclosed once a normal points nearly opposite the
// first, or the plane through three tips passes within 0.1 of the origin. A fourth normal below the plane replaces
// one of the three so that the plane keeps moving towards the origin.
#include "kq/dynamics/CollisionGroupMgr.h"

namespace KQ
{
namespace
{
constexpr float k_fSameDirection = 0.99f;   // a normal this close to a stored one adds nothing
constexpr float k_fOpposed = -0.98f;        // two normals this far apart block both ways along their line
constexpr float k_fAbovePlane = -0.01f;     // a tip no further below the plane than this does not move it
constexpr float k_fEnclosed = 0.1f;         // a plane this close to the origin leaves no way out

// The unit normal of the plane through three tips, turned to the side of reference.
Vec3 PlaneThrough(const Vec3& tip, const Vec3& a, const Vec3& b, const Vec3& reference)
{
    Vec3 plane = GetNormalised(Cross(a - tip, b - tip));
    if (Dot(plane, reference) < 0.0f)
        plane = -plane;
    return plane;
}

void AddThird(Vec3 normals[3], int& state, Vec3& plane, const Vec3& normal)
{
    normals[2] = normal;
    state = 3;
    plane = GetNormalised(Cross(normals[2] - normals[0], normals[1] - normals[0]));
    float distance = Dot(plane, normals[2]);
    if (distance < 0.0f)
    {
        plane = -plane;
        distance = -distance;
    }
    if (distance < k_fEnclosed)
        state = 4;
}

// A tip below the plane replaces one of the three stored normals. Each candidate plane runs through the new tip and
// two stored ones; they are compared by where the third stored tip lies against each.
void ReplaceOne(Vec3 normals[3], int& state, Vec3& plane, const Vec3& normal)
{
    const Vec3 planeA = PlaneThrough(normal, normals[0], normals[1], plane);
    const Vec3 planeB = PlaneThrough(normal, normals[1], normals[2], plane);
    const Vec3 planeC = PlaneThrough(normal, normals[2], normals[0], plane);
    const float da = Dot(planeA, normal - normals[2]);
    const float db = Dot(planeC, normal - normals[1]);
    const float dc = Dot(planeB, normal - normals[0]);
    if (da < dc)
    {
        if (db <= da)
        {
            plane = planeC;
            normals[1] = normal;
        }
        else
        {
            plane = planeA;
            normals[2] = normal;
        }
    }
    else if (db <= dc)
    {
        plane = planeC;
        normals[1] = normal;
    }
    else
    {
        plane = planeB;
        normals[0] = normal;
    }
    if (Dot(plane, normals[2]) < k_fEnclosed)
        state = 4;
}
} // namespace

void UpdateContactNormalEnclosure(Vec3 normals[3], int& state, Vec3& plane, const Vec3& normal)
{
    switch (state)
    {
    case 0:
        normals[0] = normal;
        state = 1;
        break;
    case 1:
        if (Dot(normal, normals[0]) >= k_fSameDirection)
            break;
        normals[1] = normal;
        state = Dot(normal, normals[0]) < k_fOpposed ? 4 : 2;
        break;
    case 2:
        if (Dot(normal, normals[0]) >= k_fSameDirection || Dot(normal, normals[1]) >= k_fSameDirection)
            break;
        AddThird(normals, state, plane, normal);
        break;
    case 3:
        if (Dot(normal - normals[0], plane) >= k_fAbovePlane)
            break;
        ReplaceOne(normals, state, plane, normal);
        break;
    default:
        break;              // enclosed, or a state this test never gives
    }
}
} // namespace KQ
