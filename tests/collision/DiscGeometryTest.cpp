// The disc geometry at one pose: the diameter against a segment, a disc against a solid cylinder and two crossing
// discs, on cases worked out by hand.
#include "kq/collision/DiscGeometry.h"
#include "collision/DiscAgainstCylinder.h"
#include "support/Near.h"
#include <gtest/gtest.h>

namespace
{
using KQ::Vec3;

constexpr float k_fTolerance = 1.0e-5f;
const Vec3 k_v3Unset(7.0f, 7.0f, 7.0f);

// The upright cylinder the disc tests run against: caps at y = ±1, radius 1.
const Vec3 k_v3B0(0.0f, -1.0f, 0.0f);
const Vec3 k_v3B1(0.0f, 1.0f, 0.0f);
const Vec3 k_v3Up(0.0f, 1.0f, 0.0f);
} // namespace

TEST(FindClosestPointsOnDiameterAndLine, FindsWhereTheDiameterPassesTheSegment)
{
    struct DiameterCase
    {
        const char* pName;
        Vec3 v3B0, v3B1;
        bool bResult, bOnDiameter;
        Vec3 v3OnDiameter, v3OnLine;
    };
    // The diameter runs from (-1, 0, 0) to (1, 0, 0).
    const DiameterCase cases[] =
    {
        { "across, above the middle", { 0.5f, -1, 1 }, { 0.5f, 1, 1 }, true, true, { 0.5f, 0, 0 }, { 0.5f, 0, 1 } },
        { "beyond the rim: clamped", { 2, -1, 1 }, { 2, 1, 1 }, true, true, { 1, 0, 0 }, { 2, 0, 1 } },
        { "foot before the segment", { 0.5f, 1, 1 }, { 0.5f, 3, 1 }, false, true, { 0.5f, 0, 0 }, k_v3Unset },
        { "parallel to the diameter", { -1, 0, 1 }, { 1, 0, 1 }, false, false, k_v3Unset, k_v3Unset },
    };
    for (const DiameterCase& c : cases)
    {
        SCOPED_TRACE(c.pName);
        Vec3 onDiameter = k_v3Unset, onLine = k_v3Unset;
        EXPECT_EQ(c.bResult, KQ::FindClosestPointsOnDiameterAndLine(Vec3(), Vec3(1, 0, 0), c.v3B0, c.v3B1, onDiameter,
                                                                    onLine));
        EXPECT_TRUE(KQTest::Vec3Near(c.v3OnDiameter, onDiameter, k_fTolerance));
        EXPECT_TRUE(KQTest::Vec3Near(c.v3OnLine, onLine, k_fTolerance));
    }
    // A segment shorter than 0.01 against a long diameter: only the diameter's point is written.
    Vec3 onDiameter = k_v3Unset, onLine = k_v3Unset;
    EXPECT_FALSE(KQ::FindClosestPointsOnDiameterAndLine(Vec3(), Vec3(1000, 0, 0), Vec3(0.5f, -0.0025f, 1),
                                                        Vec3(0.5f, 0.0025f, 1), onDiameter, onLine));
    EXPECT_TRUE(KQTest::Vec3Near(Vec3(0.5f, 0, 0), onDiameter, 1.0e-3f));
    EXPECT_EQ(7.0f, onLine.x);
}

TEST(TestDiscAgainstCylinder, GivesTheDeepestPointOfTheDiameterAimedAtTheAxis)
{
    // A disc in the plane z = 0 whose rim reaches 0.3 into the side.
    Vec3 position, normal;
    const float depth = KQ::TestDiscAgainstCylinder(Vec3(0, 0, 1), Vec3(1.5f, 0, 0), 0.8f, k_v3Up, k_v3B0, k_v3B1,
                                                    1.0f, position, normal);
    EXPECT_NEAR(0.3f, depth, k_fTolerance);
    EXPECT_TRUE(KQTest::Vec3Near(Vec3(0.7f, 0, 0), position, k_fTolerance));
    EXPECT_TRUE(KQTest::Vec3Near(Vec3(1, 0, 0), normal, k_fTolerance));
}

