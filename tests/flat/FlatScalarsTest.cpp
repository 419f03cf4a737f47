// The flat scalar maths: clamps and the angle wrap, the integer conversions against the processor's own
// truncating conversion, the bit-reading tests (-0, infinities, NaNs), and the library maths wrappers against
// double-precision references.
#include "flat/FlatTestValues.h"
#include <float.h>
#include <limits.h>
#include <math.h>
#include <xmmintrin.h>

using FlatTest::BitsOf;
using FlatTest::FromBits;

namespace
{
// Built from bits so that sign and payload are known exactly, as SameFloat needs. The negative NaN
// differs from this one only in the top bit.
const float k_fNaN = FromBits(0x7FC00000u);
const float k_fNegativeNaN = FromBits(0xFFC00000u);
const float k_fInfinity = FromBits(0x7F800000u);

::testing::AssertionResult SameFloat(float expected, float actual)
{
    // Bits are compared because == would call a NaN different from itself and 0 equal to -0, and
    // the tests below depend on both distinctions.
    if (BitsOf(expected) == BitsOf(actual))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "expected " << expected << " (0x" << std::hex << BitsOf(expected)
                                         << "), got " << actual << " (0x" << BitsOf(actual) << ")";
}

// The limits are fixed inside a lambda without captures, which converts to a plain function
// pointer, so clamps with one limit and with two fit the same table.
struct ClampCase
{
    const char* pName;
    void (*pClamp)(float*);
    float fInput;
    float fExpected;
};

// The table copies k_fNaN, so it must stay below that constant: variables in one file are
// initialised in the order they are defined. Every comparison with a NaN is false, so a clamp that
// writes only when its comparison holds leaves the NaN as it was.
const ClampCase k_clampCases[] =
{
    { "Clamp above",                [](float* v) { KQ_Clamp(v, 0.0f, 1.0f); },     5.0f,    1.0f },
    { "Clamp below",                [](float* v) { KQ_Clamp(v, 0.0f, 1.0f); },     -2.0f,   0.0f },
    { "Clamp inside",               [](float* v) { KQ_Clamp(v, 0.0f, 1.0f); },     0.5f,    0.5f },
    { "Clamp at the maximum",       [](float* v) { KQ_Clamp(v, 0.0f, 1.0f); },     1.0f,    1.0f },
    { "Clamp NaN",                  [](float* v) { KQ_Clamp(v, 0.0f, 1.0f); },     k_fNaN,  k_fNaN },
    { "ClampPosNeg below",          [](float* v) { KQ_ClampPosNeg(v, 2.0f); },     -3.0f,   -2.0f },
    { "ClampPosNeg above",          [](float* v) { KQ_ClampPosNeg(v, 2.0f); },     3.0f,    2.0f },
    { "ClampPosNeg inside",         [](float* v) { KQ_ClampPosNeg(v, 2.0f); },     -1.5f,   -1.5f },
    { "ClampPosNeg NaN",            [](float* v) { KQ_ClampPosNeg(v, 2.0f); },     k_fNaN,  k_fNaN },
    { "ClampIfLessThen below",      [](float* v) { KQ_ClampIfLessThen(v, 0.0f); }, -1.0f,   0.0f },
    { "ClampIfLessThen above",      [](float* v) { KQ_ClampIfLessThen(v, 0.0f); }, 4.0f,    4.0f },
    { "ClampIfLessThen NaN",        [](float* v) { KQ_ClampIfLessThen(v, 0.0f); }, k_fNaN,  k_fNaN },
    { "ClampIfGreaterThen above",   [](float* v) { KQ_ClampIfGreaterThen(v, 2.0f); }, 3.0f,  2.0f },
    { "ClampIfGreaterThen below",   [](float* v) { KQ_ClampIfGreaterThen(v, 2.0f); }, -9.0f, -9.0f },
    { "ClampIfGreaterThen NaN",     [](float* v) { KQ_ClampIfGreaterThen(v, 2.0f); }, k_fNaN, k_fNaN },
};
} // namespace

TEST(FlatScalars, ClampsLimitTheValueAndLetNaNThrough)
{
    for (const ClampCase& c : k_clampCases)
    {
        SCOPED_TRACE(c.pName);
        // The clamp works in place, so it gets a copy of the constant table's input.
        float v = c.fInput;
        c.pClamp(&v);
        EXPECT_TRUE(SameFloat(c.fExpected, v));
    }
}

