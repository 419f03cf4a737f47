// FlatScalars.cpp
//
// The flat scalar maths (KQ_). The sign and exponent tests read the float's bits, so that -0, infinities and NaNs
// give defined answers; the integer conversions are defined for every input, where a plain cast would not be.
#include "flat/FlatConvert.h"
#include "flat/FlatMinMax.h"
#include <limits.h>
#include <string.h>

namespace
{
constexpr unsigned k_nSignBit = 0x80000000u;
constexpr unsigned k_nExponentBits = 0x7F800000u;

unsigned BitsOf(float x)
{
    unsigned bits;
    memcpy(&bits, &x, sizeof bits);
    return bits;
}

float FloatOf(unsigned bits)
{
    float x;
    memcpy(&x, &bits, sizeof x);
    return x;
}
} // namespace

void KQ_Clamp(float* v, float min, float max)
{
    if (*v > max)
        *v = max;
    else if (min > *v)
        *v = min;
}

void KQ_ClampPosNeg(float* v, float limit)
{
    if (*v > limit)
        *v = limit;
    else if (-limit > *v)
        *v = -limit;
}

void KQ_ClampIfLessThen(float* v, float min)
{
    if (min > *v)
        *v = min;
}

void KQ_ClampIfGreaterThen(float* v, float max)
{
    if (*v > max)
        *v = max;
}

void KQ_WrapAngle(float* a)
{
    if (*a > KQ::k_fPI)
        *a -= KQ::k_f2PI;
    else if (*a < -KQ::k_fPI)
        *a += KQ::k_f2PI;
}

// The processor's truncating conversion answers INT_MIN for NaN and for anything outside the int range; a cast
// of such a value is undefined in C++, so those inputs are caught first. Both bounds are exact floats.
int KQ_FastFloatToInt(const float* v)
{
    const float x = *v;
    if (x >= -2147483648.0f && x < 2147483648.0f)
        return static_cast<int>(x);
    return INT_MIN;
}

int KQ_FloatIsOk(float x)
{
    return KQ::Flat::ToFlatBool((BitsOf(x) & k_nExponentBits) != k_nExponentBits);
}

float KQ_FastMin(float a, float b)
{
    return KQ::Flat::FastMin(a, b);
}

float KQ_FastMax(float a, float b)
{
    return KQ::Flat::FastMax(a, b);
}

float KQ_Min(float a, float b)
{
    return a < b ? a : b;
}

float KQ_Max(float a, float b)
{
    return a > b ? a : b;
}

float KQ_Fabs(float x)
{
    return FloatOf(BitsOf(x) & ~k_nSignBit);
}

// Negated as unsigned, so that INT_MIN, which has no positive int, comes back unchanged instead of overflowing.
int KQ_Abs(int n)
{
    const unsigned magnitude = n < 0 ? 0u - static_cast<unsigned>(n) : static_cast<unsigned>(n);
    return static_cast<int>(magnitude);
}

float KQ_Sign(float x)
{
    return FloatOf(BitsOf(1.0f) | (BitsOf(x) & k_nSignBit));
}

int KQ_SignsEqual(float a, float b)
{
    return KQ::Flat::ToFlatBool(((BitsOf(a) ^ BitsOf(b)) & k_nSignBit) == 0);
}

float KQ_Sqrt(float x)
{
    return sqrtf(x);
}

float KQ_ReciprocalSqrt(float x)
{
    return 1.0f / sqrtf(x);
}

float KQ_Pow(float x, float y)
{
    return powf(x, y);
}

float KQ_Pow2(float x)
{
    return x * x;
}

float KQ_Sin(float a)
{
    return sinf(a);
}

float KQ_Cos(float a)
{
    return cosf(a);
}

float KQ_Tan(float a)
{
    return tanf(a);
}

void KQ_SinAndCos(float a, float* s, float* c)
{
    float sine, cosine;
    sincosf(a, &sine, &cosine);
    *s = sine;
    *c = cosine;
}

float KQ_ATan2(float y, float x)
{
    return atan2f(y, x);
}

float KQ_ACos(float x)
{
    return acosf(x);
}

float KQ_FMod(float x, float y)
{
    return fmodf(x, y);
}

float KQ_Exp(float x)
{
    return expf(x);
}

float KQ_Log(float x)
{
    return logf(x);
}
