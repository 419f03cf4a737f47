// WorldStandIn.h
//
// A world in name only, for body tests that need gravity before there is a world to step: a KQ::Physics holding
// gravity, reached through a hand-filled KQ::Globals, for bodies that stay outside any world (m_bInWorld 0). The
// in-world paths (moving list, rest, index) are never taken. Bodies marked moving here hold a stand-in node that
// belongs to no pool.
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
