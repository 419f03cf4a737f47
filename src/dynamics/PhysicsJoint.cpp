// PhysicsJoint.cpp
//
// A joint's life. Its owner allocates it (DynamicObject::AddJoint) and destroys it; the set-ups in
// PhysicsJointSetUps.cpp give it a type.
#include "kq/dynamics/PhysicsJoint.h"
#include "kq/dynamics/DynamicObject.h"

namespace KQ
{
PhysicsJoint::PhysicsJoint()
    : m_v3PosOnObjectA(), m_v3PosOnObjectB(), m_v3DirectionOnObjectA(), m_v3DirectionOnObjectB(),
      m_m33JointOrientationA(k_m33Identity), m_m33JointOrientationB(k_m33Identity), m_minAngles(), m_maxAngles(),
      m_currentAngles(), m_nType(PHYSICS_JOINT_TYPE_SOCKET), m_nFlags(PHYSICS_JOINT_FLAG_BROKEN),
      m_pObjectA(nullptr), m_pObjectB(nullptr), m_fMaxAngle(0.0f), m_fBreakForce(0.0f), m_nFrameStamp(0),
      m_pUserData(nullptr), m_pNext(nullptr)
{
}

PhysicsJoint::~PhysicsJoint()
{
    Finalise();
}

void PhysicsJoint::Initialise(DynamicObject* pObjectA, DynamicObject* pObjectB)
{
    m_pObjectA = pObjectA;
    m_pObjectB = pObjectB;
}

void PhysicsJoint::Finalise()
{
    m_v3PosOnObjectA = Vec3();
    m_v3PosOnObjectB = Vec3();
    m_currentAngles = EulerAngles();
    m_pObjectA = nullptr;
    m_pObjectB = nullptr;
}

// The stored contacts of both bodies were found with the joint as it was; none of them may be kept.
void PhysicsJoint::InvalidateCollisions()
{
    if (m_pObjectA)
        m_pObjectA->InvalidateCollisions();
    if (m_pObjectB)
        m_pObjectB->InvalidateCollisions();
}
} // namespace KQ
