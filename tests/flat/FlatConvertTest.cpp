// The forms every flat function shares: int booleans, degrees with the library's pi, plain vector results through
// gV3, boxes by full size (plain, cube, V3 through gV3, AABB through gAABB), oriented boxes built in gFRAME, and
// Euler angles out.
#include "flat/FlatConvert.h"
#include "flat/FlatTestValues.h"
#include <limits.h>

using FlatTest::Marked;
using FlatTest::BitsOf;
using FlatTest::SameBits;

TEST(FlatConvert, BooleansAreIntsThatComeBackAsZeroOrOne)
{
    for (int value : { 1, 2, -1, 0x10000, INT_MIN })
        EXPECT_TRUE(KQ::Flat::FromFlatBool(value)) << value;
    EXPECT_FALSE(KQ::Flat::FromFlatBool(0));
    EXPECT_EQ(1, KQ::Flat::ToFlatBool(true));
    EXPECT_EQ(0, KQ::Flat::ToFlatBool(false));
}

// radians = (degrees × pi) / 180 and degrees = (radians × 180) / pi, the product first, with pi the float below
// the nearest one. The table holds values where the other order rounds differently, so the order is checked.
TEST(FlatConvert, DegreesUseTheLibrarysPiWithTheProductFirst)
{
    EXPECT_EQ(0x40490FDAu, BitsOf(KQ::Flat::k_fDegreePI));
    const float pi = KQ::Flat::k_fDegreePI;
    int orderMatters = 0;
    for (float degrees : { 0.0f, 1.0f, 45.0f, 90.0f, 180.0f, -270.0f, 1e-3f, 7.0f, 33.3f, 12345.678f })
    {
        SCOPED_TRACE(degrees);
        volatile float product = degrees * pi;
        const float radians = product / 180.0f;
        EXPECT_EQ(BitsOf(radians), BitsOf(KQ::Flat::DegreesToRadians(degrees)));
        volatile float quotient = degrees / 180.0f;
        orderMatters += BitsOf(quotient * pi) != BitsOf(radians);

        volatile float back = radians * 180.0f;
        EXPECT_EQ(BitsOf(back / pi), BitsOf(KQ::Flat::RadiansToDegrees(radians)));
        EXPECT_NEAR(degrees, KQ::Flat::RadiansToDegrees(radians), 1e-6f * fabsf(degrees) + 1e-9f);
    }
    EXPECT_GT(orderMatters, 0);

    const KQ::EulerAngles angles = KQ::Flat::DegreesToRadians(90.0f, -45.0f, 7.0f);
    EXPECT_EQ(KQ::Flat::DegreesToRadians(90.0f), angles.x);
    EXPECT_EQ(KQ::Flat::DegreesToRadians(-45.0f), angles.y);
    EXPECT_EQ(KQ::Flat::DegreesToRadians(7.0f), angles.z);
}

TEST(FlatConvert, PlainVectorResultsPassWholeThroughTheScratchVector)
{
    float x = 0.0f, y = 0.0f, z = 0.0f;
    KQ::Flat::WritePlainVec3(Marked(1.0f, -2.0f, 3.5f), &x, &y, &z);
    EXPECT_TRUE(SameBits(Marked(1.0f, -2.0f, 3.5f), gV3));
    EXPECT_EQ(1.0f, x);
    EXPECT_EQ(-2.0f, y);
    EXPECT_EQ(3.5f, z);

    // The result pointers may point into the scratch vector itself.
    KQ::Flat::WritePlainVec3(KQ::Vec3(4.0f, 5.0f, 6.0f), &gV3.z, &gV3.x, &gV3.y);
    EXPECT_TRUE(SameBits(KQ::Vec3(5.0f, 6.0f, 4.0f), gV3));
}

