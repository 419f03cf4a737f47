// Boxes: fitting, carrying by a frame against the eight carried corners, overlap and containment at the boundary.
#include "support/Near.h"
#include "kq/maths/EulerAngles.h"
#include <random>

// The points are deliberately not a low and a high corner: the first has the larger x and the
// smaller y, so the fit has to order each axis by itself. On x, 3 and 1 give centre 2 and half
// extent 1; on z, 2 and 2 give half extent 0. These values are exact in floats, hence the zero
// tolerance.
TEST(AABB, FitsTwoPoints)
{
    KQ::AABB box;
    box.InitialiseToFit2Points(KQ::Vec3(3, -1, 2), KQ::Vec3(1, 1, 2));
    EXPECT_TRUE(KQTest::Vec3Near(KQ::Vec3(2, 0, 2), box.m_v3Centre, 0.0f));
    EXPECT_TRUE(KQTest::Vec3Near(KQ::Vec3(1, 1, 0), box.m_v3HalfExtent, 0.0f));

    // Coincident points are valid input and give a box of no size.
    box.InitialiseToFit2Points(KQ::Vec3(5, 6, 7), KQ::Vec3(5, 6, 7));
    EXPECT_TRUE(KQTest::Vec3Near(KQ::k_v3Zero, box.m_v3HalfExtent, 0.0f));
}

TEST(AABB, QuarterTurnAboutZSwapsTheXAndYExtents)
{
    KQ::MFrame frame;
    // The rounded half pi leaves a tiny cosine, so the extents below are compared within 1e-6
    // rather than exactly.
    frame.m_m33Rotation.Initialise(KQ::k_v3UnitZ, 0.5f * 3.14159265f);
    frame.m_v3Translation = KQ::Vec3(10, 0, 0);
    const KQ::AABB carried = KQ::AABB(KQ::Vec3(1, 0, 0), KQ::Vec3(1, 2, 3)) * frame;
    EXPECT_TRUE(KQTest::Vec3Near(KQ::Vec3(2, 1, 3), carried.m_v3HalfExtent, 1.0e-6f));
    // The centre must match the same point carried by the frame bit for bit.
    EXPECT_TRUE(KQTest::Vec3Near(KQ::Vec3(1, 0, 0) * frame, carried.m_v3Centre, 0.0f));
}

// The carried box is exactly the box around the eight carried corners.
TEST(AABB, CarriedBoxIsTheBoxAroundTheCarriedCorners)
{
    // A fixed seed repeats the same trials from run to run.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    for (int trial = 0; trial < 200; ++trial)
    {
        const KQ::AABB box(KQ::Vec3(unit(random), unit(random), unit(random)) * 5.0f,
                           KQ::Vec3(fabsf(unit(random)), fabsf(unit(random)), fabsf(unit(random))) * 3.0f);
        KQ::MFrame frame;
        frame.m_m33Rotation.Initialise(KQ::EulerAngles(unit(random) * 3.0f, unit(random) * 3.0f, unit(random) * 3.0f));
        frame.m_v3Translation = KQ::Vec3(unit(random), unit(random), unit(random)) * 10.0f;
        const KQ::AABB carried = box * frame;
        // The bounds start inside out, so the first corner replaces both.
        KQ::Vec3 lo(1e30f, 1e30f, 1e30f), hi(-1e30f, -1e30f, -1e30f);
        for (int corner = 0; corner < 8; ++corner)
        {
            // Bits 0, 1 and 2 of the corner number pick the side on x, y and z: corner 5 gives
            // (+1, -1, +1).
            const KQ::Vec3 sign(corner & 1 ? 1.0f : -1.0f, corner & 2 ? 1.0f : -1.0f, corner & 4 ? 1.0f : -1.0f);
            const KQ::Vec3 p = KQ::Vec3(box.m_v3Centre.x + sign.x * box.m_v3HalfExtent.x,
                                        box.m_v3Centre.y + sign.y * box.m_v3HalfExtent.y,
                                        box.m_v3Centre.z + sign.z * box.m_v3HalfExtent.z) * frame;
            for (int i = 0; i < 3; ++i)
            {
                lo[i] = fminf(lo[i], p[i]);
                hi[i] = fmaxf(hi[i], p[i]);
            }
        }
        // The tolerance covers rounding, since the corners are carried and reduced separately.
        EXPECT_TRUE(KQTest::Vec3Near((hi - lo) * 0.5f, carried.m_v3HalfExtent, 1.0e-4f));
        EXPECT_TRUE(KQTest::Vec3Near((hi + lo) * 0.5f, carried.m_v3Centre, 1.0e-4f));
        EXPECT_EQ(0.0f, carried.m_v3Centre.w);
        EXPECT_EQ(0.0f, carried.m_v3HalfExtent.w);
    }
}

// Both boxes have half extents of 1, so they meet while the centres differ by at most 2 on every
// axis; one axis beyond that, such as y at -2.5, separates them.
struct OverlapCase { const char* pName; KQ::Vec3 v3CentreB; bool bOverlap; };
const OverlapCase k_overlapCases[] =
{
    { "same centre",          { 0, 0, 0 },       true },
    { "touching on x",        { 2, 0, 0 },       true },
    { "just apart on x",      { 2.0001f, 0, 0 }, false },
    { "touching on z only",   { 1, 1, -2 },      true },
    { "apart on y only",      { 0, -2.5f, 0 },   false },
    { "touching at a corner", { 2, 2, 2 },       true },
};

TEST(AABB, BoxesThatTouchOverlap)
{
    const KQ::AABB a(KQ::k_v3Zero, KQ::Vec3(1, 1, 1));
    for (const OverlapCase& c : k_overlapCases)
    {
        SCOPED_TRACE(c.pName);
        const KQ::AABB b(c.v3CentreB, KQ::Vec3(1, 1, 1));
        EXPECT_EQ(c.bOverlap, a.Intersects(b));
        // The answer must not depend on which box asks.
        EXPECT_EQ(c.bOverlap, b.Intersects(a));
    }
}

TEST(AABB, ContainsPointsOnItsFaces)
{
    // The box spans 0 to 2 on x, -1 to 3 on y and -2 to 4 on z, so the second and third points are
    // opposite corners, and the last two miss by 0.001 on a single axis.
    const KQ::AABB box(KQ::Vec3(1, 1, 1), KQ::Vec3(1, 2, 3));
    EXPECT_TRUE(box.ContainsPoint(KQ::Vec3(1, 1, 1)));
    EXPECT_TRUE(box.ContainsPoint(KQ::Vec3(2, 3, 4)));
    EXPECT_TRUE(box.ContainsPoint(KQ::Vec3(0, -1, -2)));
    EXPECT_FALSE(box.ContainsPoint(KQ::Vec3(2.001f, 1, 1)));
    EXPECT_FALSE(box.ContainsPoint(KQ::Vec3(1, 1, -2.001f)));
}
