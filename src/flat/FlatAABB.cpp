// FlatAABB.cpp
//
// The flat box maths, on centre and half extent. The union and the fit to a point go through the corners with the
// branch-free minimum and maximum of KQ_FastMin and KQ_FastMax. Every function reads its arguments into values
// before it writes, so a result may be one of its arguments.
#include "flat/FlatConvert.h"
#include "flat/FlatMinMax.h"

using KQ::AABB;
using KQ::Flat::AssignKeepingFourth;
using KQ::Flat::FastMax;
using KQ::Flat::FastMin;
using KQ::Vec3;

namespace
{
float Low(const AABB& box, int i) { return box.m_v3Centre[i] - box.m_v3HalfExtent[i]; }
float High(const AABB& box, int i) { return box.m_v3Centre[i] + box.m_v3HalfExtent[i]; }

// Axis i of the box from lo to hi: the half extent first, then the centre from it.
void SetSpan(AABB& box, int i, float lo, float hi)
{
    box.m_v3HalfExtent[i] = (hi - lo) * 0.5f;
    box.m_v3Centre[i] = box.m_v3HalfExtent[i] + lo;
}

// The smallest box holding both; the fourth floats are 0.
AABB Union(const AABB& a, const AABB& b)
{
    AABB result;
    for (int i = 0; i < 3; ++i)
        SetSpan(result, i, FastMin(Low(a, i), Low(b, i)), FastMax(High(a, i), High(b, i)));
    return result;
}
} // namespace

void AABBSwap(KQ::AABB* a, KQ::AABB* b)
{
    AABB oldA;
    AssignKeepingFourth(oldA, *a);
    *a = *b;
    *b = oldA;
}

void AABBInitialise(KQ::AABB* box, const KQ::Vec3* centre, const KQ::Vec3* halfExtent)
{
    *box = AABB(*centre, *halfExtent);
}

void AABBAdd(KQ::AABB* a, const KQ::AABB* b)
{
    AssignKeepingFourth(*a, Union(*a, *b));
}

void AABBAddFrom(KQ::AABB* r, const KQ::AABB* a, const KQ::AABB* b)
{
    *r = Union(*a, *b);
}

void AABBExpandToFit(KQ::AABB* box, const KQ::Vec3* p)
{
    const Vec3 point = *p;
    AABB result;
    for (int i = 0; i < 3; ++i)
        SetSpan(result, i, FastMin(Low(*box, i), point[i]), FastMax(High(*box, i), point[i]));
    AssignKeepingFourth(*box, result);
}

void AABBScale(KQ::AABB* box, float s)
{
    box->m_v3HalfExtent = box->m_v3HalfExtent * s;
}

void AABBScaleFrom(KQ::AABB* r, const KQ::AABB* box, float s)
{
    *r = AABB(box->m_v3Centre, box->m_v3HalfExtent * s);
}

void AABBRotate(KQ::AABB* box, const KQ::MFrame* f)
{
    *box = *box * *f;
}

void AABBRotateFrom(KQ::AABB* r, const KQ::AABB* box, const KQ::MFrame* f)
{
    *r = *box * *f;
}

// The class operation writes the centre before it reads the points again: the points are copied first, since
// they may lie in the box.
void AABBInitialiseToFit2Points(KQ::AABB* box, const KQ::Vec3* a, const KQ::Vec3* b)
{
    const Vec3 pointA = *a;
    const Vec3 pointB = *b;
    box->InitialiseToFit2Points(pointA, pointB);
}

int AABBIntersecs(const KQ::AABB* a, const KQ::AABB* b)
{
    return KQ::Flat::ToFlatBool(a->Intersects(*b));
}

int AABBIntersecsPoint(const KQ::AABB* box, const KQ::Vec3* p)
{
    return KQ::Flat::ToFlatBool(box->ContainsPoint(*p));
}

// On each axis only the face of b on the side towards which a's centre lies can be crossed by a valid box a:
// sigma turns that side into the positive one. Equal faces count as inside.
int AABBIsInside(const KQ::AABB* a, const KQ::AABB* b)
{
    for (int i = 0; i < 3; ++i)
    {
        const float sigma = signbit(a->m_v3Centre[i] - b->m_v3Centre[i]) ? -1.0f : 1.0f;
        if (a->m_v3Centre[i] * sigma + a->m_v3HalfExtent[i] > b->m_v3Centre[i] * sigma + b->m_v3HalfExtent[i])
            return 0;
    }
    return 1;
}
