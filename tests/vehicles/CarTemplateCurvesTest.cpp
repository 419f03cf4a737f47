// The standard engine and tyre curves: their stated values, both sides of every breakpoint (value and slope meet),
// the held ends, odd symmetry by the sign bit, and the cubic pieces against a Hermite reference in double.
#include "kq/vehicles/CarTemplate.h"
#include <gtest/gtest.h>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace
{
using KQ::CarTemplate;

// Gives the float's bit pattern, so a comparison can tell two results apart by one unit in the
// last place and can tell -0 from +0, which float equality cannot.
uint32_t BitsOf(float f)
{
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof(bits));
    return bits;
}

// The largest float under x, which is the last input that a test of the form "a < x" still sends
// to the lower piece.
float Below(float x)
{
    return std::nextafter(x, -INFINITY);
}

// Cubic Hermite from (0, p0) to (1, p1) with end slopes g0, g1, by its basis functions.
double Hermite(double p0, double p1, double g0, double g1, double t)
{
    const double t2 = t * t, t3 = t2 * t;
    // At t = 0 only the p0 weight is 1 and at t = 1 only the p1 weight is, so the ends are met
    // exactly. The slopes are per unit of t, so callers scale them by the width of the piece: a
    // line of slope 7 entering a piece 0.13 wide gives 0.91.
    return (2 * t3 - 3 * t2 + 1) * p0 + (t3 - 2 * t2 + t) * g0 + (-2 * t3 + 3 * t2) * p1 + (t3 - t2) * g1;
}

// The engine curve as a function of rpm, in double: the parabola in x² and the two held ends.
double TorqueReference(double rpm)
{
    // The parabola at 0 rpm is (4.75 - 0.81) * 100 = 394, so the held value joins it without a
    // step.
    if (rpm < 0.0)
        return 394.0;
    // Above 9000 rpm the input is clamped instead of the result: x = 1.98, x² = 3.9204, and the
    // torque stays at about -437.28.
    const double x = (rpm > 9000.0 ? 9000.0 : rpm) * 0.00022;
    return (4.75 - (x * x - 0.9) * (x * x - 0.9)) * 100.0;
}

double SlipRatioReference(double s)
{
    // The sign comes from the sign bit and not from a comparison with zero, so an input of -0
    // counts as negative.
    const double a = std::fabs(s), sign = std::signbit(s) ? -1.0 : 1.0;
    if (a < 0.12)
        return 56.0 * a * sign;
    // The cubic leaves the line at 7 * 0.12 = 0.84 and reaches the falling line at 1.2 - 0.2 *
    // 0.25 = 1.15. Its end slopes are 7 and -0.2 times the width 0.13. The common factor 8 is
    // applied afterwards.
    if (a < 0.25)
        return Hermite(0.84, 1.15, 0.91, -0.026, (a - 0.12) / 0.13) * 8.0 * sign;
    // The falling line reaches zero at 6, and the maximum keeps it from changing sign beyond that.
    return std::fmax(0.0, 1.2 - 0.2 * a) * 8.0 * sign;
}

double SlipAngleReference(double angle, double ratio)
{
    const double a = std::fabs(angle), sign = std::signbit(angle) ? -1.0 : 1.0;
    // The three pieces join at 14 * 0.08 = 1.12 and 2 - 0.1 * 0.27 = 1.973, and the last one
    // reaches zero at an angle of 20.
    double r;
    if (a < 0.08)
        r = 14.0 * a;
    else if (a < 0.27)
        r = Hermite(1.12, 1.973, 2.66, -0.019, (a - 0.08) / 0.19);
    else
        r = std::fmax(0.0, 2.0 - 0.1 * a);
    // Slip along the wheel weakens the side force whichever way it goes: a ratio of 1 or -1
    // divides by 9.5, and a ratio of 0 leaves the force whole.
    return r * sign * 2.5 / (8.5 * std::fabs(ratio) + 1.0);
}

// Angular speed (rad/s) of an engine at rpm, as the curve converts it back.
float AtRpm(float rpm)
{
    return rpm * 6.28318f / 60.0f;
}

