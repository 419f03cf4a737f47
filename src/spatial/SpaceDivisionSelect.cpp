// SpaceDivisionSelect.cpp
#include "spatial/SpaceDivisionSelect.h"
#include "kq/spatial/CollisionCOctree.h"
#include "kq/spatial/CollisionGrid.h"
#include "kq/spatial/CollisionOctree.h"
#include "kq/maths/MemoryMgr.h"
#include "maths/Construct.h"

namespace KQ
{
namespace
{
// An index of the class, set up by its Initialise with the arguments; null when it cannot be allocated or its
// Initialise fails.
template <class Index, class... Arguments>
SpaceDivision* CreateIndex(const Arguments&... arguments)
{
    Index* pIndex = ConstructNew<Index>();
    if (pIndex && !pIndex->Initialise(arguments...))
    {
        DestroySpaceDivision(pIndex);
        return nullptr;
    }
    return pIndex;
}

// The compressed octree spans the cube around the world box: its centre, and twice the largest half extent.
float LargestHalfExtent(const AABB& worldBox)
{
    const Vec3& half = worldBox.m_v3HalfExtent;
    const float largest = half.x > half.y ? half.x : half.y;
    return half.z > largest ? half.z : largest;
}
} // namespace

SpaceDivision* CreateSpaceDivision(int type, const AABB& worldBox, float minCellSize, int maxMemory)
{
    switch (type)
    {
    case 0:
        return CreateIndex<CollisionOctree>(minCellSize, maxMemory, worldBox);
    case 1:
        return CreateIndex<CollisionCOctree>(worldBox.m_v3Centre, 2.0f * LargestHalfExtent(worldBox));
    case 2:
        return CreateIndex<CollisionGrid>(minCellSize, maxMemory, worldBox, 0, 1);
    case 3:
        return CreateIndex<CollisionGrid>(minCellSize, maxMemory, worldBox, 0, 2);
    case 4:
        return CreateIndex<CollisionGrid>(minCellSize, maxMemory, worldBox, 1, 2);
    default:
        return nullptr;
    }
}

void DestroySpaceDivision(SpaceDivision* pIndex)
{
    DestroyAndFree(pIndex);                 // the destructor is virtual: the index's own runs
}
} // namespace KQ
