// Mat33: principal rotations, axis-angle rotations, products and inverse against hand-computed values, the axis
// and angle of a rotation, interpolation, the look-down construction and the Direct3D layout.
#include "support/Near.h"
#include "kq/maths/EulerAngles.h"
#include <random>

namespace
{
const float k_fHalfPi = 1.5707963f;

KQ::Mat33 Rows(float a, float b, float c, float d, float e, float f, float g, float h, float i)
{
    return KQ::Mat33(KQ::Vec3(a, b, c), KQ::Vec3(d, e, f), KQ::Vec3(g, h, i));
}

KQ::Mat33 Marked(const KQ::Mat33& m)                 // a matrix whose fourth floats are 7
{
    KQ::Mat33 marked = m;
    for (int i = 0; i < 3; ++i)
        marked[i].w = 7.0f;
    return marked;
}

KQ::Mat33 Rotated(KQ::Mat33::RotationAxis axis, float angle)
{
    KQ::Mat33 m = KQ::k_m33Identity;
    m.PreRotate(axis, angle);
    return m;
}
} // namespace

// The principal rotations as the row-vector convention sees them: x turns y towards z, z turns x towards y, and
// y turns x towards +z (the right-handed turn about y by -angle).
TEST(Mat33, PreRotateAppliesThePrincipalRotationsFromTheLeft)
{
    const float c = cosf(0.4f), s = sinf(0.4f);
    EXPECT_TRUE(KQTest::Mat33Near(Rows(1, 0, 0, 0, c, s, 0, -s, c), Rotated(KQ::Mat33::AXIS_X, 0.4f), 1e-6f));
    EXPECT_TRUE(KQTest::Mat33Near(Rows(c, 0, s, 0, 1, 0, -s, 0, c), Rotated(KQ::Mat33::AXIS_Y, 0.4f), 1e-6f));
    EXPECT_TRUE(KQTest::Mat33Near(Rows(c, s, 0, -s, c, 0, 0, 0, 1), Rotated(KQ::Mat33::AXIS_Z, 0.4f), 1e-6f));

    // M = P·M: pre-rotating a general matrix multiplies it from the left.
    const KQ::Mat33 m = Rows(1, 2, 3, 4, 5, 6, 7, 8, 10);
    KQ::Mat33 pre = Marked(m);
    pre.PreRotate(KQ::Mat33::AXIS_Z, 0.4f);
    EXPECT_TRUE(KQTest::Mat33Near(Rotated(KQ::Mat33::AXIS_Z, 0.4f) * m, pre, 1e-5f));
    EXPECT_EQ(7.0f, pre[0].w);

    KQ::Mat33 unchanged = m;
    unchanged.PreRotate(static_cast<KQ::Mat33::RotationAxis>(3), 1.0f);
    EXPECT_TRUE(KQTest::Mat33Near(m, unchanged, 0.0f));
}

TEST(Mat33, AxisAngleIsTheRightHandedTurn)
{
    for (float angle : { -2.5f, -0.3f, 0.0f, 0.7f, 3.0f })
    {
        SCOPED_TRACE(angle);
        KQ::Mat33 m;
        m.Initialise(KQ::k_v3UnitX, angle);
        EXPECT_TRUE(KQTest::Mat33Near(Rotated(KQ::Mat33::AXIS_X, angle), m, 1e-6f));
        m.Initialise(KQ::k_v3UnitZ, angle);
        EXPECT_TRUE(KQTest::Mat33Near(Rotated(KQ::Mat33::AXIS_Z, angle), m, 1e-6f));
        m.Initialise(KQ::k_v3UnitY, angle);
        EXPECT_TRUE(KQTest::Mat33Near(Rotated(KQ::Mat33::AXIS_Y, -angle), m, 1e-6f));
    }

    // About a diagonal axis: the axis stays, a perpendicular vector turns by the angle towards axis × vector.
    const KQ::Vec3 axis = KQ::GetNormalised(KQ::Vec3(1, 2, 2));
    const KQ::Vec3 across = KQ::GetNormalised(KQ::Cross(axis, KQ::k_v3UnitX));
    KQ::Mat33 m;
    m.Initialise(axis, 0.9f);
    EXPECT_TRUE(KQTest::IsRotation(m, 1e-6f));
    EXPECT_TRUE(KQTest::Vec3Near(axis, axis * m, 1e-6f));
    EXPECT_TRUE(KQTest::Vec3Near(across * cosf(0.9f) + KQ::Cross(axis, across) * sinf(0.9f), across * m, 1e-6f));
}