// The slope of f just below and just above x by one-sided differences over h.
template <class F>
void ExpectSlopesMeet(F f, float x, float h, float tolerance)
{
    // The left difference ends at Below(x), so both of its samples lie on the lower piece, while
    // the right one starts at x itself. The tolerance must allow for rounding: near 9.2 one float
    // step is about 1e-6, which over h = 1e-4 already moves a slope by about 0.01.
    const float left = (f(Below(x)) - f(x - h)) / (Below(x) - (x - h));
    const float right = (f(x + h) - f(x)) / h;
    EXPECT_NEAR(left, right, tolerance) << "at " << x;
}
} // namespace

// ---- engine ------------------------------------------------------------------------------------------------------

TEST(StandardTorqueCurve, TakesTheStatedValuesAndHoldsItsEnds)
{
    EXPECT_NEAR(394.0f, CarTemplate::StandardTorqueCurve(0.0f), 1.0e-3f);
    EXPECT_EQ(394.0f, CarTemplate::StandardTorqueCurve(-1.0e-6f));
    EXPECT_EQ(394.0f, CarTemplate::StandardTorqueCurve(-5000.0f));
    // The upper end is a stored constant, so it is compared by bits, just past the limit and far
    // beyond it.
    EXPECT_EQ(0xC3DAA415u, BitsOf(CarTemplate::StandardTorqueCurve(AtRpm(9001.0f))));
    EXPECT_EQ(0xC3DAA415u, BitsOf(CarTemplate::StandardTorqueCurve(1.0e6f)));
    // Just under the limit the parabola still applies. It falls by about 0.53 per rpm there, so
    // 0.01 rpm shifts the result by about 0.005, within the tolerance.
    EXPECT_NEAR(-437.28189f, CarTemplate::StandardTorqueCurve(AtRpm(8999.99f)), 0.01f);
    // The peak: x² = 0.9 at about 4312 rpm gives 475.
    EXPECT_NEAR(475.0f, CarTemplate::StandardTorqueCurve(AtRpm(std::sqrt(0.9f) / 0.00022f)), 1.0e-3f);
}

TEST(StandardTorqueCurve, FollowsTheParabolaInRpm)
{
    // The range runs past both ends, so the held values are compared with the reference too.
    for (float rpm = -500.0f; rpm <= 9500.0f; rpm += 250.0f)
    {
        SCOPED_TRACE(rpm);
        const float w = AtRpm(rpm);
        // The reference gets the rpm worked back from the rounded w, so the rounding in AtRpm is
        // not charged to the curve.
        const double exact = TorqueReference(60.0 * static_cast<double>(w) / 6.28318);
        EXPECT_NEAR(exact, CarTemplate::StandardTorqueCurve(w), 0.05);
    }
}

// ---- longitudinal tyre curve -------------------------------------------------------------------------------------

TEST(StandardSlipRatioToNormalisedTraction, TakesTheStatedValues)
{
    // The tolerance is set per case because the values held beyond 6 must be exactly zero, while
    // the others may carry rounding.
    struct Case { const char* pName; float fSlip; float fTraction; float fTolerance; };
    const Case cases[] =
    {
        { "linear",                    -0.1f,  -5.6f,  1.0e-5f },
        { "top of the line",           0.12f,  6.72f,  1.0e-5f },
        { "peak",                      0.25f,  9.2f,   1.0e-5f },
        { "peak, negative",            -0.25f, -9.2f,  1.0e-5f },
        { "falling",                   1.0f,   8.0f,   1.0e-5f },
        { "zero at 6",                 6.0f,   0.0f,   1.0e-5f },
        { "held at zero beyond 6",     50.0f,  0.0f,   0.0f },
        { "held at zero, negative",    -50.0f, 0.0f,   0.0f },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pName);
        EXPECT_NEAR(c.fTraction, CarTemplate::StandardSlipRatioToNormalisedTraction(c.fSlip), c.fTolerance);
    }
    // Float equality treats both zeros as the same, so the sign is checked separately through the
    // sign bit.
    EXPECT_EQ(0.0f, CarTemplate::StandardSlipRatioToNormalisedTraction(0.0f));
    EXPECT_TRUE(std::signbit(CarTemplate::StandardSlipRatioToNormalisedTraction(-0.0f)));    // -0 is negative
    EXPECT_FALSE(std::signbit(CarTemplate::StandardSlipRatioToNormalisedTraction(0.0f)));
}

