// The constant tables: which cells swap, which stay empty, and the narrow phase's constants.
#include "kq/collision/PairTest.h"
#include <gtest/gtest.h>
#include <cstring>

namespace
{
unsigned int Bits(float value)
{
    unsigned int bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

// Rows are the first part's type, columns the second's: 0 convex, 1 line list, 2 capsule, 3 sphere, 4 cylinder.
bool IsSwapCell(int first, int second)
{
    static const int k_swapCells[][2] = { { 0, 1 }, { 0, 2 }, { 0, 3 }, { 0, 4 }, { 1, 2 },
                                          { 1, 3 }, { 1, 4 }, { 2, 3 }, { 4, 2 }, { 4, 3 } };
    for (const auto& cell : k_swapCells)
    {
        if (cell[0] == first && cell[1] == second)
            return true;
    }
    return false;
}
} // namespace

TEST(PairTestTables, SwapExactlyTheCellsWhoseTestNamesTheShapesTheOtherWayRound)
{
    for (int first = 0; first < KQ::k_nNumSimpleTypes; ++first)
    {
        for (int second = 0; second < KQ::k_nNumSimpleTypes; ++second)
        {
            SCOPED_TRACE(testing::Message() << "cell [" << first << "][" << second << "]");
            const KQ::PairTestEntry& cell = KQ::g_simplePairTestTable[first * KQ::k_nNumSimpleTypes + second];
            EXPECT_EQ(IsSwapCell(first, second) ? KQ::PAIR_TEST_FLAG_SWAP : 0, cell.nFlags);
        }
    }
}

TEST(PairTestTables, TwoLineListsAreNeverTested)
{
    EXPECT_EQ(nullptr, KQ::g_simplePairTestTable[1 * KQ::k_nNumSimpleTypes + 1].pfnTest);
}

TEST(PairTestTables, ConstantsHoldTheirFloatBits)
{
    EXPECT_EQ(0x5F7FFFFFu, Bits(KQ::k_fSqrtFloatMax));
    EXPECT_EQ(0x3FDDB3D7u, Bits(KQ::k_fSqrt3));
    EXPECT_EQ(2, KQ::PAIR_TEST_FLAG_SWAP);
}
