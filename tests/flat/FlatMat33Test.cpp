// The flat matrix maths: hand-computed results with the fourth-float rule of each function, aliased products equal
// to unaliased ones, the inverse against the identity, the elementary rotations, the look-at and look-down
// constructions, and the degree forms.
#include "flat/FlatTestValues.h"
#include <cmath>
#include <limits.h>

using FlatTest::Marked;
using FlatTest::Rows;
using FlatTest::SameBits;
using FlatTest::SameValues;

namespace
{
// a has determinant 1 and an integer inverse; every input carries the sentinel in its fourth floats.
struct Inputs
{
    KQ::Mat33 a = Marked(Rows(1, 2, 3, 0, 1, 4, 5, 6, 0));
    KQ::Mat33 b = Marked(Rows(2, 0, 0, 0, 3, 0, 1, 0, 1));
    KQ::Mat33 turn = Marked(Rows(cosf(0.4f), sinf(0.4f), 0, -sinf(0.4f), cosf(0.4f), 0, 0, 0, 1));   // P_Z(0.4)
    KQ::Vec3 zAxis = Marked(0.0f, 0.0f, 1.0f);
};

struct Mat33Case
{
    const char* pName;
    void (*pOperation)(KQ::Mat33* r, const Inputs& in);
    bool bInPlace;                      // r starts as a copy of a; otherwise as an unrelated marked matrix
    KQ::Mat33 m33Expected;
    float fExpectedFourth;
};

const float k_fC = cosf(0.4f);
const float k_fS = sinf(0.4f);

const Mat33Case k_mat33Cases[] =
{
    { "Add", [](KQ::Mat33* r, const Inputs& in) { Mat33Add(r, &in.b); }, true, Rows(3, 2, 3, 0, 4, 4, 6, 6, 1), 7 },
    { "Sub", [](KQ::Mat33* r, const Inputs& in) { Mat33Sub(r, &in.b); }, true, Rows(-1, 2, 3, 0, -2, 4, 4, 6, -1), 7 },
    { "Mul by a scalar", [](KQ::Mat33* r, const Inputs&) { Mat33Mul(r, 2.0f); }, true,
      Rows(2, 4, 6, 0, 2, 8, 10, 12, 0), 7 },
    { "Div by a scalar", [](KQ::Mat33* r, const Inputs&) { Mat33Div(r, 2.0f); }, true,
      Rows(0.5f, 1, 1.5f, 0, 0.5f, 2, 2.5f, 3, 0), 7 },
    { "MulMat", [](KQ::Mat33* r, const Inputs& in) { Mat33MulMat(r, &in.b); }, true, Rows(5, 6, 3, 4, 3, 4, 10, 18, 0), 7 },
    { "MulMatFrom", [](KQ::Mat33* r, const Inputs& in) { Mat33MulMatFrom(r, &in.a, &in.b); }, false,
      Rows(5, 6, 3, 4, 3, 4, 10, 18, 0), 0 },
    { "DivMat", [](KQ::Mat33* r, const Inputs& in) { Mat33DivMat(r, &in.b); }, true, Rows(2, 6, 4, 0, 3, 4, 10, 18, 5), 7 },
    { "DivMatFrom", [](KQ::Mat33* r, const Inputs& in) { Mat33DivMatFrom(r, &in.a, &in.b); }, false,
      Rows(2, 6, 4, 0, 3, 4, 10, 18, 5), 0 },
    { "Invert", [](KQ::Mat33* r, const Inputs&) { Mat33Invert(r); }, true, Rows(-24, 18, 5, 20, -15, -4, -5, 4, 1), 0 },
    { "GetInverseFrom", [](KQ::Mat33* r, const Inputs& in) { Mat33GetInverseFrom(r, &in.a); }, false,
      Rows(-24, 18, 5, 20, -15, -4, -5, 4, 1), 0 },
    { "GetTransposeAsInverse", [](KQ::Mat33* r, const Inputs&) { Mat33GetTransposeAsInverse(r); }, true,
      Rows(1, 0, 5, 2, 1, 6, 3, 4, 0), 0 },
    { "GetTransposeAsInverseFrom", [](KQ::Mat33* r, const Inputs& in) { Mat33GetTransposeAsInverseFrom(r, &in.a); },
      false, Rows(1, 0, 5, 2, 1, 6, 3, 4, 0), 0 },
    { "Identity", [](KQ::Mat33* r, const Inputs&) { Mat33Identity(r); }, true, Rows(1, 0, 0, 0, 1, 0, 0, 0, 1), 0 },
    { "InitialiseAxisAngle", [](KQ::Mat33* r, const Inputs& in) { Mat33InitialiseAxisAngle(r, &in.zAxis, 0.4f); },
      true, Rows(k_fC, k_fS, 0, -k_fS, k_fC, 0, 0, 0, 1), 7 },
    { "InitialiseEulerAngles", [](KQ::Mat33* r, const Inputs&) { Mat33InitialiseEulerAngles(r, 0.0f, 0.0f, 0.4f); },
      true, Rows(k_fC, k_fS, 0, -k_fS, k_fC, 0, 0, 0, 1), 7 },
    { "InitialiseRotationAxis", [](KQ::Mat33* r, const Inputs&) { Mat33InitialiseRotationAxis(r, 1, 0.4f); }, true,
      Rows(k_fC, 0, k_fS, 0, 1, 0, -k_fS, 0, k_fC), 7 },
    { "PreRotate", [](KQ::Mat33* r, const Inputs&) { Mat33PreRotate(r, 0, 0.4f); }, true,
      Rows(1, 2, 3, 5 * k_fS, k_fC + 6 * k_fS, 4 * k_fC, 5 * k_fC, 6 * k_fC - k_fS, -4 * k_fS), 7 },
    { "Interpolate", [](KQ::Mat33* r, const Inputs& in) { Mat33Interpolate(r, &KQ::k_m33Identity, &in.turn, 0.5f); },
      false, Rows(cosf(0.2f), sinf(0.2f), 0, -sinf(0.2f), cosf(0.2f), 0, 0, 0, 1), 0 },
};
} // namespace