TEST(StandardSlipRatioToNormalisedTraction, MeetsAtEachBreakpointInValueAndSlope)
{
    const auto f = [](float s) { return CarTemplate::StandardSlipRatioToNormalisedTraction(s); };
    for (float x : { 0.12f, 0.25f })
    {
        SCOPED_TRACE(x);
        EXPECT_NEAR(f(Below(x)), f(x), 1.0e-4f);
        // The mirrored breakpoint: -Below(x) is the input on the inner side of -x.
        EXPECT_NEAR(-f(-Below(x)), -f(-x), 1.0e-4f);
        ExpectSlopesMeet(f, x, 1.0e-4f, 0.1f);
    }
    // The value at 0.12 already comes from the cubic, so this also fails if the cubic starts off
    // the line: (6.72 - 6.16) / 0.01 = 56.
    EXPECT_NEAR(56.0f, (f(0.12f) - f(0.11f)) / 0.01f, 1.0e-2f);  // the line's slope, 7 × 8
}

TEST(StandardSlipRatioToNormalisedTraction, FollowsTheReferenceAndIsOdd)
{
    // The step puts several samples in each piece, and the range ends past 6, where the curve is
    // held at zero.
    for (float s = 0.0f; s <= 7.0f; s += 0.0125f)
    {
        SCOPED_TRACE(s);
        EXPECT_NEAR(SlipRatioReference(s), CarTemplate::StandardSlipRatioToNormalisedTraction(s), 2.0e-5);
        // Exact equality is required because the curve works on the magnitude and applies the sign
        // as a factor, which adds no rounding.
        EXPECT_EQ(-CarTemplate::StandardSlipRatioToNormalisedTraction(s),
                  CarTemplate::StandardSlipRatioToNormalisedTraction(-s));
    }
}

// ---- lateral tyre curve ------------------------------------------------------------------------------------------

TEST(StandardSlipAngleToLateralForce, TakesTheStatedValues)
{
    struct Case { const char* pName; float fAngle; float fRatio; float fForce; };
    // The expected forces follow from the pieces: 14 * 0.05 * 2.5 = 1.75 on the line, and the same
    // divided by 8.5 + 1 = 9.5 at a slip ratio of 1 in either direction.
    const Case cases[] =
    {
        { "linear",                        0.05f,  0.0f,  1.75f },
        { "linear, slipping",              0.05f,  1.0f,  1.75f / 9.5f },
        { "slipping backwards",            0.05f,  -1.0f, 1.75f / 9.5f },
        { "negative angle",                -0.05f, 0.0f,  -1.75f },
        { "top of the line",               0.08f,  0.0f,  2.8f },
        { "peak",                          0.27f,  0.0f,  1.973f * 2.5f },
        { "falling",                       1.0f,   0.0f,  1.9f * 2.5f },
        { "zero at 20",                    20.0f,  0.0f,  0.0f },
        { "held at zero beyond 20",        30.0f,  0.5f,  0.0f },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pName);
        EXPECT_NEAR(c.fForce, CarTemplate::StandardSlipAngleToLateralForce(c.fAngle, c.fRatio), 1.0e-5f);
    }
    EXPECT_TRUE(std::signbit(CarTemplate::StandardSlipAngleToLateralForce(-0.0f, 0.0f)));
    EXPECT_FALSE(std::signbit(CarTemplate::StandardSlipAngleToLateralForce(0.0f, 0.0f)));
}

TEST(StandardSlipAngleToLateralForce, MeetsAtEachBreakpointInValueAndSlope)
{
    // With a ratio of 0 the divisor is 1, so the breakpoints are tested on the angle curve alone.
    const auto f = [](float a) { return CarTemplate::StandardSlipAngleToLateralForce(a, 0.0f); };
    for (float x : { 0.08f, 0.27f })
    {
        SCOPED_TRACE(x);
        EXPECT_NEAR(f(Below(x)), f(x), 1.0e-4f);
        EXPECT_NEAR(f(-Below(x)), f(-x), 1.0e-4f);
        ExpectSlopesMeet(f, x, 1.0e-4f, 0.05f);
    }
    EXPECT_NEAR(35.0f, (f(0.08f) - f(0.07f)) / 0.01f, 1.0e-2f);  // the line's slope, 14 × 2.5
}

