// AllocationRecorder.h
//
// A memory hook for the container and string tests: it records the size and alignment of every block asked for,
// fills each block with a poison byte (so a test sees what was constructed and what was left as allocated) and
// chains to the tests' counting hook. The listener puts the tests' own hooks back after every test.
#pragma once
#include "support/KQTest.h"
#include "kq/maths/MemoryMgr.h"
#include <cstring>
#include <vector>

namespace KQTest
{
constexpr unsigned char k_nPoison = 0xCD;

struct AllocationRecord
{
    unsigned nSize;
    unsigned nAlign;
};

inline std::vector<AllocationRecord>& RecordedAllocations()
{
    static std::vector<AllocationRecord> s_records;
    return s_records;
}

inline void* RecordingAlloc(unsigned size, unsigned align)
{
    void* pBlock = CountingAlloc(size, align);
    if (pBlock)
    {
        RecordedAllocations().push_back({ size, align });
        std::memset(pBlock, k_nPoison, size);
    }
    return pBlock;
}

// Installs the recording hook and forgets what was recorded; false when the memory manager refuses it.
inline bool StartRecordingAllocations()
{
    RecordedAllocations().clear();
    return KQ::MemoryMgr::SetAlloc(RecordingAlloc);
}
} // namespace KQTest
