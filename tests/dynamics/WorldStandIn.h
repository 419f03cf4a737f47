// WorldStandIn.h
//
// A world in name only, for the tests of the parts below the world (the pairs and groups harness): a KQ::Physics
// holding gravity and whatever the test lends it, reached through a hand-filled KQ::Globals, for bodies that stay
// outside any world (m_bInWorld 0). The in-world paths (moving list, rest, index) are never taken. Bodies marked
// moving here hold a stand-in node that belongs to no pool. Tests of the world itself use a real one (TestWorld.h).
#pragma once
#include "kq/dynamics/DynamicObject.h"
#include "kq/dynamics/Globals.h"
#include "kq/dynamics/Physics.h"

namespace KQTest
{
class WorldStandIn
{
public:
    explicit WorldStandIn(const KQ::Vec3& gravity = KQ::Vec3(0.0f, -9.81f, 0.0f))
    {
        m_physics.m_v3Gravity = gravity;
        m_physics.m_fGravityMagnitude = gravity.GetMagnitude();
        m_physics.m_pGlobals = &m_globals;
        m_globals.m_pPhysics = &m_physics;
    }
    // The Physics finalises as it ends: it is given back what it was lent, so that it frees nothing of the test's.
    ~WorldStandIn()
    {
        m_physics.m_pGlobals = nullptr;
        m_physics.m_pSolver = nullptr;
        m_physics.m_pSpaceDivision = nullptr;
        m_physics.m_pCollisionGroupMgr = nullptr;
    }
    WorldStandIn(const WorldStandIn&) = delete;
    WorldStandIn& operator=(const WorldStandIn&) = delete;

    // The body reaches gravity through the stand-in's globals; it is still in no world.
    void Attach(KQ::DynamicObject& body) { body.m_pGlobals = &m_globals; }

    // The body acts as a moving one: impulses and forces reach it, as for a body with a moving-list node.
    void MarkMoving(KQ::DynamicObject& body)
    {
        body.m_pMovingListNode = &m_movingNode;
        body.m_nFlags |= KQ::DynamicObject::DYNAMIC_OBJECT_FLAG_IN_MOVING_LIST;
    }

    // Undoes Attach and MarkMoving, so that a body that outlives the stand-in points at nothing of it.
    static void Detach(KQ::DynamicObject& body)
    {
        body.m_pGlobals = nullptr;
        body.m_pMovingListNode = nullptr;
        body.m_nFlags &= ~KQ::DynamicObject::DYNAMIC_OBJECT_FLAG_IN_MOVING_LIST;
    }

    KQ::Physics m_physics;
    KQ::Globals m_globals;

private:
    KQ::DynamicObject::MovingListNode m_movingNode{};
};
} // namespace KQTest
