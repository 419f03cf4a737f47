// Pool.h
//
// A pool of items handed out from a free list. Each item is a T followed by two links, next and previous-slot (the
// address of the pointer that points at the item); the free list threads free items through them, and the taker of
// an item threads it through the same links into lists of its own, so that taking and giving back costs a few
// pointer writes. A fixed pool (bGrows false) holds the one block of Initialise and then runs dry; a growing pool
// adds a block when its free list is empty: the first added block as large as the first, then twice as large each
// time. Items are default-initialised when their block is made and destroyed, last first, by Finalise; single items
// are never freed.
#pragma once
#include "kq/maths/ElementBlock.h"

namespace KQ
{
template <class T, bool bGrows>
class Pool
{
public:
    struct Item
    {
        T m_data;
        Item* m_pNext;              // the following item of whatever list holds this one
        Item** m_ppPrevious;        // the list head or the previous item's m_pNext that points at this item
    };

    Pool() : m_nBlockSize(0), m_firstBlock{ nullptr, nullptr }, m_pFreeList(nullptr) {}
    ~Pool() { Finalise(); }
    Pool(const Pool&) = delete;
    Pool& operator=(const Pool&) = delete;

    // Finalises the pool, then makes one block of n items and puts them on the free list from the first to the last,
    // so that item n - 1 is handed out first. n below 1 leaves a fixed pool with nothing to hand out; a growing pool
    // then starts with blocks of one item. When no block comes back the pool is left as Finalise leaves it.
    void Initialise(int n)
    {
        Finalise();
        if (n < 1)
            return;
        m_firstBlock.m_pItems = ElementBlock<Item>::Allocate(n);
        if (!m_firstBlock.m_pItems)
            return;
        m_nBlockSize = n;
        PushBlock(m_firstBlock.m_pItems, n);
    }

    // The head of the free list, or null when it is empty: a fixed pool has run dry, or a growing pool found no
    // block for its growth. The item's links are left as they were: the taker overwrites them.
    Item* Alloc()
    {
        if (!m_pFreeList && (!bGrows || !AddBlock()))
            return nullptr;
        Item* pItem = m_pFreeList;
        m_pFreeList = pItem->m_pNext;
        if (m_pFreeList)
            m_pFreeList->m_ppPrevious = &m_pFreeList;
        return pItem;
    }

    // Gives an item back: it goes to the head of the free list and is handed out next. The owner must have taken it
    // out of its own lists first. Null does nothing.
    void Free(Item* pItem)
    {
        if (!pItem)
            return;
        pItem->m_pNext = m_pFreeList;
        pItem->m_ppPrevious = &m_pFreeList;
        if (m_pFreeList)
            m_pFreeList->m_ppPrevious = &pItem->m_pNext;
        m_pFreeList = pItem;
    }

    // Destroys every item of every block (handed out or not), block by block from the first, gives the blocks and
    // the added block records back and leaves the pool as a new one.
    void Finalise()
    {
        m_pFreeList = nullptr;
        ElementBlock<Item>::Free(m_firstBlock.m_pItems);
        BlockRecord* pRecord = m_firstBlock.m_pNext;
        while (pRecord)
        {
            BlockRecord* pNext = pRecord->m_pNext;
            ElementBlock<Item>::Free(pRecord->m_pItems);
            MemoryMgr::Free(pRecord);
            pRecord = pNext;
        }
        m_firstBlock.m_pItems = nullptr;
        m_firstBlock.m_pNext = nullptr;
        m_nBlockSize = 0;
    }

    // A fixed pool's capacity, or the number of items the next block of a growing pool receives.
    int GetBlockSize() const { return m_nBlockSize; }

private:
    struct BlockRecord
    {
        Item* m_pItems;
        BlockRecord* m_pNext;
    };

    void PushBlock(Item* pItems, int n)
    {
        for (int i = 0; i < n; ++i)
            Free(pItems + i);
    }

    // Growth: a block of m_nBlockSize items in the first record when it has none, else in a new record chained after
    // the last; then the block size doubles. False, with nothing changed, when a block does not come back.
    bool AddBlock()
    {
        const int n = m_nBlockSize > 0 ? m_nBlockSize : 1;
        BlockRecord* pRecord = &m_firstBlock;
        if (m_firstBlock.m_pItems)
        {
            while (pRecord->m_pNext)
                pRecord = pRecord->m_pNext;
            void* pBlock = MemoryMgr::Alloc(static_cast<unsigned>(sizeof(BlockRecord)), 16);
            if (!pBlock)
                return false;
            BlockRecord* pAdded = new (pBlock) BlockRecord{ nullptr, nullptr };
            pAdded->m_pItems = ElementBlock<Item>::Allocate(n);
            if (!pAdded->m_pItems)
            {
                MemoryMgr::Free(pBlock);
                return false;
            }
            pRecord->m_pNext = pAdded;
            pRecord = pAdded;
        }
        else
        {
            pRecord->m_pItems = ElementBlock<Item>::Allocate(n);
            if (!pRecord->m_pItems)
                return false;
        }
        PushBlock(pRecord->m_pItems, n);
        m_nBlockSize = n <= 0x3FFFFFFF ? 2 * n : n;
        return true;
    }

    int m_nBlockSize;
    BlockRecord m_firstBlock;       // embedded; further records are blocks of their own
    Item* m_pFreeList;
};
} // namespace KQ