// In-place sums, scalings and products keep the rows' fourth floats; From forms, inverses, transposes, the
// identity and the interpolation write them as 0.
TEST(FlatMat33, ResultsMatchHandValuesAndTheFourthFloatRule)
{
    for (const Mat33Case& c : k_mat33Cases)
    {
        SCOPED_TRACE(c.pName);
        const Inputs in;
        KQ::Mat33 r = c.bInPlace ? in.a : Marked(Rows(9, 9, 9, 9, 9, 9, 9, 9, 9));
        c.pOperation(&r, in);
        EXPECT_TRUE(KQTest::Mat33Near(c.m33Expected, r, 2e-6f));
        EXPECT_TRUE(FlatTest::FourthFloatsAre(c.fExpectedFourth, r));
    }
}

// The class products forbid an output that is an input; the flat ones allow it, and give the unaliased values.
TEST(FlatMat33, ResultsThatAliasAnArgumentEqualUnaliasedOnes)
{
    const Inputs in;
    KQ::Mat33 a = in.a;
    Mat33MulMat(&a, &a);
    EXPECT_TRUE(SameValues(in.a * in.a, a));
    EXPECT_TRUE(SameValues(Rows(16, 22, 11, 20, 25, 4, 5, 16, 39), a));
    EXPECT_TRUE(FlatTest::FourthFloatsAre(FlatTest::k_fSentinel, a));
    a = in.a;
    Mat33DivMat(&a, &a);
    EXPECT_TRUE(SameValues(Rows(14, 14, 17, 14, 17, 6, 17, 6, 61), a));

    using Binary = void (*)(KQ::Mat33*, const KQ::Mat33*, const KQ::Mat33*);
    for (Binary operation : { Binary(Mat33MulMatFrom), Binary(Mat33DivMatFrom),
                              Binary([](KQ::Mat33* r, const KQ::Mat33* x, const KQ::Mat33* y) {
                                  Mat33Interpolate(r, x, y, 0.3f); }) })
        EXPECT_TRUE(FlatTest::AliasedEqualsUnaliased(operation, in.turn, in.b));
    using Unary = void (*)(KQ::Mat33*, const KQ::Mat33*);
    for (Unary operation : { Unary(Mat33GetInverseFrom), Unary(Mat33GetTransposeAsInverseFrom), Unary(Mat33Add),
                             Unary(Mat33Sub) })
    {
        KQ::Mat33 expected = in.a;
        KQ::Mat33 copy = in.a;
        operation(&expected, &copy);
        KQ::Mat33 x = in.a;
        operation(&x, &x);
        EXPECT_TRUE(SameBits(expected, x));
    }

    // Vector arguments that are rows of the matrix being written.
    KQ::Mat33 expected = in.a;
    const KQ::Vec3 row2 = in.a[2], row1 = in.a[1], row0 = in.a[0];
    Mat33SetToLookAt(&expected, &row2, &row1);
    a = in.a;
    Mat33SetToLookAt(&a, &a[2], &a[1]);
    EXPECT_TRUE(SameBits(expected, a));
    Mat33SetToLoockDownVector(&expected, &row0);
    a = in.a;
    Mat33SetToLoockDownVector(&a, &a[0]);
    EXPECT_TRUE(SameBits(expected, a));
    const KQ::Vec3 unitAxis = KQ::GetNormalised(row0);
    expected = in.a;
    Mat33InitialiseAxisAngle(&expected, &unitAxis, 0.7f);
    a = in.a;
    a[1] = unitAxis;
    Mat33InitialiseAxisAngle(&a, &a[1], 0.7f);
    EXPECT_TRUE(SameValues(expected, a));

    // The axis and angle written into the matrix they are read from.
    KQ::Vec3 axis;
    float angle = 0.0f;
    Mat33GetRotationAxisAndMagnitude(&in.turn, &axis, &angle);
    KQ::Mat33 turn = in.turn;
    Mat33GetRotationAxisAndMagnitude(&turn, &turn[0], &turn[1].x);
    EXPECT_TRUE(SameBits(axis, turn[0]));
    EXPECT_EQ(angle, turn[1].x);
}