// One correction of 6.28318 (0x40C90FD0) beyond ±3.14159 (0x40490FD0), not the float nearest pi.
TEST(FlatScalars, WrapAngleCorrectsOnceByTheLibrarysTurn)
{
    EXPECT_EQ(0x40490FD0u, BitsOf(KQ::k_fPI));
    // The two patterns differ by 0x00800000, one step of the exponent, so the turn is exactly
    // twice the half turn.
    EXPECT_EQ(0x40C90FD0u, BitsOf(KQ::k_f2PI));
    // The limit itself stays: 3.14159 is unchanged, while 3.1415927 lies just beyond and becomes
    // about -3.1415873. An input of 10 becomes 3.71682, still outside the range, because only one
    // turn is taken off.
    const struct
    {
        float fInput, fExpected;
    } cases[] = {
        { 4.0f, 4.0f - 6.28318f },  { -4.0f, -4.0f + 6.28318f }, { 3.14159f, 3.14159f }, { -3.14159f, -3.14159f },
        { 3.1415927f, 3.1415927f - 6.28318f },                   { 10.0f, 10.0f - 6.28318f }, { 0.0f, 0.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.fInput);
        float a = c.fInput;
        KQ_WrapAngle(&a);
        EXPECT_TRUE(SameFloat(c.fExpected, a));
    }
    // The table computes its expected values by subtraction, so two of them are also held against
    // numbers worked out by hand. Indices 0 and 5 are the inputs 4 and 10; keep them in step with
    // the table's order.
    EXPECT_NEAR(-2.28318f, cases[0].fExpected, 1e-6f);
    EXPECT_NEAR(3.71682f, cases[5].fExpected, 1e-5f);

    // Anything within three half turns ends within one.
    FlatTest::Random random;
    for (int i = 0; i < 1000; ++i)
    {
        // Three half turns is the furthest that one correction can bring back: 9.42477 - 6.28318 =
        // 3.14159.
        float a = random.Uniform(-3.0f * KQ::k_fPI, 3.0f * KQ::k_fPI);
        KQ_WrapAngle(&a);
        ASSERT_LE(fabsf(a), KQ::k_fPI) << "trial " << i;
    }
}

// The processor's truncating conversion is the oracle: it is defined for every input, INT_MIN outside the range.
TEST(FlatScalars, FastFloatToIntTruncatesAsTheProcessorDoesForEveryInput)
{
    // 2147483520 is the largest float below 2^31, and 2147483648 is the first value too large for
    // an int. On the negative side -2147483648 is INT_MIN itself and still fits, while -2147483904
    // is the next float below it.
    const float cases[] = { -2.7f, 2.7f, -0.5f, 0.0f, -0.0f, 2147483520.0f, -2147483648.0f, 2147483648.0f,
                            -2147483904.0f, 1e20f, -1e20f, k_fNaN, k_fNegativeNaN, k_fInfinity, -k_fInfinity };
    // A C++ cast would be undefined for the values out of range and the NaNs, so the expected
    // value comes from the SSE instruction.
    for (float x : cases)
        EXPECT_EQ(_mm_cvtt_ss2si(_mm_set_ss(x)), KQ_FastFloatToInt(&x)) << x;
    // Two fixed answers that do not lean on the instruction: -2.7 goes towards zero to -2, not
    // down to -3, and the NaN at index 11 gives INT_MIN.
    EXPECT_EQ(-2, KQ_FastFloatToInt(&cases[0]));
    EXPECT_EQ(INT_MIN, KQ_FastFloatToInt(&cases[11]));

    // The fixed seed gives the same inputs on every run.
    std::mt19937 bits(7u);
    for (int i = 0; i < 100000; ++i)
    {
        // Random bit patterns, not random values, spread the trials over all exponents, with
        // denormals, infinities and NaNs among the possible inputs.
        const float x = FromBits(static_cast<unsigned>(bits()));
        ASSERT_EQ(_mm_cvtt_ss2si(_mm_set_ss(x)), KQ_FastFloatToInt(&x)) << "bits 0x" << std::hex << BitsOf(x);
    }
}

