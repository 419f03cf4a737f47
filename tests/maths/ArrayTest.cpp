// The growable array: capacities on set-up and growth, contents across growth, element lifetime, the memory it
// asks for, and what it does when no block comes back.
#include "maths/AllocationRecorder.h"
#include "kq/maths/Array.h"
#include "kq/maths/Vec3.h"
#include <gtest/gtest.h>
#include <cstdint>
#include <vector>

namespace
{
// Counts constructions and destructions, so a test can see that every element of every buffer is built once and
// destroyed once.
struct Tracked
{
    static int s_nConstructed;
    static int s_nDestroyed;
    static int Live() { return s_nConstructed - s_nDestroyed; }

    Tracked() : m_nValue(-1) { ++s_nConstructed; }
    Tracked(const Tracked& t) : m_nValue(t.m_nValue) { ++s_nConstructed; }
    Tracked& operator=(const Tracked& t) = default;
    ~Tracked() { ++s_nDestroyed; }
    int m_nValue;
};
int Tracked::s_nConstructed = 0;
int Tracked::s_nDestroyed = 0;

class ArrayTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Tracked::s_nConstructed = 0;
        Tracked::s_nDestroyed = 0;
        ASSERT_TRUE(KQTest::StartRecordingAllocations());
    }

    static size_t Allocations() { return KQTest::RecordedAllocations().size(); }
};

struct InitialiseCase
{
    const char* pName;
    int nCount, nCapacity, nStep;
    int nExpectedCount, nExpectedCapacity;
};
const InitialiseCase k_initialiseCases[] =
{
    { "nothing asked for",          0, 0, -1, 0, 1 },
    { "count above capacity",       5, 2, -1, 5, 5 },
    { "room to spare",              1, 8, -1, 1, 8 },
    { "negative capacity",          3, -4, -1, 3, 3 },
    { "negative count",             -3, 0, -1, 0, 1 },
    { "positive step",              2, 2, 7, 2, 2 },
};
} // namespace

TEST_F(ArrayTest, InitialiseHoldsTheCountInAtLeastOneElementOfOneBlock)
{
    for (const InitialiseCase& c : k_initialiseCases)
    {
        SCOPED_TRACE(c.pName);
        KQTest::RecordedAllocations().clear();
        KQ::Array<int> array;
        array.Initialise(c.nCount, c.nCapacity, c.nStep);
        EXPECT_EQ(c.nExpectedCount, array.GetCount());
        EXPECT_EQ(c.nExpectedCapacity, array.GetCapacity());
        EXPECT_EQ(c.nStep, array.m_nGrowStep);
        ASSERT_EQ(1u, Allocations());
        EXPECT_EQ(c.nExpectedCapacity * sizeof(int), KQTest::RecordedAllocations()[0].nSize);
        EXPECT_EQ(16u, KQTest::RecordedAllocations()[0].nAlign);
    }
}

// The capacity after each Append, from the rules: doubling with a negative step, count + step otherwise, and one
// more element whenever that would leave no room (a capacity or a step of 0).
struct GrowthCase
{
    const char* pName;
    bool bInitialise;
    int nCapacity, nStep;
    std::vector<int> expectedCapacities;
};

TEST_F(ArrayTest, AppendGrowsByDoublingOrByTheStep)
{
    const GrowthCase cases[] =
    {
        { "doubling from 1",                 true,  1, -1, { 1, 2, 4, 4, 8, 8, 8, 8, 16 } },
        { "step 3 from 1",                   true,  1, 3,  { 1, 4, 4, 4, 7, 7, 7, 10 } },
        { "step 0 grows by one",             true,  1, 0,  { 1, 2, 3, 4 } },
        { "doubling from 3",                 true,  3, -1, { 3, 3, 3, 6, 6, 6, 12 } },
        { "never initialised, doubling",     false, 0, -1, { 1, 2, 4, 4, 8 } },
        { "never initialised, no step",      false, 0, 0,  { 1, 2, 3 } },
    };
    for (const GrowthCase& c : cases)
    {
        SCOPED_TRACE(c.pName);
        KQ::Array<int> array;
        if (c.bInitialise)
            array.Initialise(0, c.nCapacity, c.nStep);
        else
            array.m_nGrowStep = c.nStep;
        KQTest::RecordedAllocations().clear();
        int growths = 0;
        int capacity = array.GetCapacity();
        for (size_t i = 0; i < c.expectedCapacities.size(); ++i)
        {
            int* pElement = array.Append(static_cast<int>(i) * 10);
            ASSERT_NE(nullptr, pElement);
            EXPECT_EQ(&array[static_cast<int>(i)], pElement);
            EXPECT_EQ(c.expectedCapacities[i], array.GetCapacity()) << "after append " << i + 1;
            if (array.GetCapacity() != capacity)
                ++growths;
            capacity = array.GetCapacity();
        }
        EXPECT_EQ(static_cast<int>(c.expectedCapacities.size()), array.GetCount());
        EXPECT_EQ(static_cast<size_t>(growths), Allocations()) << "one block per growth, none otherwise";
        for (int i = 0; i < array.GetCount(); ++i)
            EXPECT_EQ(i * 10, array[i]);
    }
}