TEST(FlatConvert, BoxesInAreHalvedAndPassThroughTheirRegisters)
{
    EXPECT_TRUE(SameBits(KQ::AABB(KQ::Vec3(1, 2, 3), KQ::Vec3(1, 2, 3)), KQ::Flat::PlainBox(1, 2, 3, 2, 4, 6)));
    EXPECT_TRUE(SameBits(KQ::AABB(KQ::Vec3(1, 2, 3), KQ::Vec3(1, 1, 1)), KQ::Flat::PlainCube(1, 2, 3, 2)));

    // V3 box: the size lands whole in gV3; the centre is copied whole; the half extent has fourth float 0.
    const KQ::Vec3 centre = Marked(1.0f, 2.0f, 3.0f);
    const KQ::Vec3 size = Marked(2.0f, 4.0f, 6.0f);
    gV3 = KQ::Vec3();
    EXPECT_TRUE(SameBits(KQ::AABB(centre, KQ::Vec3(1, 2, 3)), KQ::Flat::V3Box(&centre, &size)));
    EXPECT_TRUE(SameBits(size, gV3));
    gV3 = centre;                                       // a centre that is the scratch vector itself
    EXPECT_TRUE(SameBits(KQ::AABB(centre, KQ::Vec3(1, 2, 3)), KQ::Flat::V3Box(&gV3, &size)));
    EXPECT_TRUE(SameBits(KQ::AABB(centre, KQ::Vec3(1.5f, 1.5f, 1.5f)), KQ::Flat::V3Cube(&centre, 3.0f)));

    const KQ::AABB box = Marked(KQ::AABB(KQ::Vec3(1, 2, 3), KQ::Vec3(4, 5, 6)));
    const KQ::AABB& passed = KQ::Flat::PassThroughAABB(&box);
    EXPECT_EQ(&gAABB, &passed);
    EXPECT_TRUE(SameBits(box, gAABB));
    EXPECT_TRUE(SameBits(KQ::Vec3(8, 10, 12), KQ::Flat::FullSize(box)));
}

// gFRAME gets the rotation's nine elements (its fourth floats stay) and the position as translation.
TEST(FlatConvert, OrientedBoxesBuildTheirFrameInTheScratchFrame)
{
    const KQ::Mat33 rotation = KQ::EulerAngles(0.3f, -0.2f, 1.0f).GetAsMat33();
    gFRAME = Marked(KQ::MFrame(FlatTest::Rows(9, 9, 9, 9, 9, 9, 9, 9, 9), KQ::Vec3(9, 9, 9)));
    const KQ::MFrame& plain = KQ::Flat::PlainOrientation(4.0f, 5.0f, 6.0f, 0.3f, -0.2f, 1.0f);
    EXPECT_EQ(&gFRAME, &plain);
    EXPECT_TRUE(SameBits(KQ::MFrame(Marked(rotation), KQ::Vec3(4, 5, 6)), gFRAME));

    const KQ::Vec3 position = Marked(-1.0f, 0.5f, 2.0f);
    KQ::Flat::V3Orientation(&position, 0.3f, -0.2f, 1.0f);
    EXPECT_TRUE(SameBits(KQ::MFrame(Marked(rotation), position), gFRAME));
    gFRAME.m_v3Translation = position;                  // a position that lies in the frame being built
    KQ::Flat::V3Orientation(&gFRAME.m_v3Translation, 0.3f, -0.2f, 1.0f);
    EXPECT_TRUE(SameBits(KQ::MFrame(Marked(rotation), position), gFRAME));
}

TEST(FlatConvert, RotationsComeBackAsEulerAngles)
{
    const KQ::Mat33 rotation = KQ::EulerAngles(0.3f, 0.5f, 0.7f).GetAsMat33();
    float x = 0.0f, y = 0.0f, z = 0.0f;
    KQ::Flat::WriteEulerAngles(rotation, &x, &y, &z);
    EXPECT_NEAR(0.3f, x, 1e-5f);
    EXPECT_NEAR(0.5f, y, 1e-5f);
    EXPECT_NEAR(0.7f, z, 1e-5f);
    float dx = 0.0f, dy = 0.0f, dz = 0.0f;
    KQ::Flat::WriteEulerAnglesD(rotation, &dx, &dy, &dz);
    EXPECT_EQ(KQ::Flat::RadiansToDegrees(x), dx);
    EXPECT_EQ(KQ::Flat::RadiansToDegrees(y), dy);
    EXPECT_EQ(KQ::Flat::RadiansToDegrees(z), dz);
}
