// FlatHandleChecks.h
//
// Checks of the flat handle rules that every family's tests share: the life of a handle (CreateNew gives one
// reference, Release gives it back and nulls the handle, a second release and a null address do nothing, another
// holder's reference keeps the object, a refused block gives null), and a table of calls on a missing object, each
// of which must report zero, leave the registers as they were and take no block.
#pragma once
#include "flat/FlatShapeChecks.h"
#include "kq/maths/MemoryMgr.h"
#include "support/KQTest.h"
#include "support/RefusedBlocks.h"

namespace FlatTest
{
template <class Object>
void CheckHandleLife(Object* (*create)(), void (*release)(Object**))
{
    Object* handle = create();
    ASSERT_NE(nullptr, handle);
    EXPECT_EQ(1, handle->m_nRefCount);

    // Another holder (a compound, a static object, a world) keeps the object through the host's release.
    Object* const pObject = handle;
    ++pObject->m_nRefCount;
    release(&handle);
    EXPECT_EQ(nullptr, handle);
    EXPECT_EQ(1, pObject->m_nRefCount);
    release(&handle);
    EXPECT_EQ(1, pObject->m_nRefCount);
    release(nullptr);
    EXPECT_EQ(1, pObject->m_nRefCount);

    // The last reference destroys the object and gives its block back.
    const int outstanding = KQ::MemoryMgr::GetNumAllocationsUnFreed();
    handle = pObject;
    release(&handle);
    EXPECT_EQ(nullptr, handle);
    EXPECT_GT(outstanding, KQ::MemoryMgr::GetNumAllocationsUnFreed());

    KQTest::RefusedBlocks refused(0);
    EXPECT_EQ(nullptr, create());
}

// One call with a missing object; true when every result it gives is zero. The other arguments are valid.
struct NullCase
{
    const char* pName;
    bool (*pCall)();
};

// Results the call is to overwrite, filled with 7s (fourth floats too), so that a zero shows it was written.
struct Out
{
    float x = 7.0f, y = 7.0f, z = 7.0f;
    KQ::Vec3 v = Marked(7.0f, 7.0f, 7.0f);
    KQ::Mat33 m33 = Marked(Rows(7, 7, 7, 7, 7, 7, 7, 7, 7));
    KQ::MFrame frame = Marked(KQ::MFrame(Rows(7, 7, 7, 7, 7, 7, 7, 7, 7), KQ::Vec3(7, 7, 7)));
    KQ::AABB box = Marked(KQ::AABB(KQ::Vec3(7, 7, 7), KQ::Vec3(7, 7, 7)));
    float m16[16] = { 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7 };

    bool ZeroPlain() const { return x == 0.0f && y == 0.0f && z == 0.0f; }
    bool ZeroV3() const { return SameBits(KQ::Vec3(), v); }
    bool ZeroMat33() const { return SameBits(KQ::Mat33(), m33); }
    bool ZeroFrame() const { return SameBits(KQ::MFrame(), frame); }
    bool ZeroBox() const { return SameBits(KQ::AABB(), box); }
    bool ZeroM16() const
    {
        for (float f : m16)
        {
            if (f != 0.0f)
                return false;
        }
        return true;
    }
};

template <size_t N>
void CheckNullCases(const NullCase (&cases)[N])
{
    for (const NullCase& c : cases)
    {
        SCOPED_TRACE(c.pName);
        const Registers before = Registers::Mark();
        const int allocations = KQTest::GetAllocCount();
        EXPECT_TRUE(c.pCall());
        EXPECT_TRUE(SameRegisters(before, Registers::Now()));
        EXPECT_EQ(allocations, KQTest::GetAllocCount());
    }
}
} // namespace FlatTest
