// SpaceDivisionSelect.cpp
#include "spatial/SpaceDivisionSelect.h"
#include "kq/CollisionGrid.h"
#include "kq/CollisionOctree.h"
#include "kq/MemoryMgr.h"
#include "maths/Construct.h"

namespace KQ
{
namespace
{
SpaceDivision* CreateOctree(const AABB& worldBox, float minCellSize, int maxMemory)
{
    CollisionOctree* pOctree = ConstructNew<CollisionOctree>();
    if (pOctree && !pOctree->Initialise(minCellSize, maxMemory, worldBox))
    {
        DestroySpaceDivision(pOctree);
        return nullptr;
    }
    return pOctree;
}

SpaceDivision* CreateGrid(const AABB& worldBox, float minCellSize, int maxMemory, int axisA, int axisB)
{
    CollisionGrid* pGrid = ConstructNew<CollisionGrid>();
    if (pGrid && !pGrid->Initialise(minCellSize, maxMemory, worldBox, axisA, axisB))
    {
        DestroySpaceDivision(pGrid);
        return nullptr;
    }
    return pGrid;
}
} // namespace

SpaceDivision* CreateSpaceDivision(int type, const AABB& worldBox, float minCellSize, int maxMemory)
{
    switch (type)
    {
    case 0:
        return CreateOctree(worldBox, minCellSize, maxMemory);
    case 1:
        // The compressed octree: Initialise(world box centre, 2 x the largest half extent of the world box).
        // Not wired yet; until it is, this type gives no index.
        return nullptr;
    case 2:
        return CreateGrid(worldBox, minCellSize, maxMemory, 0, 1);
    case 3:
        return CreateGrid(worldBox, minCellSize, maxMemory, 0, 2);
    case 4:
        return CreateGrid(worldBox, minCellSize, maxMemory, 1, 2);
    default:
        return nullptr;
    }
}

void DestroySpaceDivision(SpaceDivision* pIndex)
{
    if (!pIndex)
        return;
    pIndex->~SpaceDivision();
    MemoryMgr::Free(pIndex);
}
} // namespace KQ