TEST(FlatScalars, AbsKeepsTheMostNegativeInt)
{
    // The negation of INT_MIN, 2147483648, does not fit in an int, so the expected result is
    // INT_MIN again, still negative. -INT_MAX is the lowest input with a positive counterpart.
    const struct
    {
        int nInput, nExpected;
    } cases[] = { { 5, 5 }, { -5, 5 }, { 0, 0 }, { INT_MAX, INT_MAX }, { -INT_MAX, INT_MAX }, { INT_MIN, INT_MIN } };
    for (const auto& c : cases)
        EXPECT_EQ(c.nExpected, KQ_Abs(c.nInput)) << c.nInput;
}

// Infinities and NaNs have every exponent bit set; the largest float and the denormals do not.
TEST(FlatScalars, FloatIsOkRejectsOnlyInfinitiesAndNaNs)
{
    // The edges are one bit apart: 0x7F800001 is infinity with its lowest bit set and so a NaN,
    // while FLT_MAX, 0x7F7FFFFF, is the pattern just below infinity. FromBits(1u) is the smallest
    // denormal.
    const struct
    {
        float fInput;
        int nExpected;
    } cases[] = { { k_fInfinity, 0 },  { -k_fInfinity, 0 },          { k_fNaN, 0 },    { FromBits(0x7F800001u), 0 },
                  { k_fNegativeNaN, 0 }, { FLT_MAX, 1 },             { -FLT_MAX, 1 }, { FromBits(1u), 1 },
                  { 0.0f, 1 },          { -0.0f, 1 },                { 1.0f, 1 } };
    for (const auto& c : cases)
        EXPECT_EQ(c.nExpected, KQ_FloatIsOk(c.fInput)) << "0x" << std::hex << BitsOf(c.fInput);
}

// Equal values and NaNs give b, so the sign of a zero and the side of a NaN tell which operand came back.
TEST(FlatScalars, MinAndMaxGiveTheSecondOnEqualityAndNaN)
{
    EXPECT_TRUE(SameFloat(1.0f, KQ_Min(1.0f, 2.0f)));
    EXPECT_TRUE(SameFloat(1.0f, KQ_Min(2.0f, 1.0f)));
    // The results are those of a < b ? a : b. Here 1 < NaN is false, so b, the NaN, comes back;
    // with the operands swapped the comparison is false again and b is 1.
    EXPECT_TRUE(SameFloat(k_fNaN, KQ_Min(1.0f, k_fNaN)));
    EXPECT_TRUE(SameFloat(1.0f, KQ_Min(k_fNaN, 1.0f)));
    // The two zeros compare equal, so the second is returned, and only a comparison of bits can
    // tell which it was.
    EXPECT_TRUE(SameFloat(-0.0f, KQ_Min(0.0f, -0.0f)));
    EXPECT_TRUE(SameFloat(0.0f, KQ_Min(-0.0f, 0.0f)));
    EXPECT_TRUE(SameFloat(2.0f, KQ_Max(1.0f, 2.0f)));
    EXPECT_TRUE(SameFloat(2.0f, KQ_Max(2.0f, 1.0f)));
    EXPECT_TRUE(SameFloat(k_fNaN, KQ_Max(1.0f, k_fNaN)));
    EXPECT_TRUE(SameFloat(1.0f, KQ_Max(k_fNaN, 1.0f)));
    EXPECT_TRUE(SameFloat(0.0f, KQ_Max(-0.0f, 0.0f)));
}

TEST(FlatScalars, FastMinAndMaxAgreeWithMinAndMaxOnExactValues)
{
    // These values, and the sum and difference of any two of them, are exact in a float, so no
    // rounding enters. EXPECT_EQ compares by value, which means the sign of a zero result is not
    // tested here.
    const float values[] = { -3.0f, -0.5f, 0.0f, 1.0f, 2.0f, 5.0f, 1024.0f };
    for (float a : values)
    {
        for (float b : values)
        {
            SCOPED_TRACE(testing::Message() << a << ", " << b);
            EXPECT_EQ(KQ_Min(a, b), KQ_FastMin(a, b));
            EXPECT_EQ(KQ_Max(a, b), KQ_FastMax(a, b));
        }
    }
}

