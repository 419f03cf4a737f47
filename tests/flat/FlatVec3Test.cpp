// The flat vector maths: hand-computed results with the fourth-float rule of each function, results that alias an
// argument equal to unaliased ones, the comparisons and their boundaries, and round trips through matrices and
// frames.
#include "flat/FlatTestValues.h"

using FlatTest::Marked;
using FlatTest::SameBits;

namespace
{
// The inputs of every case, each with the sentinel in its fourth floats.
struct Inputs
{
    KQ::Vec3 a = Marked(1.0f, 2.0f, 3.0f);
    KQ::Vec3 b = Marked(4.0f, -5.0f, 6.0f);
    KQ::Vec3 c = Marked(0.0f, 1.0f, 0.0f);
    // The shear and the scale of 2 make this no rotation, so multiplying by it and by its
    // transpose give different answers. For a = (1, 2, 3), summing a's components times the rows
    // gives (1, 4, 6), while dotting a with each row gives (5, 2, 6). A function that mixed up
    // rows and columns would fail its case.
    KQ::Mat33 m = Marked(FlatTest::Rows(1, 2, 0, 0, 1, 0, 0, 0, 2));
    // The rotation part equals m, so the frame results follow from the matrix ones. MulFrame
    // expects (1, 4, 6) + (10, 20, 30) = (11, 24, 36). DivFrame subtracts the translation first,
    // giving (-9, -18, -27), and then dots with the rows: -9 - 36 = -45, then -18 and -54.
    KQ::MFrame f = KQ::MFrame(Marked(FlatTest::Rows(1, 2, 0, 0, 1, 0, 0, 0, 2)), Marked(10.0f, 20.0f, 30.0f));
};

struct Vec3Case
{
    const char* pName;
    // A plain function pointer, so the lambdas in the table must capture nothing; whatever a case
    // needs has to come through in.
    void (*pOperation)(KQ::Vec3* r, const Inputs& in);
    bool bInPlace;                  // r starts as a copy of a; otherwise as an unrelated marked vector
    KQ::Vec3 v3Expected;            // worked by hand
    float fExpectedFourth;          // the sentinel kept, or 0 written
};

// 14 is 1 + 4 + 9, the squared length of a. Both roots must stay above the table, which reads them
// while it is itself being initialised; within one source file that happens in order of
// definition.
const float k_fRootOf14 = sqrtf(14.0f);
// 712 is 576 + 36 + 100, the squared length of (24, 6, -10). That is the cross product of the
// edges b - a = (3, -7, 3) and c - b = (-4, 6, -6), unnormalised, as the CrossFromEdges case
// expects it.
const float k_fRootOf712 = sqrtf(712.0f);

const Vec3Case k_vec3Cases[] =
{
    { "Add",             [](KQ::Vec3* r, const Inputs& in) { Vec3Add(r, &in.b); },                 true,  { 5, -3, 9 },    7 },
    { "AddFrom",         [](KQ::Vec3* r, const Inputs& in) { Vec3AddFrom(r, &in.a, &in.b); },      false, { 5, -3, 9 },    0 },
    { "Sub",             [](KQ::Vec3* r, const Inputs& in) { Vec3Sub(r, &in.b); },                 true,  { -3, 7, -3 },   7 },
    { "SubFrom",         [](KQ::Vec3* r, const Inputs& in) { Vec3SubFrom(r, &in.a, &in.b); },      false, { -3, 7, -3 },   0 },
    { "Mul",             [](KQ::Vec3* r, const Inputs&) { Vec3Mul(r, 2.0f); },                     true,  { 2, 4, 6 },     7 },
    { "MulFrom",         [](KQ::Vec3* r, const Inputs& in) { Vec3MulFrom(r, &in.a, 2.0f); },       false, { 2, 4, 6 },     0 },
    { "Div",             [](KQ::Vec3* r, const Inputs&) { Vec3Div(r, 2.0f); },                     true,  { 0.5f, 1, 1.5f }, 7 },
    { "DivFrom",         [](KQ::Vec3* r, const Inputs& in) { Vec3DivFrom(r, &in.a, 2.0f); },       false, { 0.5f, 1, 1.5f }, 0 },
    { "Normalise",       [](KQ::Vec3* r, const Inputs&) { Vec3Normalise(r); },                     true,
      { 1 / k_fRootOf14, 2 / k_fRootOf14, 3 / k_fRootOf14 }, 7 },
    { "GetNormal",       [](KQ::Vec3* r, const Inputs& in) { Vec3GetNormal(r, &in.a); },           false,
      { 1 / k_fRootOf14, 2 / k_fRootOf14, 3 / k_fRootOf14 }, 0 },
    { "CrossFrom",       [](KQ::Vec3* r, const Inputs& in) { Vec3CrossFrom(r, &in.a, &in.b); },    false, { 27, 6, -13 },  0 },
    { "CrossWith",       [](KQ::Vec3* r, const Inputs& in) { Vec3CrossWith(r, &in.b); },           true,  { 27, 6, -13 },  7 },
    { "CrossFromEdges",  [](KQ::Vec3* r, const Inputs& in) { Vec3CrossFromEdges(r, &in.a, &in.b, &in.c); }, false,
      { 24, 6, -10 }, 0 },
    { "FaceNormal",      [](KQ::Vec3* r, const Inputs& in) { Vec3FaceNormal(r, &in.a, &in.b, &in.c); },     false,
      { 24 / k_fRootOf712, 6 / k_fRootOf712, -10 / k_fRootOf712 }, 0 },
    { "MulMat",          [](KQ::Vec3* r, const Inputs& in) { Vec3MulMat(r, &in.m); },              true,  { 1, 4, 6 },     0 },
    { "MulMatFrom",      [](KQ::Vec3* r, const Inputs& in) { Vec3MulMatFrom(r, &in.a, &in.m); },   false, { 1, 4, 6 },     0 },
    { "DivMat",          [](KQ::Vec3* r, const Inputs& in) { Vec3DivMat(r, &in.m); },              true,  { 5, 2, 6 },     0 },
    { "DivMatFrom",      [](KQ::Vec3* r, const Inputs& in) { Vec3DivMatFrom(r, &in.a, &in.m); },   false, { 5, 2, 6 },     0 },
    { "MulFrame",        [](KQ::Vec3* r, const Inputs& in) { Vec3MulFrame(r, &in.f); },            true,  { 11, 24, 36 },  0 },
    { "MulFrameFrom",    [](KQ::Vec3* r, const Inputs& in) { Vec3MulFrameFrom(r, &in.a, &in.f); }, false, { 11, 24, 36 },  0 },
    { "DivFrame",        [](KQ::Vec3* r, const Inputs& in) { Vec3DivFrame(r, &in.f); },            true,  { -45, -18, -54 }, 0 },
    { "DivFrameFrom",    [](KQ::Vec3* r, const Inputs& in) { Vec3DivFrameFrom(r, &in.a, &in.f); }, false, { -45, -18, -54 }, 0 },
    { "MulAdd2",         [](KQ::Vec3* r, const Inputs& in) { Vec3MulAdd2(r, &in.a, 2.0f, &in.b, 3.0f); }, false,
      { 14, -11, 24 }, 0 },
    { "MulAdd3",         [](KQ::Vec3* r, const Inputs& in) { Vec3MulAdd3(r, &in.a, 2.0f, &in.b, 3.0f, &in.c, -1.0f); },
      false, { 14, -12, 24 }, 0 },
};
} // namespace

