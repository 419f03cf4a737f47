// The surface attribute record and the world's table: defaults, adds with and without an attribute, growth by
// doubling, removal and renumbering, indexes outside the table naming the default attribute, and a refused growth.
#include "kq/dynamics/Physics.h"
#include "dynamics/TestWorld.h"
#include "support/RefusedBlocks.h"
#include <gtest/gtest.h>

namespace
{
using KQ::SurfaceAttribute;

// Sets all five fields that Same compares, so an expected record built here does not lean on the
// constructor or Clear under test.
SurfaceAttribute Attribute(float friction, float restitution, float spare0, float spare1, void* pUserData)
{
    SurfaceAttribute a;
    a.m_fCollisionFriction = friction;
    a.m_fRestitution = restitution;
    a.m_fSpareFactor0 = spare0;
    a.m_fSpareFactor1 = spare1;
    a.m_pUserData = pUserData;
    return a;
}

::testing::AssertionResult Same(const SurfaceAttribute& expected, const SurfaceAttribute& actual)
{
    // Exact equality is right for the floats because they are only stored and copied, with no
    // arithmetic in between. The user data is compared as an address.
    if (expected.m_fCollisionFriction == actual.m_fCollisionFriction &&
        expected.m_fRestitution == actual.m_fRestitution && expected.m_fSpareFactor0 == actual.m_fSpareFactor0 &&
        expected.m_fSpareFactor1 == actual.m_fSpareFactor1 && expected.m_pUserData == actual.m_pUserData)
        return ::testing::AssertionSuccess();
    // Two of the five fields are printed: when both look right in a failure, the difference is in
    // a spare factor or the user pointer.
    return ::testing::AssertionFailure() << "friction " << actual.m_fCollisionFriction << ", restitution "
                                         << actual.m_fRestitution;
}

// The expected defaults are spelled out as numbers here, independently of the class, so a changed
// default has to be changed in this line too.
const SurfaceAttribute k_defaults = Attribute(1.0f, 0.5f, 1.0f, 1.0f, nullptr);

TEST(SurfaceAttribute, ConstructionAndClearGiveTheDefaults)
{
    SurfaceAttribute a;
    EXPECT_TRUE(Same(k_defaults, a));
    int host = 0;
    // Each field is moved off its default, so a Clear that skipped one of them would fail the last
    // comparison.
    a = Attribute(2, 3, 4, 5, &host);
    const SurfaceAttribute copy(a);
    EXPECT_TRUE(Same(a, copy));
    a.Clear();
    EXPECT_TRUE(Same(k_defaults, a));
}

class SurfaceTable : public ::testing::Test
{
protected:
    // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can use m_world
    // without checking it.
    void SetUp() override { ASSERT_NE(nullptr, m_world.Get()); }

