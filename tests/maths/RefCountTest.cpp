// Reference counting: destruction at exactly zero, the block given back, objects with a second base.
#include "support/KQTest.h"
#include "kq/maths/RefCount.h"
#include "maths/Construct.h"
#include <gtest/gtest.h>

namespace
{
int s_nDestroyed = 0;

class Counted : public KQ::RefCount
{
public:
    ~Counted() override { ++s_nDestroyed; }
    float m_fPayload = 1.0f;
};

class OtherBase
{
public:
    virtual ~OtherBase() {}
    virtual int Value() const { return 3; }
    double m_padding[3] = {};
};

// RefCount first, as every class of the library has it, and a second polymorphic base behind it.
class CountedFirst : public KQ::RefCount, public OtherBase
{
public:
    ~CountedFirst() override { ++s_nDestroyed; }
};

// The reference count behind another base: the block still starts at the most derived object.
class CountedSecond : public OtherBase, public KQ::RefCount
{
public:
    ~CountedSecond() override { ++s_nDestroyed; }
};

class RefCountTest : public ::testing::Test
{
protected:
    void SetUp() override { s_nDestroyed = 0; }
};
} // namespace

TEST_F(RefCountTest, ReleaseAtOneDestroysAndGivesTheBlockBack)
{
    const int before = KQ::MemoryMgr::GetNumAllocationsUnFreed();
    Counted* pObject = KQ::ConstructNew<Counted>();
    ASSERT_NE(nullptr, pObject);
    EXPECT_EQ(1, pObject->m_nRefCount);
    EXPECT_EQ(before + 1, KQ::MemoryMgr::GetNumAllocationsUnFreed());
    pObject->Release();
    EXPECT_EQ(1, s_nDestroyed);
    EXPECT_EQ(before, KQ::MemoryMgr::GetNumAllocationsUnFreed());
}

TEST_F(RefCountTest, AFurtherReferenceDelaysDestructionToTheLastRelease)
{
    Counted* pObject = KQ::ConstructNew<Counted>();
    ASSERT_NE(nullptr, pObject);
    ++pObject->m_nRefCount;
    pObject->Release();
    EXPECT_EQ(0, s_nDestroyed);
    EXPECT_EQ(1, pObject->m_nRefCount);
    pObject->Release();
    EXPECT_EQ(1, s_nDestroyed);
}

TEST_F(RefCountTest, ReleaseBelowOneDestroysNothing)
{
    {
        Counted object;                                        // not from the memory manager: never freed
        object.m_nRefCount = 0;
        object.Release();
        EXPECT_EQ(-1, object.m_nRefCount);
        EXPECT_EQ(0, s_nDestroyed);
    }
    EXPECT_EQ(1, s_nDestroyed);                                // only the end of its scope destroys it
}

// Under the sanitizers a free of the wrong address fails the run, so this also checks which block is freed.
TEST_F(RefCountTest, ObjectsWithASecondBaseFreeTheirOwnBlock)
{
    const int before = KQ::MemoryMgr::GetNumAllocationsUnFreed();
    CountedFirst* pFirst = KQ::ConstructNew<CountedFirst>();
    CountedSecond* pSecond = KQ::ConstructNew<CountedSecond>();
    ASSERT_NE(nullptr, pFirst);
    ASSERT_NE(nullptr, pSecond);
    EXPECT_EQ(static_cast<void*>(pFirst), static_cast<void*>(static_cast<KQ::RefCount*>(pFirst)));
    EXPECT_NE(static_cast<void*>(pSecond), static_cast<void*>(static_cast<KQ::RefCount*>(pSecond)));
    const KQ::RefCount* pBase = pSecond;
    pFirst->Release();
    pBase->Release();
    EXPECT_EQ(2, s_nDestroyed);
    EXPECT_EQ(before, KQ::MemoryMgr::GetNumAllocationsUnFreed());
}

TEST_F(RefCountTest, CreateNewWithoutABlockReturnsNullAndConstructsNothing)
{
    const int before = KQ::MemoryMgr::GetNumAllocationsUnFreed();
    KQTest::FailAllocationsAfter(0);
    EXPECT_EQ(nullptr, KQ::ConstructNew<Counted>());
    KQTest::StopFailingAllocations();
    EXPECT_EQ(before + 1, KQ::MemoryMgr::GetNumAllocationsUnFreed());     // the failed call still counts
    KQ::MemoryMgr::Free(nullptr);                                         // square the count for the leak check
}
