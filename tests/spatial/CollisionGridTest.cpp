// The grid's own behaviour: cell counts per budget on this build, the large list, the cells a small box or a short
// segment searches, bad axes and a failed allocation. Queries against brute force are in the conformance suite.
#include "spatial/IndexConformance.h"
#include "kq/spatial/CollisionGrid.h"
#include "kq/maths/MemoryMgr.h"
#include "support/KQTest.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <memory>

namespace
{
using KQ::AABB;
using KQ::CollisionGrid;
using KQ::Vec3;
using KQTest::TestObject;

constexpr bool k_bWidePointers = sizeof(void*) == 8;
const AABB k_defaultWorld(Vec3(0, 0, 0), Vec3(1000, 1000, 1000));

std::vector<const KQ::SpaceDivisionObject*> BoxCandidates(CollisionGrid& grid, const AABB& box)
{
    KQTest::Reported reported;
    grid.ForAllIntersections(box, KQTest::Reported::CallBack, &reported);
    return reported.candidates;
}

std::vector<const KQ::SpaceDivisionObject*> SegmentCandidates(CollisionGrid& grid, const Vec3& start, const Vec3& end)
{
    KQTest::Reported reported;
    grid.ForAllIntersectionsWithLineSegment(start, end, KQTest::Reported::CallBack, &reported);
    return reported.candidates;
}

bool Has(const std::vector<const KQ::SpaceDivisionObject*>& candidates, const TestObject& object)
{
    return std::count(candidates.begin(), candidates.end(), &object) == 1;
}

// Cell counts: the minimum cell size asks, the budget (8-byte list heads with wide pointers, 4-byte ones otherwise)
// cuts down evenly, and an axis that falls to nothing gets one cell and the other what the budget holds.
struct LayoutCase
{
    const char* pName;
    AABB worldBox;
    float fMinCellSize;
    int nMaxMemory;
    int nAxisA, nAxisB;
    int nWideA, nWideB, nNarrowA, nNarrowB;
};
const LayoutCase k_layoutCases[] = {
    {"default world, x-z", k_defaultWorld, 1.0f, 262144, 0, 2, 181, 181, 256, 256},
    {"budget below one head", k_defaultWorld, 1.0f, 3, 0, 1, 1, 1, 1, 1},
    {"no budget", k_defaultWorld, 1.0f, 0, 1, 2, 1, 1, 1, 1},
    {"negative budget", k_defaultWorld, 1.0f, -100, 1, 2, 1, 1, 1, 1},
    {"thin world", AABB(Vec3(0, 0, 0), Vec3(1000, 10, 5)), 1.0f, 100, 0, 1, 12, 1, 25, 1},
    {"everything fits", AABB(Vec3(3, 4, 5), Vec3(10, 10, 10)), 1.0f, 1000000, 0, 1, 20, 20, 20, 20},
    {"cells of 0.3 in 4096 bytes", k_defaultWorld, 0.3f, 4096, 0, 1, 22, 22, 32, 32},
    {"sixteen heads", k_defaultWorld, 1.0f, 16 * static_cast<int>(sizeof(void*)), 0, 1, 4, 4, 4, 4},
    {"minimum size 0 asks for all the budget holds", k_defaultWorld, 0.0f, 262144, 0, 1, 181, 181, 256, 256},
    {"axis of no extent", AABB(Vec3(0, 0, 0), Vec3(1000, 0, 1000)), 1.0f, 262144, 0, 1, 2000, 1, 2000, 1},
    {"NaN world", AABB(Vec3(NAN, 0, 0), Vec3(NAN, NAN, NAN)), 1.0f, 262144, 0, 1, 1, 1, 1, 1},
};

TEST(CollisionGrid, LaysItsCellsWithinTheBudgetForThisBuild)
{
    for (const LayoutCase& c : k_layoutCases)
    {
        SCOPED_TRACE(c.pName);
        CollisionGrid grid;
        ASSERT_TRUE(grid.Initialise(c.fMinCellSize, c.nMaxMemory, c.worldBox, c.nAxisA, c.nAxisB));
        const int cellsA = k_bWidePointers ? c.nWideA : c.nNarrowA;
        const int cellsB = k_bWidePointers ? c.nWideB : c.nNarrowB;
        EXPECT_EQ(cellsA, grid.m_nCellsA);
        EXPECT_EQ(cellsB, grid.m_nCellsB);
        EXPECT_EQ(cellsA * cellsB, grid.m_cells.m_nCount);
        EXPECT_LE(static_cast<long long>(grid.m_cells.m_nCount) * static_cast<long long>(sizeof(void*)),
                  std::max<long long>(c.nMaxMemory, sizeof(void*)));
        const float sizeA = 2.0f * c.worldBox.m_v3HalfExtent[c.nAxisA];
        EXPECT_FLOAT_EQ(sizeA > 0.0f ? static_cast<float>(cellsA) / sizeA : 0.0f, grid.m_fCellsPerUnitA);
        if (c.worldBox.m_v3Centre[c.nAxisA] == c.worldBox.m_v3Centre[c.nAxisA])
        {
            EXPECT_EQ(c.worldBox.m_v3HalfExtent[c.nAxisA] - c.worldBox.m_v3Centre[c.nAxisA], grid.m_fOffsetA);
        }
        EXPECT_EQ("", KQTest::CheckCollisionGrid(grid, {}));
    }
}

TEST(CollisionGrid, DefaultWorldHasTheExpectedCellsPerUnit)
{
    CollisionGrid grid;
    ASSERT_TRUE(grid.Initialise(1.0f, 262144, k_defaultWorld, 0, 2));
    EXPECT_FLOAT_EQ(k_bWidePointers ? 0.0905f : 0.128f, grid.m_fCellsPerUnitA);
    EXPECT_FLOAT_EQ(grid.m_fCellsPerUnitA, grid.m_fCellsPerUnitB);
    EXPECT_EQ(1000.0f, grid.m_fOffsetA);
}

TEST(CollisionGrid, RefusesAxesThatAreNotTwoOfXYZ)
{
    const int axes[][2] = {{0, 0}, {2, 2}, {-1, 1}, {0, 3}, {3, 1}};
    for (const auto& pair : axes)
    {
        CollisionGrid grid;
        EXPECT_FALSE(grid.Initialise(1.0f, 262144, k_defaultWorld, pair[0], pair[1]));
        EXPECT_EQ(nullptr, grid.m_cells.m_ppHeads);
        TestObject object(AABB(Vec3(1, 2, 3), Vec3(1, 1, 1)));
        grid.Add(object);                          // no cells: the large list, found by every query
        EXPECT_TRUE(Has(BoxCandidates(grid, AABB(Vec3(-500, 0, 0), Vec3())), object));
        grid.Remove(object);
    }
}

// Without its cell array (the allocation failed) the grid still files and finds every object.
TEST(CollisionGrid, FailedAllocationLeavesEveryObjectOnTheLargeList)
{
    CollisionGrid grid;
    KQTest::FailAllocationsAfter(0);
    EXPECT_FALSE(grid.Initialise(1.0f, 262144, k_defaultWorld, 0, 1));
    KQTest::StopFailingAllocations();
    KQ::MemoryMgr::Free(nullptr);                   // the failed call still counts: square it for the leak check
    TestObject object(AABB(Vec3(1, 2, 3), Vec3(0.1f, 0.1f, 0.1f)));
    grid.Add(object);
    EXPECT_EQ(&object, grid.m_pLargeList);
    EXPECT_TRUE(Has(SegmentCandidates(grid, Vec3(900, 900, 900), Vec3(901, 900, 900)), object));
    EXPECT_EQ("", KQTest::CheckCollisionGrid(grid, {&object}));
    grid.Remove(object);
}

// Large by the shape's own box, or by the world box alone, as a rotated shape's is: every query reports it.
TEST(CollisionGrid, ObjectsReachingBeyondACellGoToTheLargeList)
{
    CollisionGrid grid;
    ASSERT_TRUE(grid.Initialise(1.0f, 262144, k_defaultWorld, 0, 2));   // cells of 1/0.0905 = 11.05 units
    const float cell = 1.0f / grid.m_fCellsPerUnitA;
    TestObject small(AABB(Vec3(0, 0, 0), Vec3(cell * 0.99f, 500, cell * 0.99f)));   // y is not a grid axis
    TestObject large(AABB(Vec3(0, 0, 0), Vec3(cell * 1.01f, 1, 1)));
    TestObject rotated;
    rotated.SetBox(AABB(Vec3(0, 0, 0), Vec3(1, 1, cell * 1.2f)), 0.5f);   // own box 0.6 cells, world box 1.2
    for (TestObject* pObject : {&small, &large, &rotated})
        grid.Add(*pObject);
    EXPECT_EQ("", KQTest::CheckCollisionGrid(grid, {&small, &large, &rotated}));
    const auto far = BoxCandidates(grid, AABB(Vec3(900, 0, -900), Vec3()));
    EXPECT_TRUE(Has(far, large));
    EXPECT_TRUE(Has(far, rotated));
    EXPECT_FALSE(Has(far, small));
    const auto farSegment = SegmentCandidates(grid, Vec3(-900, 0, 900), Vec3(-890, 0, 900));
    EXPECT_TRUE(Has(farSegment, large));
    EXPECT_TRUE(Has(farSegment, rotated));
    EXPECT_FALSE(Has(farSegment, small));
    for (TestObject* pObject : {&small, &large, &rotated})
        grid.Remove(*pObject);
}

// A box or segment that stays inside one cell searches that cell and its eight neighbours, since a small object
// reaches up to a cell from its position; nothing two cells away is reported.
TEST(CollisionGrid, ASmallQuerySearchesItsCellAndTheEightAroundIt)
{
    CollisionGrid grid;
    ASSERT_TRUE(grid.Initialise(10.0f, 262144, AABB(Vec3(0, 0, 0), Vec3(100, 100, 100)), 0, 1));   // 20 x 20
    ASSERT_EQ(20, grid.m_nCellsA);
    std::vector<std::unique_ptr<TestObject>> objects;
    for (int i = 3; i <= 11; ++i)
    {
        for (int j = 3; j <= 11; ++j)
        {
            objects.emplace_back(new TestObject(AABB(Vec3(i * 10.0f - 95.0f, j * 10.0f - 95.0f, 0), Vec3(1, 1, 1))));
            grid.Add(*objects.back());
        }
    }
    const Vec3 inCell7And7(-23.0f, -28.0f, 40.0f);
    const struct { const char* pName; std::vector<const KQ::SpaceDivisionObject*> candidates; } queries[] = {
        {"point box", BoxCandidates(grid, AABB(inCell7And7, Vec3()))},
        {"small box", BoxCandidates(grid, AABB(inCell7And7, Vec3(2, 1, 50)))},
        {"short segment", SegmentCandidates(grid, inCell7And7, inCell7And7 + Vec3(0.00001f, 0, 0))},
        {"segment within the cell", SegmentCandidates(grid, inCell7And7, inCell7And7 + Vec3(2, 1.5f, 0))},
    };
    for (const auto& q : queries)
    {
        SCOPED_TRACE(q.pName);
        EXPECT_EQ(9u, q.candidates.size());
        for (int i = 6; i <= 8; ++i)
        {
            for (int j = 6; j <= 8; ++j)
                EXPECT_TRUE(Has(q.candidates, *objects[static_cast<size_t>((i - 3) * 9 + (j - 3))]));
        }
    }
    for (auto& pObject : objects)
        grid.Remove(*pObject);
}

// A segment along B in a grid of few columns and many rows, starting in a row beyond the column count, is walked
// from that row: every object it passes is reported, and rows it never nears are not.
TEST(CollisionGrid, SegmentAlongTheLongAxisIsWalkedFromItsStartRow)
{
    CollisionGrid grid;
    ASSERT_TRUE(grid.Initialise(10.0f, 262144, AABB(Vec3(0, 0, 0), Vec3(20, 400, 50)), 0, 1));   // 4 x 80
    ASSERT_EQ(4, grid.m_nCellsA);
    ASSERT_EQ(80, grid.m_nCellsB);
    std::vector<std::unique_ptr<TestObject>> objects;
    for (int j = 0; j < 80; ++j)
    {
        objects.emplace_back(new TestObject(AABB(Vec3(5, j * 10.0f - 395.0f, 0), Vec3(1, 1, 1))));
        grid.Add(*objects.back());
    }
    const auto candidates = SegmentCandidates(grid, Vec3(5, -297, 0), Vec3(5.5f, 103, 0));   // rows 10.3 to 50.3
    for (int j = 0; j < 80; ++j)
        EXPECT_EQ(j >= 9 && j <= 51, Has(candidates, *objects[static_cast<size_t>(j)])) << "row " << j;
    for (auto& pObject : objects)
        grid.Remove(*pObject);
}

TEST(CollisionGrid, InitialiseAgainForgetsTheOldCellsAndFinaliseClearsEverything)
{
    CollisionGrid grid;
    ASSERT_TRUE(grid.Initialise(1.0f, 4096, k_defaultWorld, 0, 1));
    const int blocks = KQ::MemoryMgr::GetNumAllocationsUnFreed();
    ASSERT_TRUE(grid.Initialise(1.0f, 262144, k_defaultWorld, 1, 2));
    EXPECT_EQ(blocks, KQ::MemoryMgr::GetNumAllocationsUnFreed());
    EXPECT_EQ(1, grid.m_nAxisA);
    grid.Finalise();
    EXPECT_EQ(nullptr, grid.m_cells.m_ppHeads);
    EXPECT_EQ(0, grid.m_nCellsA + grid.m_nCellsB + grid.m_nAxisA + grid.m_nAxisB);
    EXPECT_EQ(0.0f, grid.m_fCellsPerUnitA + grid.m_fCellsPerUnitB + grid.m_fOffsetA + grid.m_fOffsetB);
}
} // namespace