TEST(StandardSlipAngleToLateralForce, FollowsTheReferenceAndIsOddInTheAngle)
{
    for (float ratio : { 0.0f, 0.3f, -2.0f })
    {
        // Fine steps cover both breakpoints, which lie below 0.5; coarse ones then run along the
        // falling line and past its zero at 20.
        for (float a = 0.0f; a <= 21.0f; a += a < 0.5f ? 0.005f : 0.25f)
        {
            SCOPED_TRACE(::testing::Message() << "angle " << a << ", ratio " << ratio);
            EXPECT_NEAR(SlipAngleReference(a, ratio), CarTemplate::StandardSlipAngleToLateralForce(a, ratio), 1.0e-5);
            EXPECT_EQ(-CarTemplate::StandardSlipAngleToLateralForce(a, ratio),
                      CarTemplate::StandardSlipAngleToLateralForce(-a, ratio));
        }
    }
}

// ---- the exact float results -------------------------------------------------------------------------------------

namespace
{
float FromBits(uint32_t bits)
{
    float f;
    std::memcpy(&f, &bits, sizeof(f));
    return f;
}

// The curves' float arithmetic step by step, with the constants that sit off the round decimals given by their bits,
// so that a literal one unit in the last place astray shows as a changed result.
float CubicFloat(float p0, float p1, float g0, float g1, float t)
{
    // The same cubic as Hermite in powers of t. At t = 1 the terms add up to p1, and the slope g0
    // + 2b + 3a comes to g1.
    const float a = g0 + g1 + 2.0f * (p0 - p1);
    const float b = p1 - p0 - g0 - a;
    // The products are taken from left to right. Regrouping them, for instance as b * (t * t), is
    // equal on paper but can round differently and break the comparison by bits.
    return p0 + g0 * t + b * t * t + a * t * t * t;
}

float TorqueFloat(float w)
{
    // The product with 60 comes before the division. Folding both into one factor could change the
    // last bit.
    const float rpm = (60.0f * w) / FromBits(0x40C90FD0u);
    if (rpm < 0.0f)
        return 394.0f;
    if (rpm > 9000.0f)
        return FromBits(0xC3DAA415u);
    const float x = rpm * FromBits(0x3966AFCEu);
    return (4.75f - (x * x - 0.9f) * (x * x - 0.9f)) * 100.0f;
}

float SlipRatioFloat(float s)
{
    const float sign = std::signbit(s) ? -1.0f : 1.0f, a = std::fabs(s);
    if (a < 0.12f)
        return 7.0f * a * 8.0f * sign;
    // The fraction along the piece is a multiplication by a stored factor, where the double
    // reference divides by 0.13. The two can differ in the last place.
    if (a < 0.25f)
        return CubicFloat(0.84f, FromBits(0x3F933334u), FromBits(0x3F68F5C2u), FromBits(0xBCD4FDF3u),
                          (a - 0.12f) * FromBits(0x40F62763u)) * 8.0f * sign;
    return std::fmax(0.0f, 1.2f - 0.2f * a) * 8.0f * sign;
}

float SlipAngleFloat(float angle, float ratio)
{
    // Here the sign goes in before the factor 2.5 and the division, while SlipRatioFloat applies
    // it last.
    const float sign = std::signbit(angle) ? -1.0f : 1.0f, a = std::fabs(angle);
    float r;
    if (a < 0.08f)
        r = 14.0f * a * sign;
    else if (a < 0.27f)
        r = CubicFloat(1.12f, 1.973f, 2.66f, FromBits(0xBC9BA5E4u), (a - 0.08f) * FromBits(0x40A86BC9u)) * sign;
    else
        r = std::fmax(0.0f, 2.0f - 0.1f * a) * sign;
    return r * 2.5f / (8.5f * std::fabs(ratio) + 1.0f);
}
} // namespace

TEST(StandardCurves, GiveTheExactFloatResults)
{
    // One x serves as engine speed, slip ratio and slip angle. Steps of 0.0037 cover the tyre
    // breakpoints on both sides of zero, and steps of 3.7 carry the engine past 9000 rpm, which is
    // about 942 rad/s.
    for (float x = -1.0f; x <= 1000.0f; x += x < 1.0f ? 0.0037f : 3.7f)
    {
        SCOPED_TRACE(x);
        EXPECT_EQ(BitsOf(TorqueFloat(x)), BitsOf(CarTemplate::StandardTorqueCurve(x)));
        EXPECT_EQ(BitsOf(SlipRatioFloat(x)), BitsOf(CarTemplate::StandardSlipRatioToNormalisedTraction(x)));
        EXPECT_EQ(BitsOf(SlipAngleFloat(x, 0.25f)), BitsOf(CarTemplate::StandardSlipAngleToLateralForce(x, 0.25f)));
    }
}
