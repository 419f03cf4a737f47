// FlatVec3.cpp
//
// The flat vector maths. Every function reads its arguments into values before it writes, so a result may be one
// of its own arguments (Vec3CrossFrom(a, a, b) is a = a × b). In-place Add, Sub, Mul, Div, Normalise and CrossWith
// keep the fourth float; every other result is written whole, with a fourth float of 0.
#include "flat/FlatConvert.h"

using KQ::Flat::AssignKeepingFourth;
using KQ::Vec3;

namespace
{
// v·Mᵀ through Mat33::MulByTranspose, into a value first: its output must not be one of its inputs, and the flat
// result may be the vector or lie in the matrix.
Vec3 TransposedProduct(const Vec3& v, const KQ::Mat33& m)
{
    Vec3 result;
    KQ::Mat33::MulByTranspose(v, m, result);
    return result;
}
} // namespace

void Vec3Swap(KQ::Vec3* a, KQ::Vec3* b)
{
    const Vec3 oldA(a->x, a->y, a->z);
    *a = *b;
    *b = oldA;
}

int Vec3IsEqualWithInError(const KQ::Vec3* a, const KQ::Vec3* b, float error)
{
    return KQ::Flat::ToFlatBool(error >= fabsf(a->x - b->x) && error >= fabsf(a->y - b->y) &&
                                error >= fabsf(a->z - b->z));
}

void Vec3Add(KQ::Vec3* a, const KQ::Vec3* b)
{
    AssignKeepingFourth(*a, *a + *b);
}

void Vec3AddFrom(KQ::Vec3* r, const KQ::Vec3* a, const KQ::Vec3* b)
{
    *r = *a + *b;
}

void Vec3Sub(KQ::Vec3* a, const KQ::Vec3* b)
{
    AssignKeepingFourth(*a, *a - *b);
}

void Vec3SubFrom(KQ::Vec3* r, const KQ::Vec3* a, const KQ::Vec3* b)
{
    *r = *a - *b;
}

void Vec3Mul(KQ::Vec3* a, float s)
{
    *a *= s;
}

void Vec3MulFrom(KQ::Vec3* r, const KQ::Vec3* a, float s)
{
    *r = *a * s;
}

void Vec3Div(KQ::Vec3* a, float s)
{
    *a *= 1.0f / s;
}

void Vec3DivFrom(KQ::Vec3* r, const KQ::Vec3* a, float s)
{
    *r = *a * (1.0f / s);
}

float Vec3GetMagnitude(const KQ::Vec3* a)
{
    return a->GetMagnitude();
}

float Vec3GetDistance(const KQ::Vec3* a, const KQ::Vec3* b)
{
    return KQ::Distance(*a, *b);
}

float Vec3GetDistanceSqrd(const KQ::Vec3* a, const KQ::Vec3* b)
{
    return KQ::DistanceSqrd(*a, *b);
}

float Vec3GetDot(const KQ::Vec3* a)
{
    return a->GetMagnitudeSqrd();
}

float Vec3GetMagnitudeSqrd(const KQ::Vec3* a)
{
    return a->GetMagnitudeSqrd();
}

float Vec3GetDotWith(const KQ::Vec3* a, const KQ::Vec3* b)
{
    return KQ::Dot(*a, *b);
}

void Vec3Normalise(KQ::Vec3* a)
{
    a->Normalise();
}

int Vec3IsNormalised(const KQ::Vec3* a)
{
    return KQ::Flat::ToFlatBool(fabsf(1.0f - a->GetMagnitudeSqrd()) < 0.001f);
}

void Vec3GetNormal(KQ::Vec3* r, const KQ::Vec3* a)
{
    *r = *a * (1.0f / a->GetMagnitude());
}

void Vec3CrossFrom(KQ::Vec3* r, const KQ::Vec3* a, const KQ::Vec3* b)
{
    *r = KQ::Cross(*a, *b);
}

void Vec3CrossWith(KQ::Vec3* a, const KQ::Vec3* b)
{
    AssignKeepingFourth(*a, KQ::Cross(*a, *b));
}

void Vec3CrossFromEdges(KQ::Vec3* r, const KQ::Vec3* a, const KQ::Vec3* b, const KQ::Vec3* c)
{
    *r = KQ::Cross(*b - *a, *c - *a);
}

void Vec3FaceNormal(KQ::Vec3* r, const KQ::Vec3* a, const KQ::Vec3* b, const KQ::Vec3* c)
{
    *r = KQ::GetNormalised(KQ::Cross(*b - *a, *c - *a));
}

void Vec3MulMat(KQ::Vec3* v, const KQ::Mat33* m)
{
    *v = *v * *m;
}

void Vec3MulMatFrom(KQ::Vec3* r, const KQ::Vec3* v, const KQ::Mat33* m)
{
    *r = *v * *m;
}

void Vec3DivMat(KQ::Vec3* v, const KQ::Mat33* m)
{
    *v = TransposedProduct(*v, *m);
}

void Vec3DivMatFrom(KQ::Vec3* r, const KQ::Vec3* v, const KQ::Mat33* m)
{
    *r = TransposedProduct(*v, *m);
}

void Vec3MulFrame(KQ::Vec3* v, const KQ::MFrame* f)
{
    *v = *v * *f;
}

void Vec3MulFrameFrom(KQ::Vec3* r, const KQ::Vec3* v, const KQ::MFrame* f)
{
    *r = *v * *f;
}

void Vec3DivFrame(KQ::Vec3* v, const KQ::MFrame* f)
{
    *v = TransposedProduct(*v - f->m_v3Translation, f->m_m33Rotation);
}

void Vec3DivFrameFrom(KQ::Vec3* r, const KQ::Vec3* v, const KQ::MFrame* f)
{
    *r = TransposedProduct(*v - f->m_v3Translation, f->m_m33Rotation);
}

void Vec3MulAdd2(KQ::Vec3* r, const KQ::Vec3* a, float s, const KQ::Vec3* b, float t)
{
    *r = *a * s + *b * t;
}

void Vec3MulAdd3(KQ::Vec3* r, const KQ::Vec3* a, float s, const KQ::Vec3* b, float t, const KQ::Vec3* c, float u)
{
    *r = *a * s + *b * t + *c * u;
}
