// JointTestSupport.h
//
// What the joint tests share: two bodies turned and moved away from the identity, and a field-by-field comparison
// of two joints (padding and the vectors' fourth floats left out).
#pragma once
#include "kq/dynamics/DynamicObject.h"
#include "kq/dynamics/PhysicsJoint.h"
#include <gtest/gtest.h>

namespace KQTest
{
// The frames of the two bodies: neither rotation is about a coordinate axis, neither translation is zero.
inline KQ::MFrame TurnedFrameA()
{
    KQ::Mat33 rotation;
    rotation.Initialise(KQ::GetNormalised(KQ::Vec3(1.0f, 2.0f, 3.0f)), 0.7f);
    return KQ::MFrame(rotation, KQ::Vec3(1.0f, -2.0f, 3.0f));
}

inline KQ::MFrame TurnedFrameB()
{
    KQ::Mat33 rotation;
    rotation.Initialise(KQ::EulerAngles(-0.4f, 1.2f, 0.5f));
    return KQ::MFrame(rotation, KQ::Vec3(-3.0f, 0.5f, 2.0f));
}

// Two bodies without shapes (a joint needs none), placed by the frames above.
class TurnedBodies : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_bodyA.SetFrame(TurnedFrameA());
        m_bodyB.SetFrame(TurnedFrameB());
    }

    KQ::DynamicObject m_bodyA;
    KQ::DynamicObject m_bodyB;
};

inline bool SameXYZ(const KQ::Vec3& a, const KQ::Vec3& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

inline bool SameRows(const KQ::Mat33& a, const KQ::Mat33& b)
{
    return SameXYZ(a[0], b[0]) && SameXYZ(a[1], b[1]) && SameXYZ(a[2], b[2]);
}

inline bool SameAngles(const KQ::EulerAngles& a, const KQ::EulerAngles& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

// Names the first field that differs.
inline ::testing::AssertionResult SameJoint(const KQ::PhysicsJoint& a, const KQ::PhysicsJoint& b)
{
    const struct
    {
        const char* pName;
        bool bSame;
    } fields[] = {
        { "m_v3PosOnObjectA", SameXYZ(a.m_v3PosOnObjectA, b.m_v3PosOnObjectA) },
        { "m_v3PosOnObjectB", SameXYZ(a.m_v3PosOnObjectB, b.m_v3PosOnObjectB) },
        { "m_v3DirectionOnObjectA", SameXYZ(a.m_v3DirectionOnObjectA, b.m_v3DirectionOnObjectA) },
        { "m_v3DirectionOnObjectB", SameXYZ(a.m_v3DirectionOnObjectB, b.m_v3DirectionOnObjectB) },
        { "m_m33JointOrientationA", SameRows(a.m_m33JointOrientationA, b.m_m33JointOrientationA) },
        { "m_m33JointOrientationB", SameRows(a.m_m33JointOrientationB, b.m_m33JointOrientationB) },
        { "m_minAngles", SameAngles(a.m_minAngles, b.m_minAngles) },
        { "m_maxAngles", SameAngles(a.m_maxAngles, b.m_maxAngles) },
        { "m_currentAngles", SameAngles(a.m_currentAngles, b.m_currentAngles) },
        { "m_nType", a.m_nType == b.m_nType },
        { "m_nFlags", a.m_nFlags == b.m_nFlags },
        { "m_pObjectA", a.m_pObjectA == b.m_pObjectA },
        { "m_pObjectB", a.m_pObjectB == b.m_pObjectB },
        { "m_fMaxAngle", a.m_fMaxAngle == b.m_fMaxAngle },
        { "m_fBreakForce", a.m_fBreakForce == b.m_fBreakForce },
        { "m_nFrameStamp", a.m_nFrameStamp == b.m_nFrameStamp },
        { "m_pUserData", a.m_pUserData == b.m_pUserData },
        { "m_pNext", a.m_pNext == b.m_pNext },
    };
    for (const auto& field : fields)
    {
        if (!field.bSame)
            return ::testing::AssertionFailure() << field.pName << " differs";
    }
    return ::testing::AssertionSuccess();
}
} // namespace KQTest
