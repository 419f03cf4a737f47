// EulerAngles.cpp
#include "kq/maths/EulerAngles.h"

namespace KQ
{
namespace
{
constexpr float k_fGimbal = 1.0e-4f;            // 0x38D1B717: below this m20² + m22², cos x is taken as 0

// d shifted by whole turns into [0, 2pi).
float WrapPositive(float d)
{
    float r = fmodf(d + k_fPI, k_f2PI);
    if (r < 0.0f)
        r += k_f2PI;
    return r;
}
} // namespace

void EulerAngles::Initialise(const Mat33& m)
{
    const float s = m[2].x * m[2].x + m[2].z * m[2].z;
    if (s > k_fGimbal)
    {
        y = -atan2f(m[2].x, m[2].z);
        x = -atan2f(m[2].y, sqrtf(s));
        z = -atan2f(m[2].z * m[1].x - m[2].x * m[1].z, m[1].y * s - (m[1].x * m[2].x + m[2].z * m[1].z) * m[2].y);
        return;
    }
    // Gimbal lock: x is ±pi/2 and only one turn about the vertical remains, carried by z. Row 1 is then
    // (-sin z', 0, sin x·cos z'), so the sign of m21 = -sin x says which way m12 must be read; reading it
    // one way only would rebuild the matrix near x = +pi/2 but not near x = -pi/2.
    y = 0.0f;
    x = -atan2f(m[2].y, 0.0f);
    z = m[2].y > 0.0f ? -atan2f(m[1].x, -m[1].z) : -atan2f(m[1].x, m[1].z);
}

void EulerAngles::UpdateTo(const EulerAngles& target)
{
    const float current[3] = { x, y, z };
    const float first[3] = { target.x, target.y, target.z };
    const float second[3] = { k_fPI - target.x, k_fPI + target.y, k_fPI + target.z };
    float candidate1[3], candidate2[3];
    float distance1 = 0.0f, distance2 = 0.0f;
    for (int i = 0; i < 3; ++i)
    {
        candidate1[i] = current[i] - k_fPI + WrapPositive(first[i] - current[i]);
        candidate2[i] = current[i] - k_fPI + WrapPositive(second[i] - current[i]);
        distance1 += (candidate1[i] - current[i]) * (candidate1[i] - current[i]);
        distance2 += (candidate2[i] - current[i]) * (candidate2[i] - current[i]);
    }
    const float* chosen = distance2 > distance1 ? candidate1 : candidate2;
    x = chosen[0];
    y = chosen[1];
    z = chosen[2];
}

Mat33 EulerAngles::GetAsMat33() const
{
    Mat33 m;
    m.Initialise(*this);
    return m;
}

void EulerAngles::WrapYRotation()
{
    y = fmodf(y + k_fPI, k_f2PI) - k_fPI;
}
} // namespace KQ
