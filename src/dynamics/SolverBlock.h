// SolverBlock.h
//
// Lays the arrays of one solver part out in a single block of the memory manager, each 16-aligned. The part lists
// its arrays once, in a function that Carve calls twice: first to size the block (Place returns null), then, once
// the block is allocated, to carve it (Place returns each array, value-initialised). Release calls it once more
// without a block, which sets every array back to null. Sizes are summed in 64 bits whatever the build, so that
// limits of any size are either within the memory manager's unsigned block size or refused before anything is
// allocated.
#pragma once
#include "kq/maths/MemoryMgr.h"
#include <limits.h>
#include <new>
#include <stddef.h>
#include <stdint.h>

namespace KQ
{
class SolverBlock
{
public:
    // Negative counts are 0.
    template <class T>
    T* Place(int64_t count)
    {
        const uint64_t elements = count < 0 ? 0 : static_cast<uint64_t>(count);
        if (elements > UINT_MAX)
            m_bTooLarge = true;
        if (m_bTooLarge)
            return nullptr;
        const uint64_t offset = m_nSize;
        m_nSize += (elements * sizeof(T) + 15u) & ~static_cast<uint64_t>(15u);
        if (m_nSize > UINT_MAX)
            m_bTooLarge = true;
        if (!m_pBlock || m_bTooLarge)
            return nullptr;
        T* pFirst = reinterpret_cast<T*>(static_cast<unsigned char*>(m_pBlock) + offset);
        for (uint64_t i = 0; i < elements; ++i)
            new (pFirst + i) T();
        return pFirst;
    }

    // placeArrays(layout) sizes the block, and again, once it is allocated, carves it. Returns the block, or null
    // (every array null) when the layout is too large for one block or the memory manager gives none.
    template <class PlaceArrays>
    static void* Carve(PlaceArrays placeArrays)
    {
        SolverBlock layout;
        placeArrays(layout);
        if (!layout.Allocate())
            return nullptr;
        placeArrays(layout);
        return layout.m_pBlock;
    }

    // Gives the block back, if any, and points every array at nothing through placeArrays.
    template <class PlaceArrays>
    static void Release(void*& pBlock, PlaceArrays placeArrays)
    {
        if (pBlock)
            MemoryMgr::Free(pBlock);
        pBlock = nullptr;
        SolverBlock none;
        placeArrays(none);
    }

private:
    void* Allocate()
    {
        if (m_bTooLarge)
            return nullptr;
        m_pBlock = MemoryMgr::Alloc(static_cast<unsigned>(m_nSize < 16u ? 16u : m_nSize), 16);
        m_nSize = 0;
        return m_pBlock;
    }

    void* m_pBlock = nullptr;
    uint64_t m_nSize = 0;
    bool m_bTooLarge = false;
};
} // namespace KQ