TEST(Mat33, ProductsWriteOnlyTheNineElements)
{
    const KQ::Mat33 a = Rows(1, 2, 3, 4, 5, 6, 7, 8, 10);
    const KQ::Mat33 b = Rows(2, 0, 1, -1, 3, 0, 0, 1, 4);
    const KQ::Mat33 ab = Rows(0, 9, 13, 3, 21, 28, 6, 34, 47);       // by hand
    const KQ::Mat33 abT = Rows(5, 5, 14, 14, 11, 29, 24, 17, 48);      // row i of a · row j of b

    KQ::Mat33 out = Marked(KQ::Mat33());
    KQ::Mat33::Mul(a, b, out);
    EXPECT_TRUE(KQTest::Mat33Near(ab, out, 0.0f));
    EXPECT_EQ(7.0f, out[2].w);
    KQ::Mat33::MulByTranspose(a, b, out);
    EXPECT_TRUE(KQTest::Mat33Near(abT, out, 0.0f));
    EXPECT_EQ(7.0f, out[1].w);

    KQ::Mat33 inPlace = Marked(a);
    KQ::Mat33::MulInPlace(inPlace, b);
    EXPECT_TRUE(KQTest::Mat33Near(ab, inPlace, 0.0f));
    EXPECT_EQ(7.0f, inPlace[0].w);
    inPlace = Marked(a);
    KQ::Mat33::MulByTransposeInPlace(inPlace, b);
    EXPECT_TRUE(KQTest::Mat33Near(abT, inPlace, 0.0f));

    EXPECT_TRUE(KQTest::Mat33Near(ab, a * b, 0.0f));
    EXPECT_TRUE(KQTest::Mat33Near(abT, a / b, 0.0f));

    KQ::Vec3 v;
    KQ::Mat33::MulByTranspose(KQ::Vec3(1, 1, 2), a, v);
    EXPECT_TRUE(KQTest::Vec3Near(KQ::Vec3(9, 21, 35), v, 0.0f));
    EXPECT_TRUE(KQTest::Vec3Near(KQ::Vec3(19, 23, 29), KQ::Vec3(1, 1, 2) * a, 0.0f));
}

TEST(Mat33, InverseTimesMatrixIsTheIdentity)
{
    std::mt19937 random(11);
    std::uniform_real_distribution<float> element(-3.0f, 3.0f);
    int tested = 0;
    for (int trial = 0; trial < 200; ++trial)
    {
        KQ::Mat33 m;
        for (int i = 0; i < 3; ++i)
            m[i] = KQ::Vec3(element(random), element(random), element(random));
        if (fabsf(m.GetDeterminant()) < 0.5f)
            continue;                                            // keep the check well conditioned
        ++tested;
        EXPECT_TRUE(KQTest::Mat33Near(KQ::k_m33Identity, m.GetInverse() * m, 1e-4f));
        EXPECT_TRUE(KQTest::Mat33Near(KQ::k_m33Identity, m * m.GetInverse(), 1e-4f));
    }
    EXPECT_GT(tested, 100);
    EXPECT_FALSE(std::isfinite(Rows(1, 2, 3, 2, 4, 6, 0, 0, 1).GetInverse()[0].x));   // singular: no guard
}

struct AxisAngleCase { const char* pName; KQ::Vec3 v3Axis; float fAngle; KQ::Vec3 v3ExpectedAxis; float fExpectedAngle; };
const AxisAngleCase k_axisAngleCases[] =
{
    { "small turn about z",        { 0, 0, 1 },  0.3f,  { 0, 0, 1 },  0.3f },
    { "negative turn about y",     { 0, 1, 0 },  -1.2f, { 0, -1, 0 }, 1.2f },
    { "large turn about x",        { 1, 0, 0 },  2.8f,  { 1, 0, 0 },  2.8f },
    { "beyond the trace branch",   { 0, 0, 1 },  2.2f,  { 0, 0, 1 },  2.2f },
    // 2·acos(0) exceeds the angle constant, so a half turn comes back as about -3.14159.
    { "half turn about x",         { 1, 0, 0 },  3.14159265f, { 1, 0, 0 }, 3.1415927f - 6.28318f },
};

TEST(Mat33, RotationAxisAndMagnitudeRecoverTheTurn)
{
    for (const AxisAngleCase& c : k_axisAngleCases)
    {
        SCOPED_TRACE(c.pName);
        KQ::Mat33 m;
        m.Initialise(c.v3Axis, c.fAngle);
        KQ::Vec3 axis;
        float angle = 0.0f;
        m.GetRotationAxisAndMagnitude(axis, angle);
        EXPECT_TRUE(KQTest::Vec3Near(c.v3ExpectedAxis, axis, 1e-3f));
        EXPECT_NEAR(c.fExpectedAngle, angle, 1e-3f);
    }

    KQ::Vec3 axis(5, 5, 5);
    float angle = 1.0f;
    KQ::k_m33Identity.GetRotationAxisAndMagnitude(axis, angle);
    EXPECT_TRUE(KQTest::Vec3Near(KQ::k_v3UnitY, axis, 0.0f));
    EXPECT_EQ(0.0f, angle);
}

