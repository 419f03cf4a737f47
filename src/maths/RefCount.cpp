// RefCount.cpp
#include "kq/maths/RefCount.h"
#include "kq/maths/MemoryMgr.h"

namespace KQ
{
RefCount::~RefCount()
{
}

void RefCount::Release() const
{
    if (--m_nRefCount != 0)
        return;
    // The block starts at the most derived object, which need not be where this base sits when a class has
    // further bases: take its address before the destructor ends the object.
    void* pBlock = const_cast<void*>(dynamic_cast<const void*>(this));
    this->~RefCount();
    MemoryMgr::Free(pBlock);
}
} // namespace KQ