TEST(TestDiscAgainstCylinder, ReturnsZeroWithoutWritingForAPointOnTheSurface)
{
    Vec3 position = k_v3Unset, normal = k_v3Unset;
    bool wrote = true;
    EXPECT_EQ(0.0f, KQ::TestDiscAgainstCylinder(Vec3(0, 0, 1), Vec3(1.5f, 0, 0), 0.5f, k_v3Up, k_v3B0, k_v3B1, 1.0f,
                                                position, normal, wrote));
    EXPECT_FALSE(wrote);
    EXPECT_EQ(7.0f, position.x);
    EXPECT_EQ(7.0f, normal.x);
}

// Where the diameter point lies less deep past a cap than inside the side, the cap's normal and depth replace the
// side's. The cases were found by search; the checks are geometric.
TEST(TestDiscAgainstCylinder, TakesTheCapThePointLiesLessDeepPast)
{
    struct CapCase
    {
        const char* pName;
        Vec3 v3Normal, v3Centre;
        float fRadius;
        bool bAtB1;
    };
    const CapCase cases[] =
    {
        { "the cap at b1", { 0.3f, -0.1f, 1 }, { -0.8f, 1, 0.6f }, 1.2f, true },
        { "the cap at b0", { -0.6f, 0.1f, 0.8f }, { 0.3f, -0.8f, 0.5f }, 0.6f, false },
    };
    for (const CapCase& c : cases)
    {
        SCOPED_TRACE(c.pName);
        Vec3 position, normal;
        bool wrote;
        const float depth = KQ::TestDiscAgainstCylinder(KQ::GetNormalised(c.v3Normal), c.v3Centre, c.fRadius, k_v3Up,
                                                        k_v3B0, k_v3B1, 1.0f, position, normal, wrote);
        ASSERT_TRUE(wrote);
        EXPECT_TRUE(KQTest::Vec3Near(c.bAtB1 ? k_v3Up : -k_v3Up, normal, k_fTolerance));
        EXPECT_NEAR(c.bAtB1 ? 1.0f - position.y : position.y + 1.0f, depth, k_fTolerance);
        EXPECT_GT(depth, 0.0f);
        EXPECT_LT(position.x * position.x + position.z * position.z, 1.0f);   // within the side
        EXPECT_NEAR(0.0f, KQ::Dot(position - c.v3Centre, KQ::GetNormalised(c.v3Normal)), k_fTolerance);   // on the disc
    }
}

TEST(TestDiscAgainstCylinder, ReportsNoContactAwayFromTheCylinder)
{
    Vec3 position = k_v3Unset, normal = k_v3Unset;
    // Its rim falls short of the side.
    EXPECT_EQ(-1.0f, KQ::TestDiscAgainstCylinder(Vec3(0, 0, 1), Vec3(2.5f, 0, 0), 0.8f, k_v3Up, k_v3B0, k_v3B1, 1.0f,
                                                 position, normal));
    // Centred on the axis: no direction to aim the diameter.
    EXPECT_EQ(-1.0f, KQ::TestDiscAgainstCylinder(Vec3(1, 0, 0), Vec3(0, 3, 0), 0.8f, k_v3Up, k_v3B0, k_v3B1, 1.0f,
                                                 position, normal));
    // Its rim cuts into the side, but its solid lies on the far side of the disc from the cylinder.
    EXPECT_EQ(-1.0f, KQ::TestDiscAgainstCylinder(KQ::GetNormalised(Vec3(-0.5f, 0, 1)), Vec3(1.5f, 0, 0), 0.8f, k_v3Up,
                                                 k_v3B0, k_v3B1, 1.0f, position, normal));
    EXPECT_EQ(7.0f, position.x);
    EXPECT_EQ(7.0f, normal.x);
}

