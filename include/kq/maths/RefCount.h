// RefCount.h
//
// The reference-counted base of shapes, physics objects and car templates. CreateNew of each derived class sets
// the count to 1; a holder takes a reference by incrementing m_nRefCount; Release gives one back and, at 0,
// destroys the object and returns its block to the memory manager. Nothing else destroys such an object.
#pragma once
#include "kq/Export.h"

namespace KQ
{
class KQ_API RefCount
{
public:
    virtual ~RefCount();

    // Count - 1; at exactly 0 runs the most derived destructor, then frees the block the object was made in.
    // A count already at 0 or below goes further below and nothing is destroyed.
    void Release() const;

    mutable int m_nRefCount;

protected:
    RefCount() : m_nRefCount(1) {}
    RefCount(const RefCount&) : m_nRefCount(1) {}              // a copy is a new object with its own count
    RefCount& operator=(const RefCount&) { return *this; }     // the count belongs to the object, not its value
};
} // namespace KQ
