// FlatBodyChecks.h
//
// Checks for the flat body tests: bit-for-bit comparisons of two bodies' mass properties and of their motion state,
// for comparing a flat function with the class call it stands for on a twin body; and a moving-list node of no
// pool, which marks a body outside any world as moving, so that impulses and forces reach it.
#pragma once
#include "flat/FlatTestValues.h"
#include "kq/dynamics/DynamicObject.h"

namespace FlatTest
{
inline bool SameFloat(float expected, float actual)
{
    return BitsOf(expected) == BitsOf(actual);
}

// Mass, radius, centre offset, both body inertias, the flag word and the user data.
inline ::testing::AssertionResult SameMassProperties(const KQ::DynamicObject& expected,
                                                     const KQ::DynamicObject& actual)
{
    if (!SameFloat(expected.m_fMass, actual.m_fMass) || !SameFloat(expected.m_fInverseMass, actual.m_fInverseMass) ||
        !SameFloat(expected.m_fRadius, actual.m_fRadius))
        return ::testing::AssertionFailure() << "mass or radius differs";
    if (!SameBits(expected.m_v3CenterOffset, actual.m_v3CenterOffset) ||
        !SameBits(expected.m_m33BodyInertia, actual.m_m33BodyInertia) ||
        !SameBits(expected.m_m33InverseBodyInertia, actual.m_m33InverseBodyInertia))
        return ::testing::AssertionFailure() << "centre offset or body inertia differs";
    if (expected.m_nFlags != actual.m_nFlags || expected.m_pUserData != actual.m_pUserData)
        return ::testing::AssertionFailure() << "flags or user data differ";
    return ::testing::AssertionSuccess();
}

// The four frames, both world centres, the velocities (saved ones too), force and torque, the world tensors, the
// world box and the accumulated movement.
inline ::testing::AssertionResult SameMotion(const KQ::DynamicObject& expected, const KQ::DynamicObject& actual)
{
    const struct
    {
        const char* pName;
        bool bSame;
    } fields[] = {
        { "m_frame", SameBits(expected.m_frame, actual.m_frame) },
        { "m_nextFrame", SameBits(expected.m_nextFrame, actual.m_nextFrame) },
        { "m_previousFrame", SameBits(expected.m_previousFrame, actual.m_previousFrame) },
        { "m_graphicsFrame", SameBits(expected.m_graphicsFrame, actual.m_graphicsFrame) },
        { "m_v3CenterOfMass", SameBits(expected.m_v3CenterOfMass, actual.m_v3CenterOfMass) },
        { "m_v3NextCenterOfMass", SameBits(expected.m_v3NextCenterOfMass, actual.m_v3NextCenterOfMass) },
        { "m_v3LinearVelocity", SameBits(expected.m_v3LinearVelocity, actual.m_v3LinearVelocity) },
        { "m_v3AngularVelocity", SameBits(expected.m_v3AngularVelocity, actual.m_v3AngularVelocity) },
        { "m_v3PreviousLinearVelocity",
          SameBits(expected.m_v3PreviousLinearVelocity, actual.m_v3PreviousLinearVelocity) },
        { "m_v3PreviousAngularVelocity",
          SameBits(expected.m_v3PreviousAngularVelocity, actual.m_v3PreviousAngularVelocity) },
        { "m_v3Force", SameBits(expected.m_v3Force, actual.m_v3Force) },
        { "m_v3Torque", SameBits(expected.m_v3Torque, actual.m_v3Torque) },
        { "m_m33WorldInertia", SameBits(expected.m_m33WorldInertia, actual.m_m33WorldInertia) },
        { "m_m33InverseWorldInertia", SameBits(expected.m_m33InverseWorldInertia, actual.m_m33InverseWorldInertia) },
        { "m_worldAABB", SameBits(expected.m_worldAABB, actual.m_worldAABB) },
        { "m_v3AccumulatedMovement", SameBits(expected.m_v3AccumulatedMovement, actual.m_v3AccumulatedMovement) },
        { "m_nFlags", expected.m_nFlags == actual.m_nFlags },
    };
    for (const auto& field : fields)
    {
        if (!field.bSame)
            return ::testing::AssertionFailure() << field.pName << " differs";
    }
    return ::testing::AssertionSuccess();
}

// A node of no pool: a body holding it acts as a moving one outside any world. Unmark before the body goes.
class MovingMark
{
public:
    void Mark(KQ::DynamicObject& body)
    {
        body.m_pMovingListNode = &m_node;
        body.m_nFlags |= KQ::DynamicObject::DYNAMIC_OBJECT_FLAG_IN_MOVING_LIST;
    }

    static void Unmark(KQ::DynamicObject& body)
    {
        body.m_pMovingListNode = nullptr;
        body.m_nFlags &= ~KQ::DynamicObject::DYNAMIC_OBJECT_FLAG_IN_MOVING_LIST;
    }

private:
    KQ::DynamicObject::MovingListNode m_node{};
};
} // namespace FlatTest
