// CollisionGrid.cpp
#include "kq/spatial/CollisionGrid.h"
#include "kq/maths/MemoryMgr.h"
#include "spatial/SpatialHelpers.h"
#include <math.h>
#include <string.h>

namespace KQ
{
namespace
{
constexpr long long k_nHeadSize = static_cast<long long>(sizeof(SpaceDivisionObject*));
// Cell coordinates are floats, which count cells exactly only up to 2^24.
constexpr int k_nMaxCellsPerAxis = 1 << 24;

// Cells along one axis for a size and a minimum cell size: at least one; a minimum of 0 or below asks for as many
// as the budget allows.
int CellsAlong(float size, float minCellSize)
{
    if (!(size > 0.0f))
        return 1;
    const float cells = minCellSize > 0.0f ? size / minCellSize : static_cast<float>(k_nMaxCellsPerAxis);
    return static_cast<int>(Limit(cells, 1.0f, static_cast<float>(k_nMaxCellsPerAxis), 1.0f));
}

// The cells an object may lie in when it reaches into [low, high] (cell units): a small object lies within one
// cell of its position, so its cell is at most one beyond the range on either side.
void CellRange(float low, float high, float margin, int cells, int& first, int& last)
{
    first = ToCellIndex(low - margin, cells, 0) - 1;
    last = ToCellIndex(high + margin, cells, cells - 1) + 1;
    if (first < 0)
        first = 0;
    if (last > cells - 1)
        last = cells - 1;
}
} // namespace

CollisionGrid::CollisionGrid()
    : m_nAxisA(0), m_nAxisB(0), m_nCellsA(0), m_nCellsB(0), m_fOffsetA(0.0f), m_fOffsetB(0.0f), m_fCellsPerUnitA(0.0f),
      m_fCellsPerUnitB(0.0f), m_cells{0, 0, 0, nullptr}, m_pLargeList(nullptr)
{
}

CollisionGrid::~CollisionGrid()
{
    Finalise();
}

void CollisionGrid::Finalise()
{
    if (m_cells.m_ppHeads)
        MemoryMgr::Free(m_cells.m_ppHeads);
    m_cells = CellArray{0, 0, 0, nullptr};
    m_nAxisA = m_nAxisB = m_nCellsA = m_nCellsB = 0;
    m_fOffsetA = m_fOffsetB = m_fCellsPerUnitA = m_fCellsPerUnitB = 0.0f;
    m_pLargeList = nullptr;
}

bool CollisionGrid::Initialise(float minCellSize, int maxMemory, const AABB& worldBox, int axisA, int axisB)
{
    Finalise();
    if (axisA < 0 || axisA > 2 || axisB < 0 || axisB > 2 || axisA == axisB)
        return false;
    m_nAxisA = axisA;
    m_nAxisB = axisB;
    const float sizeA = 2.0f * worldBox.m_v3HalfExtent[axisA];
    const float sizeB = 2.0f * worldBox.m_v3HalfExtent[axisB];
    int cellsA = CellsAlong(sizeA, minCellSize);
    int cellsB = CellsAlong(sizeB, minCellSize);

    // Scaled down evenly to fit the budget, then an axis that fell to nothing gets one cell and the other as many
    // as the budget holds. Products are 64-bit: two axes of 2^24 cells overflow an int.
    const long long budget = maxMemory > k_nHeadSize ? maxMemory : k_nHeadSize;
    if (budget < static_cast<long long>(cellsA) * cellsB * k_nHeadSize)
    {
        const float shrink = sqrtf(static_cast<float>(budget) /
                                   (static_cast<float>(cellsA) * static_cast<float>(cellsB) * static_cast<float>(k_nHeadSize)));
        cellsA = static_cast<int>(floorf(static_cast<float>(cellsA) * shrink));
        cellsB = static_cast<int>(floorf(static_cast<float>(cellsB) * shrink));
        const long long heads = budget / k_nHeadSize;
        if (cellsA < 1)
        {
            cellsA = 1;
            if (budget < cellsB * k_nHeadSize)
                cellsB = static_cast<int>(heads);
        }
        if (cellsB < 1)
        {
            cellsB = 1;
            if (budget < cellsA * k_nHeadSize)
                cellsA = static_cast<int>(heads);
        }
    }
    m_nCellsA = cellsA;
    m_nCellsB = cellsB;
    m_fCellsPerUnitA = sizeA > 0.0f ? static_cast<float>(cellsA) / sizeA : 0.0f;
    m_fCellsPerUnitB = sizeB > 0.0f ? static_cast<float>(cellsB) / sizeB : 0.0f;
    m_fOffsetA = worldBox.m_v3HalfExtent[axisA] - worldBox.m_v3Centre[axisA];
    m_fOffsetB = worldBox.m_v3HalfExtent[axisB] - worldBox.m_v3Centre[axisB];

    const int count = cellsA * cellsB;
    void* pBlock = MemoryMgr::Alloc(static_cast<unsigned>(count) * static_cast<unsigned>(k_nHeadSize), 16);
    if (!pBlock)
    {
        m_nCellsA = m_nCellsB = 0;
        return false;
    }
    memset(pBlock, 0, static_cast<size_t>(count) * static_cast<size_t>(k_nHeadSize));
    m_cells = CellArray{count, count, -1, static_cast<SpaceDivisionObject**>(pBlock)};
    return true;
}

void CollisionGrid::Add(SpaceDivisionObject& object)
{
    if (object.IsFiled())
        Remove(object);
    if (!m_cells.m_ppHeads)
    {
        PushObject(&m_pLargeList, object);
        return;
    }
    // Reach in cells on the grid's axes, from the shape's own box and from the world box, which a rotated shape
    // exceeds. More than one cell (or NaN) makes the object large.
    const AABB local = object.GetCollisionGridGetLocalAABB();
    const AABB world = object.GetCollisionGridWorldAABB();
    const float reaches[4] = {local.m_v3HalfExtent[m_nAxisA] * m_fCellsPerUnitA,
                              local.m_v3HalfExtent[m_nAxisB] * m_fCellsPerUnitB,
                              world.m_v3HalfExtent[m_nAxisA] * m_fCellsPerUnitA,
                              world.m_v3HalfExtent[m_nAxisB] * m_fCellsPerUnitB};
    for (float reach : reaches)
    {
        if (!(reach <= 1.0f))
        {
            PushObject(&m_pLargeList, object);
            return;
        }
    }
    const Vec3 position = object.GetCollisionGridWorldPos();
    const int i = ToCellIndex((position[m_nAxisA] + m_fOffsetA) * m_fCellsPerUnitA, m_nCellsA, 0);
    const int j = ToCellIndex((position[m_nAxisB] + m_fOffsetB) * m_fCellsPerUnitB, m_nCellsB, 0);
    PushObject(&m_cells.m_ppHeads[i + j * m_nCellsA], object);
}

void CollisionGrid::Remove(SpaceDivisionObject& object)
{
    if (object.IsFiled())
        UnlinkObject(object);
}

void CollisionGrid::ReportCells(int lowA, int highA, int lowB, int highB, SpaceDivisionCallBack callback,
                                void* pUserData) const
{
    for (int i = lowA; i <= highA; ++i)
    {
        for (int j = lowB; j <= highB; ++j)
            ReportList(m_cells.m_ppHeads[i + j * m_nCellsA], callback, pUserData);
    }
}

void CollisionGrid::ForAllIntersections(const AABB& box, SpaceDivisionCallBack callback, void* pUserData)
{
    ReportList(m_pLargeList, callback, pUserData);
    if (!m_cells.m_ppHeads)
        return;
    const float centreA = box.m_v3Centre[m_nAxisA] + m_fOffsetA;
    const float centreB = box.m_v3Centre[m_nAxisB] + m_fOffsetB;
    const float halfA = box.m_v3HalfExtent[m_nAxisA];
    const float halfB = box.m_v3HalfExtent[m_nAxisB];
    const float marginA = (fabsf(centreA) + fabsf(halfA) + fabsf(m_fOffsetA)) * m_fCellsPerUnitA * k_fCellRoundingMargin;
    const float marginB = (fabsf(centreB) + fabsf(halfB) + fabsf(m_fOffsetB)) * m_fCellsPerUnitB * k_fCellRoundingMargin;
    int lowA, highA, lowB, highB;
    CellRange((centreA - halfA) * m_fCellsPerUnitA, (centreA + halfA) * m_fCellsPerUnitA, marginA, m_nCellsA, lowA,
              highA);
    CellRange((centreB - halfB) * m_fCellsPerUnitB, (centreB + halfB) * m_fCellsPerUnitB, marginB, m_nCellsB, lowB,
              highB);
    ReportCells(lowA, highA, lowB, highB, callback, pUserData);
}

// Walks the columns of the major axis. An object of column i lies within one cell of its position, so only the
// stretch of the segment within [i - 1, i + 2] on the major axis can meet it (beyond the border columns, which take
// the objects outside the grid, the stretch runs on without bound); the rows that stretch crosses, one more on each
// side, are the rows searched.
void CollisionGrid::ReportSegmentCells(const float* pStart, const float* pEnd, bool majorIsA,
                                       SpaceDivisionCallBack callback, void* pUserData) const
{
    const int major = majorIsA ? 0 : 1;
    const int minor = 1 - major;
    const bool ascending = !(pEnd[major] < pStart[major]);
    const float* pLow = ascending ? pStart : pEnd;
    const float* pHigh = ascending ? pEnd : pStart;
    const int majorCells = majorIsA ? m_nCellsA : m_nCellsB;
    const int minorCells = majorIsA ? m_nCellsB : m_nCellsA;
    const float offsets = fabsf(m_fOffsetA * m_fCellsPerUnitA) + fabsf(m_fOffsetB * m_fCellsPerUnitB);
    const float margin = (fabsf(pStart[0]) + fabsf(pStart[1]) + fabsf(pEnd[0]) + fabsf(pEnd[1]) + offsets + 4.0f) *
                         k_fCellRoundingMargin;

    const float span = pHigh[major] - pLow[major];
    const bool sloped = span > 0.0f && span < INFINITY;
    const float slope = sloped ? (pHigh[minor] - pLow[minor]) / span : 0.0f;
    const auto alongSegment = [&](float value) { return Limit(value, pLow[major], pHigh[major], value); };
    int first, last;
    CellRange(pLow[major], pHigh[major], margin, majorCells, first, last);
    for (int i = first; i <= last; ++i)
    {
        const float from = i == 0 ? pLow[major] : alongSegment(static_cast<float>(i - 1) - margin);
        const float to = i == majorCells - 1 ? pHigh[major] : alongSegment(static_cast<float>(i + 2) + margin);
        float minorFrom = pLow[minor];
        float minorTo = pHigh[minor];
        if (sloped)
        {
            minorFrom = pLow[minor] + (from - pLow[major]) * slope;
            minorTo = pLow[minor] + (to - pLow[major]) * slope;
        }
        if (minorTo < minorFrom)
        {
            const float swap = minorFrom;
            minorFrom = minorTo;
            minorTo = swap;
        }
        int low, high;
        CellRange(minorFrom, minorTo, margin, minorCells, low, high);
        if (majorIsA)
            ReportCells(i, i, low, high, callback, pUserData);
        else
            ReportCells(low, high, i, i, callback, pUserData);
    }
}

void CollisionGrid::ForAllIntersectionsWithLineSegment(const Vec3& start, const Vec3& end,
                                                       SpaceDivisionCallBack callback, void* pUserData)
{
    ReportList(m_pLargeList, callback, pUserData);
    if (!m_cells.m_ppHeads)
        return;
    const float cellStart[2] = {(start[m_nAxisA] + m_fOffsetA) * m_fCellsPerUnitA,
                                (start[m_nAxisB] + m_fOffsetB) * m_fCellsPerUnitB};
    const float cellEnd[2] = {(end[m_nAxisA] + m_fOffsetA) * m_fCellsPerUnitA,
                              (end[m_nAxisB] + m_fOffsetB) * m_fCellsPerUnitB};
    const bool majorIsA = fabsf(cellEnd[1] - cellStart[1]) < fabsf(cellEnd[0] - cellStart[0]);
    ReportSegmentCells(cellStart, cellEnd, majorIsA, callback, pUserData);
}
} // namespace KQ
