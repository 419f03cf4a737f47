// FlatCollisionObjectCombo.cpp
//
// The flat compound: its life, the box initialisers, the sphere, cylinder and capsule builders and its part list.
#include "flat/FlatBoxForms.h"
#include "flat/FlatHandleRules.h"
#include "flat/FlatWorldAccess.h"

using KQ::Vec3;

// Gives hosts a flat set of functions over one compound shape, each turning its arguments into a
// call on the class. Whatever rebuilds the compound or edits its parts passes a gate first: the
// box forms send the pointer through Rebuildable, while the others test here for a null compound
// and for WorldIsBusy. A call stopped by those tests returns silently and leaves the compound as
// it was. Plain forms build vectors from loose floats, and V3 forms read the host's own vectors.
// The part count is a plain read and is answered even while the world is busy.
KQ::CollisionObjectCombo* CollisionObjectComboCreateNew()
{
    return KQ::CollisionObjectCombo::CreateNew();
}

void CollisionObjectComboRelease(KQ::CollisionObjectCombo** handle)
{
    // The address of the host's pointer is passed on, not the pointer itself, so the helper can
    // reach the host's variable.
    KQ::Flat::ReleaseHandle(handle);
}

// The edge is a full length, which the box forms halve: an edge of 2 gives half extents of 1 on
// each axis.
void CollisionObjectComboInitialiseAsACube(KQ::CollisionObjectCombo* combo, float cx, float cy, float cz, float edge)
{
    KQ::Flat::InitialiseAsACube(KQ::Flat::Rebuildable(combo), cx, cy, cz, edge);
}

void CollisionObjectComboV3InitialiseAsACube(KQ::CollisionObjectCombo* combo, const KQ::Vec3* centre, float edge)
{
    KQ::Flat::V3InitialiseAsACube(KQ::Flat::Rebuildable(combo), centre, edge);
}

void CollisionObjectComboInitialiseAsABox(KQ::CollisionObjectCombo* combo, float cx, float cy, float cz, float sx,
                                          float sy, float sz)
{
    KQ::Flat::InitialiseAsABox(KQ::Flat::Rebuildable(combo), cx, cy, cz, sx, sy, sz);
}

void CollisionObjectComboV3InitialiseAsABox(KQ::CollisionObjectCombo* combo, const KQ::Vec3* centre,
                                            const KQ::Vec3* size)
{
    // The V3 box form copies the size into gV3 on its way, so a host must not count on gV3 keeping
    // an earlier result across this call.
    KQ::Flat::V3InitialiseAsABox(KQ::Flat::Rebuildable(combo), centre, size);
}

void CollisionObjectComboAABBInitialiseAsABox(KQ::CollisionObjectCombo* combo, const KQ::AABB* box)
{
    // The box travels through gAABB, whose previous contents are lost. Its extents are already
    // halves, so nothing is halved here.
    KQ::Flat::AABBInitialiseAsABox(KQ::Flat::Rebuildable(combo), box);
}

void CollisionObjectComboInitialiseAsAnOrientedCube(KQ::CollisionObjectCombo* combo, float cx, float cy, float cz,
                                                    float edge, float px, float py, float pz, float ax, float ay,
                                                    float az)
{
    // The position and the angles, in radians, become a frame in gFRAME, which overwrites the
    // frame a host may have left there.
    KQ::Flat::InitialiseAsAnOrientedCube(KQ::Flat::Rebuildable(combo), cx, cy, cz, edge, px, py, pz, ax, ay, az);
}

void CollisionObjectComboV3InitialiseAsAnOrientedCube(KQ::CollisionObjectCombo* combo, const KQ::Vec3* centre,
                                                      float edge, const KQ::Vec3* position, float ax, float ay,
                                                      float az)
{
    KQ::Flat::V3InitialiseAsAnOrientedCube(KQ::Flat::Rebuildable(combo), centre, edge, position, ax, ay, az);
}

void CollisionObjectComboInitialiseAsAnOrientedBox(KQ::CollisionObjectCombo* combo, float cx, float cy, float cz,
                                                   float sx, float sy, float sz, float px, float py, float pz,
                                                   float ax, float ay, float az)
{
    KQ::Flat::InitialiseAsAnOrientedBox(KQ::Flat::Rebuildable(combo), cx, cy, cz, sx, sy, sz, px, py, pz, ax, ay, az);
}

