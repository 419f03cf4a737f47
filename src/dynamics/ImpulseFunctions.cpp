// ImpulseFunctions.cpp
#include "kq/dynamics/ImpulseFunctions.h"

namespace KQ
{
float g_fAngularImpulseScale = 1.0f;
float g_fTargetSpeedCorrectionScale = 1.0f;
float g_fRestSpeed = 0.001f;
} // namespace KQ
