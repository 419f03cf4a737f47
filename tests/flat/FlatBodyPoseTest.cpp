// Where a flat body is: its frames and their parts read whole, placement by frame (through the class, or direct),
// by position and by Euler angles in radians and degrees, directions and points carried into the world with the
// plain results passing gV3, and the current frame as an OpenGL matrix.
#include "flat/FlatBodyChecks.h"
#include "flat/FlatShapeChecks.h"
#include "kq/kqflat.h"

namespace
{
using FlatTest::Marked;
using FlatTest::Registers;
using FlatTest::SameBits;
using KQ::DynamicObject;
using KQ::MFrame;
using KQ::Vec3;

MFrame TurnedFrame(float ax, float ay, float az, const Vec3& translation)
{
    return MFrame(KQ::EulerAngles(ax, ay, az).GetAsMat33(), translation);
}

// A box body whose four frames, world centres and world box all differ and carry marked fourth floats, so that a
// getter that reads the wrong field, or drops a fourth float, shows.
class PlacedBody : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_body.InitialiseAsABox(KQ::AABB(Vec3(0.5f, 0.0f, 0.0f), Vec3(1.0f, 2.0f, 3.0f)));
        m_body.m_frame = Marked(TurnedFrame(0.3f, -0.7f, 1.1f, Vec3(1.0f, 2.0f, 3.0f)));
        m_body.m_nextFrame = Marked(TurnedFrame(-0.2f, 0.4f, 0.9f, Vec3(4.0f, 5.0f, 6.0f)));
        m_body.m_previousFrame = Marked(TurnedFrame(0.1f, 0.2f, 0.3f, Vec3(7.0f, 8.0f, 9.0f)));
        m_body.m_graphicsFrame = Marked(TurnedFrame(1.0f, 1.0f, 1.0f, Vec3(-1.0f, -2.0f, -3.0f)));
        m_body.m_v3CenterOfMass = Marked(11.0f, 12.0f, 13.0f);
        m_body.m_v3NextCenterOfMass = Marked(14.0f, 15.0f, 16.0f);
        m_body.m_worldAABB = Marked(KQ::AABB(Vec3(1, 1, 1), Vec3(2, 2, 2)));
    }

    DynamicObject m_body;
};
} // namespace

TEST_F(PlacedBody, FrameGettersGiveTheirFieldWhole)
{
    const Registers before = Registers::Mark();
    MFrame frame;
    DynamicObjectGetFrame(&m_body, &frame);
    EXPECT_TRUE(SameBits(m_body.m_frame, frame));
    DynamicObjectGetGraphicsFrame(&m_body, &frame);         // the current frame, not the drawing copy
    EXPECT_TRUE(SameBits(m_body.m_frame, frame));
    DynamicObjectGetNextFrame(&m_body, &frame);
    EXPECT_TRUE(SameBits(m_body.m_nextFrame, frame));
    DynamicObjectGetPreviousFrame(&m_body, &frame);
    EXPECT_TRUE(SameBits(m_body.m_previousFrame, frame));

    KQ::Mat33 rotation;
    DynamicObjectGetFrameRotation(&m_body, &rotation);
    EXPECT_TRUE(SameBits(m_body.m_frame.m_m33Rotation, rotation));
    DynamicObjectGetNextFrameRotation(&m_body, &rotation);
    EXPECT_TRUE(SameBits(m_body.m_nextFrame.m_m33Rotation, rotation));
    DynamicObjectGetFrameRotationTransposeAsInverse(&m_body, &rotation);
    EXPECT_TRUE(SameBits(m_body.m_frame.m_m33Rotation.GetTranspose(), rotation));   // fourth floats 0
    EXPECT_TRUE(FlatTest::FourthFloatsAre(0.0f, rotation));

    void (*const rows[6])(DynamicObject*, Vec3*) = {
        DynamicObjectGetFrameRotationV3X,     DynamicObjectGetFrameRotationV3Y,
        DynamicObjectGetFrameRotationV3Z,     DynamicObjectGetNextFrameRotationV3X,
        DynamicObjectGetNextFrameRotationV3Y, DynamicObjectGetNextFrameRotationV3Z,
    };
    for (int i = 0; i < 6; ++i)
    {
        SCOPED_TRACE(i);
        Vec3 row;
        rows[i](&m_body, &row);
        const MFrame& source = i < 3 ? m_body.m_frame : m_body.m_nextFrame;
        EXPECT_TRUE(SameBits(source.m_m33Rotation[i % 3], row));
    }

    Vec3 centre;
    DynamicObjectGetCenterOfMass(&m_body, &centre);
    EXPECT_TRUE(SameBits(m_body.m_v3CenterOfMass, centre));
    DynamicObjectGetNextCenterOfMass(&m_body, &centre);
    EXPECT_TRUE(SameBits(m_body.m_v3NextCenterOfMass, centre));
    KQ::AABB box;
    DynamicObjectGetWorldAABB(&m_body, &box);
    EXPECT_TRUE(SameBits(m_body.m_worldAABB, box));
    EXPECT_TRUE(FlatTest::SameRegisters(before, Registers::Now()));
}