// In-place Add, Sub, Mul, Div, Normalise and CrossWith keep the fourth float; everything else writes it as 0.
TEST(FlatVec3, ResultsMatchHandValuesAndTheFourthFloatRule)
{
    for (const Vec3Case& c : k_vec3Cases)
    {
        SCOPED_TRACE(c.pName);
        const Inputs in;
        // Either way r enters with 7 in its fourth float, so a function that should write 0 there
        // fails if it leaves the float alone. The 9s show up a component that was never written.
        KQ::Vec3 r = c.bInPlace ? in.a : Marked(9.0f, 9.0f, 9.0f);
        c.pOperation(&r, in);
        // A tolerance is needed here because the normalised cases involve rounded roots and
        // divisions; the fourth float is checked exactly on the next line.
        EXPECT_TRUE(KQTest::Vec3Near(c.v3Expected, r, 1e-6f));
        EXPECT_TRUE(FlatTest::FourthFloatsAre(c.fExpectedFourth, r));
    }
}

// Each result pointer aimed at each of the function's own inputs in turn, including a vector that is a row of the
// matrix or the translation of the frame it is multiplied by: the result equals the unaliased one bit for bit.
TEST(FlatVec3, ResultsThatAliasAnArgumentEqualUnaliasedOnes)
{
    using Ternary = void (*)(KQ::Vec3*, const KQ::Vec3*, const KQ::Vec3*);
    using Quaternary = void (*)(KQ::Vec3*, const KQ::Vec3*, const KQ::Vec3*, const KQ::Vec3*);
    const Inputs in;
    // The explicit conversions give the overloads of the list one common type, and turn the lambda
    // with its fixed scales into an ordinary three-pointer function.
    for (Ternary operation : { Ternary(Vec3AddFrom), Ternary(Vec3SubFrom), Ternary(Vec3CrossFrom),
                               Ternary([](KQ::Vec3* r, const KQ::Vec3* a, const KQ::Vec3* b) {
                                   Vec3MulAdd2(r, a, 2.0f, b, -3.0f); }) })
        EXPECT_TRUE(FlatTest::AliasedEqualsUnaliased(operation, in.a, in.b));
    for (Quaternary operation : { Quaternary(Vec3CrossFromEdges), Quaternary(Vec3FaceNormal),
                                  Quaternary([](KQ::Vec3* r, const KQ::Vec3* a, const KQ::Vec3* b, const KQ::Vec3* c) {
                                      Vec3MulAdd3(r, a, 2.0f, b, -3.0f, c, 0.5f); }) })
    {
        KQ::Vec3 expected;
        operation(&expected, &in.a, &in.b, &in.c);
        for (int aliased = 0; aliased < 3; ++aliased)
        {
            // Rebuilt on each pass, since the call overwrites the element that r points at.
            KQ::Vec3 v[3] = { in.a, in.b, in.c };
            operation(&v[aliased], &v[0], &v[1], &v[2]);
            EXPECT_TRUE(SameBits(expected, v[aliased])) << "result aliasing argument " << aliased;
        }
    }

    KQ::Vec3 crossed = in.a;
    Vec3CrossWith(&crossed, &crossed);
    // The comparison is by bits, so each component must be +0 and not -0; the 7 must survive
    // because CrossWith works in place.
    EXPECT_TRUE(SameBits(Marked(0.0f, 0.0f, 0.0f), crossed));

    // A vector multiplied by the matrix or frame that holds it.
    for (int row = 0; row < 3; ++row)
    {
        SCOPED_TRACE(row);
        KQ::Vec3 expected;
        Vec3MulMatFrom(&expected, &in.m[row], &in.m);
        KQ::Mat33 m = in.m;
        // The vector and one row of the matrix share storage, so all inputs must be read before
        // anything is stored. Take DivMat on row 1, (0, 1, 0): the result is (2, 1, 0), but if x =
        // 2 were stored early, the second dot product would read (2, 1, 0) twice and give 5
        // instead of 1.
        Vec3MulMat(&m[row], &m);
        EXPECT_TRUE(SameBits(expected, m[row]));
        Vec3DivMatFrom(&expected, &in.m[row], &in.m);
        // The multiplication above replaced a row, so the matrix is restored before the division
        // is tried.
        m = in.m;
        Vec3DivMat(&m[row], &m);
        EXPECT_TRUE(SameBits(expected, m[row]));
    }
    KQ::Vec3 expected;
    Vec3MulFrameFrom(&expected, &in.f.m_v3Translation, &in.f);
    KQ::MFrame f = in.f;
    // Here the translation is both the point and the offset added at the end. From (10, 20, 30)
    // the result is (20, 60, 90); storing x = 20 too early would turn y into 2 * 20 + 20 + 20 =
    // 80.
    Vec3MulFrame(&f.m_v3Translation, &f);
    EXPECT_TRUE(SameBits(expected, f.m_v3Translation));
    Vec3DivFrameFrom(&expected, &in.f.m_m33Rotation[1], &in.f);
    f = in.f;
    Vec3DivFrame(&f.m_m33Rotation[1], &f);
    EXPECT_TRUE(SameBits(expected, f.m_m33Rotation[1]));
}

