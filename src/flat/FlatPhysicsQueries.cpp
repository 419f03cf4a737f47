// FlatPhysicsQueries.cpp
//
// The flat box queries: the wake-up and the host's walk of the bodies in a box, each by plain box, V3 box (the
// size through gV3) and AABB (the box through gAABB). The box is converted only when there is a world to ask, so
// that without one the registers stay as they were.
#include "flat/FlatConvert.h"
#include "flat/FlatWorldAccess.h"

using KQ::Flat::CurrentWorld;
using KQ::Physics;

void PhysicsWakeUpAllIntersectingObjects(float cx, float cy, float cz, float sx, float sy, float sz)
{
    if (Physics* pWorld = CurrentWorld())
        pWorld->WakeUpAllIntersectingObjects(KQ::Flat::PlainBox(cx, cy, cz, sx, sy, sz));
}

void PhysicsV3WakeUpAllIntersectingObjects(const KQ::Vec3* centre, const KQ::Vec3* size)
{
    if (Physics* pWorld = CurrentWorld())
        pWorld->WakeUpAllIntersectingObjects(KQ::Flat::V3Box(centre, size));
}

void PhysicsAABBWakeUpAllIntersectingObjects(const KQ::AABB* box)
{
    if (Physics* pWorld = CurrentWorld())
        pWorld->WakeUpAllIntersectingObjects(KQ::Flat::PassThroughAABB(box));
}

void PhysicsForAllIntersectingObjects(float cx, float cy, float cz, float sx, float sy, float sz,
                                      KQ::Physics::IntersectingObjectCallBack fn, void* user)
{
    if (Physics* pWorld = CurrentWorld())
        pWorld->ForAllIntersectingObjects(KQ::Flat::PlainBox(cx, cy, cz, sx, sy, sz), fn, user);
}

void PhysicsV3ForAllIntersectingObjects(const KQ::Vec3* centre, const KQ::Vec3* size,
                                        KQ::Physics::IntersectingObjectCallBack fn, void* user)
{
    if (Physics* pWorld = CurrentWorld())
        pWorld->ForAllIntersectingObjects(KQ::Flat::V3Box(centre, size), fn, user);
}

void PhysicsAABBForAllIntersectingObjects(const KQ::AABB* box, KQ::Physics::IntersectingObjectCallBack fn,
                                          void* user)
{
    if (Physics* pWorld = CurrentWorld())
        pWorld->ForAllIntersectingObjects(KQ::Flat::PassThroughAABB(box), fn, user);
}
