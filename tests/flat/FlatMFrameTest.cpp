// The flat frame maths: products and inverses against the points they move, the fourth-float rule of each function,
// aliased products equal to unaliased ones, and the initialisers with what they do to the translation.
#include "flat/FlatTestValues.h"

using FlatTest::Marked;
using FlatTest::SameBits;
using FlatTest::SameValues;

namespace
{
// Built afresh in each test. The sentinel 7 in the fourth floats shows afterwards whether a
// function kept them or wrote them.
struct Inputs
{
    KQ::MFrame a = Marked(KQ::MFrame(KQ::EulerAngles(0.3f, -0.5f, 1.1f).GetAsMat33(), KQ::Vec3(1.0f, 2.0f, 3.0f)));
    KQ::MFrame b = Marked(KQ::MFrame(KQ::EulerAngles(-1.2f, 0.4f, 0.2f).GetAsMat33(), KQ::Vec3(-4.0f, 0.5f, 6.0f)));
    // Vectors multiply from the left, so row 0 is where x goes: the translation (1, 2, 3) of a
    // becomes (-2, 1, 3).
    KQ::Mat33 m = Marked(FlatTest::Rows(0, 1, 0, -1, 0, 0, 0, 0, 1));         // a quarter turn about z
    KQ::Vec3 axis = Marked(0.0f, 0.6f, 0.8f);
};

// p carried by the frame, through the flat function.
KQ::Vec3 Moved(KQ::Vec3 p, const KQ::MFrame& f)
{
    Vec3MulFrame(&p, &f);
    return p;
}

// The expected blend, built without the flat function: the translation goes linearly and the
// rotation through the class. With s = 0.25 the translations of a and b give (-0.25, 1.625, 3.75).
KQ::MFrame Interpolated(const KQ::MFrame& a, const KQ::MFrame& b, float s)
{
    KQ::MFrame r;
    r.m_v3Translation = a.m_v3Translation + (b.m_v3Translation - a.m_v3Translation) * s;
    r.m_m33Rotation.Interpolate(a.m_m33Rotation, b.m_m33Rotation, s);
    return r;
}

// One row of the table: the flat call, the frame it starts from, the class result and the fourth
// floats it should leave. The lambdas capture nothing, which lets them convert to plain function
// pointers.
struct FrameCase
{
    const char* pName;
    void (*pOperation)(KQ::MFrame* r, const Inputs& in);
    bool bInPlace;                      // r starts as a copy of a; otherwise as an unrelated marked frame
    KQ::MFrame (*pExpected)(const Inputs& in);
    float fRotationFourth, fTranslationFourth;
};

// A 7 means the sentinel survived, a 0 that the function wrote the float. Working in place does
// not decide it: Invert and Identity update r and still expect 0.
const FrameCase k_frameCases[] =
{
    { "Mul", [](KQ::MFrame* r, const Inputs& in) { MFrameMul(r, &in.b); }, true,
      [](const Inputs& in) { return in.a * in.b; }, 7, 7 },
    { "MulFrom", [](KQ::MFrame* r, const Inputs& in) { MFrameMulFrom(r, &in.a, &in.b); }, false,
      [](const Inputs& in) { return in.a * in.b; }, 0, 0 },
    { "Div", [](KQ::MFrame* r, const Inputs& in) { MFrameDiv(r, &in.b); }, true,
      [](const Inputs& in) { return in.a / in.b; }, 7, 7 },
    { "DivFrom", [](KQ::MFrame* r, const Inputs& in) { MFrameDivFrom(r, &in.a, &in.b); }, false,
      [](const Inputs& in) { return in.a / in.b; }, 0, 0 },
    { "MulMat", [](KQ::MFrame* r, const Inputs& in) { MFrameMulMat(r, &in.m); }, true,
      [](const Inputs& in) { return KQ::MFrame(in.a.m_m33Rotation * in.m, in.a.m_v3Translation * in.m); }, 7, 7 },
    { "MulMatFrom", [](KQ::MFrame* r, const Inputs& in) { MFrameMulMatFrom(r, &in.a, &in.m); }, false,
      [](const Inputs& in) { return KQ::MFrame(in.a.m_m33Rotation * in.m, in.a.m_v3Translation * in.m); }, 0, 0 },
    { "Invert", [](KQ::MFrame* r, const Inputs&) { MFrameInvert(r); }, true,
      [](const Inputs& in) { return in.a.GetInverse(); }, 0, 0 },
    { "InverseFrom", [](KQ::MFrame* r, const Inputs& in) { MFrameInverseFrom(r, &in.a); }, false,
      [](const Inputs& in) { return in.a.GetInverse(); }, 0, 0 },
    { "Interpolate", [](KQ::MFrame* r, const Inputs& in) { MFrameInterpolate(r, &in.a, &in.b, 0.25f); }, false,
      [](const Inputs& in) { return Interpolated(in.a, in.b, 0.25f); }, 0, 0 },
    { "Identity", [](KQ::MFrame* r, const Inputs&) { MFrameIdentity(r); }, true,
      [](const Inputs&) { return KQ::MFrame(KQ::k_m33Identity, KQ::Vec3()); }, 0, 0 },
    { "InitialiseEulerAngles keeps the translation",
      [](KQ::MFrame* r, const Inputs&) { MFrameInitialiseEulerAngles(r, 0.1f, 0.2f, 0.3f); }, true,
      [](const Inputs& in) { return KQ::MFrame(KQ::EulerAngles(0.1f, 0.2f, 0.3f).GetAsMat33(), in.a.m_v3Translation); },
      7, 7 },
    { "InitialiseAxisAngle zeroes the translation",
      [](KQ::MFrame* r, const Inputs& in) { MFrameInitialiseAxisAngle(r, &in.axis, 0.9f); }, true,
      [](const Inputs& in) {
          KQ::Mat33 rotation;
          rotation.Initialise(in.axis, 0.9f);
          return KQ::MFrame(rotation, KQ::Vec3());
      }, 7, 0 },
    { "InitialiseRotationAxis zeroes the translation",
      [](KQ::MFrame* r, const Inputs&) { MFrameInitialiseRotationAxis(r, 2, 0.9f); }, true,
      [](const Inputs&) {
          KQ::Mat33 rotation = KQ::k_m33Identity;
          rotation.PreRotate(KQ::Mat33::AXIS_Z, 0.9f);
          return KQ::MFrame(rotation, KQ::Vec3());
      }, 7, 0 },
};
} // namespace

