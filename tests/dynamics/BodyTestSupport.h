// BodyTestSupport.h
//
// Small helpers of the body tests: a turn about any axis, finiteness of a tensor, a compound with probe lines, and
// seeded random vectors, rotations and frames (std::mt19937, so that every run draws the same trials).
#pragma once
#include "kq/maths/MFrame.h"
#include "kq/collision/CollisionObjectCombo.h"
#include "kq/collision/CollisionObjectLineList.h"
#include <cmath>
#include <random>

namespace KQTest
{
inline KQ::Mat33 Turn(const KQ::Vec3& axis, float angle)
{
    KQ::Mat33 m;
    m.Initialise(GetNormalised(axis), angle);
    return m;
}

inline bool IsFiniteMat33(const KQ::Mat33& m)
{
    for (int i = 0; i < 3; ++i)
    {
        if (!std::isfinite(m[i].x) || !std::isfinite(m[i].y) || !std::isfinite(m[i].z))
            return false;
    }
    return true;
}

// A compound of a unit sphere at the origin and a line list of `lines` (at most 8) probe lines, each from (i, 0, 0)
// down to (i, -2, 0); the caller holds its one reference.
inline KQ::CollisionObjectCombo* NewProbedCombo(int lines)
{
    const KQ::Vec3 points[16] = { { 0, 0, 0 }, { 0, -2, 0 }, { 1, 0, 0 }, { 1, -2, 0 }, { 2, 0, 0 }, { 2, -2, 0 },
                                  { 3, 0, 0 }, { 3, -2, 0 }, { 4, 0, 0 }, { 4, -2, 0 }, { 5, 0, 0 }, { 5, -2, 0 },
                                  { 6, 0, 0 }, { 6, -2, 0 }, { 7, 0, 0 }, { 7, -2, 0 } };
    KQ::CollisionObjectCombo* pCombo = KQ::CollisionObjectCombo::CreateNew();
    pCombo->InitialiseAsASphere(KQ::Vec3(), 1.0f);
    KQ::CollisionObjectLineList* pLines = KQ::CollisionObjectLineList::CreateNew();
    pLines->Initialise(points, lines);
    pCombo->AddCollisionObject(pLines);
    pLines->Release();
    return pCombo;
}

class RandomMotion
{
public:
    explicit RandomMotion(unsigned seed) : m_rng(seed) {}

    float In(float low, float high) { return std::uniform_real_distribution<float>(low, high)(m_rng); }
    KQ::Vec3 InBox(float half) { return KQ::Vec3(In(-half, half), In(-half, half), In(-half, half)); }
    // A unit vector, drawn until it is not too short to normalise.
    KQ::Vec3 Direction()
    {
        KQ::Vec3 v = InBox(1.0f);
        while (v.GetMagnitudeSqrd() < 1.0e-2f)
            v = InBox(1.0f);
        return GetNormalised(v);
    }
    KQ::Mat33 Rotation(float maxAngle) { return Turn(Direction(), In(0.0f, maxAngle)); }
    KQ::MFrame Frame(float maxAngle, float half) { return KQ::MFrame(Rotation(maxAngle), InBox(half)); }

private:
    std::mt19937 m_rng;
};
} // namespace KQTest