TEST_F(PlacedBody, SetFrameAndSetPositionAreTheClassCalls)
{
    const MFrame target = Marked(TurnedFrame(0.5f, 0.6f, -0.7f, Vec3(-4.0f, 2.0f, 8.0f)));
    const Vec3 position = Marked(3.0f, -1.0f, 2.0f);
    DynamicObject expected;
    expected.InitialiseAsABox(KQ::AABB(Vec3(0.5f, 0.0f, 0.0f), Vec3(1.0f, 2.0f, 3.0f)));
    DynamicObjectSetFrame(&m_body, &target);
    expected.SetFrame(target);
    EXPECT_TRUE(FlatTest::SameMotion(expected, m_body));

    DynamicObjectSetPosition(&m_body, 3.0f, -1.0f, 2.0f);
    expected.SetPosition(Vec3(3.0f, -1.0f, 2.0f));
    EXPECT_TRUE(FlatTest::SameMotion(expected, m_body));
    DynamicObjectV3SetPosition(&m_body, &position);
    expected.SetPosition(position);
    EXPECT_TRUE(FlatTest::SameMotion(expected, m_body));
    EXPECT_TRUE(SameBits(target.m_m33Rotation, m_body.m_frame.m_m33Rotation));

    // The plain getter passes the translation through gV3 whole; the V3 one writes it whole.
    Registers::Mark();
    float x, y, z;
    DynamicObjectGetPosition(&m_body, &x, &y, &z);
    EXPECT_TRUE(SameBits(position, gV3));
    EXPECT_TRUE(x == 3.0f && y == -1.0f && z == 2.0f);
    Vec3 out;
    DynamicObjectV3GetPosition(&m_body, &out);
    EXPECT_TRUE(SameBits(position, out));
}

// The current frame and its world centre of mass change; nothing the world or the step keeps is touched.
TEST_F(PlacedBody, SetFrameDirectWritesOnlyTheFrameAndItsCentreOfMass)
{
    m_body.SetCenterOffset(Vec3(0.5f, 0.25f, 0.0f));
    const MFrame next = m_body.m_nextFrame, previous = m_body.m_previousFrame, graphics = m_body.m_graphicsFrame;
    const Vec3 nextCentre = m_body.m_v3NextCenterOfMass;
    const KQ::AABB box = m_body.m_worldAABB;
    const KQ::Mat33 worldInertia = m_body.m_m33WorldInertia;
    const MFrame target = Marked(TurnedFrame(0.0f, 0.0f, 1.5707964f, Vec3(10.0f, 0.0f, 0.0f)));

    DynamicObjectSetFrameDirect(&m_body, &target);
    EXPECT_TRUE(SameBits(target, m_body.m_frame));
    EXPECT_TRUE(KQTest::Vec3Near(Vec3(9.75f, 0.5f, 0.0f), m_body.m_v3CenterOfMass, 1e-5f));
    EXPECT_EQ(0.0f, m_body.m_v3CenterOfMass.w);
    EXPECT_TRUE(SameBits(next, m_body.m_nextFrame));
    EXPECT_TRUE(SameBits(previous, m_body.m_previousFrame));
    EXPECT_TRUE(SameBits(graphics, m_body.m_graphicsFrame));
    EXPECT_TRUE(SameBits(nextCentre, m_body.m_v3NextCenterOfMass));
    EXPECT_TRUE(SameBits(box, m_body.m_worldAABB));
    EXPECT_TRUE(SameBits(worldInertia, m_body.m_m33WorldInertia));
}

