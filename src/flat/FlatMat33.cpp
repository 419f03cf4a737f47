// FlatMat33.cpp
//
// The flat matrix maths. Every function reads its arguments into values before it writes, so a result may be one
// of its arguments (Mat33MulMat(a, a) squares a): the class products forbid that. In-place forms change the nine
// elements and keep the rows' fourth floats; From forms, inverses and transposes write whole rows.
#include "flat/FlatMat33.h"
#include "flat/FlatConstants.h"
#include "flat/FlatConvert.h"
#include "maths/SmallestAxis.h"

using KQ::Flat::AssignKeepingFourth;
using KQ::Mat33;
using KQ::Vec3;

namespace
{
constexpr float k_fParallel = 1.0e-6f;      // 0x358637BD: a shorter up × direction leaves the look-at no side axis


// Vec3's in-place operators change x, y and z only: the rows' fourth floats stay, here and in Mat33Add and Sub.
void ScaleNineElements(Mat33& m, float s)
{
    for (int i = 0; i < 3; ++i)
        m[i] *= s;
}
} // namespace

namespace KQ
{
namespace Flat
{
void InitialiseRotationAxis(Mat33& m, int axis, float angle)
{
    float s, c;
    sincosf(angle, &s, &c);
    switch (axis)
    {
    case Mat33::AXIS_X:
        m[0].Set(1.0f, 0.0f, 0.0f);
        m[1].Set(0.0f, c, s);
        m[2].Set(0.0f, -s, c);
        break;
    case Mat33::AXIS_Y:
        m[0].Set(c, 0.0f, s);
        m[1].Set(0.0f, 1.0f, 0.0f);
        m[2].Set(-s, 0.0f, c);
        break;
    case Mat33::AXIS_Z:
        m[0].Set(c, s, 0.0f);
        m[1].Set(-s, c, 0.0f);
        m[2].Set(0.0f, 0.0f, 1.0f);
        break;
    default:
        break;
    }
}
} // namespace Flat
} // namespace KQ

void Mat33Swap(KQ::Mat33* a, KQ::Mat33* b)
{
    Mat33 oldA;
    AssignKeepingFourth(oldA, *a);
    *a = *b;
    *b = oldA;
}

void Mat33Identity(KQ::Mat33* m)
{
    *m = KQ::Flat::k_m33Identity;
}

void Mat33InitialiseEulerAngles(KQ::Mat33* m, float x, float y, float z)
{
    m->Initialise(KQ::EulerAngles(x, y, z));
}

void Mat33InitialiseEulerAnglesD(KQ::Mat33* m, float x, float y, float z)
{
    m->Initialise(KQ::Flat::DegreesToRadians(x, y, z));
}

void Mat33InitialiseAxisAngle(KQ::Mat33* m, const KQ::Vec3* axis, float angle)
{
    const Vec3 unitAxis = *axis;
    m->Initialise(unitAxis, angle);
}

// PreRotate takes the axis as its enumeration; an int outside it must not be cast, and changes nothing anyway.
void Mat33PreRotate(KQ::Mat33* m, int axis, float angle)
{
    if (axis < Mat33::AXIS_X || axis > Mat33::AXIS_Z)
        return;
    m->PreRotate(static_cast<Mat33::RotationAxis>(axis), angle);
}

void Mat33InitialiseRotationAxis(KQ::Mat33* m, int axis, float angle)
{
    KQ::Flat::InitialiseRotationAxis(*m, axis, angle);
}

// Row 2 is the direction as given, not normalised. When up is parallel to it there is no side axis, and the whole
// matrix becomes the identity.
void Mat33SetToLookAt(KQ::Mat33* m, const KQ::Vec3* direction, const KQ::Vec3* up)
{
    const Vec3 row2 = *direction;
    Vec3 row0 = KQ::Cross(*up, row2);
    const float length = row0.GetMagnitude();
    if (length < k_fParallel)
    {
        *m = KQ::k_m33Identity;
        return;
    }
    row0 *= 1.0f / length;
    *m = Mat33(row0, KQ::Cross(row2, row0), row2);
}

// The construction of Mat33::SetToLookDownVector, with the flat interface's own unit axes. No zero-length guard.
void Mat33SetToLoockDownVector(KQ::Mat33* m, const KQ::Vec3* direction)
{
    const Vec3 row2 = *direction;
    Vec3 row0 = KQ::Cross(row2, SmallestAxis(row2));
    row0.Normalise();
    *m = Mat33(row0, KQ::Cross(row2, row0), row2);
}

void Mat33Add(KQ::Mat33* a, const KQ::Mat33* b)
{
    const Mat33 other = *b;
    for (int i = 0; i < 3; ++i)
        (*a)[i] += other[i];
}

void Mat33Sub(KQ::Mat33* a, const KQ::Mat33* b)
{
    const Mat33 other = *b;
    for (int i = 0; i < 3; ++i)
        (*a)[i] -= other[i];
}

void Mat33Mul(KQ::Mat33* m, float s)
{
    ScaleNineElements(*m, s);
}

void Mat33Div(KQ::Mat33* m, float s)
{
    ScaleNineElements(*m, 1.0f / s);
}

// The in-place products write only the nine elements of a; b is copied first, since it may be a.
void Mat33MulMat(KQ::Mat33* a, const KQ::Mat33* b)
{
    const Mat33 other = *b;
    Mat33::MulInPlace(*a, other);
}

void Mat33MulMatFrom(KQ::Mat33* r, const KQ::Mat33* a, const KQ::Mat33* b)
{
    Mat33 product;
    Mat33::Mul(*a, *b, product);
    *r = product;
}

void Mat33DivMat(KQ::Mat33* a, const KQ::Mat33* b)
{
    const Mat33 other = *b;
    Mat33::MulByTransposeInPlace(*a, other);
}

void Mat33DivMatFrom(KQ::Mat33* r, const KQ::Mat33* a, const KQ::Mat33* b)
{
    Mat33 product;
    Mat33::MulByTranspose(*a, *b, product);
    *r = product;
}

void Mat33Invert(KQ::Mat33* m)
{
    *m = m->GetInverse();
}

void Mat33GetInverseFrom(KQ::Mat33* r, const KQ::Mat33* m)
{
    *r = m->GetInverse();
}

void Mat33GetTransposeAsInverse(KQ::Mat33* m)
{
    *m = m->GetTranspose();
}

void Mat33GetTransposeAsInverseFrom(KQ::Mat33* r, const KQ::Mat33* m)
{
    *r = m->GetTranspose();
}

void Mat33Interpolate(KQ::Mat33* r, const KQ::Mat33* a, const KQ::Mat33* b, float t)
{
    r->Interpolate(*a, *b, t);
}

void Mat33GetRotationAxisAndMagnitude(const KQ::Mat33* m, KQ::Vec3* axis, float* angle)
{
    const Mat33 rotation = *m;
    Vec3 unitAxis;
    float magnitude;
    rotation.GetRotationAxisAndMagnitude(unitAxis, magnitude);
    *axis = unitAxis;
    *angle = magnitude;
}
