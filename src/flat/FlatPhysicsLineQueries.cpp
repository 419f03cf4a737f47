// FlatPhysicsLineQueries.cpp
//
// The four flat line queries: the world's value-returning query, its record copied whole into gCOLLISION, and its
// flag word returned. Without a world gCOLLISION becomes a cleared record, as a fresh query's starts, and 0 is
// returned.
#include "flat/FlatWorldAccess.h"

using KQ::Collision;
using KQ::Flat::CurrentWorld;
using KQ::Physics;
using KQ::Vec3;

namespace
{
unsigned int Keep(const Collision& result)
{
    gCOLLISION = result;
    return result.nFlags;
}

unsigned int TestRay(const Vec3& start, const Vec3& direction, float length, unsigned int flags)
{
    Physics* pWorld = CurrentWorld();
    return Keep(pWorld != nullptr ? pWorld->TestLineForCollision(start, direction, length, flags) : Collision());
}

unsigned int TestLine(const Vec3& start, const Vec3& end, unsigned int flags)
{
    Physics* pWorld = CurrentWorld();
    return Keep(pWorld != nullptr ? pWorld->TestLineForCollision(start, end, flags) : Collision());
}
} // namespace

unsigned PhysicsTestRayForCollision(float x, float y, float z, float dx, float dy, float dz, float length,
                                    unsigned flags)
{
    return TestRay(Vec3(x, y, z), Vec3(dx, dy, dz), length, flags);
}

unsigned PhysicsV3TestRayForCollision(const KQ::Vec3* start, const KQ::Vec3* direction, float length, unsigned flags)
{
    return TestRay(*start, *direction, length, flags);
}

unsigned PhysicsTestLineForCollision(float x0, float y0, float z0, float x1, float y1, float z1, unsigned flags)
{
    return TestLine(Vec3(x0, y0, z0), Vec3(x1, y1, z1), flags);
}

unsigned PhysicsV3TestLineForCollision(const KQ::Vec3* start, const KQ::Vec3* end, unsigned flags)
{
    return TestLine(*start, *end, flags);
}
