// List.h
//
// A singly linked list threaded through its elements' own m_pNext, with head and tail. The list owns its elements:
// each is a block of its own from the memory manager (alignment 16), which Clear destroys and gives back. An element
// is on at most one list.
#pragma once
#include "kq/maths/MemoryMgr.h"

namespace KQ
{
template <class T>
class List
{
public:
    List() : m_pHead(nullptr), m_pTail(nullptr) {}
    ~List() { Clear(); }
    List(const List&) = delete;
    List& operator=(const List&) = delete;

    // Links the element at the tail with a null next. Null does nothing.
    void Append(T* pElement)
    {
        if (!pElement)
            return;
        pElement->m_pNext = nullptr;
        if (m_pTail)
            m_pTail->m_pNext = pElement;
        else
            m_pHead = pElement;
        m_pTail = pElement;
    }

    // Destroys the elements head first and gives their blocks back; head and tail end null.
    void Clear()
    {
        while (m_pHead)
        {
            T* pElement = m_pHead;
            m_pHead = pElement->m_pNext;
            pElement->~T();
            MemoryMgr::Free(pElement);
        }
        m_pTail = nullptr;
    }

    T* m_pHead;
    T* m_pTail;
};
} // namespace KQ