TEST_F(ArrayTest, ContentsSurviveManyGrowthsWithLogarithmicAllocations)
{
    KQ::Array<KQ::Vec3> array;
    array.Initialise(0, 0, -1);
    for (int i = 0; i < 1000; ++i)
    {
        KQ::Vec3 v(static_cast<float>(i), static_cast<float>(-i), 0.5f);
        v.w = 7.0f;                                     // a copy carries the fourth float
        array.Append(v);
    }
    EXPECT_EQ(1024, array.GetCapacity());
    EXPECT_EQ(11u, Allocations());                      // capacities 1, 2, 4, ..., 1024
    for (int i = 0; i < 1000; ++i)
    {
        ASSERT_EQ(static_cast<float>(i), array[i].x);
        ASSERT_EQ(static_cast<float>(-i), array[i].y);
        ASSERT_EQ(7.0f, array[i].w);
    }
    // The elements past the count are default-constructed vectors, not poisoned memory.
    for (int i = 1000; i < array.GetCapacity(); ++i)
    {
        EXPECT_EQ(0.0f, array.GetData()[i].w);
        EXPECT_EQ(0.0f, array.GetData()[i].x);
    }
}

// The value may be an element of the array itself, which a growth gives back: the sanitizer build reads freed
// memory here unless the value is copied first.
TEST_F(ArrayTest, AppendingAnElementOfTheSameArraySurvivesTheGrowth)
{
    KQ::Array<KQ::Vec3> array;
    array.Initialise(1, 1, -1);
    array[0] = KQ::Vec3(1, 2, 3);
    for (int round = 0; round < 5; ++round)
    {
        const int count = array.GetCount();
        for (int i = 0; i < count; ++i)
            array.Append(array[i]);                     // the first of each round grows the array
    }
    ASSERT_EQ(32, array.GetCount());
    for (int i = 0; i < array.GetCount(); ++i)
    {
        EXPECT_EQ(1.0f, array[i].x);
        EXPECT_EQ(3.0f, array[i].z);
    }

    KQ::Array<int> numbers;
    numbers.Initialise(3, 3, 0);
    numbers[0] = 4;
    numbers[1] = 5;
    numbers[2] = 6;
    numbers.Append(numbers[2]);                         // step 0: grows by one, reading the last element
    EXPECT_EQ(6, numbers[3]);
}

struct IncrementCase
{
    const char* pName;
    int nCount, nCapacity, nStep;
    int nIncrement;
    int nExpectedCount, nExpectedCapacity;
};
const IncrementCase k_incrementCases[] =
{
    { "doubles past old capacity + n",   3, 4, -1, 5, 8, 16 },
    { "doubling stops at 4 + 5 = 9",     1, 4, -1, 5, 6, 16 },
    { "fits exactly, no growth",         0, 4, -1, 4, 4, 4 },
    { "one more than fits",              4, 4, -1, 1, 5, 8 },
    { "positive step: count + step",     4, 4, 3, 5, 9, 12 },
    { "step 0: exactly the count",       2, 2, 0, 3, 5, 5 },
    { "zero does nothing",               2, 2, -1, 0, 2, 2 },
    { "negative does nothing",           2, 2, -1, -2, 2, 2 },
};

TEST_F(ArrayTest, IncrementSizeGrowsOnlyWhenTheNewCountDoesNotFit)
{
    for (const IncrementCase& c : k_incrementCases)
    {
        SCOPED_TRACE(c.pName);
        KQ::Array<int> array;
        array.Initialise(c.nCount, c.nCapacity, c.nStep);
        for (int i = 0; i < c.nCount; ++i)
            array[i] = 100 + i;
        KQTest::RecordedAllocations().clear();
        array.IncrementSize(c.nIncrement);
        EXPECT_EQ(c.nExpectedCount, array.GetCount());
        EXPECT_EQ(c.nExpectedCapacity, array.GetCapacity());
        EXPECT_EQ(c.nExpectedCapacity != c.nCapacity ? 1u : 0u, Allocations());
        for (int i = 0; i < c.nCount; ++i)
            EXPECT_EQ(100 + i, array[i]);
    }
}

// With no buffer, doubling starts from 1 rather than looping on 0.
TEST_F(ArrayTest, IncrementSizeOfAnArrayWithoutBufferDoublesFromOne)
{
    KQ::Array<unsigned char> bytes;
    bytes.m_nGrowStep = -1;
    bytes.IncrementSize(5);
    EXPECT_EQ(5, bytes.GetCount());
    EXPECT_EQ(8, bytes.GetCapacity());
}

