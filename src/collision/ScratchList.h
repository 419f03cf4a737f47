// ScratchList.h
//
// A list of at most Capacity entries in fixed storage, for the narrow phase's static scratch: entries 0 to
// m_nCount - 1 are in use, and an entry added to a full list is dropped, which the list's owner says it may lose.
#pragma once

namespace KQ
{
template <class Entry, int Capacity>
struct ScratchList
{
    static constexpr int k_nCapacity = Capacity;

    Entry m_entries[Capacity];
    int m_nCount = 0;

    bool IsFull() const { return m_nCount >= Capacity; }

    // False, with nothing stored, when the list is full.
    bool Add(const Entry& entry)
    {
        if (IsFull())
            return false;
        m_entries[m_nCount++] = entry;
        return true;
    }
};
} // namespace KQ