void CollisionObjectComboV3InitialiseAsAnOrientedBox(KQ::CollisionObjectCombo* combo, const KQ::Vec3* centre,
                                                     const KQ::Vec3* size, const KQ::Vec3* position, float ax,
                                                     float ay, float az)
{
    KQ::Flat::V3InitialiseAsAnOrientedBox(KQ::Flat::Rebuildable(combo), centre, size, position, ax, ay, az);
}

void CollisionObjectComboAABBInitialiseAsAnOrientedBox(KQ::CollisionObjectCombo* combo, const KQ::AABB* box,
                                                       const KQ::MFrame* frame)
{
    KQ::Flat::AABBInitialiseAsAnOrientedBox(KQ::Flat::Rebuildable(combo), box, frame);
}

void CollisionObjectComboInitialise(KQ::CollisionObjectCombo* combo)
{
    // The null test stands first and the world is asked second. Nothing is returned, so a host
    // cannot tell a refused call from one that was carried out.
    if (combo != nullptr && !KQ::Flat::WorldIsBusy())
        combo->Initialise();
}

void CollisionObjectComboInitialiseAsASphere(KQ::CollisionObjectCombo* combo, float cx, float cy, float cz,
                                             float radius)
{
    if (combo != nullptr && !KQ::Flat::WorldIsBusy())
        combo->InitialiseAsASphere(Vec3(cx, cy, cz), radius);
}

void CollisionObjectComboV3InitialiseAsASphere(KQ::CollisionObjectCombo* combo, const KQ::Vec3* centre, float radius)
{
    // The centre is dereferenced only once both tests have passed, so a refused call never reads
    // it.
    if (combo != nullptr && !KQ::Flat::WorldIsBusy())
        combo->InitialiseAsASphere(*centre, radius);
}

void CollisionObjectComboInitialiseAsACylinder(KQ::CollisionObjectCombo* combo, float x0, float y0, float z0,
                                               float x1, float y1, float z1, float radius)
{
    // Both end points get a fourth float of 0 here, whereas the V3 form hands over the host's
    // vectors whole.
    if (combo != nullptr && !KQ::Flat::WorldIsBusy())
        combo->InitialiseAsACylinder(Vec3(x0, y0, z0), Vec3(x1, y1, z1), radius);
}

void CollisionObjectComboV3InitialiseAsACylinder(KQ::CollisionObjectCombo* combo, const KQ::Vec3* p0,
                                                 const KQ::Vec3* p1, float radius)
{
    if (combo != nullptr && !KQ::Flat::WorldIsBusy())
        combo->InitialiseAsACylinder(*p0, *p1, radius);
}

void CollisionObjectComboInitialiseAsACapsule(KQ::CollisionObjectCombo* combo, float x0, float y0, float z0,
                                              float x1, float y1, float z1, float radius)
{
    if (combo != nullptr && !KQ::Flat::WorldIsBusy())
        combo->InitialiseAsACapsule(Vec3(x0, y0, z0), Vec3(x1, y1, z1), radius);
}

void CollisionObjectComboV3InitialiseAsACapsule(KQ::CollisionObjectCombo* combo, const KQ::Vec3* p0,
                                                const KQ::Vec3* p1, float radius)
{
    if (combo != nullptr && !KQ::Flat::WorldIsBusy())
        combo->InitialiseAsACapsule(*p0, *p1, radius);
}

void CollisionObjectComboAddCollisionObject(KQ::CollisionObjectCombo* combo, KQ::CollisionObjectSimple* part)
{
    // The part is passed on as given; only the compound is tested here.
    if (combo != nullptr && !KQ::Flat::WorldIsBusy())
        combo->AddCollisionObject(part);
}

int CollisionObjectComboGetNumCollisionObjects(KQ::CollisionObjectCombo* combo)
{
    // A null compound counts as empty, so a host's loop from 0 up to this count simply does not
    // run.
    return combo != nullptr ? combo->GetNumCollisionObjects() : 0;
}

void CollisionObjectComboRemoveCollisionObject(KQ::CollisionObjectCombo* combo, int i)
{
    // The index reaches the class unchanged, with no range test at this level.
    if (combo != nullptr && !KQ::Flat::WorldIsBusy())
        combo->RemoveCollisionObject(i);
}
