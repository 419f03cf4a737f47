// CollisionGrid.h
//
// A spatial index that lays a two-dimensional grid over two axes of the world box (x and y, x and z, or y and z)
// and ignores the third. Each cell lists the small objects whose position falls into it; one further list holds the
// objects that reach more than a cell from their position, and every query reports it. The cell count follows from
// the minimum cell size and is cut down to fit the memory budget, which is counted in list heads.
#pragma once
#include "kq/spatial/SpaceDivision.h"

namespace KQ
{
class KQ_API CollisionGrid : public SpaceDivision
{
public:
    // The cell list heads: count, capacity, growth step and buffer; cell (i, j) at index i + j * m_nCellsA.
    struct CellArray
    {
        int m_nCount;
        int m_nCapacity;
        int m_nGrowthStep;
        SpaceDivisionObject** m_ppHeads;
    };

    CollisionGrid();
    ~CollisionGrid() override;                      // calls Finalise

    // Lays the grid over axes axisA and axisB (0 x, 1 y, 2 z) of the world box and allocates its cells, all empty.
    // Forgets the cells of an earlier set-up (the caller removes its objects first). False for axes that are not two
    // different ones of 0, 1, 2, or when the cells could not be allocated: the grid then has no cells and files every
    // object on its large list.
    bool Initialise(float minCellSize, int maxMemory, const AABB& worldBox, int axisA, int axisB);
    void Finalise();                                // every field 0, the cells given back; objects are not unlinked

    // See SpaceDivision.
    void Add(SpaceDivisionObject& object) override;
    void Remove(SpaceDivisionObject& object) override;
    void ForAllIntersections(const AABB& box, SpaceDivisionCallBack callback, void* pUserData) override;
    void ForAllIntersectionsWithLineSegment(const Vec3& start, const Vec3& end, SpaceDivisionCallBack callback,
                                            void* pUserData) override;

    int m_nAxisA;
    int m_nAxisB;
    int m_nCellsA;
    int m_nCellsB;
    float m_fOffsetA;                               // half extent minus centre: p + offset runs from the lower face
    float m_fOffsetB;
    float m_fCellsPerUnitA;
    float m_fCellsPerUnitB;
    CellArray m_cells;
    SpaceDivisionObject* m_pLargeList;

private:
    void ReportCells(int lowA, int highA, int lowB, int highB, SpaceDivisionCallBack callback, void* pUserData) const;
    void ReportSegmentCells(const float* pStart, const float* pEnd, bool majorIsA, SpaceDivisionCallBack callback,
                            void* pUserData) const;
};
} // namespace KQ
