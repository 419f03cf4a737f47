// The item pool: hand-out order, giving back, the free list's links, growth by doubling blocks, item lifetime and
// what a pool does without blocks.
#include "maths/AllocationRecorder.h"
#include "kq/maths/Pool.h"
#include "kq/maths/Vec3.h"
#include <gtest/gtest.h>
#include <cstdint>
#include <set>
#include <vector>

namespace
{
std::vector<int> s_destroyedIds;
int s_nNextId = 0;

// Numbered in construction order; records its number when destroyed.
struct Numbered
{
    Numbered() : m_nId(s_nNextId++) {}
    ~Numbered() { s_destroyedIds.push_back(m_nId); }
    int m_nId;
};

typedef KQ::Pool<int, false> FixedPool;
typedef KQ::Pool<int, true> GrowingPool;

class PoolTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        s_destroyedIds.clear();
        s_nNextId = 0;
        ASSERT_TRUE(KQTest::StartRecordingAllocations());
    }

    static size_t Allocations() { return KQTest::RecordedAllocations().size(); }
};

// Positions of the handed-out items within the block of the first one handed out (the last item of the block).
template <class PoolType>
std::vector<long> HandOutPositions(PoolType& pool, int n)
{
    std::vector<long> positions;
    typename PoolType::Item* pFirst = nullptr;
    for (int i = 0; i < n; ++i)
    {
        typename PoolType::Item* pItem = pool.Alloc();
        if (!pItem)
        {
            positions.push_back(-1);
            continue;
        }
        if (!pFirst)
            pFirst = pItem;
        positions.push_back(static_cast<long>(pItem - pFirst));
    }
    return positions;
}
} // namespace

TEST_F(PoolTest, AFixedPoolHandsOutItsItemsLastFirstThenNull)
{
    FixedPool pool;
    pool.Initialise(3);
    EXPECT_EQ(3, pool.GetBlockSize());
    ASSERT_EQ(1u, Allocations());
    EXPECT_EQ(3 * sizeof(FixedPool::Item), KQTest::RecordedAllocations()[0].nSize);
    EXPECT_EQ(16u, KQTest::RecordedAllocations()[0].nAlign);
    // Item 2, then items 1 and 0 just below it in the block, then nothing.
    EXPECT_EQ((std::vector<long>{ 0, -1, -2, -1, -1 }), HandOutPositions(pool, 5));
    EXPECT_EQ(1u, Allocations());                       // a fixed pool never grows
}

TEST_F(PoolTest, AnItemGivenBackIsHandedOutNext)
{
    FixedPool pool;
    pool.Initialise(3);
    FixedPool::Item* pA = pool.Alloc();
    FixedPool::Item* pB = pool.Alloc();
    FixedPool::Item* pC = pool.Alloc();
    ASSERT_NE(nullptr, pC);
    EXPECT_EQ(nullptr, pool.Alloc());
    pool.Free(pB);
    pool.Free(pA);                                      // last in, first out
    EXPECT_EQ(pA, pool.Alloc());
    EXPECT_EQ(pB, pool.Alloc());
    EXPECT_EQ(nullptr, pool.Alloc());
    pool.Free(nullptr);                                 // does nothing
    EXPECT_EQ(nullptr, pool.Alloc());
    pool.Free(pC);
    EXPECT_EQ(pC, pool.Alloc());
}

// Giving back pushes at the head: next = old head, previous-slot = the head, and the old head's previous-slot is
// the new item's next link. Taking the head makes the following item's previous-slot the head again, so the free
// list stays one that any item can leave in constant time.
TEST_F(PoolTest, TheFreeListKeepsNextAndPreviousSlotLinksConsistent)
{
    FixedPool pool;
    pool.Initialise(4);
    FixedPool::Item* items[4];
    for (FixedPool::Item*& pItem : items)
        pItem = pool.Alloc();
    pool.Free(items[0]);
    pool.Free(items[1]);
    pool.Free(items[2]);
    EXPECT_EQ(items[1], items[2]->m_pNext);
    EXPECT_EQ(items[0], items[1]->m_pNext);
    EXPECT_EQ(nullptr, items[0]->m_pNext);
    EXPECT_EQ(&items[2]->m_pNext, items[1]->m_ppPrevious);
    EXPECT_EQ(&items[1]->m_pNext, items[0]->m_ppPrevious);
    FixedPool::Item** ppHead = items[2]->m_ppPrevious;  // the pool's own head pointer
    EXPECT_EQ(items[2], *ppHead);
    EXPECT_EQ(items[2], pool.Alloc());
    EXPECT_EQ(ppHead, items[1]->m_ppPrevious);
    EXPECT_EQ(items[1], *ppHead);
}

