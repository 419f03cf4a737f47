// The cells of the sphere, capsule and convex tests against faces, through the dispatch: compound against compound
// in both orders of the compounds (so that each cell and its swapped twin run), and compound against a real mesh in
// both orders.
#include "kq/collision/CollisionObjectCombo.h"
#include "kq/collision/NarrowPhase.h"
#include "collision/CachedMesh.h"
#include "collision/ContactRecorder.h"
#include "support/KQTest.h"
#include "support/Near.h"
#include <gtest/gtest.h>

namespace
{
using KQ::CollisionObjectCombo;
using KQ::Vec3;
using KQTest::ContactRecorder;

constexpr float k_fTolerance = 1.0e-5f;
const Vec3 k_up(0, 1, 0);

// A quarter turn about y (x goes to −z, z to x), under which a box about the origin looks the same.
KQ::MFrame TurnY(const Vec3& t)
{
    return KQ::MFrame(KQ::Mat33(Vec3(0, 0, -1), Vec3(0, 1, 0), Vec3(1, 0, 0)), t);
}

void HalfSphere(CollisionObjectCombo& combo) { combo.InitialiseAsASphere(Vec3(), 0.5f); }
void ThinCapsule(CollisionObjectCombo& combo) { combo.InitialiseAsACapsule(Vec3(-0.3f, 0, 0), Vec3(0.45f, 0, 0), 0.1f); }
void UnitBox(CollisionObjectCombo& combo) { combo.InitialiseAsABox(1.0f, 1.0f, 1.0f); }
void WideBox(CollisionObjectCombo& combo) { combo.InitialiseAsABox(4.0f, 1.0f, 4.0f); }

// Compound 1 placed in compound 2's space by the frames; every contact of the first order must have the normal
// given, and the second order must give the same contacts seen from compound 1's space.
struct Scene
{
    const char* pName;
    void (*pfnFirst)(CollisionObjectCombo&);
    void (*pfnSecond)(CollisionObjectCombo&);
    Vec3 v3Start, v3End;
    int nCount;
    Vec3 v3Normal;
    float fTime, fDepth;
};

const Scene k_scenes[] =
{
    { "sphere resting on a box", HalfSphere, UnitBox, { 0.1f, 0.9f, -0.2f }, { 0.1f, 0.9f, -0.2f }, 1, k_up,
      0.0f, 0.1f },
    { "sphere falling onto a box", HalfSphere, UnitBox, { 0, 2, 0 }, { 0, 0, 0 }, 1, k_up, 0.5f, 0.0f },
    { "capsule lying on a box", ThinCapsule, UnitBox, { 0, 0.55f, 0 }, { 0, 0.55f, 0 }, 2, k_up, 0.0f, 0.05f },
    // Box against box is one cell: the second order runs the same test with the boxes' parts exchanged, which
    // finds the same four corners from the other side.
    { "box sunk into a wide box", UnitBox, WideBox, { 0.3f, 0.99f, -0.2f }, { 0.3f, 0.99f, -0.2f }, 4, k_up,
      0.0f, 0.01f },
};

TEST(FaceTestDispatch, EveryCellGivesTheSameContactsInBothOrdersOfTheCompounds)
{
    for (const Scene& scene : k_scenes)
    {
        SCOPED_TRACE(scene.pName);
        CollisionObjectCombo first, second;
        scene.pfnFirst(first);
        scene.pfnSecond(second);
        const KQ::MFrame start = TurnY(scene.v3Start);
        const KQ::MFrame end = TurnY(scene.v3End);
        ContactRecorder forward, backward;
        KQ::TestMovementForCollisionScaled(1.0f, first, start, end, second, nullptr, ContactRecorder::CallBack,
                                           &forward);
        KQ::TestMovementForCollisionScaled(1.0f, second, start.GetInverse(), end.GetInverse(), first, nullptr,
                                           ContactRecorder::CallBack, &backward);
        ASSERT_EQ(scene.nCount, forward.m_nCount);
        ASSERT_EQ(scene.nCount, backward.m_nCount);
        for (int i = 0; i < scene.nCount; ++i)
        {
            SCOPED_TRACE(i);
            const KQ::Collision& f = forward[i];
            const KQ::Collision& b = backward[i];
            EXPECT_EQ(KQ::COLLISION_TYPE_SHAPE, f.nFlags);
            EXPECT_EQ(first.GetCollisionObject(0), f.pCollisionObjectA);
            EXPECT_EQ(second.GetCollisionObject(0), f.pCollisionObjectB);
            EXPECT_TRUE(KQTest::Vec3Near(scene.v3Normal, f.v3Normal, k_fTolerance));
            EXPECT_NEAR(scene.fTime, f.fTime, k_fTolerance);
            EXPECT_NEAR(scene.fDepth, f.fIntersectingDepth, k_fTolerance);
            EXPECT_EQ(second.GetCollisionObject(0), b.pCollisionObjectA);
            EXPECT_EQ(first.GetCollisionObject(0), b.pCollisionObjectB);
            EXPECT_TRUE(KQTest::Vec3Near(f.v3Position, b.v3Position * start, k_fTolerance));
            EXPECT_TRUE(KQTest::Vec3Near(-f.v3Normal, b.v3Normal * start.m_m33Rotation, k_fTolerance));
            EXPECT_EQ(f.fTime, b.fTime);
            EXPECT_EQ(f.fIntersectingDepth, b.fIntersectingDepth);
            EXPECT_EQ(0u, f.nAttributeA + f.nAttributeB + b.nAttributeA + b.nAttributeB);
        }
    }
}

// A floor of two triangles from −10 to 10 at y = 0 and each round or convex compound sunk a little into it over the
// middle of one triangle. The round shapes touch at the foot of their centres, the box at its corners below the
// floor.
struct FloorScene
{
    const char* pName;
    void (*pfnCompound)(CollisionObjectCombo&);
    Vec3 v3Place;
    int nCount;
    float fDepth;
    float fHeight;          // of the contact positions
};

const FloorScene k_floorScenes[] =
{
    { "sphere", HalfSphere, { 3, 0.4f, 4 }, 1, 0.1f, 0.0f },
    { "capsule", ThinCapsule, { 3, 0.05f, 4 }, 2, 0.05f, 0.0f },
    { "box", UnitBox, { 3, 0.49f, 4 }, 4, 0.01f, -0.01f },
};

constexpr unsigned int k_nFloorAttribute = 9;

TEST(FaceTestDispatch, EveryPolygonEntryTouchesAMeshFloorInBothOrders)
{
    KQTest::CachedMesh floor;
    ASSERT_NO_FATAL_FAILURE(floor.Initialise());
    floor.AddSquare(10, k_nFloorAttribute);
    floor.Finish();
    for (const FloorScene& scene : k_floorScenes)
    {
        SCOPED_TRACE(scene.pName);
        CollisionObjectCombo compound;
        scene.pfnCompound(compound);
        const KQ::MFrame place = TurnY(scene.v3Place);
        ContactRecorder forward, backward;
        KQ::TestMovementForCollisionScaled(floor.m_pCache, 1.0f, compound, place, place, *floor.m_pMesh,
                                           ContactRecorder::CallBack, &forward, nullptr, false);
        KQ::TestMovementForCollisionScaled(floor.m_pCache, 1.0f, *floor.m_pMesh, place.GetInverse(),
                                           place.GetInverse(), compound, nullptr, ContactRecorder::CallBack,
                                           &backward);
        ASSERT_EQ(scene.nCount, forward.m_nCount);
        ASSERT_EQ(scene.nCount, backward.m_nCount);
        for (int i = 0; i < scene.nCount; ++i)
        {
            SCOPED_TRACE(i);
            const KQ::Collision& f = forward[i];
            const KQ::Collision& r = backward[i];
            EXPECT_TRUE(KQTest::Vec3Near(k_up, f.v3Normal, k_fTolerance));
            EXPECT_NEAR(scene.fHeight, f.v3Position.y, k_fTolerance);
            EXPECT_NEAR(scene.fDepth, f.fIntersectingDepth, k_fTolerance);
            EXPECT_EQ(compound.GetCollisionObject(0), f.pCollisionObjectA);
            EXPECT_EQ(floor.m_pMesh, f.pCollisionObjectB);
            EXPECT_EQ(0u, f.nAttributeA);
            EXPECT_EQ(k_nFloorAttribute, f.nAttributeB);
            EXPECT_EQ(floor.m_pMesh, r.pCollisionObjectA);
            EXPECT_EQ(compound.GetCollisionObject(0), r.pCollisionObjectB);
            EXPECT_EQ(k_nFloorAttribute, r.nAttributeA);
            EXPECT_EQ(0u, r.nAttributeB);
            EXPECT_TRUE(KQTest::Vec3Near(f.v3Position, r.v3Position * place, k_fTolerance));
            EXPECT_TRUE(KQTest::Vec3Near(-f.v3Normal, r.v3Normal * place.m_m33Rotation, k_fTolerance));
        }
        EXPECT_EQ(0, floor.m_pCache->acPolygonBuffer.GetCount());
    }
}
// Once the shapes, the mesh and the cache are set up, no test against faces takes a block, static or swept.
TEST(FaceTestDispatch, NoTestAgainstFacesTakesABlock)
{
    KQTest::CachedMesh floor;
    ASSERT_NO_FATAL_FAILURE(floor.Initialise());
    floor.AddPolygon({ Vec3(-10, 0, -10), Vec3(10, 0, -10), Vec3(-10, 0, 10) }, k_nFloorAttribute);
    floor.Finish();
    CollisionObjectCombo shapes[4];
    HalfSphere(shapes[0]);
    ThinCapsule(shapes[1]);
    UnitBox(shapes[2]);
    WideBox(shapes[3]);
    const KQ::MFrame start = TurnY(Vec3(0.2f, 1.0f, 0.1f));
    const KQ::MFrame end = TurnY(Vec3(0.3f, 0.3f, 0.1f));
    ContactRecorder recorder;
    const int before = KQTest::GetAllocCount();
    for (CollisionObjectCombo& shape : shapes)
    {
        KQ::TestMovementForCollisionScaled(1.0f, shape, start, end, shapes[3], nullptr, ContactRecorder::CallBack,
                                           &recorder);
        KQ::TestMovementForCollisionScaled(1.0f, shapes[3], start, end, shape, nullptr, ContactRecorder::CallBack,
                                           &recorder);
        KQ::TestMovementForCollisionScaled(floor.m_pCache, 1.0f, shape, start, end, *floor.m_pMesh,
                                           ContactRecorder::CallBack, &recorder, nullptr, false);
    }
    EXPECT_EQ(before, KQTest::GetAllocCount());
    EXPECT_GT(recorder.m_nCount, 8);
}
} // namespace