TEST(FlatMat33, InverseTimesTheMatrixIsTheIdentity)
{
    FlatTest::Random random;
    int tried = 0;
    for (int i = 0; i < 300; ++i)
    {
        const KQ::Mat33 m(random.Vector(-2.0f, 2.0f), random.Vector(-2.0f, 2.0f), random.Vector(-2.0f, 2.0f));
        if (fabsf(m.GetDeterminant()) < 0.1f)
            continue;                                   // badly conditioned: the check would test rounding
        ++tried;
        KQ::Mat33 inverse = m;
        Mat33Invert(&inverse);
        KQ::Mat33 inverseFrom;
        Mat33GetInverseFrom(&inverseFrom, &m);
        ASSERT_TRUE(SameBits(inverse, inverseFrom));
        KQ::Mat33 product;
        Mat33MulMatFrom(&product, &inverse, &m);
        ASSERT_TRUE(KQTest::Mat33Near(KQ::k_m33Identity, product, 1e-4f)) << "trial " << i;
    }
    EXPECT_GT(tried, 200);

    KQ::Mat33 singular = Rows(1, 2, 3, 2, 4, 6, 0, 1, 0);
    Mat33Invert(&singular);
    EXPECT_FALSE(std::isfinite(singular[0].x));
}

// Axes 0, 1 and 2 write the rows of the elementary rotations; every other value leaves the matrix as it was, for
// the initialiser and for PreRotate alike.
TEST(FlatMat33, ElementaryRotationsAndAxesOutsideTheRange)
{
    for (float angle : { -2.0f, 0.0f, 0.4f, 3.0f })
    {
        SCOPED_TRACE(angle);
        const float c = cosf(angle), s = sinf(angle);
        const KQ::Mat33 expected[3] = { Rows(1, 0, 0, 0, c, s, 0, -s, c), Rows(c, 0, s, 0, 1, 0, -s, 0, c),
                                        Rows(c, s, 0, -s, c, 0, 0, 0, 1) };
        for (int axis = 0; axis < 3; ++axis)
        {
            KQ::Mat33 m = Marked(Rows(9, 9, 9, 9, 9, 9, 9, 9, 9));
            Mat33InitialiseRotationAxis(&m, axis, angle);
            EXPECT_TRUE(KQTest::Mat33Near(expected[axis], m, 0.0f)) << "axis " << axis;
            EXPECT_TRUE(FlatTest::FourthFloatsAre(FlatTest::k_fSentinel, m));
            KQ::Mat33 rotated = KQ::k_m33Identity;
            Mat33PreRotate(&rotated, axis, angle);
            EXPECT_TRUE(KQTest::Mat33Near(m, rotated, 0.0f)) << "axis " << axis;
        }
    }
    const KQ::Mat33 m = Marked(Rows(1, 2, 3, 4, 5, 6, 7, 8, 9));
    for (int axis : { 3, -1, 100, INT_MIN, INT_MAX })
    {
        KQ::Mat33 initialised = m, preRotated = m;
        Mat33InitialiseRotationAxis(&initialised, axis, 1.0f);
        Mat33PreRotate(&preRotated, axis, 1.0f);
        EXPECT_TRUE(SameBits(m, initialised)) << axis;
        EXPECT_TRUE(SameBits(m, preRotated)) << axis;
    }
}

