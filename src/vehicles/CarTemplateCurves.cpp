// CarTemplateCurves.cpp
//
// The standard engine and tyre curves. Each is piecewise: straight lines joined by a cubic Hermite segment whose
// end values and slopes (in the segment's own parameter) match its neighbours. Their constants are exact float
// values; several sit one unit in the last place away from the nearest float of the round decimal, and are written
// with enough digits to name that float.
#include "kq/vehicles/CarTemplate.h"
#include "kq/maths/Geometry.h"
#include "vehicles/VehicleMaths.h"
#include <math.h>

namespace KQ
{
namespace
{
float NotBelowZero(float x)
{
    return x > 0.0f ? x : 0.0f;
}

constexpr float k_fTwoPi = 6.28318f;                // 0x40C90FD0, the library's whole turn
constexpr float k_fMaxRpm = 9000.0f;
constexpr float k_fTorqueAtRest = 394.0f;           // the curve's value at 0 rpm, held for negative speeds
constexpr float k_fTorqueOverRev = -437.28189f;     // 0xC3DAA415: the curve at 9000 rpm, held above it
constexpr float k_fRpmScale = 0.000220000016f;      // 0x3966AFCE
} // namespace

float CarTemplate::StandardTorqueCurve(float engineAngularVelocity)
{
    const float rpm = (60.0f * engineAngularVelocity) / k_fTwoPi;
    if (rpm < 0.0f)
        return k_fTorqueAtRest;
    if (rpm > k_fMaxRpm)
        return k_fTorqueOverRev;
    const float x = rpm * k_fRpmScale;
    const float bend = x * x - 0.9f;
    return (4.75f - bend * bend) * 100.0f;
}

// Traction for a slip ratio, in units of the wheel's load: linear to 0.12, a peak of 9.2 at 0.25, then falling to
// 0 at 6.
float CarTemplate::StandardSlipRatioToNormalisedTraction(float slipRatio)
{
    const float sign = SignOf(slipRatio);
    const float a = fabsf(slipRatio);
    if (a < 0.12f)
        return 7.0f * a * 8.0f * sign;
    if (a < 0.25f)
    {
        // 1.1500001 (0x3F933334), 0.90999997 (0x3F68F5C2), -0.025999999 (0xBCD4FDF3), 7.692308 (0x40F62763).
        const float t = (a - 0.12f) * 7.692308f;
        return Geometry::CubicInterpolate(0.84f, 1.1500001f, 0.90999997f, -0.025999999f, t) * 8.0f * sign;
    }
    return NotBelowZero(1.2f - 0.2f * a) * 8.0f * sign;
}

// Lateral force for a slip angle (rad): linear to 0.08, a peak of 1.973 at 0.27, then falling slowly; the whole
// scaled by 2.5 and weakened as the wheel slips along its path.
float CarTemplate::StandardSlipAngleToLateralForce(float slipAngle, float slipRatio)
{
    const float sign = SignOf(slipAngle);
    const float a = fabsf(slipAngle);
    float r;
    if (a < 0.08f)
    {
        r = 14.0f * a * sign;
    }
    else if (a < 0.27f)
    {
        // -0.019000001 (0xBC9BA5E4), 5.2631574 (0x40A86BC9).
        const float t = (a - 0.08f) * 5.2631574f;
        r = Geometry::CubicInterpolate(1.12f, 1.973f, 2.66f, -0.019000001f, t) * sign;
    }
    else
    {
        r = NotBelowZero(2.0f - 0.1f * a) * sign;
    }
    return r * 2.5f / (8.5f * fabsf(slipRatio) + 1.0f);
}
} // namespace KQ