// The rotation of the angles replaces the current one through SetFrame; the translation stays. The degree form is
// the radian form of (degrees × 3.1415925) / 180, bit for bit.
TEST_F(PlacedBody, SetRotationTurnsTheBodyInPlace)
{
    const Vec3 translation = m_body.m_frame.m_v3Translation;
    DynamicObject expected;
    expected.InitialiseAsABox(KQ::AABB(Vec3(0.5f, 0.0f, 0.0f), Vec3(1.0f, 2.0f, 3.0f)));
    MFrame frame = m_body.m_frame;
    frame.m_m33Rotation.Initialise(KQ::EulerAngles(0.4f, -0.2f, 0.8f));
    expected.SetFrame(frame);
    DynamicObjectSetRotation(&m_body, 0.4f, -0.2f, 0.8f);
    EXPECT_TRUE(FlatTest::SameMotion(expected, m_body));
    EXPECT_TRUE(FlatTest::SameValues(translation, m_body.m_frame.m_v3Translation));

    const float pi = FlatTest::FromBits(0x40490FDAu);
    frame.m_m33Rotation.Initialise(KQ::EulerAngles((30.0f * pi) / 180.0f, (-45.0f * pi) / 180.0f,
                                                   (100.0f * pi) / 180.0f));
    expected.SetFrame(frame);
    DynamicObjectSetRotationD(&m_body, 30.0f, -45.0f, 100.0f);
    EXPECT_TRUE(FlatTest::SameMotion(expected, m_body));

    // A quarter turn by y: the x axis is carried to +z (rows are the images of the axes).
    DynamicObjectSetRotationD(&m_body, 0.0f, 90.0f, 0.0f);
    EXPECT_TRUE(KQTest::Vec3Near(Vec3(0.0f, 0.0f, 1.0f), m_body.m_frame.m_m33Rotation[0], 1e-6f));
}

TEST_F(PlacedBody, GetRotationGivesTheAnglesOfTheCurrentRotation)
{
    const Registers before = Registers::Mark();
    float x, y, z;
    DynamicObjectGetRotation(&m_body, &x, &y, &z);
    EXPECT_NEAR(0.3f, x, 1e-5f);
    EXPECT_NEAR(-0.7f, y, 1e-5f);
    EXPECT_NEAR(1.1f, z, 1e-5f);
    float dx, dy, dz;
    DynamicObjectGetRotationD(&m_body, &dx, &dy, &dz);
    const float pi = FlatTest::FromBits(0x40490FDAu);
    EXPECT_EQ(FlatTest::BitsOf((x * 180.0f) / pi), FlatTest::BitsOf(dx));
    EXPECT_EQ(FlatTest::BitsOf((y * 180.0f) / pi), FlatTest::BitsOf(dy));
    EXPECT_EQ(FlatTest::BitsOf((z * 180.0f) / pi), FlatTest::BitsOf(dz));
    EXPECT_TRUE(FlatTest::SameRegisters(before, Registers::Now()));
}

// Checked against a quarter turn about z placed at (1, 2, 3): the x axis goes to y, so a direction x becomes y and
// the point x becomes (1, 3, 3). The plain results pass gV3 with a fourth float of 0; the V3 results have one too.
TEST_F(PlacedBody, RotateAndTransformCarryDirectionsAndPointsIntoTheWorld)
{
    KQ::Mat33 quarter;
    quarter.Initialise(Vec3(0.0f, 0.0f, 1.0f), 1.5707964f);
    m_body.m_frame = Marked(MFrame(quarter, Vec3(1.0f, 2.0f, 3.0f)));
    const Vec3 unitX = Marked(1.0f, 0.0f, 0.0f);

    Registers::Mark();
    float x, y, z;
    DynamicObjectRotate(&m_body, 1.0f, 0.0f, 0.0f, &x, &y, &z);
    EXPECT_TRUE(KQTest::Vec3Near(Vec3(0.0f, 1.0f, 0.0f), Vec3(x, y, z), 1e-6f));
    EXPECT_TRUE(SameBits(Vec3(x, y, z), gV3));
    Vec3 out = Marked(9.0f, 9.0f, 9.0f);
    DynamicObjectV3Rotate(&m_body, &unitX, &out);
    EXPECT_TRUE(SameBits(Vec3(x, y, z), out));

    DynamicObjectTransform(&m_body, 1.0f, 0.0f, 0.0f, &x, &y, &z);
    EXPECT_TRUE(KQTest::Vec3Near(Vec3(1.0f, 3.0f, 3.0f), Vec3(x, y, z), 1e-6f));
    EXPECT_TRUE(SameBits(Vec3(x, y, z), gV3));
    DynamicObjectV3Transform(&m_body, &unitX, &out);
    EXPECT_TRUE(SameBits(Vec3(x, y, z), out));
}

TEST_F(PlacedBody, TheOpenGlFormsWriteTheCurrentFrame)
{
    float expected[16], matrix[16], frame[16];
    m_body.m_frame.GetOpenGlMatrix(expected);
    DynamicObjectGetOpenGLMatrix(&m_body, matrix);
    DynamicObjectGetOpenGLFrame(&m_body, frame);
    for (int i = 0; i < 16; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(FlatTest::BitsOf(expected[i]), FlatTest::BitsOf(matrix[i]));
        EXPECT_EQ(FlatTest::BitsOf(expected[i]), FlatTest::BitsOf(frame[i]));
    }
    EXPECT_EQ(1.0f, matrix[12]);                    // the translation, then 1
    EXPECT_EQ(3.0f, matrix[14]);
    EXPECT_EQ(1.0f, matrix[15]);
}