    // GoogleTest builds a new fixture for each test, so indexes start again at 0 in each one.
    KQTest::TestWorld m_world;
};

TEST_F(SurfaceTable, AddsAppendCopiesOrDefaultsAndTheTableDoublesWhenFull)
{
    int host = 0;
    // Differs from the defaults in all five fields, so a copied entry cannot be mistaken for a
    // default one.
    SurfaceAttribute given = Attribute(2, 0.1f, 3, 4, &host);
    EXPECT_EQ(0, m_world->AddSurfaceAttribute(&given));
    EXPECT_EQ(1, m_world->AddSurfaceAttribute());
    EXPECT_EQ(2, m_world->AddSurfaceAttribute(nullptr));
    EXPECT_TRUE(Same(given, *m_world->GetSurfaceAttribute(0)));
    EXPECT_TRUE(Same(k_defaults, *m_world->GetSurfaceAttribute(1)));
    EXPECT_TRUE(Same(k_defaults, *m_world->GetSurfaceAttribute(2)));
    // Entries 3 to 8 bring the count to 9. The first eight fit the initial capacity of 8, and the
    // add that returns 8 doubles it to 16.
    for (int i = 3; i < 9; ++i)
        EXPECT_EQ(i, m_world->AddSurfaceAttribute(&given));
    EXPECT_EQ(9, m_world->GetNumSurfaceAttributes());
    EXPECT_EQ(16, m_world->m_surfaceAttributeArray.GetCapacity());
    // Entry 0 was carried over by the growth and entry 8 was written after it; both must be
    // intact.
    EXPECT_TRUE(Same(given, *m_world->GetSurfaceAttribute(0)));
    EXPECT_TRUE(Same(given, *m_world->GetSurfaceAttribute(8)));
    // An entry of the table itself, copied while the table grows: the copy is whole.
    for (int i = 9; i < 16; ++i)
        m_world->AddSurfaceAttribute();
    // All 16 places are taken, so this add grows the table while its argument points into the old
    // storage. Letting go of that storage before copying would lose the source.
    EXPECT_EQ(16, m_world->AddSurfaceAttribute(m_world->GetSurfaceAttribute(0)));
    EXPECT_EQ(32, m_world->m_surfaceAttributeArray.GetCapacity());
    EXPECT_TRUE(Same(given, *m_world->GetSurfaceAttribute(16)));
}

// Entries move down one place; a slot an earlier entry left is cleared when an add takes it again.
TEST_F(SurfaceTable, RemovalRenumbersTheLaterEntriesAndAnAddClearsItsSlot)
{
    // Friction identifies each entry. The other fields are 0, unlike the defaults, so a slot that
    // is reused without clearing shows up.
    for (float friction : { 10.0f, 11.0f, 12.0f })
    {
        SurfaceAttribute a = Attribute(friction, 0, 0, 0, nullptr);
        m_world->AddSurfaceAttribute(&a);
    }
    // Frictions 10, 11, 12 become 11, 12: an index held for a later entry is one too high after
    // this.
    m_world->RemoveSurfaceAttribute(0);
    ASSERT_EQ(2, m_world->GetNumSurfaceAttributes());
    EXPECT_EQ(11.0f, m_world->GetSurfaceAttribute(0)->m_fCollisionFriction);
    EXPECT_EQ(12.0f, m_world->GetSurfaceAttribute(1)->m_fCollisionFriction);
    // Slot 2 is where friction 12 stood before the removal.
    EXPECT_EQ(2, m_world->AddSurfaceAttribute());
    EXPECT_TRUE(Same(k_defaults, *m_world->GetSurfaceAttribute(2)));
    m_world->RemoveSurfaceAttribute(2);             // the last
    m_world->RemoveSurfaceAttribute(-1);            // outside: nothing
    // The count is 2 again, so index 2, valid two calls earlier, now lies one past the end.
    m_world->RemoveSurfaceAttribute(2);
    ASSERT_EQ(2, m_world->GetNumSurfaceAttributes());
    EXPECT_EQ(12.0f, m_world->GetSurfaceAttribute(1)->m_fCollisionFriction);
}

// An index outside the table names the default attribute, and a write through it changes the default.
TEST_F(SurfaceTable, IndexesOutsideTheTableNameTheDefaultAttribute)
{
    m_world->AddSurfaceAttribute();
    KQ::SurfaceAttribute* pDefault = m_world->GetDefaultSurfaceAttribute();
    EXPECT_EQ(pDefault, m_world->GetSurfaceAttribute(-1));
    // With one entry, 1 equals the count and is the first index outside.
    EXPECT_EQ(pDefault, m_world->GetSurfaceAttribute(1));
    EXPECT_NE(pDefault, m_world->GetSurfaceAttribute(0));
    m_world->GetSurfaceAttribute(5)->m_fRestitution = 0.9f;
    EXPECT_EQ(0.9f, pDefault->m_fRestitution);
    SurfaceAttribute given = Attribute(7, 0.2f, 1, 1, nullptr);
    // The new values are copied into the same record, so pDefault stays valid and sees them.
    m_world->SetDefaultSurfaceAttribute(&given);
    EXPECT_TRUE(Same(given, *pDefault));
    m_world->SetDefaultSurfaceAttribute(nullptr);
    EXPECT_TRUE(Same(k_defaults, *pDefault));
    // Finalise and Initialise empty the table and reset the default.
    m_world->GetSurfaceAttribute(-1)->m_fRestitution = 0.1f;
    // The default's restitution was just set to 0.1, so the final comparison passes only if it was
    // really reset.
    m_world->Finalise();
    m_world->Initialise();
    EXPECT_EQ(0, m_world->GetNumSurfaceAttributes());
    EXPECT_EQ(8, m_world->m_surfaceAttributeArray.GetCapacity());
    EXPECT_TRUE(Same(k_defaults, *m_world->GetDefaultSurfaceAttribute()));
}

TEST_F(SurfaceTable, ATableThatCannotGrowAddsNothing)
{
    for (int i = 0; i < 8; ++i)
        m_world->AddSurfaceAttribute();
    {
        // With no successes granted, the very first allocation is refused. The table is full at 8,
        // so the add needs one.
        KQTest::RefusedBlocks refusals(0);
        EXPECT_EQ(-1, m_world->AddSurfaceAttribute());
    }
    EXPECT_EQ(8, m_world->GetNumSurfaceAttributes());
    // The -1 of a failed add can be used as an index: it names the default attribute.
    EXPECT_EQ(m_world->GetDefaultSurfaceAttribute(), m_world->GetSurfaceAttribute(-1));
}
} // namespace
