// PoolLinks.h
//
// The list operations on pool items (Pool<T>::Item: the record, then next and previous-slot links) that the world's
// lists share: push at the head, append at the tail of a list with a tail, unlink in constant time keeping the tail
// right, and the one cast from a record back to the item that holds it. An item in no list has both links null, so
// unlinking it does nothing.
#pragma once
#include "kq/maths/Pool.h"
#include <stddef.h>
#include <type_traits>

namespace KQ
{
// The item that holds a record handed out by a pool. The record is the item's first member and the item is
// standard-layout, so the two share an address and the cast is exact.
template <class T>
typename Pool<T, false>::Item* PoolItemOf(T* pRecord)
{
    typedef typename Pool<T, false>::Item Item;
    static_assert(std::is_standard_layout<Item>::value, "a pool item must share its record's address");
    static_assert(offsetof(Item, m_data) == 0, "the record leads its pool item");
    return reinterpret_cast<Item*>(pRecord);
}

template <class Item>
void PushFront(Item*& pHead, Item* pItem)
{
    pItem->m_pNext = pHead;
    pItem->m_ppPrevious = &pHead;
    if (pHead)
        pHead->m_ppPrevious = &pItem->m_pNext;
    pHead = pItem;
}

// Takes the item out of whatever list holds it; its links end null.
template <class Item>
void Unlink(Item* pItem)
{
    if (pItem->m_ppPrevious)
    {
        *pItem->m_ppPrevious = pItem->m_pNext;
        if (pItem->m_pNext)
            pItem->m_pNext->m_ppPrevious = pItem->m_ppPrevious;
    }
    pItem->m_pNext = nullptr;
    pItem->m_ppPrevious = nullptr;
}

// The queue operations take any record with m_pHead and m_pTail of one item type: a list with a tail, whose head
// item's previous-slot link points at m_pHead.
template <class Queue, class Item>
void QueuePushFront(Queue& queue, Item* pItem)
{
    PushFront(queue.m_pHead, pItem);
    if (!queue.m_pTail)
        queue.m_pTail = pItem;
}

template <class Queue, class Item>
void QueuePushBack(Queue& queue, Item* pItem)
{
    pItem->m_pNext = nullptr;
    if (queue.m_pTail)
    {
        queue.m_pTail->m_pNext = pItem;
        pItem->m_ppPrevious = &queue.m_pTail->m_pNext;
    }
    else
    {
        queue.m_pHead = pItem;
        pItem->m_ppPrevious = &queue.m_pHead;
    }
    queue.m_pTail = pItem;
}

// Unlinks an item of the queue. When it was the tail, the new tail is the item whose next link pointed at it, found
// from that link's address, or none when it was also the head.
template <class Queue, class Item>
void QueueUnlink(Queue& queue, Item* pItem)
{
    if (pItem == queue.m_pTail)
    {
        Item** ppPrevious = pItem->m_ppPrevious;
        queue.m_pTail = ppPrevious == &queue.m_pHead
                            ? nullptr
                            : reinterpret_cast<Item*>(reinterpret_cast<unsigned char*>(ppPrevious) -
                                                      offsetof(Item, m_pNext));
    }
    Unlink(pItem);
}

// After the queue's head and tail were copied or exchanged wholesale: the head item points back at this head.
template <class Queue>
void QueueRepointHead(Queue& queue)
{
    if (queue.m_pHead)
        queue.m_pHead->m_ppPrevious = &queue.m_pHead;
}

// Calls visit(item) for every item of the list from pHead in order, the next one taken first, so that the visitor may
// unlink the item it is given, or free it.
template <class Item, class Visit>
void ForEachItem(Item* pHead, Visit visit)
{
    while (pHead)
    {
        Item* pNext = pHead->m_pNext;
        visit(pHead);
        pHead = pNext;
    }
}

// Rewrites a list to hold the n items in the order given, every previous-slot link with it.
template <class Item, class ItemAt>
void RelinkInOrder(Item*& pHead, int n, ItemAt itemAt)
{
    Item** ppSlot = &pHead;
    for (int i = 0; i < n; ++i)
    {
        Item* pItem = itemAt(i);
        *ppSlot = pItem;
        pItem->m_ppPrevious = ppSlot;
        ppSlot = &pItem->m_pNext;
    }
    *ppSlot = nullptr;
}
} // namespace KQ
