// Construct.h
//
// The CreateNew pattern of every class the library allocates singly: a block of the class's size with alignment
// 16 from the memory manager, constructed in place; null, with nothing constructed, when no block comes back.
// DestroyAndFree is its end: the destructor, then the block back to the memory manager.
#pragma once
#include "kq/maths/MemoryMgr.h"
#include <new>

namespace KQ
{
template <class T>
T* ConstructNew()
{
    void* pBlock = MemoryMgr::Alloc(static_cast<unsigned>(sizeof(T)), 16);
    if (!pBlock)
        return nullptr;
    return new (pBlock) T();
}

// Ends an object made by ConstructNew; null does nothing. Not for reference-counted objects, which end by Release.
template <class T>
void DestroyAndFree(T* pObject)
{
    if (!pObject)
        return;
    pObject->~T();
    MemoryMgr::Free(pObject);
}
} // namespace KQ