TEST(FlatMat33, LookAtKeepsTheDirectionAndFallsBackToTheIdentity)
{
    // Row 2 is the direction as given, not normalised; row 0 is up × direction, normalised.
    KQ::Mat33 m = Marked(Rows(9, 9, 9, 9, 9, 9, 9, 9, 9));
    const KQ::Vec3 direction = Marked(0.0f, 0.0f, 2.0f);
    const KQ::Vec3 up = Marked(0.0f, 1.0f, 0.0f);
    Mat33SetToLookAt(&m, &direction, &up);
    KQ::Mat33 expected = Rows(1, 0, 0, 0, 2, 0, 0, 0, 2);
    expected[2].w = FlatTest::k_fSentinel;
    EXPECT_TRUE(SameBits(expected, m));

    // Parallel, opposite or nearly parallel (|up × direction| < 1e-6): the whole identity, fourth floats 0.
    const KQ::Vec3 y = Marked(0.0f, 1.0f, 0.0f);
    for (const KQ::Vec3& parallel : { Marked(0.0f, 3.0f, 0.0f), Marked(0.0f, -1.0f, 0.0f), Marked(1e-7f, 1.0f, 0.0f) })
    {
        KQ::Mat33 identity = Marked(Rows(9, 9, 9, 9, 9, 9, 9, 9, 9));
        Mat33SetToLookAt(&identity, &y, &parallel);
        EXPECT_TRUE(SameBits(KQ::k_m33Identity, identity)) << parallel.x << ", " << parallel.y;
    }
    const KQ::Vec3 slightlyOff = Marked(1e-5f, 1.0f, 0.0f);
    Mat33SetToLookAt(&m, &y, &slightlyOff);
    EXPECT_TRUE(KQTest::Vec3Near(KQ::Vec3(0.0f, 0.0f, 1.0f), m[0], 1e-6f));

    // A unit direction and any up not along it give a rotation looking down the direction, its side axis level.
    FlatTest::Random random;
    for (int i = 0; i < 200; ++i)
    {
        const KQ::Vec3 d = KQ::GetNormalised(random.Vector(-1.0f, 1.0f));
        const KQ::Vec3 u = random.Vector(-1.0f, 1.0f);
        if (KQ::Cross(u, d).GetMagnitude() < 0.1f)
            continue;
        Mat33SetToLookAt(&m, &d, &u);
        ASSERT_TRUE(KQTest::IsRotation(m, 1e-5f)) << "trial " << i;
        ASSERT_TRUE(SameValues(d, m[2]));
        ASSERT_NEAR(0.0f, KQ::Dot(m[0], u), 1e-5f);
    }
}