// The owner threads handed-out items through the same two links into its own list and unlinks any of them in
// constant time, then gives them back.
TEST_F(PoolTest, AnOwnerThreadsTakenItemsThroughTheirLinks)
{
    FixedPool pool;
    pool.Initialise(5);
    FixedPool::Item* pHead = nullptr;
    FixedPool::Item** ppTailSlot = &pHead;
    for (int i = 0; i < 5; ++i)
    {
        FixedPool::Item* pItem = pool.Alloc();
        pItem->m_data = i;
        pItem->m_pNext = nullptr;
        pItem->m_ppPrevious = ppTailSlot;
        *ppTailSlot = pItem;
        ppTailSlot = &pItem->m_pNext;
    }
    FixedPool::Item* pMiddle = pHead->m_pNext->m_pNext;
    *pMiddle->m_ppPrevious = pMiddle->m_pNext;          // unlink without searching
    pMiddle->m_pNext->m_ppPrevious = pMiddle->m_ppPrevious;
    pool.Free(pMiddle);
    std::vector<int> values;
    for (FixedPool::Item* pItem = pHead; pItem; pItem = pItem->m_pNext)
        values.push_back(pItem->m_data);
    EXPECT_EQ((std::vector<int>{ 0, 1, 3, 4 }), values);
    EXPECT_EQ(pMiddle, pool.Alloc());
}

// Blocks of n, n, 2n, 4n: the first added block as large as the first, then doubling. Each added block also takes
// a block record of its own.
TEST_F(PoolTest, AGrowingPoolAddsDoublingBlocksWhenItRunsDry)
{
    GrowingPool pool;
    pool.Initialise(4);
    std::set<GrowingPool::Item*> handedOut;
    const int blockSizes[] = { 4, 4, 8, 16 };
    int total = 0;
    for (int block = 0; block < 4; ++block)
    {
        KQTest::RecordedAllocations().clear();
        for (int i = 0; i < blockSizes[block]; ++i)
        {
            GrowingPool::Item* pItem = pool.Alloc();
            ASSERT_NE(nullptr, pItem);
            handedOut.insert(pItem);
            if (i == 0 && block > 0)
            {
                // The first item from a new block is its last one.
                ASSERT_EQ(2u, Allocations());
                EXPECT_EQ(blockSizes[block] * sizeof(GrowingPool::Item), KQTest::RecordedAllocations()[1].nSize);
            }
        }
        total += blockSizes[block];
        EXPECT_EQ(block == 0 ? 0u : 2u, Allocations()) << "block " << block;
        EXPECT_EQ(block == 0 ? 4 : 2 * blockSizes[block], pool.GetBlockSize());
    }
    EXPECT_EQ(static_cast<size_t>(total), handedOut.size());
}

TEST_F(PoolTest, AGrowingPoolNeverInitialisedStartsWithBlocksOfOne)
{
    GrowingPool pool;
    std::set<GrowingPool::Item*> handedOut;
    for (int i = 0; i < 7; ++i)
        handedOut.insert(pool.Alloc());
    EXPECT_EQ(7u, handedOut.size());
    EXPECT_EQ(0u, handedOut.count(nullptr));
    EXPECT_EQ(5u, Allocations());                       // blocks of 1, 2, 4: the first in the embedded record
    EXPECT_EQ(8, pool.GetBlockSize());
}

TEST_F(PoolTest, PoolsOfNothingHandOutNothing)
{
    FixedPool never;
    EXPECT_EQ(nullptr, never.Alloc());
    FixedPool zero;
    zero.Initialise(0);
    EXPECT_EQ(nullptr, zero.Alloc());
    FixedPool negative;
    negative.Initialise(-5);
    EXPECT_EQ(nullptr, negative.Alloc());
    EXPECT_EQ(0, negative.GetBlockSize());
    EXPECT_EQ(0u, Allocations());
}

