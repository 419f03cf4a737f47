// FuzzCheck.h
//
// What every fuzz target shares: the entry point each defines, a check that reports a broken invariant and
// aborts (so that the fuzzer keeps the input and the replay driver fails), and a scope that puts back the
// library's process-wide state, may refuse the memory manager's blocks after a number of successes taken from the
// input, and on leaving checks that the manager's outstanding count is back where it started.
#pragma once
#include "fuzz/FuzzInput.h"
#include "kq/maths/MemoryMgr.h"
#include "support/KQTest.h"
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t size);

#define KQFUZZ_CHECK(condition, ...)                                                                            \
    do                                                                                                          \
    {                                                                                                           \
        if (!(condition))                                                                                       \
        {                                                                                                       \
            std::fprintf(stderr, "%s:%d: broken invariant: %s: ", __FILE__, __LINE__, #condition);             \
            std::fprintf(stderr, __VA_ARGS__);                                                                  \
            std::fprintf(stderr, "\n");                                                                         \
            std::abort();                                                                                       \
        }                                                                                                       \
    } while (0)

namespace KQFuzz
{
// A float as printf takes it.
inline double Wide(float f)
{
    return static_cast<double>(f);
}

class Session
{
public:
    // The first byte says whether blocks are refused: 0 to 191 never, else after (the next byte) successes.
    explicit Session(Input& input)
    {
        KQFUZZ_CHECK(KQTest::RestoreProcessState(), "the memory hooks were refused");
        m_nOutstanding = KQ::MemoryMgr::GetNumAllocationsUnFreed();
        m_nFailedBefore = KQTest::GetFailedAllocCount();
        if (input.Byte() >= 192)
            KQTest::FailAllocationsAfter(input.Byte());
    }

    ~Session()
    {
        KQTest::StopFailingAllocations();
        KQTest::SquareRefusedAllocations(m_nFailedBefore);
        const int outstanding = KQ::MemoryMgr::GetNumAllocationsUnFreed();
        KQFUZZ_CHECK(outstanding == m_nOutstanding, "%d blocks outstanding, %d at the start", outstanding,
                     m_nOutstanding);
        KQTest::RestoreProcessState();
    }

    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

private:
    int m_nOutstanding;
    int m_nFailedBefore;
};
} // namespace KQFuzz
