// The random numbers: sequences from known seeds, reseeding, and the state the test support puts back.
#include "support/KQTest.h"
#include "kq/maths/RandFunc.h"
#include <gtest/gtest.h>
#include <vector>

namespace
{
std::vector<unsigned> Draw(int n)
{
    std::vector<unsigned> numbers;
    for (int i = 0; i < n; ++i)
        numbers.push_back(KQ::RandFunc::KqRandInt());
    return numbers;
}

// Worked out by hand from the table and the two steps (the first of seed 0 is twice table word 0).
struct SeedCase
{
    unsigned nSeed;
    std::vector<unsigned> expected;
};
} // namespace

TEST(RandFunc, SeedsGiveTheirKnownSequences)
{
    const SeedCase cases[] =
    {
        { 0u, { 0x488F8FB2u, 0x592BCB3Fu, 0xB28E86ABu, 0xB511A581u, 0xAE0D1AC8u } },
        { 12345u, { 0x8D58C002u, 0x31CB811Bu, 0x87762220u, 0xCCE6B295u, 0x802E68CCu } },
        { 0xFFFFFFFFu, { 0x4A36C7EEu, 0x6F48F67Au, 0x4C03FDBEu, 0xFE967559u, 0xCEFA6F7Cu } },
    };
    for (const SeedCase& c : cases)
    {
        SCOPED_TRACE(c.nSeed);
        KQ::RandFunc::KqRandSeed(c.nSeed);
        EXPECT_EQ(c.expected, Draw(static_cast<int>(c.expected.size())));
    }
}

// After many draws both counters have wrapped round 2^32 and visited the whole table.
TEST(RandFunc, TheThousandthNumberFromSeedZero)
{
    KQ::RandFunc::KqRandSeed(0);
    EXPECT_EQ(0xE43063DBu, Draw(1000).back());
}

TEST(RandFunc, ReseedingRepeatsTheSequence)
{
    KQ::RandFunc::KqRandSeed(77);
    const std::vector<unsigned> first = Draw(200);
    Draw(13);
    KQ::RandFunc::KqRandSeed(77);
    EXPECT_EQ(first, Draw(200));
}

// The library's state at load is both counters 0; the listener puts it back after every test.
TEST(RandFunc, TheTestSupportRestoresTheStateAtLoad)
{
    KQ::RandFunc::KqRandSeed(5);
    Draw(3);
    ASSERT_TRUE(KQTest::RestoreProcessState());
    EXPECT_EQ(0x488F8FB2u, KQ::RandFunc::KqRandInt());
}
