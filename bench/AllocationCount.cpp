// AllocationCount.cpp
//
// The program's own malloc family, forwarding to glibc's internal entry points after counting the call. An
// executable's definitions come first in the dynamic linker's search, so the C library, the C++ library's operator
// new and the statically linked kqphysics code all land here. Exported by name: the build hides symbols by default.
#include "AllocationCount.h"
#include "kq/maths/MemoryMgr.h"
#include <cerrno>
#include <cstddef>
#include <malloc.h>

extern "C"
{
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* pBlock, size_t size);
void* __libc_memalign(size_t align, size_t size);
}

namespace
{
long s_nHeapBlocks = 0;
long s_nKqBlocks = 0;

void* CountingKqAlloc(unsigned size, unsigned align)
{
    ++s_nKqBlocks;
    return memalign(align, size);
}
} // namespace

#define KQBENCH_EXPORT extern "C" __attribute__((visibility("default")))

KQBENCH_EXPORT void* malloc(size_t size)
{
    ++s_nHeapBlocks;
    return __libc_malloc(size);
}

KQBENCH_EXPORT void* calloc(size_t count, size_t size)
{
    ++s_nHeapBlocks;
    return __libc_calloc(count, size);
}

KQBENCH_EXPORT void* realloc(void* pBlock, size_t size)
{
    ++s_nHeapBlocks;
    return __libc_realloc(pBlock, size);
}

KQBENCH_EXPORT void* memalign(size_t align, size_t size)
{
    ++s_nHeapBlocks;
    return __libc_memalign(align, size);
}

KQBENCH_EXPORT void* aligned_alloc(size_t align, size_t size)
{
    ++s_nHeapBlocks;
    return __libc_memalign(align, size);
}

KQBENCH_EXPORT int posix_memalign(void** ppBlock, size_t align, size_t size)
{
    ++s_nHeapBlocks;
    void* pBlock = __libc_memalign(align, size);
    if (!pBlock)
        return ENOMEM;
    *ppBlock = pBlock;
    return 0;
}

namespace KQBench
{
bool StartCountingKqBlocks()
{
    return KQ::MemoryMgr::SetAlloc(CountingKqAlloc);
}

bool StopCountingKqBlocks()
{
    return KQ::MemoryMgr::SetAlloc(nullptr);
}

AllocationCounts GetAllocationCounts()
{
    return AllocationCounts{ s_nKqBlocks, s_nHeapBlocks };
}
} // namespace KQBench
