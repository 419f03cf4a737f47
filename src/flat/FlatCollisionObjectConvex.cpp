// FlatCollisionObjectConvex.cpp
//
// The flat convex polyhedron: its life, the box initialisers, the hull of a point list and the transform.
#include "flat/FlatBoxForms.h"
#include "flat/FlatHandleRules.h"
#include "flat/FlatWorldAccess.h"
#include "kq/maths/MemoryMgr.h"
#include <new>

using KQ::CollisionObjectConvex;
using KQ::EulerAngles;
using KQ::Vec3;

namespace
{
// The most points whose temporary copy one block can hold: the memory manager takes a 32-bit size.
constexpr int k_nMaxCopiedPoints = static_cast<int>(0xFFFFFFFFu / sizeof(Vec3));

// Single path for the four transform functions. The frame is a local one, so unlike the oriented
// box forms a transform leaves gFRAME untouched. The angles must already be in radians; the D
// forms convert before they call.
void TransformBy(CollisionObjectConvex* convex, const Vec3& position, const EulerAngles& angles)
{
    // The plain forms rely on this test, as they pass the convex without looking at it.
    if (convex == nullptr)
        return;
    KQ::MFrame frame;
    KQ::Flat::BuildFrame(frame, position, angles);
    convex->Transform(frame);
}
} // namespace

KQ::CollisionObjectConvex* CollisionObjectConvexCreateNew()
{
    return CollisionObjectConvex::CreateNew();
}

void CollisionObjectConvexRelease(KQ::CollisionObjectConvex** handle)
{
    // Works through the address of the host's variable, as the helper needs the handle and not
    // just the object.
    KQ::Flat::ReleaseHandle(handle);
}

void CollisionObjectConvexInitialiseAsACube(KQ::CollisionObjectConvex* convex, float cx, float cy, float cz,
                                            float edge)
{
    // Rebuildable decides which pointer the box form receives, so the gate is settled before the
    // cube is built.
    KQ::Flat::InitialiseAsACube(KQ::Flat::Rebuildable(convex), cx, cy, cz, edge);
}

void CollisionObjectConvexV3InitialiseAsACube(KQ::CollisionObjectConvex* convex, const KQ::Vec3* centre, float edge)
{
    KQ::Flat::V3InitialiseAsACube(KQ::Flat::Rebuildable(convex), centre, edge);
}

void CollisionObjectConvexInitialiseAsABox(KQ::CollisionObjectConvex* convex, float cx, float cy, float cz, float sx,
                                           float sy, float sz)
{
    KQ::Flat::InitialiseAsABox(KQ::Flat::Rebuildable(convex), cx, cy, cz, sx, sy, sz);
}

void CollisionObjectConvexV3InitialiseAsABox(KQ::CollisionObjectConvex* convex, const KQ::Vec3* centre,
                                             const KQ::Vec3* size)
{
    // Centre and size are separate vectors, and the size is the full one: (2, 4, 6) becomes half
    // extents (1, 2, 3).
    KQ::Flat::V3InitialiseAsABox(KQ::Flat::Rebuildable(convex), centre, size);
}

void CollisionObjectConvexAABBInitialiseAsABox(KQ::CollisionObjectConvex* convex, const KQ::AABB* box)
{
    KQ::Flat::AABBInitialiseAsABox(KQ::Flat::Rebuildable(convex), box);
}

void CollisionObjectConvexInitialiseAsAnOrientedCube(KQ::CollisionObjectConvex* convex, float cx, float cy, float cz,
                                                     float edge, float px, float py, float pz, float ax, float ay,
                                                     float az)
{
    // The first triple and the edge describe the cube in its own space; the second triple and the
    // angles describe the frame that places it.
    KQ::Flat::InitialiseAsAnOrientedCube(KQ::Flat::Rebuildable(convex), cx, cy, cz, edge, px, py, pz, ax, ay, az);
}

void CollisionObjectConvexV3InitialiseAsAnOrientedCube(KQ::CollisionObjectConvex* convex, const KQ::Vec3* centre,
                                                       float edge, const KQ::Vec3* position, float ax, float ay,
                                                       float az)
{
    KQ::Flat::V3InitialiseAsAnOrientedCube(KQ::Flat::Rebuildable(convex), centre, edge, position, ax, ay, az);
}

void CollisionObjectConvexInitialiseAsAnOrientedBox(KQ::CollisionObjectConvex* convex, float cx, float cy, float cz,
                                                    float sx, float sy, float sz, float px, float py, float pz,
                                                    float ax, float ay, float az)
{
    KQ::Flat::InitialiseAsAnOrientedBox(KQ::Flat::Rebuildable(convex), cx, cy, cz, sx, sy, sz, px, py, pz, ax, ay, az);
}