// Finalise gives every block back; a second Initialise behaves like the first.
TEST_F(PoolTest, FinaliseAndInitialiseAgainGiveAFreshPool)
{
    const int outstanding = KQ::MemoryMgr::GetNumAllocationsUnFreed();
    GrowingPool pool;
    pool.Initialise(2);
    const std::vector<long> first = HandOutPositions(pool, 2);
    for (int i = 0; i < 10; ++i)
        pool.Alloc();                                   // three more blocks
    EXPECT_EQ(outstanding + 7, KQ::MemoryMgr::GetNumAllocationsUnFreed());
    pool.Finalise();
    EXPECT_EQ(outstanding, KQ::MemoryMgr::GetNumAllocationsUnFreed());
    EXPECT_EQ(0, pool.GetBlockSize());
    pool.Finalise();                                    // finalising twice is harmless
    pool.Initialise(2);
    EXPECT_EQ(2, pool.GetBlockSize());
    EXPECT_EQ(first, HandOutPositions(pool, 2));

    FixedPool fixed;
    fixed.Initialise(3);
    fixed.Alloc();
    fixed.Initialise(2);                                // finalises the old block first
    EXPECT_EQ(outstanding + 2, KQ::MemoryMgr::GetNumAllocationsUnFreed());
    EXPECT_EQ((std::vector<long>{ 0, -1, -1 }), HandOutPositions(fixed, 3));
}

// Items are constructed with their block and destroyed by Finalise block by block from the first, last item
// first, whether handed out or not; the pool's destructor finalises it.
TEST_F(PoolTest, ItemsAreDestroyedBlockByBlockLastItemFirst)
{
    {
        KQ::Pool<Numbered, true> pool;
        pool.Initialise(2);                             // ids 0, 1
        EXPECT_EQ(2, s_nNextId);
        for (int i = 0; i < 5; ++i)
            pool.Alloc();                               // blocks of 2 (ids 2, 3) and 4 (ids 4-7)
        EXPECT_EQ(8, s_nNextId);
        EXPECT_TRUE(s_destroyedIds.empty());
        ASSERT_EQ(5u, Allocations());
        EXPECT_EQ(16 + 2 * sizeof(KQ::Pool<Numbered, true>::Item), KQTest::RecordedAllocations()[0].nSize);
        pool.Finalise();
        EXPECT_EQ((std::vector<int>{ 1, 0, 3, 2, 7, 6, 5, 4 }), s_destroyedIds);
        s_destroyedIds.clear();
        pool.Initialise(3);                             // ids 8-10, destroyed when the pool goes
    }
    EXPECT_EQ((std::vector<int>{ 10, 9, 8 }), s_destroyedIds);
}

// Items hold 16-aligned values wherever they lie in a block, with or without the count in front.
TEST_F(PoolTest, ItemsKeepAlignedValuesAligned)
{
    struct AlignedWithDestructor
    {
        ~AlignedWithDestructor() { ++s_nNextId; }
        KQ::Vec3 m_v3Value;
    };
    KQ::Pool<KQ::Vec3, false> vectors;
    vectors.Initialise(3);
    KQ::Pool<AlignedWithDestructor, false> withDestructor;
    withDestructor.Initialise(3);
    for (int i = 0; i < 3; ++i)
    {
        KQ::Pool<KQ::Vec3, false>::Item* pVector = vectors.Alloc();
        EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(&pVector->m_data) % 16);
        EXPECT_EQ(0.0f, pVector->m_data.w);             // constructed, not poisoned
        KQ::Pool<AlignedWithDestructor, false>::Item* pOther = withDestructor.Alloc();
        EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(&pOther->m_data) % 16);
        EXPECT_EQ(0.0f, pOther->m_data.m_v3Value.w);
    }
}

// A growth that finds no block hands out nothing and leaves the pool as it was; a later growth succeeds.
TEST_F(PoolTest, AGrowthWithoutABlockHandsOutNothing)
{
    const int failedBefore = KQTest::GetFailedAllocCount();
    GrowingPool pool;
    pool.Initialise(1);
    ASSERT_NE(nullptr, pool.Alloc());
    KQTest::FailAllocationsAfter(0);
    EXPECT_EQ(nullptr, pool.Alloc());                   // no block record
    KQTest::FailAllocationsAfter(1);
    EXPECT_EQ(nullptr, pool.Alloc());                   // a record but no items: the record goes back
    EXPECT_EQ(1, pool.GetBlockSize());
    KQTest::StopFailingAllocations();
    EXPECT_NE(nullptr, pool.Alloc());
    EXPECT_EQ(2, pool.GetBlockSize());
    EXPECT_EQ(failedBefore + 2, KQTest::GetFailedAllocCount());
    KQTest::SquareRefusedAllocations(failedBefore);

    FixedPool fixed;
    KQTest::FailAllocationsAfter(0);
    fixed.Initialise(4);
    KQTest::StopFailingAllocations();
    EXPECT_EQ(0, fixed.GetBlockSize());
    EXPECT_EQ(nullptr, fixed.Alloc());
    KQTest::SquareRefusedAllocations(failedBefore + 2);
}