// Sign, absolute value and sign comparison read the sign bit: -0 and negative NaNs count as negative.
TEST(FlatScalars, SignTestsReadTheSignBit)
{
    // The sign is never 0: 0.0 gives 1 and -0.0 gives -1. The absolute value clears the top bit
    // even of a NaN, so 0xFFC00000 becomes 0x7FC00000.
    const struct
    {
        float fInput, fSign, fAbs;
    } cases[] = { { 2.0f, 1.0f, 2.0f },          { -3.0f, -1.0f, 3.0f },           { 0.0f, 1.0f, 0.0f },
                  { -0.0f, -1.0f, 0.0f },        { k_fNaN, 1.0f, k_fNaN },         { k_fNegativeNaN, -1.0f, k_fNaN },
                  { -k_fInfinity, -1.0f, k_fInfinity } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "0x" << std::hex << BitsOf(c.fInput));
        EXPECT_TRUE(SameFloat(c.fSign, KQ_Sign(c.fInput)));
        EXPECT_TRUE(SameFloat(c.fAbs, KQ_Fabs(c.fInput)));
    }
    // The zeros are equal by value but differ in the sign bit, so the answer is 0, whereas -1 and
    // -0 below share the bit and give 1.
    EXPECT_EQ(0, KQ_SignsEqual(0.0f, -0.0f));
    EXPECT_EQ(1, KQ_SignsEqual(1.0f, 2.0f));
    EXPECT_EQ(1, KQ_SignsEqual(-1.0f, -0.0f));
    EXPECT_EQ(0, KQ_SignsEqual(-1.0f, 1.0f));
    EXPECT_EQ(1, KQ_SignsEqual(k_fNaN, 1.0f));
    EXPECT_EQ(0, KQ_SignsEqual(k_fNegativeNaN, 1.0f));
}

// Against double precision: the system's float functions are within a few units in the last place.
TEST(FlatScalars, LibraryMathsAgreesWithDoublePrecision)
{
    // FMod takes the sign of the dividend: -7 is -2 times 3 with -1 left over. The ACos(-1)
    // reference is pi in double precision, and 3.14159 would miss it by about 2.7e-6, more than
    // the tolerance of about 1.4e-6.
    const struct
    {
        const char* pName;
        float fResult;
        double dReference;
    } cases[] = {
        { "Sqrt(2)", KQ_Sqrt(2.0f), sqrt(2.0) },
        { "ReciprocalSqrt(4)", KQ_ReciprocalSqrt(4.0f), 0.5 },
        { "Pow(2, 10)", KQ_Pow(2.0f, 10.0f), 1024.0 },
        { "Pow(9, 0.5)", KQ_Pow(9.0f, 0.5f), 3.0 },
        { "Pow2(-3)", KQ_Pow2(-3.0f), 9.0 },
        { "Sin(0.5)", KQ_Sin(0.5f), sin(0.5) },
        { "Cos(0.5)", KQ_Cos(0.5f), cos(0.5) },
        { "Tan(0.5)", KQ_Tan(0.5f), tan(0.5) },
        { "ATan2(1, -1)", KQ_ATan2(1.0f, -1.0f), atan2(1.0, -1.0) },
        { "ATan2(0, -1)", KQ_ATan2(0.0f, -1.0f), atan2(0.0, -1.0) },
        { "ACos(-1)", KQ_ACos(-1.0f), acos(-1.0) },
        { "FMod(7, 3)", KQ_FMod(7.0f, 3.0f), 1.0 },
        { "FMod(-7, 3)", KQ_FMod(-7.0f, 3.0f), -1.0 },
        { "Exp(1)", KQ_Exp(1.0f), exp(1.0) },
        { "Log(10)", KQ_Log(10.0f), log(10.0) },
    };
    // The tolerance grows with the reference, as float spacing does: about 4.1e-4 at 1024, where
    // neighbouring floats are 1.2e-4 apart. The fixed 1e-7 keeps it from vanishing for small
    // references.
    for (const auto& c : cases)
        EXPECT_NEAR(c.dReference, static_cast<double>(c.fResult), 4e-7 * fabs(c.dReference) + 1e-7) << c.pName;

    // Both together equal each alone.
    for (float a : { -10.0f, -1.0f, 0.0f, 0.5f, 3.14159f, 100.0f })
    {
        float s = 0.0f, c = 0.0f;
        // The results must match KQ_Sin and KQ_Cos bit for bit, not just closely, including at -10
        // and 100, which lie more than one turn from zero.
        KQ_SinAndCos(a, &s, &c);
        EXPECT_TRUE(SameFloat(KQ_Sin(a), s)) << a;
        EXPECT_TRUE(SameFloat(KQ_Cos(a), c)) << a;
    }
}
