// The flat surface attributes: the table by index with the default attribute behind every index outside it, the
// friction and restitution rules, removal renumbering, and the mesh polygon's attribute checked against the table.
#include "flat/FlatWorldChecks.h"
#include "kq/collision/CollisionObjectAABBMesh.h"
#include <math.h>

namespace
{
using FlatTest::FlatWorldTest;
using KQ::SurfaceAttribute;

// Reaches the default through the class and not through the flat calls, so the tests can see which
// object a flat setter changed. It needs a world in pPhysics.
const SurfaceAttribute& DefaultAttribute()
{
    return *pPhysics->GetDefaultSurfaceAttribute();
}
} // namespace

TEST_F(FlatWorldTest, AddedAttributesAreNumberedFromZeroWithTheDefaults)
{
    // The numbering from zero relies on this: the fixture's world starts with an empty table, and
    // each new index equals the count before the add.
    EXPECT_EQ(0, PhysicsGetNumSurfaceAttributes());
    for (int i = 0; i < 10; ++i)                // past the first room of eight
        EXPECT_EQ(i, PhysicsAddSurfaceAttribute());
    EXPECT_EQ(10, PhysicsGetNumSurfaceAttributes());
    EXPECT_EQ(1.0f, SurfaceAttributeGetCollisionFriction(9));
    EXPECT_EQ(0.5f, SurfaceAttributeGetRestitution(9));
    EXPECT_EQ(nullptr, SurfaceAttributeGetUserData(9));
}

// With an empty table every index names the default attribute: a change through index 0 reads back at index 7.
TEST_F(FlatWorldTest, AnIndexOutsideTheTableNamesTheDefaultAttribute)
{
    // Nothing has been added yet, so 0 is as much outside the table as 7 is.
    SurfaceAttributeSetCollisionFriction(0, 0.3f);
    EXPECT_EQ(0.3f, SurfaceAttributeGetCollisionFriction(7));
    EXPECT_EQ(0.3f, DefaultAttribute().m_fCollisionFriction);

    // From here 0 and 1 are real entries, which makes -1 and 2 the nearest indices outside on
    // either side.
    ASSERT_EQ(0, PhysicsAddSurfaceAttribute());
    ASSERT_EQ(1, PhysicsAddSurfaceAttribute());
    int data = 0;
    for (int outside : { -1, 2, 1000 })
    {
        SCOPED_TRACE(outside);
        SurfaceAttributeSetUserData(outside, &data);
        EXPECT_EQ(&data, DefaultAttribute().m_pUserData);
        EXPECT_EQ(nullptr, SurfaceAttributeGetUserData(0));
        EXPECT_EQ(nullptr, SurfaceAttributeGetUserData(1));
        // Cleared again for the next index; otherwise the pointer left in the default would let
        // that round pass even if its own set did nothing.
        SurfaceAttributeSetUserData(outside, nullptr);
    }
    // The other direction: a write to a real entry must reach neither its neighbour nor the
    // default.
    SurfaceAttributeSetRestitution(1, 0.75f);
    EXPECT_EQ(0.75f, SurfaceAttributeGetRestitution(1));
    EXPECT_EQ(0.5f, SurfaceAttributeGetRestitution(0));
    EXPECT_EQ(0.5f, DefaultAttribute().m_fRestitution);
}

TEST_F(FlatWorldTest, FrictionIsStoredAsItsSizeAndRestitutionClampedToPlusMinusOne)
{
    ASSERT_EQ(0, PhysicsAddSurfaceAttribute());
    // One input goes to both setters, with the result expected from each: -2 is stored as friction
    // 2 and as restitution -1.
    struct Case { const char* pName; float fIn; float fFriction; float fRestitution; };
    const Case cases[] =
    {
        { "inside", 0.25f, 0.25f, 0.25f },
        { "negative", -2.0f, 2.0f, -1.0f },
        { "above one", 1.5f, 1.5f, 1.0f },
        { "minus zero", -0.0f, 0.0f, -0.0f },
        { "minus infinity", -INFINITY, INFINITY, -1.0f },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pName);
        SurfaceAttributeSetCollisionFriction(0, c.fIn);
        SurfaceAttributeSetRestitution(0, c.fIn);
        EXPECT_EQ(c.fFriction, SurfaceAttributeGetCollisionFriction(0));
        // -0.0f equals 0.0f, so the comparison above cannot see a sign left on zero; this can.
        EXPECT_FALSE(signbit(SurfaceAttributeGetCollisionFriction(0)));
        EXPECT_EQ(c.fRestitution, SurfaceAttributeGetRestitution(0));
        // Restitution keeps its sign, so minus zero has to come back as minus zero.
        EXPECT_EQ(signbit(c.fRestitution), signbit(SurfaceAttributeGetRestitution(0)));
    }
    SurfaceAttributeSetRestitution(0, NAN);     // fails both tests: kept
    // NaN compares unequal even to itself, so EXPECT_EQ could not be used.
    EXPECT_TRUE(isnan(SurfaceAttributeGetRestitution(0)));
}

