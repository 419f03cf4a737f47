// SeededRandom.h
//
// A small fixed-seed generator for the random trials of the cylinder tests (xorshift32), so that every run and both
// builds draw the same cases: floats in a range, points in a box, unit directions and rotations.
#pragma once
#include "kq/maths/Mat33.h"

namespace KQTest
{
class SeededRandom
{
public:
    explicit SeededRandom(unsigned seed) : m_nState(seed != 0u ? seed : 1u) {}

    float Next()        // [0, 1)
    {
        m_nState ^= m_nState << 13;
        m_nState ^= m_nState >> 17;
        m_nState ^= m_nState << 5;
        return static_cast<float>(m_nState >> 8) * (1.0f / 16777216.0f);
    }
    float Range(float low, float high) { return low + (high - low) * Next(); }
    KQ::Vec3 InBox(float half) { return KQ::Vec3(Range(-half, half), Range(-half, half), Range(-half, half)); }
    KQ::Vec3 Direction()
    {
        for (;;)
        {
            const KQ::Vec3 v = InBox(1.0f);
            const float lengthSqrd = v.GetMagnitudeSqrd();
            if (lengthSqrd > 0.01f && lengthSqrd <= 1.0f)
                return v * (1.0f / sqrtf(lengthSqrd));
        }
    }
    KQ::Mat33 Rotation()
    {
        KQ::Mat33 m;
        m.Initialise(Direction(), Range(-3.1f, 3.1f));
        return m;
    }

private:
    unsigned m_nState;
};
} // namespace KQTest