// In-place products keep the fourth floats of the frame they update; From forms, inverses, the identity and the
// interpolation write them as 0; the rotation initialisers keep the rotation's and zero or keep the translation.
TEST(FlatMFrame, ResultsAreTheClassOperationsWithTheFourthFloatRule)
{
    for (const FrameCase& c : k_frameCases)
    {
        SCOPED_TRACE(c.pName);
        const Inputs in;
        // An output full of nines exposes a rotation element that a From form fails to write,
        // since no element of a rotation can exceed 1.
        KQ::MFrame r = c.bInPlace ? in.a : Marked(KQ::MFrame(FlatTest::Rows(9, 9, 9, 9, 9, 9, 9, 9, 9), KQ::Vec3(9, 9, 9)));
        c.pOperation(&r, in);
        EXPECT_TRUE(KQTest::FrameNear(c.pExpected(in), r, 1e-6f));
        EXPECT_TRUE(FlatTest::FourthFloatsAre(c.fRotationFourth, r.m_m33Rotation));
        EXPECT_TRUE(FlatTest::FourthFloatsAre(c.fTranslationFourth, r.m_v3Translation));
    }
}

// Independent of the class operators: what each product does to points.
TEST(FlatMFrame, ProductsAndInversesMovePointsAsComposedFrames)
{
    FlatTest::Random random;
    for (int i = 0; i < 200; ++i)
    {
        SCOPED_TRACE(i);
        const KQ::MFrame a = random.Frame(), b = random.Frame();
        const KQ::Mat33 m = random.Rotation();
        const KQ::Vec3 p = random.Vector(-5.0f, 5.0f);
        // The point moved by a alone is the start of the four checks below. f is set back to a
        // before each, because each call updates it in place.
        const KQ::Vec3 viaA = Moved(p, a);

        KQ::MFrame f = a;
        MFrameMul(&f, &b);                              // a, then b
        ASSERT_TRUE(KQTest::Vec3Near(Moved(viaA, b), Moved(p, f), 1e-4f));

        f = a;
        MFrameDiv(&f, &b);                              // a, expressed in b's space
        KQ::Vec3 inB = viaA;
        Vec3DivFrame(&inB, &b);
        ASSERT_TRUE(KQTest::Vec3Near(inB, Moved(p, f), 1e-4f));

        f = a;
        MFrameMulMat(&f, &m);                           // a, then the rotation
        // The point is turned after a has moved it, so the product must turn a's translation as
        // well as its rotation.
        KQ::Vec3 turned = viaA;
        Vec3MulMat(&turned, &m);
        ASSERT_TRUE(KQTest::Vec3Near(turned, Moved(p, f), 1e-4f));

        f = a;
        MFrameInvert(&f);                               // back where it started
        ASSERT_TRUE(KQTest::Vec3Near(p, Moved(viaA, f), 1e-4f));
    }
}