TEST_F(ArrayTest, MinimiseMemoryUsageKeepsTheElementsInUseInAtLeastOne)
{
    KQ::Array<int> array;
    array.Initialise(0, 16, -1);
    array.MinimiseMemoryUsage();
    EXPECT_EQ(0, array.GetCount());
    EXPECT_EQ(1, array.GetCapacity());

    array.Initialise(5, 16, -1);
    for (int i = 0; i < 5; ++i)
        array[i] = i * i;
    KQTest::RecordedAllocations().clear();
    array.MinimiseMemoryUsage();
    EXPECT_EQ(5, array.GetCapacity());
    ASSERT_EQ(1u, Allocations());
    EXPECT_EQ(5 * sizeof(int), KQTest::RecordedAllocations()[0].nSize);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(i * i, array[i]);
    array.Append(25);                                   // and it grows again from there
    EXPECT_EQ(10, array.GetCapacity());
}

// Every element of every buffer is constructed once and destroyed once; the count of live elements is always the
// capacity, and 0 once the array is finalised or destroyed.
TEST_F(ArrayTest, EveryBufferElementIsConstructedAndDestroyedOnce)
{
    {
        KQ::Array<Tracked, true> array;
        array.Initialise(2, 3, -1);
        EXPECT_EQ(3, Tracked::Live());
        for (int i = 0; i < 20; ++i)
        {
            Tracked t;
            t.m_nValue = i;
            array.Append(t);
            ASSERT_EQ(array.GetCapacity() + 1, Tracked::Live());   // + the local t
        }
        EXPECT_EQ(22, array.GetCount());
        EXPECT_EQ(-1, array[0].m_nValue);                           // default-constructed by Initialise
        EXPECT_EQ(19, array[21].m_nValue);
        array.MinimiseMemoryUsage();
        EXPECT_EQ(22, Tracked::Live());
        array.Finalise();
        EXPECT_EQ(0, Tracked::Live());
        EXPECT_EQ(0, array.GetCount());
        EXPECT_EQ(0, array.GetCapacity());
        EXPECT_EQ(0, array.m_nGrowStep);
        EXPECT_EQ(nullptr, array.GetData());

        array.Initialise(0, 4, -1);
        EXPECT_EQ(4, Tracked::Live());
        array.Initialise(0, 2, -1);                                 // the old buffer is destroyed first
        EXPECT_EQ(2, Tracked::Live());
    }
    EXPECT_EQ(0, Tracked::Live());                                  // the destructor destroys the last buffer
}

// A type with a destructor keeps its element count in a 16-byte header in front of the elements; the elements stay
// 16-aligned.
TEST_F(ArrayTest, ElementsWithADestructorHaveTheirCountStoredInFront)
{
    KQ::Array<Tracked> tracked;
    tracked.Initialise(0, 5, -1);
    KQ::Array<KQ::Vec3> vectors;
    vectors.Initialise(0, 5, -1);
    ASSERT_EQ(2u, Allocations());
    EXPECT_EQ(16 + 5 * sizeof(Tracked), KQTest::RecordedAllocations()[0].nSize);
    EXPECT_EQ(5 * sizeof(KQ::Vec3), KQTest::RecordedAllocations()[1].nSize);
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(tracked.GetData()) % 16);
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(vectors.GetData()) % 16);
}

TEST_F(ArrayTest, AnArrayWithoutBlocksStaysEmptyAndUnchanged)
{
    const int failedBefore = KQTest::GetFailedAllocCount();
    KQ::Array<Tracked> array;
    KQTest::FailAllocationsAfter(0);
    array.Initialise(4, 8, -1);
    EXPECT_EQ(0, array.GetCount());
    EXPECT_EQ(0, array.GetCapacity());
    EXPECT_EQ(nullptr, array.GetData());
    EXPECT_EQ(nullptr, array.Append());
    EXPECT_EQ(0, Tracked::Live());

    KQTest::StopFailingAllocations();
    array.Initialise(1, 1, -1);
    array[0].m_nValue = 9;
    KQTest::FailAllocationsAfter(0);
    EXPECT_EQ(nullptr, array.Append(array[0]));                     // the growth fails: nothing changes
    array.IncrementSize(3);
    array.MinimiseMemoryUsage();
    EXPECT_EQ(1, array.GetCount());
    EXPECT_EQ(1, array.GetCapacity());
    EXPECT_EQ(9, array[0].m_nValue);
    KQTest::StopFailingAllocations();
    EXPECT_NE(nullptr, array.Append(array[0]));
    EXPECT_EQ(9, array[1].m_nValue);
    EXPECT_EQ(failedBefore + 5, KQTest::GetFailedAllocCount());
    KQTest::SquareRefusedAllocations(failedBefore);
}

// A request whose block would not fit an unsigned size is refused without asking the memory manager.
TEST_F(ArrayTest, AnOversizedRequestIsRefused)
{
    struct Big
    {
        unsigned char m_bytes[1 << 20];
    };
    KQ::Array<Big> array;
    array.Initialise(0, 1 << 13, -1);                               // 8 GiB
    EXPECT_EQ(0u, Allocations());
    EXPECT_EQ(0, array.GetCapacity());
}
