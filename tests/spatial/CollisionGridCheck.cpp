// White-box checker of the grid: its cell count within what the layout allows, every list's links, every small
// object in the cell of its position and within a cell of it, every large object on the large list, and every filed
// object exactly once.
#include "spatial/IndexConformance.h"
#include "kq/spatial/CollisionGrid.h"
#include "spatial/SpatialHelpers.h"
#include <sstream>

namespace KQTest
{
namespace
{
// Works out afresh where the grid should have filed each object and gathers the disagreements into
// one string, empty when the grid is consistent. CheckCollisionGrid goes through the large list
// and then the cells, both adding to one table of counts, which is compared at the end with the
// objects the caller says are filed. IsLarge settles where an object belongs: reaching more than
// one cell along either grid axis, by its local or its world box, makes it large.
bool IsLarge(const KQ::CollisionGrid& grid, const KQ::SpaceDivisionObject& object)
{
    const KQ::AABB local = object.GetCollisionGridGetLocalAABB();
    const KQ::AABB world = object.GetCollisionGridWorldAABB();
    const float reaches[4] = {local.m_v3HalfExtent[grid.m_nAxisA] * grid.m_fCellsPerUnitA,
                              local.m_v3HalfExtent[grid.m_nAxisB] * grid.m_fCellsPerUnitB,
                              world.m_v3HalfExtent[grid.m_nAxisA] * grid.m_fCellsPerUnitA,
                              world.m_v3HalfExtent[grid.m_nAxisB] * grid.m_fCellsPerUnitB};
    for (float reach : reaches)
    {
        // Negated so that a NaN reach counts as large, while a reach of exactly one cell is still
        // small. At 0.0905 cells per unit a half extent of 11 reaches 0.9955 cells and is small;
        // 12 reaches 1.086 and is large.
        if (!(reach <= 1.0f))
            return true;
    }
    return false;
}
} // namespace

std::string CheckCollisionGrid(KQ::SpaceDivision& index, const std::vector<const KQ::SpaceDivisionObject*>& filed)
{
    const KQ::CollisionGrid* pGrid = dynamic_cast<const KQ::CollisionGrid*>(&index);
    if (!pGrid)
        return "not a grid";
    const KQ::CollisionGrid& grid = *pGrid;
    std::ostringstream error;
    ObjectCounts objects;

    CheckObjectList(&grid.m_pLargeList, "the large list", objects, error);
    if (grid.m_cells.m_ppHeads)
    {
        if (grid.m_nCellsA < 1 || grid.m_nCellsB < 1 || grid.m_cells.m_nCount != grid.m_nCellsA * grid.m_nCellsB ||
            grid.m_cells.m_nCapacity != grid.m_cells.m_nCount)
            error << "cell counts disagree; ";
        for (int cell = 0; cell < grid.m_cells.m_nCount; ++cell)
        {
            CheckObjectList(&grid.m_cells.m_ppHeads[cell], "a cell", objects, error);
            for (const KQ::SpaceDivisionObject* pObject = grid.m_cells.m_ppHeads[cell]; pObject;
                 pObject = pObject->m_pSpaceDivisionNext)
            {
                // An object counted more than once may mean that the links loop, and such a walk
                // would never end.
                if (objects[pObject] > 1)
                    break;
                const KQ::Vec3 position = pObject->GetCollisionGridWorldPos();
                // The offset moves the grid's low edge to zero: with offset 100 and 0.1 cells per
                // unit, -23 gives 7.7, so cell 7.
                const int i = KQ::ToCellIndex((position[grid.m_nAxisA] + grid.m_fOffsetA) * grid.m_fCellsPerUnitA,
                                              grid.m_nCellsA, 0);
                const int j = KQ::ToCellIndex((position[grid.m_nAxisB] + grid.m_fOffsetB) * grid.m_fCellsPerUnitB,
                                              grid.m_nCellsB, 0);
                // Cells run along A first: with 20 columns, i = 7 and j = 7 make cell 147.
                if (i + j * grid.m_nCellsA != cell)
                    error << "object filed outside the cell of its position; ";
                if (IsLarge(grid, *pObject))
                    error << "large object in a cell; ";
            }
        }
    }
    else if (grid.m_nCellsA || grid.m_nCellsB || grid.m_cells.m_nCount)
    {
        error << "cell counts without cells; ";
    }
    for (const KQ::SpaceDivisionObject* pObject = grid.m_pLargeList; pObject; pObject = pObject->m_pSpaceDivisionNext)
    {
        if (objects[pObject] > 1)
            break;
        // Without cells every object belongs on this list, whatever its size.
        if (grid.m_cells.m_ppHeads && !IsLarge(grid, *pObject))
            error << "small object on the large list; ";
    }
    CheckMetTheFiledOnce(objects, filed, error);
    return error.str();
}
} // namespace KQTest
