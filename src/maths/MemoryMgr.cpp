// MemoryMgr.cpp
#include "kq/maths/MemoryMgr.h"
#include <malloc.h>
#include <stdlib.h>

namespace KQ
{
namespace
{
// Hands out aligned memory through optional hooks, falling back to memalign and free, and counts
// the blocks still out. The plain and debug calls have separate hooks but share the count. While
// the lock count is non-zero and blocks are out, the setters refuse a new hook and return false,
// so a block is not released by a different allocator from the one that made it.
int s_nNumAllocationsUnFreed = 0;
int s_nLockCount = 0;
MemoryMgr::AllocCallBack s_pAlloc = nullptr;
MemoryMgr::FreeCallBack s_pFree = nullptr;
MemoryMgr::DbgAllocCallBack s_pDbgAlloc = nullptr;
MemoryMgr::DbgFreeCallBack s_pDbgFree = nullptr;

// A hook may change at any time while unlocked; while locked, only once every block is back.
template <class Hook>
bool SetHook(Hook& slot, Hook pHook)
{
    if (s_nLockCount != 0 && s_nNumAllocationsUnFreed != 0)
        return false;
    slot = pHook;
    return true;
}
} // namespace

void* MemoryMgr::Alloc(unsigned size, unsigned align)
{
    ++s_nNumAllocationsUnFreed;
    if (s_pAlloc)
        return s_pAlloc(size, align);
    // memalign takes the alignment first, the reverse of this method's order; its blocks may go
    // back through free.
    return memalign(align, size);
}

void MemoryMgr::Free(void* pBlock)
{
    --s_nNumAllocationsUnFreed;
    if (s_pFree)
        s_pFree(pBlock);
    else
        free(pBlock);
}

void* MemoryMgr::DbgAlloc(unsigned size, unsigned align, const char* pFile, int line)
{
    ++s_nNumAllocationsUnFreed;
    if (s_pDbgAlloc)
        return s_pDbgAlloc(size, align, pFile, line);
    return memalign(align, size);
}

void MemoryMgr::DbgFree(void* pBlock, const char* pFile, int line)
{
    --s_nNumAllocationsUnFreed;
    if (s_pDbgFree)
        s_pDbgFree(pBlock, pFile, line);
    else
        free(pBlock);
}

bool MemoryMgr::SetAlloc(AllocCallBack pHook)
{
    return SetHook(s_pAlloc, pHook);
}

bool MemoryMgr::SetFree(FreeCallBack pHook)
{
    return SetHook(s_pFree, pHook);
}

bool MemoryMgr::SetDbgAlloc(DbgAllocCallBack pHook)
{
    return SetHook(s_pDbgAlloc, pHook);
}

bool MemoryMgr::SetDbgFree(DbgFreeCallBack pHook)
{
    return SetHook(s_pDbgFree, pHook);
}

// Locks nest: two calls need two Unlock calls before hooks can change freely.
void MemoryMgr::Lock()
{
    ++s_nLockCount;
}

void MemoryMgr::Unlock()
{
    --s_nLockCount;
}

int MemoryMgr::GetNumAllocationsUnFreed()
{
    return s_nNumAllocationsUnFreed;
}
} // namespace KQ