// The same construction as the class's, with its ties: the auxiliary axis is x before y before z.
TEST(FlatMat33, LookDownVectorIsTheClassConstruction)
{
    const struct
    {
        KQ::Vec3 v3Direction, v3Side;                   // row 0 expected along the side
    } cases[] = {
        { Marked(1.0f, 1.0f, 1.0f), KQ::Vec3(0.0f, 1.0f, -1.0f) },     // all equal: x
        { Marked(2.0f, 1.0f, 1.0f), KQ::Vec3(-1.0f, 0.0f, 2.0f) },     // y and z equal: y
        { Marked(0.0f, 0.0f, 1.0f), KQ::Vec3(0.0f, 1.0f, 0.0f) },
        { Marked(3.0f, -2.0f, 0.5f), KQ::Vec3(-2.0f, -3.0f, 0.0f) },   // z smallest
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.v3Direction.x << ", " << c.v3Direction.y << ", " << c.v3Direction.z);
        KQ::Mat33 flat = Marked(Rows(9, 9, 9, 9, 9, 9, 9, 9, 9));
        Mat33SetToLoockDownVector(&flat, &c.v3Direction);
        KQ::Mat33 byClass = Marked(Rows(9, 9, 9, 9, 9, 9, 9, 9, 9));
        byClass.SetToLookDownVector(c.v3Direction);
        EXPECT_TRUE(SameBits(byClass, flat));
        EXPECT_TRUE(KQTest::Vec3Near(KQ::GetNormalised(c.v3Side), flat[0], 1e-6f));
        EXPECT_TRUE(SameBits(c.v3Direction, flat[2]));  // whole, its sentinel with it
        EXPECT_EQ(0.0f, flat[0].w);
        EXPECT_EQ(0.0f, flat[1].w);
    }
}

// radians = (degrees × 3.1415925) / 180, the product first; 3.1415925 is the float with bits 0x40490FDA.
TEST(FlatMat33, DegreeFormsUseTheLibrarysPiProductFirst)
{
    const float pi = FlatTest::FromBits(0x40490FDAu);
    for (const KQ::Vec3& degrees : { KQ::Vec3(30.0f, -45.0f, 90.0f), KQ::Vec3(180.0f, 1e-3f, -270.0f),
                                     KQ::Vec3(12345.678f, 7.0f, 0.1f) })
    {
        volatile float x = degrees.x * pi, y = degrees.y * pi, z = degrees.z * pi;   // each product rounded first
        KQ::Mat33 expected = Marked(KQ::k_m33Identity);
        Mat33InitialiseEulerAngles(&expected, x / 180.0f, y / 180.0f, z / 180.0f);
        KQ::Mat33 m = Marked(KQ::k_m33Identity);
        Mat33InitialiseEulerAnglesD(&m, degrees.x, degrees.y, degrees.z);
        EXPECT_TRUE(SameBits(expected, m)) << degrees.x << ", " << degrees.y << ", " << degrees.z;
    }
    KQ::Mat33 quarter;
    Mat33InitialiseEulerAnglesD(&quarter, 90.0f, 0.0f, 0.0f);
    EXPECT_TRUE(KQTest::Mat33Near(Rows(1, 0, 0, 0, 0, 1, 0, -1, 0), quarter, 1e-6f));
}

TEST(FlatMat33, SwapAndAxisAndAngle)
{
    const Inputs in;
    KQ::Mat33 a = in.a, b = in.b;
    Mat33Swap(&a, &b);
    EXPECT_TRUE(SameBits(in.b, a));
    EXPECT_TRUE(SameValues(in.a, b));
    EXPECT_TRUE(FlatTest::FourthFloatsAre(0.0f, b));

    KQ::Vec3 axis = Marked(9.0f, 9.0f, 9.0f);
    float angle = 0.0f;
    Mat33GetRotationAxisAndMagnitude(&in.turn, &axis, &angle);
    EXPECT_TRUE(SameBits(KQ::Vec3(0.0f, 0.0f, 1.0f), axis));
    EXPECT_NEAR(0.4f, angle, 1e-6f);
}