TEST(FlatVec3, SwapGivesTheFirstTheSecondWholeAndTheSecondAZeroFourthFloat)
{
    KQ::Vec3 a = Marked(1.0f, 2.0f, 3.0f);
    KQ::Vec3 b(4.0f, 5.0f, 6.0f);
    // A value other than the sentinel, so that the test can tell whose fourth float ends up in a.
    b.w = 8.0f;
    Vec3Swap(&a, &b);
    KQ::Vec3 expectedA(4.0f, 5.0f, 6.0f);
    expectedA.w = 8.0f;
    EXPECT_TRUE(SameBits(expectedA, a));
    EXPECT_TRUE(SameBits(KQ::Vec3(1.0f, 2.0f, 3.0f), b));

    Vec3Swap(&a, &a);                                   // the second write wins: the old values, fourth float 0
    EXPECT_TRUE(SameBits(KQ::Vec3(4.0f, 5.0f, 6.0f), a));
}

TEST(FlatVec3, MagnitudesDotsAndDistances)
{
    // The components are small whole numbers with exact squares and roots, which allows exact
    // comparison. A dot product that took in the fourth floats would be 49 too large: 63 instead
    // of 14 for a with itself.
    const KQ::Vec3 a = Marked(1.0f, 2.0f, 3.0f);
    const KQ::Vec3 b = Marked(4.0f, 6.0f, 3.0f);
    const KQ::Vec3 c = Marked(3.0f, 4.0f, 0.0f);
    EXPECT_EQ(14.0f, Vec3GetDot(&a));                   // one vector: a·a
    EXPECT_EQ(14.0f, Vec3GetMagnitudeSqrd(&a));
    EXPECT_EQ(25.0f, Vec3GetDotWith(&a, &b));
    EXPECT_EQ(5.0f, Vec3GetMagnitude(&c));
    EXPECT_EQ(5.0f, Vec3GetDistance(&a, &b));
    EXPECT_EQ(25.0f, Vec3GetDistanceSqrd(&b, &a));
}