TEST(FlatMFrame, ResultsThatAliasAnArgumentEqualUnaliasedOnes)
{
    const Inputs in;
    KQ::MFrame expected;
    MFrameMulFrom(&expected, &in.a, &in.a);
    KQ::MFrame a = in.a;
    MFrameMul(&a, &a);
    // Values only: the From form wrote 0 to the fourth floats, while the in-place product keeps
    // the sentinel, which the next line checks.
    EXPECT_TRUE(SameValues(expected, a));
    EXPECT_TRUE(FlatTest::FourthFloatsAre(FlatTest::k_fSentinel, a));
    MFrameDivFrom(&expected, &in.a, &in.a);
    a = in.a;
    MFrameDiv(&a, &a);
    EXPECT_TRUE(SameValues(expected, a));
    EXPECT_TRUE(KQTest::FrameNear(KQ::MFrame(KQ::k_m33Identity, KQ::Vec3()), a, 1e-6f));

    using Binary = void (*)(KQ::MFrame*, const KQ::MFrame*, const KQ::MFrame*);
    // The casts give the two functions and the lambda one type for the list. The lambda fixes the
    // blend at 0.6, since Binary has no parameter for it.
    for (Binary operation : { Binary(MFrameMulFrom), Binary(MFrameDivFrom),
                              Binary([](KQ::MFrame* r, const KQ::MFrame* x, const KQ::MFrame* y) {
                                  MFrameInterpolate(r, x, y, 0.6f); }) })
        EXPECT_TRUE(FlatTest::AliasedEqualsUnaliased(operation, in.a, in.b));

    // A frame multiplied by its own rotation, and inverted onto itself.
    MFrameMulMatFrom(&expected, &in.a, &in.a.m_m33Rotation);
    a = in.a;
    // The matrix lies inside the frame being written. Were the rotation stored before the
    // translation was multiplied, the translation would be turned by the product instead of by a's
    // rotation.
    MFrameMulMat(&a, &a.m_m33Rotation);
    EXPECT_TRUE(SameValues(expected, a));
    a = in.a;
    MFrameMulMatFrom(&a, &a, &a.m_m33Rotation);
    // Bits can be compared here, as both results come from the From form and have fourth floats of
    // 0.
    EXPECT_TRUE(SameBits(expected, a));
    MFrameInverseFrom(&expected, &in.a);
    a = in.a;
    MFrameInverseFrom(&a, &a);
    EXPECT_TRUE(SameBits(expected, a));

    // The axis read from the translation that the initialiser zeroes.
    MFrameInitialiseAxisAngle(&expected, &in.axis, 0.9f);
    a = in.a;
    a.m_v3Translation = in.axis;
    // Zeroing the translation before reading the axis would build the rotation from a zero vector.
    MFrameInitialiseAxisAngle(&a, &a.m_v3Translation, 0.9f);
    // The expected frame was not marked, and this initialiser keeps the rotation's fourth floats,
    // so only the values are compared.
    EXPECT_TRUE(SameValues(expected, a));
    EXPECT_TRUE(SameBits(KQ::Vec3(), a.m_v3Translation));
}

