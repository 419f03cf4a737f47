// Physics.h
//
// The simulation world, one per process. Every body in a world reaches it through the first field of the
// KQ::Globals it holds, and gravity through the world's first field. This header holds the world's leading fields;
// the world's set-up, lists, pools, callbacks and step follow them.
#pragma once
#include "kq/maths/Vec3.h"

namespace KQ
{
struct Globals;
class PhysicsSolver;
class SpaceDivision;
class CollisionGroupMgr;

class KQ_API Physics
{
public:
    Physics();                          // every field zero or null

    Vec3 m_v3Gravity;                   // world units per second squared; first, where the bodies read it
    float m_fGravityMagnitude;          // |m_v3Gravity|
    float m_fGroupMassScale;            // mass scale of the group last loaded into the matrix solver
    unsigned int m_nFlags;
    unsigned int m_nFrameCounter;       // steps taken, wrapping to 0
    Globals* m_pGlobals;                // owned
    PhysicsSolver* m_pSolver;           // owned; null until the set-up builds it
    SpaceDivision* m_pSpaceDivision;    // owned; null until the set-up builds it
    CollisionGroupMgr* m_pCollisionGroupMgr;    // owned; null until the set-up builds it
};
} // namespace KQ