// Disc A in the plane z = 0 (its solid above), disc B in the plane y = 0.2 (its solid at smaller y): they meet along
// the line y = 0.2, z = 0. A's deepest point past B's plane is 1.2 deep, B's past A's 0.7: B's wins, with A's normal.
TEST(TestDiscAgainstDisc, TakesTheShallowerOfTheTwoDeepestPoints)
{
    Vec3 position, normal;
    const float depth = KQ::TestDiscAgainstDisc(Vec3(0, 0, 1), Vec3(), 1.0f, Vec3(0, -1, 0), Vec3(0, 0.2f, -0.3f), 1.0f,
                                                position, normal);
    EXPECT_NEAR(0.7f, depth, k_fTolerance);
    EXPECT_TRUE(KQTest::Vec3Near(Vec3(0, 0.2f, 0.7f), position, k_fTolerance));
    EXPECT_TRUE(KQTest::Vec3Near(Vec3(0, 0, 1), normal, k_fTolerance));
    // Exchanged, the same point is A's, with B's normal turned round.
    const float swapped = KQ::TestDiscAgainstDisc(Vec3(0, -1, 0), Vec3(0, 0.2f, -0.3f), 1.0f, Vec3(0, 0, 1), Vec3(), 1.0f,
                                                  position, normal);
    EXPECT_NEAR(0.7f, swapped, k_fTolerance);
    EXPECT_TRUE(KQTest::Vec3Near(Vec3(0, 0.2f, 0.7f), position, k_fTolerance));
    EXPECT_TRUE(KQTest::Vec3Near(Vec3(0, 0, -1), normal, k_fTolerance));
}

// A's point, kept within B's cylinder: discs at 120° whose lines leave the other's cylinder through its side.
TEST(TestDiscAgainstDisc, KeepsTheDeepestPointWithinTheOtherCylinder)
{
    const Vec3 normalA(0, 0, 1);
    const Vec3 normalB(0, -0.8660254f, -0.5f);
    const Vec3 centreB(0, 0.5f, -0.2f);
    Vec3 position, normal;
    const float depth = KQ::TestDiscAgainstDisc(normalA, Vec3(), 1.0f, normalB, centreB, 0.6f, position, normal);
    ASSERT_GE(depth, 0.0f);
    // The winner's point lies on its own disc, within the other's cylinder, depth past the other's plane.
    const bool aWins = KQTest::Vec3Near(-normalB, normal, k_fTolerance);
    const Vec3& ownNormal = aWins ? normalA : normalB;
    const Vec3& ownCentre = aWins ? Vec3() : centreB;
    const Vec3& otherNormal = aWins ? normalB : normalA;
    const Vec3& otherCentre = aWins ? centreB : Vec3();
    const float otherRadius = aWins ? 0.6f : 1.0f;
    EXPECT_NEAR(0.0f, KQ::Dot(position - ownCentre, ownNormal), k_fTolerance);
    EXPECT_NEAR(depth, KQ::Dot(position - otherCentre, otherNormal), k_fTolerance);
    const Vec3 offset = position - otherCentre;
    EXPECT_LE((offset - otherNormal * KQ::Dot(offset, otherNormal)).GetMagnitude(), otherRadius + k_fTolerance);
}

TEST(TestDiscAgainstDisc, ReportsNothingForFacingDiscsOrChordsThatOnlyTouch)
{
    Vec3 position = k_v3Unset, normal = k_v3Unset;
    // Normals with a dot product above 0.1.
    EXPECT_EQ(-1.0f, KQ::TestDiscAgainstDisc(Vec3(0, 0, 1), Vec3(), 1.0f, KQ::GetNormalised(Vec3(0, 1, 0.2f)),
                                             Vec3(0, 0.2f, 0), 1.0f, position, normal));
    // The chords on y = 0, z = 0 are [-1, 1] and [1, 3]: end to end.
    EXPECT_EQ(-1.0f, KQ::TestDiscAgainstDisc(Vec3(0, 0, 1), Vec3(), 1.0f, Vec3(0, -1, 0), Vec3(2, 0, 0), 1.0f, position,
                                             normal));
    // The line where the planes meet misses disc B.
    EXPECT_EQ(-1.0f, KQ::TestDiscAgainstDisc(Vec3(0, 0, 1), Vec3(), 1.0f, Vec3(0, -1, 0), Vec3(0, 0.2f, -2), 1.0f,
                                             position, normal));
    EXPECT_EQ(7.0f, position.x);
    EXPECT_EQ(7.0f, normal.x);
}