TEST(FlatVec3, ComparisonsAtTheirBoundaries)
{
    const float nan = nanf("");
    const KQ::Vec3 a = Marked(1.0f, 2.0f, 3.0f);
    // The limit is inclusive: 3.5 - 3 is exactly 0.5 in floating point, so that row sits right on
    // it. Comparisons with NaN are false, so the function has to accept on "within the error"
    // rather than reject on "beyond the error", or the NaN rows would count as equal.
    const struct
    {
        const char* pName;
        KQ::Vec3 v3Other;
        float fError;
        int nExpected;
    } equalCases[] = {
        { "equal, no error", KQ::Vec3(1.0f, 2.0f, 3.0f), 0.0f, 1 },   // the fourth floats (7 and 0) play no part
        { "z differs, error 0", KQ::Vec3(1.0f, 2.0f, 3.5f), 0.0f, 0 },
        { "z differs by exactly the error", KQ::Vec3(1.0f, 2.0f, 3.5f), 0.5f, 1 },
        { "x differs by more than the error", KQ::Vec3(0.25f, 2.0f, 3.0f), 0.5f, 0 },
        { "negative error", KQ::Vec3(1.0f, 2.0f, 3.0f), -1.0f, 0 },
        { "NaN component", KQ::Vec3(1.0f, nan, 3.0f), 100.0f, 0 },
        { "NaN error", KQ::Vec3(1.0f, 2.0f, 3.0f), nan, 0 },
    };
    for (const auto& c : equalCases)
        EXPECT_EQ(c.nExpected, Vec3IsEqualWithInError(&a, &c.v3Other, c.fError)) << c.pName;

    // These rows bracket the tolerance on both sides of 1 without fixing its exact value: a
    // squared length off by 0.0005 passes and one off by 0.002 does not.
    const struct
    {
        float fSquaredLength;
        int nExpected;
    } normalisedCases[] = { { 1.0f, 1 }, { 1.0005f, 1 }, { 0.9995f, 1 }, { 1.002f, 0 }, { 0.998f, 0 }, { 0.0f, 0 },
                            { nan, 0 } };
    for (const auto& c : normalisedCases)
    {
        // With the whole length on one axis, squaring gives back the listed value up to rounding.
        // The sentinel would add 49 if it were counted.
        const KQ::Vec3 v = Marked(0.0f, sqrtf(c.fSquaredLength), 0.0f);
        EXPECT_EQ(c.nExpected, Vec3IsNormalised(&v)) << c.fSquaredLength;
    }
}

// Through a rotation and back, and through a frame and back, a point returns to where it was.
TEST(FlatVec3, MatrixAndFrameProductsRoundTrip)
{
    FlatTest::Random random;
    for (int i = 0; i < 200; ++i)
    {
        SCOPED_TRACE(i);
        const KQ::MFrame f = random.Frame();
        const KQ::Vec3 p = random.Vector(-5.0f, 5.0f);
        KQ::Vec3 v = p;
        Vec3MulMat(&v, &f.m_m33Rotation);
        // Dividing undoes the multiplication only because Frame() supplies a rotation, whose
        // transpose is its inverse. With the matrix in Inputs, (1, 2, 3) would go to (1, 4, 6) and
        // come back as (9, 4, 12).
        Vec3DivMat(&v, &f.m_m33Rotation);
        ASSERT_TRUE(KQTest::Vec3Near(p, v, 1e-5f));
        // v carries on from the matrix round trip instead of restarting at p, so its rounding
        // error accumulates; the last check therefore allows 2e-5.
        Vec3MulFrame(&v, &f);
        // The expected point comes from the class operators, so this also ties the flat frame
        // product to the class arithmetic, which a round trip alone would not do.
        ASSERT_TRUE(KQTest::Vec3Near(p * f.m_m33Rotation + f.m_v3Translation, v, 1e-5f));
        Vec3DivFrame(&v, &f);
        ASSERT_TRUE(KQTest::Vec3Near(p, v, 2e-5f));
    }
}
