// The index chosen by type, set up from the world's parameters, and null for anything it cannot make.
#include "spatial/SpaceDivisionSelect.h"
#include "kq/spatial/CollisionCOctree.h"
#include "kq/spatial/CollisionGrid.h"
#include "kq/spatial/CollisionOctree.h"
#include "kq/maths/MemoryMgr.h"
#include "support/KQTest.h"
#include "support/Near.h"
#include <gtest/gtest.h>

namespace
{
const KQ::AABB k_world(KQ::Vec3(10, 20, 30), KQ::Vec3(1000, 500, 250));

TEST(SpaceDivisionSelect, MakesTheIndexOfEachType)
{
    const struct { int nType; int nAxisA, nAxisB; } grids[] = {{2, 0, 1}, {3, 0, 2}, {4, 1, 2}};
    for (const auto& g : grids)
    {
        SCOPED_TRACE(g.nType);
        KQ::SpaceDivision* pIndex = KQ::CreateSpaceDivision(g.nType, k_world, 2.0f, 65536);
        const KQ::CollisionGrid* pGrid = dynamic_cast<const KQ::CollisionGrid*>(pIndex);
        ASSERT_NE(nullptr, pGrid);
        EXPECT_EQ(g.nAxisA, pGrid->m_nAxisA);
        EXPECT_EQ(g.nAxisB, pGrid->m_nAxisB);
        KQ::CollisionGrid reference;
        ASSERT_TRUE(reference.Initialise(2.0f, 65536, k_world, g.nAxisA, g.nAxisB));
        EXPECT_EQ(reference.m_nCellsA, pGrid->m_nCellsA);
        EXPECT_EQ(reference.m_nCellsB, pGrid->m_nCellsB);
        EXPECT_EQ(reference.m_fOffsetB, pGrid->m_fOffsetB);
        KQ::DestroySpaceDivision(pIndex);
    }

    KQ::SpaceDivision* pIndex = KQ::CreateSpaceDivision(0, k_world, 2.0f, 65536);
    const KQ::CollisionOctree* pOctree = dynamic_cast<const KQ::CollisionOctree*>(pIndex);
    ASSERT_NE(nullptr, pOctree);
    KQ::CollisionOctree reference;
    ASSERT_TRUE(reference.Initialise(2.0f, 65536, k_world));
    EXPECT_EQ(reference.m_nDepth, pOctree->m_nDepth);
    EXPECT_EQ(reference.m_v3RootHalfSize.x, pOctree->m_v3RootHalfSize.x);
    EXPECT_EQ(reference.m_arena.m_nCount, pOctree->m_arena.m_nCount);
    EXPECT_EQ(k_world.m_v3Centre.z, pOctree->m_v3WorldCentre.z);
    KQ::DestroySpaceDivision(pIndex);

    // The compressed octree spans the cube around the world box: its centre, twice its largest half extent.
    pIndex = KQ::CreateSpaceDivision(1, k_world, 2.0f, 65536);
    const KQ::CollisionCOctree* pCOctree = dynamic_cast<const KQ::CollisionCOctree*>(pIndex);
    ASSERT_NE(nullptr, pCOctree);
    KQ::CollisionCOctree cube;
    ASSERT_TRUE(cube.Initialise(k_world.m_v3Centre, 2000.0f));
    EXPECT_EQ(cube.m_fScale, pCOctree->m_fScale);
    EXPECT_TRUE(KQTest::Vec3Near(cube.m_v3Offset, pCOctree->m_v3Offset, 0.0f));
    KQ::DestroySpaceDivision(pIndex);

    // A world box that gives no cube gives no index.
    EXPECT_EQ(nullptr, KQ::CreateSpaceDivision(1, KQ::AABB(k_world.m_v3Centre, KQ::Vec3()), 2.0f, 65536));
}

TEST(SpaceDivisionSelect, GivesNoIndexForAnUnknownOrUnavailableType)
{
    for (int type : {-1, 5, 1000})
    {
        SCOPED_TRACE(type);
        EXPECT_EQ(nullptr, KQ::CreateSpaceDivision(type, k_world, 1.0f, 262144));
    }
    KQ::DestroySpaceDivision(nullptr);
}

// The index's own block or its memory missing: null, with nothing left allocated.
TEST(SpaceDivisionSelect, GivesNoIndexWhenMemoryRunsOut)
{
    for (int type : {0, 1, 2, 3, 4})
    {
        for (int successes : {0, 1})
        {
            if (type == 1 && successes == 1)
                continue;                                   // the compressed octree takes only its own block
            SCOPED_TRACE(type * 10 + successes);
            const int before = KQ::MemoryMgr::GetNumAllocationsUnFreed();
            KQTest::FailAllocationsAfter(successes);
            EXPECT_EQ(nullptr, KQ::CreateSpaceDivision(type, k_world, 1.0f, 262144));
            KQTest::StopFailingAllocations();
            EXPECT_EQ(before + 1, KQ::MemoryMgr::GetNumAllocationsUnFreed());   // the failed call still counts
            KQ::MemoryMgr::Free(nullptr);
        }
    }
}
} // namespace