// Later entries move down one place; out of range nothing moves.
TEST_F(FlatWorldTest, RemovingAnAttributeRenumbersTheLaterOnes)
{
    // Frictions 10, 11 and 12 mark the entries, so each can be recognised after it moves.
    for (int i = 0; i < 3; ++i)
    {
        ASSERT_EQ(i, PhysicsAddSurfaceAttribute());
        SurfaceAttributeSetCollisionFriction(i, 10.0f + i);
    }
    // With three entries, 3 is the first index past the end.
    PhysicsRemoveSurfaceAttribute(3);
    PhysicsRemoveSurfaceAttribute(-1);
    EXPECT_EQ(3, PhysicsGetNumSurfaceAttributes());
    // Entry 0 goes, so 11 moves from index 1 to 0 and 12 from 2 to 1.
    PhysicsRemoveSurfaceAttribute(0);
    EXPECT_EQ(2, PhysicsGetNumSurfaceAttributes());
    EXPECT_EQ(11.0f, SurfaceAttributeGetCollisionFriction(0));
    EXPECT_EQ(12.0f, SurfaceAttributeGetCollisionFriction(1));
    EXPECT_EQ(1.0f, SurfaceAttributeGetCollisionFriction(2));   // now outside: the default
}

// A polygon keeps an attribute the world's table holds, and any other becomes 0; without a world every one does.
TEST_F(FlatWorldTest, AMeshPolygonKeepsOnlyAnAttributeTheWorldKnows)
{
    struct Case { const char* pName; int nTable; int nAttribute; unsigned int nStored; bool bWorld; };
    const Case cases[] =
    {
        { "5 of 2", 2, 5, 0, true },
        { "5 of 6", 6, 5, 5, true },
        { "1 of 2, the last", 2, 1, 1, true },
        { "2 of 2, just outside", 2, 2, 0, true },
        { "-1", 6, -1, 0, true },
        { "no world", 6, 1, 0, false },
    };
    const int triangle[3] = { 0, 1, 2 };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pName);
        // The world and its table last through all the cases, so the table is grown or cut to the
        // size each case wants.
        while (PhysicsGetNumSurfaceAttributes() < c.nTable)
            PhysicsAddSurfaceAttribute();
        // Index 0 is there as long as the count is above nTable, since the later entries move
        // down.
        while (PhysicsGetNumSurfaceAttributes() > c.nTable)
            PhysicsRemoveSurfaceAttribute(0);
        KQTest::Held<KQ::CollisionObjectAABBMesh> mesh(CollisionObjectAABBMeshCreateNew());
        ASSERT_TRUE(mesh);
        CollisionObjectAABBMeshInitialise(mesh.Get(), 3, 1, 3);
        CollisionObjectAABBMeshAddVertex(mesh.Get(), 0, 0, 0);
        CollisionObjectAABBMeshAddVertex(mesh.Get(), 0, 0, 1);
        CollisionObjectAABBMeshAddVertex(mesh.Get(), 1, 0, 0);
        // Kept so that the world can be put back: the next case and the fixture still need it.
        KQ::Physics* const pWorld = pPhysics;
        if (!c.bWorld)
            pPhysics = nullptr;
        CollisionObjectAABBMeshAddPolygon(mesh.Get(), 3, triangle, c.nAttribute);
        // Restored before the ASSERT below, which would otherwise leave the test on failure with
        // no world in pPhysics.
        pPhysics = pWorld;
        // Also guards the next line, which reads the polygon at the start of the data.
        ASSERT_EQ(1, mesh->pData->nNumPolygons);
        EXPECT_EQ(c.nStored, KQ::CollisionObjectAABBMesh::Polygon::GetAttribute(mesh->pData->anPolygonData.GetData()));
    }
}
