// NarrowPhaseWorld.cpp
//
// The two dispatch forms that read the world: its polygon cache, through the world named by the globals, and the
// solver scale. Each only gathers that state and calls its Scaled twin.
#include "kq/collision/NarrowPhase.h"
#include "kq/dynamics/Globals.h"
#include "kq/dynamics/Physics.h"

namespace KQ
{
namespace
{
CollisionObjectCachedPolyData* GetWorldCache(const Globals& globals)
{
    return globals.m_pPhysics ? globals.m_pPhysics->m_pCachedPolyData : nullptr;
}
} // namespace

void TestMovementForCollision(Globals& globals, CollisionObject& a, const MFrame& start, const MFrame& end,
                              CollisionObject& b, TemporalCollisionData* temporal, NewCollisionCallBack callBack,
                              void* userData)
{
    TestMovementForCollisionScaled(GetWorldCache(globals), g_fSolverScale, a, start, end, b, temporal, callBack,
                                   userData);
}

void TestMovementForCollision(Globals& globals, CollisionObjectCombo& a, const MFrame& start, const MFrame& end,
                              CollisionObjectComplex& mesh, NewCollisionCallBack callBack, void* userData,
                              void* query, bool swapped)
{
    TestMovementForCollisionScaled(GetWorldCache(globals), g_fSolverScale, a, start, end, mesh, callBack, userData,
                                   query, swapped);
}
} // namespace KQ
