// The user-group filter: item bits of ids past 31 and of -1, group -1 as a shared group, and the one-sided refusal.
#include "kq/dynamics/DynamicObject.h"
#include "support/KQTest.h"
#include <gtest/gtest.h>

namespace
{
using KQ::DynamicObject;

TEST(DynamicObjectFilter, ItemIdsWrapAtThirtyTwoWithAnUnsignedBitForMinusOne)
{
    const struct
    {
        int nId;
        unsigned int nBit;
    } cases[] = { { 0, 0x1u }, { 1, 0x2u }, { 33, 0x2u }, { 31, 0x80000000u }, { -1, 0x80000000u }, { -32, 0x1u } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "id " << c.nId);
        DynamicObject body;
        body.SetUserGroupItemId(c.nId);
        EXPECT_EQ(c.nBit, body.m_nUserGroupItemBit);
        body.DisallowCollisionWithUserGroupItemId(c.nId);
        EXPECT_EQ(c.nBit, body.m_nDisallowedItemMask);
        body.DisallowCollisionWithUserGroupItemId(2);           // bit 0x4, apart from every case's
        EXPECT_EQ(c.nBit | 0x4u, body.m_nDisallowedItemMask);
        body.AllowCollisionWithUserGroupItemId(c.nId);
        EXPECT_EQ(0x4u, body.m_nDisallowedItemMask);
    }
}

// Each case gives the first body a group, refused ids and an item id, the second a group and an item id, and says
// whether each allows the other.
struct FilterCase
{
    const char* pName;
    int nGroupA;
    int nRefusedA;              // an id the first refuses
    int nGroupB;
    int nItemB;
    bool bAAllowsB;
    bool bBAllowsA;
};

const FilterCase k_filterCases[] = {
    { "the refused item of the same group", 4, 5, 4, 5, false, true },
    { "ids 33 and 1 are one item", 4, 33, 4, 1, false, true },
    { "id -1 is item 31", 4, -1, 4, 31, false, true },
    { "two bodies outside any group share group -1", -1, 5, -1, 5, false, true },
    { "another item of the same group", 4, 5, 4, 6, true, true },
    { "different groups always collide", 1, 5, 2, 5, true, true },
    { "group -1 against a group", -1, 5, 3, 5, true, true },
};

TEST(DynamicObjectFilter, ABodyRefusesOnlyTheItemsOfItsOwnGroupItNamed)
{
    for (const FilterCase& c : k_filterCases)
    {
        SCOPED_TRACE(c.pName);
        DynamicObject a, b;
        a.m_nUserGroup = c.nGroupA;
        a.DisallowCollisionWithUserGroupItemId(c.nRefusedA);
        a.SetUserGroupItemId(0);
        b.m_nUserGroup = c.nGroupB;
        b.SetUserGroupItemId(c.nItemB);
        const int before = KQTest::GetAllocCount();
        EXPECT_EQ(c.bAAllowsB, a.IsAllowedToCollideWith(b));
        EXPECT_EQ(c.bBAllowsA, b.IsAllowedToCollideWith(a));
        EXPECT_EQ(before, KQTest::GetAllocCount());
        a.AllowCollisionWithUserGroupItemId(c.nRefusedA);
        EXPECT_TRUE(a.IsAllowedToCollideWith(b));
    }
}

// Bits and mask start at 0: every body collides with every other until the host sets bits.
TEST(DynamicObjectFilter, FreshBodiesCollideWithEachOther)
{
    DynamicObject a, b;
    EXPECT_TRUE(a.IsAllowedToCollideWith(b));
    EXPECT_TRUE(b.IsAllowedToCollideWith(a));
    a.InitialiseCommon();
    a.DisallowCollisionWithUserGroupItemId(3);
    a.InitialiseCommon();
    EXPECT_EQ(0u, a.m_nDisallowedItemMask);
}
} // namespace
