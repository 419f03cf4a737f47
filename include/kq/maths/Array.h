// Array.h
//
// The library's growable array. Every element of the buffer, used or not, is a default-initialised object (see
// ElementBlock.h): a growth builds a whole new buffer, copies the elements in use into it by assignment and
// destroys the old one, and Finalise or the destructor destroys every element. Index access is unchecked; owners
// keep within m_nCount and may set m_nCount themselves, up to m_nCapacity. A step below 0 doubles the capacity on
// growth, a step of 0 or more adds that many elements (at least one). Arrays are not copied: an owner copies the
// elements it needs.
#pragma once
#include "kq/maths/ElementBlock.h"

namespace KQ
{
// bTag only tells instances apart; both values behave the same.
template <class T, bool bTag = false>
class Array
{
public:
    Array() : m_nCount(0), m_nCapacity(0), m_nGrowStep(0), m_pData(nullptr) {}
    ~Array() { ElementBlock<T>::Free(m_pData); }
    Array(const Array&) = delete;
    Array& operator=(const Array&) = delete;

    // Gives back any buffer held, then holds count elements in a fresh buffer of max(capacity, count, 1) elements.
    // A negative count counts as 0. When no block comes back the array is left empty, with no buffer.
    void Initialise(int count, int capacity, int step)
    {
        Release();
        m_nGrowStep = step;
        if (count < 0)
            count = 0;
        int size = capacity > count ? capacity : count;
        if (size < 1)
            size = 1;
        m_pData = ElementBlock<T>::Allocate(size);
        if (m_pData)
        {
            m_nCount = count;
            m_nCapacity = size;
        }
    }

    // One more element at the end; returns it. It holds whatever the buffer held there: a default-initialised
    // element after a growth. Null, with the array unchanged, when a growth finds no block.
    T* Append()
    {
        if (m_nCount >= m_nCapacity && !Reallocate(GrownCapacity()))
            return nullptr;
        return &m_pData[m_nCount++];
    }

    // As Append(), then a copy of value. The value may be an element of this array: it is copied before a growth
    // gives the old buffer back.
    T* Append(const T& value)
    {
        if (m_nCount < m_nCapacity)
        {
            m_pData[m_nCount] = value;
            return &m_pData[m_nCount++];
        }
        const T copy(value);
        T* pElement = Append();
        if (pElement)
            *pElement = copy;
        return pElement;
    }

    // n more elements at the end. When they do not fit, a negative step doubles the capacity until it is at least
    // the old capacity plus n; a step of 0 or more makes it the new count plus the step. n below 1 does nothing, and
    // so does a growth that finds no block.
    void IncrementSize(int n)
    {
        if (n < 1)
            return;
        const long long count = static_cast<long long>(m_nCount) + n;
        if (count > m_nCapacity)
        {
            long long capacity;
            if (m_nGrowStep < 0)
            {
                const long long target = static_cast<long long>(m_nCapacity) + n;
                capacity = m_nCapacity > 0 ? m_nCapacity : 1;
                while (capacity < target)
                    capacity *= 2;
            }
            else
            {
                capacity = count + m_nGrowStep;
            }
            if (capacity > k_nMaxCapacity || !Reallocate(static_cast<int>(capacity)))
                return;
        }
        m_nCount = static_cast<int>(count);
    }

    // A buffer of exactly max(count, 1) elements; the array is unchanged when no block comes back.
    void MinimiseMemoryUsage()
    {
        Reallocate(m_nCount > 1 ? m_nCount : 1);
    }

    // Destroys every element, gives the buffer back and zeroes count, capacity and step.
    void Finalise()
    {
        Release();
        m_nGrowStep = 0;
    }

    T& operator[](int i) { return m_pData[i]; }
    const T& operator[](int i) const { return m_pData[i]; }
    int GetCount() const { return m_nCount; }
    int GetCapacity() const { return m_nCapacity; }
    T* GetData() { return m_pData; }
    const T* GetData() const { return m_pData; }

    int m_nCount;               // elements in use
    int m_nCapacity;            // elements the buffer holds
    int m_nGrowStep;            // below 0: doubling; otherwise elements added per growth
    T* m_pData;                 // null while no buffer is held

private:
    static constexpr long long k_nMaxCapacity = 0x7FFFFFFF;

    // The capacity of a growth by one element: doubling or the step, and never less than one more element (a
    // capacity or a step of 0 would otherwise leave no room).
    int GrownCapacity() const
    {
        long long capacity = m_nGrowStep < 0 ? 2LL * m_nCount : static_cast<long long>(m_nCount) + m_nGrowStep;
        if (capacity < static_cast<long long>(m_nCount) + 1)
            capacity = static_cast<long long>(m_nCount) + 1;
        return capacity > k_nMaxCapacity ? 0 : static_cast<int>(capacity);
    }

    // A new buffer of capacity elements receives the elements in use (as many as fit); the old buffer is destroyed.
    // False, with nothing changed, when no block comes back.
    bool Reallocate(int capacity)
    {
        T* pData = ElementBlock<T>::Allocate(capacity);
        if (!pData)
            return false;
        int keep = m_nCount < m_nCapacity ? m_nCount : m_nCapacity;
        if (keep > capacity)
            keep = capacity;
        for (int i = 0; i < keep; ++i)
            pData[i] = m_pData[i];
        ElementBlock<T>::Free(m_pData);
        m_pData = pData;
        m_nCapacity = capacity;
        if (m_nCount > capacity)
            m_nCount = capacity;
        return true;
    }

    void Release()
    {
        ElementBlock<T>::Free(m_pData);
        m_pData = nullptr;
        m_nCount = 0;
        m_nCapacity = 0;
    }
};
} // namespace KQ
