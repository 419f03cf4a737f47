// Globals.h
//
// The world's settings record. The world owns it and hands it to every body it holds, to the collision group
// manager and to the narrow phase, which reach the world through its first field. The limits record what the
// world's pools and solver were last built with, not the settings asked for since.
#pragma once
#include "kq/Export.h"

namespace KQ
{
class Physics;

struct KQ_API Globals
{
    Physics* m_pPhysics;                // the owning world; first, so that every holder reaches it the same way
    int m_nMaxNumCollisions;            // contacts the group manager was built with
    int m_nMaxNumMovingObjects;         // nodes the moving-list pool was built with
    int m_nMaxNumObjectPairs;           // pairs the group manager was built with
    int m_nSlowSolverMaxNumCollisions;  // the matrix solver's contact limit when it was built
    int m_nSlowSolverMaxNumObjects;     // the matrix solver's body limit when it was built
    float m_fDt;                        // time step of the step under way, seconds
    int m_nPass;                        // collision pass under way, 0 or 1; -1 outside the collision passes

    constexpr Globals()
        : m_pPhysics(nullptr), m_nMaxNumCollisions(0), m_nMaxNumMovingObjects(0), m_nMaxNumObjectPairs(0),
          m_nSlowSolverMaxNumCollisions(0), m_nSlowSolverMaxNumObjects(0), m_fDt(0.0f), m_nPass(-1)
    {
    }
};

static_assert(sizeof(Globals) == (sizeof(void*) == 8 ? 40 : 32), "Globals layout");
} // namespace KQ