TEST(FlatMFrame, DegreesGiveTheRotationOfTheirRadians)
{
    const KQ::Vec3 y = Marked(0.0f, 1.0f, 0.0f);
    KQ::MFrame radians = Marked(KQ::MFrame());
    KQ::MFrame degrees = Marked(KQ::MFrame());
    // Degrees become radians as degrees × 3.1415925 / 180, so 180 must give this very float and
    // the same bits. Both frames were marked alike, so the kept fourth floats match too.
    MFrameInitialiseAxisAngle(&radians, &y, 3.1415925f);
    MFrameInitialiseAxisAngleD(&degrees, &y, 180.0f);
    EXPECT_TRUE(SameBits(radians, degrees));

    // The Euler forms keep the translation, here the zero that both calls above left. The angle
    // 0.5 goes to degrees and back and may pick up rounding, hence a tolerance this time.
    MFrameInitialiseEulerAngles(&radians, 0.5f, 0.0f, (90.0f * 3.1415925f) / 180.0f);
    MFrameInitialiseEulerAnglesD(&degrees, (0.5f * 180.0f) / 3.1415925f, 0.0f, 90.0f);
    EXPECT_TRUE(KQTest::FrameNear(radians, degrees, 1e-6f));
}

TEST(FlatMFrame, RotationAxisOutsideTheRangeStillZeroesTheTranslation)
{
    const Inputs in;
    KQ::MFrame f = in.a;
    MFrameInitialiseRotationAxis(&f, 3, 1.0f);
    EXPECT_TRUE(SameBits(in.a.m_m33Rotation, f.m_m33Rotation));
    EXPECT_TRUE(SameBits(KQ::Vec3(), f.m_v3Translation));
}

TEST(FlatMFrame, SwapExchangesWholeAndInterpolationMeetsItsEnds)
{
    const Inputs in;
    KQ::MFrame a = in.a, b = in.b;
    // A value different from the sentinel, so a swap that left out the translation's fourth float
    // would show.
    b.m_v3Translation.w = 8.0f;
    MFrameSwap(&a, &b);
    // Whole bits, unlike Mat33Swap, whose second matrix comes back with fourth floats of 0.
    EXPECT_TRUE(SameBits(in.a, b));
    KQ::MFrame expectedA = in.b;
    expectedA.m_v3Translation.w = 8.0f;
    EXPECT_TRUE(SameBits(expectedA, a));

    KQ::MFrame r;
    MFrameInterpolate(&r, &in.a, &in.b, 0.0f);
    EXPECT_TRUE(KQTest::FrameNear(in.a, r, 1e-6f));
    MFrameInterpolate(&r, &in.a, &in.b, 1.0f);
    EXPECT_TRUE(KQTest::FrameNear(in.b, r, 1e-6f));
    MFrameInterpolate(&r, &in.a, &in.b, 0.5f);
    // Halfway between (1, 2, 3) and (-4, 0.5, 6).
    EXPECT_TRUE(KQTest::Vec3Near(KQ::Vec3(-1.5f, 1.25f, 4.5f), r.m_v3Translation, 1e-6f));
    // Averaging the elements of two rotations would in general shorten the rows, so this tells a
    // true blend of rotations from a plain average.
    EXPECT_TRUE(KQTest::IsRotation(r.m_m33Rotation, 1e-5f));
}
