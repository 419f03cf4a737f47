// The memory manager: counting, default and replaced hooks, and the refusal of hook changes while locked.
#include "support/KQTest.h"
#include "kq/maths/MemoryMgr.h"
#include <gtest/gtest.h>
#include <cstdint>
#include <cstdlib>
#include <malloc.h>

namespace
{
// Drives the process-wide memory manager through small recording hooks and compares their call
// counters with the manager's count of unfreed blocks. The fixture clears the counters before each
// test, but installed hooks, lock depth and the unfreed count belong to the manager and carry over
// from one step to the next. Each test therefore installs what it needs, pairs its allocations
// with frees, and mostly measures the count against a value taken at its start.
int s_nHookCalls = 0;
int s_nDbgHookCalls = 0;
const char* s_pLastFile = nullptr;

void* RecordingAlloc(unsigned size, unsigned align)
{
    ++s_nHookCalls;
    // The hook receives size first while memalign wants the alignment first, so the arguments swap
    // here. Blocks from memalign may go to free, which lets this hook pair with RecordingFree.
    return memalign(align, size);
}

void* NullAlloc(unsigned, unsigned)
{
    ++s_nHookCalls;
    return nullptr;
}

// Shares its counter with the allocating hooks, so one allocation and one free through recording
// hooks add 2.
void RecordingFree(void* pBlock)
{
    ++s_nHookCalls;
    free(pBlock);
}

void* RecordingDbgAlloc(unsigned size, unsigned align, const char* pFile, int)
{
    ++s_nDbgHookCalls;
    // Keeps the pointer, not a copy of the text; the tests pass string literals, which outlive it.
    s_pLastFile = pFile;
    return memalign(align, size);
}

class MemoryMgrTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        s_nHookCalls = 0;
        s_nDbgHookCalls = 0;
        s_pLastFile = nullptr;
    }
};
} // namespace

TEST_F(MemoryMgrTest, DefaultAllocatorAlignsAndCounts)
{
    // Null selects the default functions, so the alignment check below measures those and not a
    // hook installed earlier.
    ASSERT_TRUE(KQ::MemoryMgr::SetAlloc(nullptr));
    ASSERT_TRUE(KQ::MemoryMgr::SetFree(nullptr));
    const int before = KQ::MemoryMgr::GetNumAllocationsUnFreed();
    void* pBlock = KQ::MemoryMgr::Alloc(100, 16);
    ASSERT_NE(nullptr, pBlock);
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(pBlock) % 16);
    EXPECT_EQ(before + 1, KQ::MemoryMgr::GetNumAllocationsUnFreed());
    KQ::MemoryMgr::Free(pBlock);
    EXPECT_EQ(before, KQ::MemoryMgr::GetNumAllocationsUnFreed());
}

// The count moves before the hook runs, whatever it returns.
TEST_F(MemoryMgrTest, CountsEveryCallEvenWhenNothingComesBack)
{
    ASSERT_TRUE(KQ::MemoryMgr::SetAlloc(NullAlloc));
    const int before = KQ::MemoryMgr::GetNumAllocationsUnFreed();
    EXPECT_EQ(nullptr, KQ::MemoryMgr::Alloc(64, 16));
    EXPECT_EQ(1, s_nHookCalls);
    EXPECT_EQ(before + 1, KQ::MemoryMgr::GetNumAllocationsUnFreed());
    // The failed allocation was counted, so this call is needed to balance it; a leftover 1 would
    // upset later checks that need a count of zero.
    KQ::MemoryMgr::Free(nullptr);                              // uncounts one, frees nothing
    EXPECT_EQ(before, KQ::MemoryMgr::GetNumAllocationsUnFreed());
}

TEST_F(MemoryMgrTest, HooksReplaceTheSystemFunctionsAndNullRestoresThem)
{
    ASSERT_TRUE(KQ::MemoryMgr::SetAlloc(RecordingAlloc));
    ASSERT_TRUE(KQ::MemoryMgr::SetFree(RecordingFree));
    void* pBlock = KQ::MemoryMgr::Alloc(32, 16);
    KQ::MemoryMgr::Free(pBlock);
    EXPECT_EQ(2, s_nHookCalls);

    ASSERT_TRUE(KQ::MemoryMgr::SetAlloc(nullptr));
    ASSERT_TRUE(KQ::MemoryMgr::SetFree(nullptr));
    pBlock = KQ::MemoryMgr::Alloc(32, 16);
    ASSERT_NE(nullptr, pBlock);
    KQ::MemoryMgr::Free(pBlock);
    // Still 2 from the hooked pair above: the second pair went past the recording functions.
    EXPECT_EQ(2, s_nHookCalls);
}