// Random rotations: axis and angle rebuild the matrix through the axis-angle initialiser.
TEST(Mat33, RotationAxisAndMagnitudeRoundTrip)
{
    std::mt19937 random(5);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    for (int trial = 0; trial < 500; ++trial)
    {
        KQ::Vec3 axis(unit(random), unit(random), unit(random));
        if (axis.GetMagnitude() < 0.1f)
            continue;
        axis.Normalise();
        KQ::Mat33 m;
        m.Initialise(axis, unit(random) * 3.1f);
        KQ::Vec3 foundAxis;
        float foundAngle = 0.0f;
        m.GetRotationAxisAndMagnitude(foundAxis, foundAngle);
        KQ::Mat33 rebuilt;
        rebuilt.Initialise(foundAxis, foundAngle);
        EXPECT_TRUE(KQTest::Mat33Near(m, rebuilt, 2e-3f));
    }
}

TEST(Mat33, InterpolateBlendsAndReorthonormalises)
{
    KQ::Mat33 a, b;
    a.Initialise(KQ::EulerAngles(0.1f, 0.2f, 0.3f));
    b.Initialise(KQ::EulerAngles(0.5f, -0.4f, 1.0f));
    KQ::Mat33 m;
    m.Interpolate(a, b, 0.0f);
    EXPECT_TRUE(KQTest::Mat33Near(a, m, 1e-6f));
    m.Interpolate(a, b, 1.0f);
    EXPECT_TRUE(KQTest::Mat33Near(b, m, 1e-6f));
    m.Interpolate(a, b, 0.4f);
    EXPECT_TRUE(KQTest::IsRotation(m, 1e-6f));
    EXPECT_EQ(0.0f, m[1].w);

    // Halfway between two turns about one axis is the half turn (row 0 keeps its blended direction).
    a.Initialise(KQ::k_v3UnitZ, 0.2f);
    b.Initialise(KQ::k_v3UnitZ, 0.8f);
    KQ::Mat33 half;
    half.Initialise(KQ::k_v3UnitZ, 0.5f);
    a.Interpolate(a, b, 0.5f);                                     // the matrix itself may be an operand
    EXPECT_TRUE(KQTest::Mat33Near(half, a, 1e-6f));
}

struct LookDownCase { const char* pName; KQ::Vec3 v3Direction; KQ::Vec3 v3ExpectedRow0; };
const LookDownCase k_lookDownCases[] =
{
    // The auxiliary axis is the one of the smallest component, x before y before z on ties.
    { "down z",      { 0, 0, 1 },                      { 0, 1, 0 } },      // z × x
    { "down y",      { 0, 1, 0 },                      { 0, 0, -1 } },     // y × x
    { "down x",      { 1, 0, 0 },                      { 0, 0, 1 } },      // x × y
    { "diagonal",    { 0.57735027f, 0.57735027f, 0.57735027f }, { 0, 0.70710678f, -0.70710678f } },
};

TEST(Mat33, LookDownVectorKeepsTheDirectionAsRowTwo)
{
    for (const LookDownCase& c : k_lookDownCases)
    {
        SCOPED_TRACE(c.pName);
        KQ::Vec3 direction = c.v3Direction;
        direction.w = 7.0f;
        KQ::Mat33 m;
        m.SetToLookDownVector(direction);
        EXPECT_TRUE(KQTest::Vec3Near(c.v3ExpectedRow0, m[0], 1e-6f));
        EXPECT_TRUE(KQTest::IsRotation(m, 1e-6f));
        EXPECT_EQ(7.0f, m[2].w);                                 // row 2 is the direction, whole
        EXPECT_EQ(0.0f, m[0].w);
        EXPECT_EQ(0.0f, m[1].w);
    }
}

TEST(Mat33, Direct3DLayoutRoundTrips)
{
    const KQ::Mat33 m = Rows(1, 2, 3, 4, 5, 6, 7, 8, 9);
    D3DXMATRIX d3d;
    for (float& element : d3d.m)
        element = -1.0f;
    m.GetAsD3DMatrix(&d3d);
    const float expected[16] = { 1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0, 0, 0, 0, 1 };
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(expected[i], d3d.m[i]) << "element " << i;

    d3d.m[3] = d3d.m[12] = d3d.m[15] = 99.0f;                     // the pad elements are not read
    KQ::Mat33 back;
    back.Initialise(&d3d);
    EXPECT_TRUE(KQTest::Mat33Near(m, back, 0.0f));
    static_assert(sizeof(D3DXMATRIX) == 16 * sizeof(float), "the exchange matrix is 16 floats");
}
