// FlatMFrame.cpp
//
// The flat frame maths. Every function reads its arguments into values before it writes, so a result may be one
// of its arguments (MFrameMul(a, a) applies a twice). In-place Mul, Div and MulMat keep the fourth floats of the
// frame they update; From forms and inverses write whole vectors with fourth floats 0.
#include "flat/FlatConvert.h"
#include "flat/FlatMat33.h"

using KQ::Flat::AssignKeepingFourth;
using KQ::MFrame;
using KQ::Mat33;
using KQ::Vec3;

namespace
{
MFrame ProductWithMatrix(const MFrame& f, const Mat33& m)
{
    return MFrame(f.m_m33Rotation * m, f.m_v3Translation * m);
}

// Translation 0, all four floats, and then the rotation about the axis; the axis is read before anything is
// written, since it may lie in the frame.
void InitialiseAxisAngle(MFrame& f, const Vec3& axis, float angle)
{
    const Vec3 unitAxis = axis;
    f.m_v3Translation = Vec3();
    f.m_m33Rotation.Initialise(unitAxis, angle);
}
} // namespace

void MFrameSwap(KQ::MFrame* a, KQ::MFrame* b)
{
    const MFrame oldA = *a;
    *a = *b;
    *b = oldA;
}

void MFrameIdentity(KQ::MFrame* f)
{
    *f = MFrame(KQ::k_m33Identity, Vec3());
}

void MFrameInitialiseEulerAngles(KQ::MFrame* f, float x, float y, float z)
{
    f->m_m33Rotation.Initialise(KQ::EulerAngles(x, y, z));
}

void MFrameInitialiseEulerAnglesD(KQ::MFrame* f, float x, float y, float z)
{
    f->m_m33Rotation.Initialise(KQ::Flat::DegreesToRadians(x, y, z));
}

void MFrameInitialiseAxisAngle(KQ::MFrame* f, const KQ::Vec3* axis, float angle)
{
    InitialiseAxisAngle(*f, *axis, angle);
}

void MFrameInitialiseAxisAngleD(KQ::MFrame* f, const KQ::Vec3* axis, float angle)
{
    InitialiseAxisAngle(*f, *axis, KQ::Flat::DegreesToRadians(angle));
}

// The translation becomes 0 whatever the axis, even one that leaves the rotation unchanged.
void MFrameInitialiseRotationAxis(KQ::MFrame* f, int axis, float angle)
{
    f->m_v3Translation = Vec3();
    KQ::Flat::InitialiseRotationAxis(f->m_m33Rotation, axis, angle);
}

void MFrameMul(KQ::MFrame* a, const KQ::MFrame* b)
{
    AssignKeepingFourth(*a, *a * *b);
}

void MFrameMulFrom(KQ::MFrame* r, const KQ::MFrame* a, const KQ::MFrame* b)
{
    *r = *a * *b;
}

void MFrameDiv(KQ::MFrame* a, const KQ::MFrame* b)
{
    AssignKeepingFourth(*a, *a / *b);
}

void MFrameDivFrom(KQ::MFrame* r, const KQ::MFrame* a, const KQ::MFrame* b)
{
    *r = *a / *b;
}

void MFrameMulMat(KQ::MFrame* f, const KQ::Mat33* m)
{
    AssignKeepingFourth(*f, ProductWithMatrix(*f, *m));
}

void MFrameMulMatFrom(KQ::MFrame* r, const KQ::MFrame* f, const KQ::Mat33* m)
{
    *r = ProductWithMatrix(*f, *m);
}

void MFrameInvert(KQ::MFrame* f)
{
    *f = f->GetInverse();
}

void MFrameInverseFrom(KQ::MFrame* r, const KQ::MFrame* f)
{
    *r = f->GetInverse();
}

// The translations blend linearly; the rotations blend element-wise and are made orthonormal again.
void MFrameInterpolate(KQ::MFrame* r, const KQ::MFrame* a, const KQ::MFrame* b, float s)
{
    const Vec3 translation = a->m_v3Translation + (b->m_v3Translation - a->m_v3Translation) * s;
    Mat33 rotation;
    rotation.Interpolate(a->m_m33Rotation, b->m_m33Rotation, s);
    *r = MFrame(rotation, translation);
}
