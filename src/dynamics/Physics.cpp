// Physics.cpp
#include "kq/dynamics/Physics.h"

namespace KQ
{
Physics::Physics()
    : m_v3Gravity(), m_fGravityMagnitude(0.0f), m_fGroupMassScale(0.0f), m_nFlags(0), m_nFrameCounter(0),
      m_pGlobals(nullptr), m_pSolver(nullptr), m_pSpaceDivision(nullptr), m_pCollisionGroupMgr(nullptr)
{
}
} // namespace KQ