// The debug pair has hooks of its own and shares the count; the plain pair never reaches the debug hooks.
TEST_F(MemoryMgrTest, DebugPairSharesTheCountButNotTheHooks)
{
    const int before = KQ::MemoryMgr::GetNumAllocationsUnFreed();
    void* pBlock = KQ::MemoryMgr::DbgAlloc(48, 16, "here.cpp", 12);     // no debug hook yet: memalign
    ASSERT_NE(nullptr, pBlock);
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(pBlock) % 16);
    EXPECT_EQ(before + 1, KQ::MemoryMgr::GetNumAllocationsUnFreed());
    KQ::MemoryMgr::DbgFree(pBlock, "here.cpp", 13);
    EXPECT_EQ(before, KQ::MemoryMgr::GetNumAllocationsUnFreed());

    ASSERT_TRUE(KQ::MemoryMgr::SetDbgAlloc(RecordingDbgAlloc));
    pBlock = KQ::MemoryMgr::DbgAlloc(48, 16, "there.cpp", 20);
    EXPECT_EQ(1, s_nDbgHookCalls);
    EXPECT_STREQ("there.cpp", s_pLastFile);
    KQ::MemoryMgr::DbgFree(pBlock, "there.cpp", 21);
    KQ::MemoryMgr::Free(KQ::MemoryMgr::Alloc(16, 16));
    // Still 1, from the one hooked DbgAlloc; neither DbgFree nor the plain pair adds to it.
    EXPECT_EQ(1, s_nDbgHookCalls);
}

// A positive nLocks is a number of Lock calls, a negative one a number of Unlock calls; bAccepted
// is the answer expected from all four setters.
struct RefusalCase { const char* pName; int nLocks; bool bBlockOutstanding; bool bAccepted; };
// A change is refused when the lock depth differs from zero and a block is outstanding. The depth
// of -1 shows that the test is for nonzero, not for above zero.
const RefusalCase k_refusalCases[] =
{
    { "unlocked, nothing outstanding",   0,  false, true },
    { "unlocked, a block outstanding",   0,  true,  true },
    { "locked, nothing outstanding",     1,  false, true },
    { "locked, a block outstanding",     1,  true,  false },
    { "unlocked below zero, a block",    -1, true,  false },
    { "unlocked below zero, none",       -1, false, true },
};

TEST_F(MemoryMgrTest, HookChangesAreRefusedOnlyWhileLockedWithBlocksOutstanding)
{
    // The rows with nothing outstanding need an absolute count of zero, so a difference from a
    // starting value would not do here.
    ASSERT_EQ(0, KQ::MemoryMgr::GetNumAllocationsUnFreed()) << "this test needs no other block outstanding";
    for (const RefusalCase& c : k_refusalCases)
    {
        SCOPED_TRACE(c.pName);
        // Taken before the hooks change, so this block comes from the default allocator and, in an
        // accepted row, goes back through RecordingFree.
        void* pBlock = c.bBlockOutstanding ? KQ::MemoryMgr::Alloc(16, 16) : nullptr;
        for (int i = 0; i < c.nLocks; ++i)
            KQ::MemoryMgr::Lock();
        for (int i = 0; i > c.nLocks; --i)
            KQ::MemoryMgr::Unlock();

        EXPECT_EQ(c.bAccepted, KQ::MemoryMgr::SetAlloc(RecordingAlloc));
        EXPECT_EQ(c.bAccepted, KQ::MemoryMgr::SetFree(RecordingFree));
        // Passing null is refused like any other change: the answer depends on lock and count, not
        // on the hook offered.
        EXPECT_EQ(c.bAccepted, KQ::MemoryMgr::SetDbgAlloc(nullptr));
        EXPECT_EQ(c.bAccepted, KQ::MemoryMgr::SetDbgFree(nullptr));
        s_nHookCalls = 0;
        KQ::MemoryMgr::Free(KQ::MemoryMgr::Alloc(16, 16));
        EXPECT_EQ(c.bAccepted ? 2 : 0, s_nHookCalls) << "a refused hook must leave the old one in use";

        // Undoes the row's lock calls, since the depth would otherwise carry into the next row.
        for (int i = 0; i < c.nLocks; ++i)
            KQ::MemoryMgr::Unlock();
        for (int i = 0; i > c.nLocks; --i)
            KQ::MemoryMgr::Lock();
        if (pBlock)
            KQ::MemoryMgr::Free(pBlock);
        // Accepted rows leave recording hooks installed; a failure here ends the test because
        // later rows would start from the wrong state.
        ASSERT_TRUE(KQTest::RestoreProcessState());
    }
}

TEST_F(MemoryMgrTest, NestedLocksStayLockedUntilBalanced)
{
    void* pBlock = KQ::MemoryMgr::Alloc(16, 16);
    KQ::MemoryMgr::Lock();
    KQ::MemoryMgr::Lock();
    KQ::MemoryMgr::Unlock();
    // Two locks and one unlock leave a depth of 1, so the outstanding block still blocks the
    // change.
    EXPECT_FALSE(KQ::MemoryMgr::SetAlloc(RecordingAlloc));
    KQ::MemoryMgr::Unlock();
    EXPECT_TRUE(KQ::MemoryMgr::SetAlloc(RecordingAlloc));

    // Locked again: the change is accepted once the last block is back.
    KQ::MemoryMgr::Lock();
    EXPECT_FALSE(KQ::MemoryMgr::SetAlloc(nullptr));
    KQ::MemoryMgr::Free(pBlock);
    // Compares the answer with the count itself, so the check also holds when some other block is
    // still outstanding.
    EXPECT_EQ(KQ::MemoryMgr::GetNumAllocationsUnFreed() == 0, KQ::MemoryMgr::SetAlloc(nullptr));
    KQ::MemoryMgr::Unlock();
}
