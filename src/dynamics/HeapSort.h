// HeapSort.h
//
// The heap sort of the world's solver orderings: records carrying a float m_fKey (a group's pairs and members, a
// group's contact points) sorted ascending in place, without memory of its own. It is not stable, and the order it
// leaves among equal keys is part of the world's repeatable behaviour, so the two comparisons are fixed: a sift takes
// the right child only when its key is strictly greater than the left's, and stops when the child's key is not
// greater than the sifted one. A key that is not a number compares false both ways and is simply left where the
// comparisons put it.
#pragma once

namespace KQ
{
namespace HeapSortDetail
{
// Sifts records[index] down the max-heap of the first count records.
template <class Record>
void SiftDown(Record* records, int index, int count)
{
    const Record sifted = records[index];
    for (;;)
    {
        int child = 2 * index + 1;
        if (child >= count)
            break;
        if (child + 1 < count && records[child + 1].m_fKey > records[child].m_fKey)
            ++child;
        if (!(records[child].m_fKey > sifted.m_fKey))
            break;
        records[index] = records[child];
        index = child;
    }
    records[index] = sifted;
}
} // namespace HeapSortDetail

template <class Record>
void HeapSort(Record* records, int count)
{
    for (int i = count / 2 - 1; i >= 0; --i)
        HeapSortDetail::SiftDown(records, i, count);
    for (int last = count - 1; last > 0; --last)
    {
        const Record first = records[0];
        records[0] = records[last];
        records[last] = first;
        HeapSortDetail::SiftDown(records, 0, last);
    }
}
} // namespace KQ
