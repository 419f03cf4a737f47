// MemoryMgr.h
//
// The one door through which the library takes and gives back memory. The host may replace the allocator and the
// release function by hooks of its own; a change is refused while the manager is locked with blocks outstanding.
// The outstanding count moves on every call, before the hook runs and whatever it returns. The library itself
// calls only Alloc and Free, always with alignment 16; the debug pair is for the host.
#pragma once
#include "kq/Export.h"

namespace KQ
{
class KQ_API MemoryMgr
{
public:
    typedef void* (*AllocCallBack)(unsigned size, unsigned align);
    typedef void (*FreeCallBack)(void* pBlock);
    typedef void* (*DbgAllocCallBack)(unsigned size, unsigned align, const char* pFile, int line);
    typedef void (*DbgFreeCallBack)(void* pBlock, const char* pFile, int line);

    static void* Alloc(unsigned size, unsigned align);          // null when the hook or the system has no block
    static void Free(void* pBlock);
    static void* DbgAlloc(unsigned size, unsigned align, const char* pFile, int line);
    static void DbgFree(void* pBlock, const char* pFile, int line);

    // Each stores the hook (null restores the system function) and returns true, unless the lock count is not 0
    // while blocks are outstanding: then nothing changes and the result is false.
    static bool SetAlloc(AllocCallBack pHook);
    static bool SetFree(FreeCallBack pHook);
    static bool SetDbgAlloc(DbgAllocCallBack pHook);
    static bool SetDbgFree(DbgFreeCallBack pHook);

    static void Lock();                                         // only counts; see SetAlloc
    static void Unlock();
    static int GetNumAllocationsUnFreed();
};
} // namespace KQ
