// SpaceDivisionSelect.cpp
#include "spatial/SpaceDivisionSelect.h"
#include "kq/CollisionCOctree.h"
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

// The compressed octree spans the cube around the world box: its centre, and twice the largest half extent.
SpaceDivision* CreateCOctree(const AABB& worldBox)
{
    const Vec3& half = worldBox.m_v3HalfExtent;
    float largest = half.x > half.y ? half.x : half.y;
    if (half.z > largest)
        largest = half.z;
    CollisionCOctree* pCOctree = ConstructNew<CollisionCOctree>();
    if (pCOctree && !pCOctree->Initialise(worldBox.m_v3Centre, 2.0f * largest))
    {
        DestroySpaceDivision(pCOctree);
        return nullptr;
    }
    return pCOctree;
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
        return CreateCOctree(worldBox);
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
