// RefusedBlocks.h
//
// A scope in which the memory manager's allocations fail after a number of successes. The manager counts a
// refused call as outstanding, so on leaving the scope each refusal is squared with a Free(nullptr) and the leak
// check sees only the blocks the library really kept.
#pragma once
#include "kq/maths/MemoryMgr.h"
#include "support/KQTest.h"

namespace KQTest
{
class RefusedBlocks
{
public:
    explicit RefusedBlocks(int successes) : m_nFailedBefore(GetFailedAllocCount())
    {
        FailAllocationsAfter(successes);
    }
    ~RefusedBlocks() { End(); }
    RefusedBlocks(const RefusedBlocks&) = delete;
    RefusedBlocks& operator=(const RefusedBlocks&) = delete;

    // Allocations succeed again from here; the refusals so far are squared.
    void End()
    {
        StopFailingAllocations();
        SquareRefusedAllocations(m_nFailedBefore);
        m_nFailedBefore = GetFailedAllocCount();
    }

private:
    int m_nFailedBefore;
};
} // namespace KQTest