void CollisionObjectConvexV3InitialiseAsAnOrientedBox(KQ::CollisionObjectConvex* convex, const KQ::Vec3* centre,
                                                      const KQ::Vec3* size, const KQ::Vec3* position, float ax,
                                                      float ay, float az)
{
    KQ::Flat::V3InitialiseAsAnOrientedBox(KQ::Flat::Rebuildable(convex), centre, size, position, ax, ay, az);
}

void CollisionObjectConvexAABBInitialiseAsAnOrientedBox(KQ::CollisionObjectConvex* convex, const KQ::AABB* box,
                                                        const KQ::MFrame* frame)
{
    // The caller supplies the frame ready made, so no Euler angles are converted on this path.
    KQ::Flat::AABBInitialiseAsAnOrientedBox(KQ::Flat::Rebuildable(convex), box, frame);
}

// The triples become vectors with a fourth float of 0 in a block of their own. A count without triples goes to the
// shape unchanged, with no array.
void CollisionObjectConvexInitialiseFromPointList(KQ::CollisionObjectConvex* convex, const float* xyz, int n)
{
    // Tested before the list is touched or memory is asked for, so a refused call costs nothing
    // and reads no floats.
    if (convex == nullptr || KQ::Flat::WorldIsBusy())
        return;
    // The list is not read on this path, so it may be null when the count is zero. A negative
    // count is passed on as it is.
    if (n <= 0)
    {
        convex->InitialiseFromPointList(nullptr, n);
        return;
    }
    if (n > k_nMaxCopiedPoints)
        return;                             // no block holds that many: refused, as when the block is refused
    // The limit above keeps this product within 32 bits. With a 16-byte Vec3 it is 268,435,455
    // points, or 4,294,967,280 bytes; one point more would wrap the size to 0 and the loop below
    // would write past the block.
    void* pBlock = KQ::MemoryMgr::Alloc(static_cast<unsigned>(n) * static_cast<unsigned>(sizeof(Vec3)), 16);
    // When memory is refused the convex keeps the shape it had, and the host is not told.
    if (pBlock == nullptr)
        return;
    Vec3* pPoints = static_cast<Vec3*>(pBlock);
    // The block is raw memory, so each vector is constructed in place. Point 2 comes from floats
    // 6, 7 and 8, so the list must hold 3 * n floats. The point limit also keeps 3 * i within an
    // int.
    for (int i = 0; i < n; ++i)
        new (&pPoints[i]) Vec3(xyz[3 * i], xyz[3 * i + 1], xyz[3 * i + 2]);
    convex->InitialiseFromPointList(pPoints, n);
    // The copy lives only for the call above, so it is given back as soon as that call returns.
    KQ::MemoryMgr::Free(pBlock);
}

void CollisionObjectConvexV3InitialiseFromPointList(KQ::CollisionObjectConvex* convex, const KQ::Vec3* points, int n)
{
    // The host's vectors are used directly, with no temporary block and hence no point limit or
    // allocation failure at this level. The count is not examined either.
    if (convex != nullptr && !KQ::Flat::WorldIsBusy())
        convex->InitialiseFromPointList(points, n);
}

void CollisionObjectConvexTransform(KQ::CollisionObjectConvex* convex, float px, float py, float pz, float ax,
                                    float ay, float az)
{
    TransformBy(convex, Vec3(px, py, pz), EulerAngles(ax, ay, az));
}

void CollisionObjectV3ConvexTransform(KQ::CollisionObjectConvex* convex, const KQ::Vec3* position, float ax,
                                      float ay, float az)
{
    // Tested here as well as in TransformBy, because the position is dereferenced while the
    // arguments are being formed.
    if (convex != nullptr)
        TransformBy(convex, *position, EulerAngles(ax, ay, az));
}

void CollisionObjectConvexTransformD(KQ::CollisionObjectConvex* convex, float px, float py, float pz, float ax,
                                     float ay, float az)
{
    // Degrees are turned to radians one axis at a time before the shared path: 90 becomes about
    // 1.5708.
    TransformBy(convex, Vec3(px, py, pz), KQ::Flat::DegreesToRadians(ax, ay, az));
}

void CollisionObjectV3ConvexTransformD(KQ::CollisionObjectConvex* convex, const KQ::Vec3* position, float ax,
                                       float ay, float az)
{
    // A null convex must be caught before the position is read, just as in the radian form.
    if (convex != nullptr)
        TransformBy(convex, *position, KQ::Flat::DegreesToRadians(ax, ay, az));
}
