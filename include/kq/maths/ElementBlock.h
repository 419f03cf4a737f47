// ElementBlock.h
//
// The element blocks behind Array and Pool: n default-initialised elements in one block from the memory manager
// (alignment 16). Default-initialisation runs a constructor where the type has one (a Vec3 comes out zero) and
// leaves plain numbers, pointers and plain records as allocated. When the type has a destructor, the element count
// is stored in a 16-byte header in front of the first element, so that Free can destroy every element of the
// block, last first, before giving it back.
#pragma once
#include "kq/maths/MemoryMgr.h"
#include <cstring>
#include <new>
#include <type_traits>

namespace KQ
{
template <class T>
struct ElementBlock
{
    static_assert(alignof(T) <= 16, "the memory manager aligns blocks to 16 bytes only");

    static constexpr bool k_bCounted = !std::is_trivially_destructible<T>::value;
    static constexpr unsigned k_nHeaderSize = k_bCounted ? 16u : 0u;

    // Null, with nothing constructed, when n < 1, when the block would not fit an unsigned size, or when the memory
    // manager has no block.
    static T* Allocate(int n)
    {
        if (n < 1)
            return nullptr;
        const unsigned long long size = k_nHeaderSize + static_cast<unsigned long long>(n) * sizeof(T);
        if (size > 0xFFFFFFFFull)
            return nullptr;
        unsigned char* pBlock = static_cast<unsigned char*>(MemoryMgr::Alloc(static_cast<unsigned>(size), 16));
        if (!pBlock)
            return nullptr;
        if (k_bCounted)
            std::memcpy(pBlock, &n, sizeof(n));
        T* pElements = reinterpret_cast<T*>(pBlock + k_nHeaderSize);
        for (int i = 0; i < n; ++i)
            new (pElements + i) T;
        return pElements;
    }

    // Destroys every element of a block from Allocate (last first, where T has a destructor) and gives the block
    // back. Null does nothing.
    static void Free(T* pElements)
    {
        if (!pElements)
            return;
        unsigned char* pBlock = reinterpret_cast<unsigned char*>(pElements) - k_nHeaderSize;
        if (k_bCounted)
        {
            int n = 0;
            std::memcpy(&n, pBlock, sizeof(n));
            while (n > 0)
                pElements[--n].~T();
        }
        MemoryMgr::Free(pBlock);
    }
};
} // namespace KQ
