// The flat registers as the library leaves them at load, before any flat function has run: a program of its own,
// since every other flat test writes them. The world register and the host slots are null, the scratch registers and
// gF16 zero, gCOLLISION a cleared record (no hit, flags 0, friction coefficient 1.0) and gCarTemplateWheel the wheel
// defaults.
#include "flat/FlatTestValues.h"
#include "kq/kqflat.h"
#include <gtest/gtest.h>
#include <stddef.h>

namespace
{
bool AllZero(const void* pValue, size_t size)
{
    const unsigned char* pBytes = static_cast<const unsigned char*>(pValue);
    for (size_t i = 0; i < size; ++i)
    {
        if (pBytes[i] != 0)
            return false;
    }
    return true;
}
} // namespace

TEST(FlatRegistersAtLoad, HoldTheirLoadValues)
{
    EXPECT_EQ(nullptr, pPhysics);
    EXPECT_EQ(nullptr, pCollisionObjectAABBMesh);
    const void* const slots[] = { pPhysicsJoint, pDynamicObjectCar, pDynamicObject, pCarTemplate,
                                  pCollisionObjectLineList, pCollisionObjectSphere, pCollisionObjectCylinder,
                                  pCollisionObjectCapsule, pCollisionObjectConvex, pCollisionObjectCombo };
    for (const void* pSlot : slots)
        EXPECT_EQ(nullptr, pSlot);

    EXPECT_TRUE(AllZero(&gV3, sizeof gV3));
    EXPECT_TRUE(AllZero(&gAABB, sizeof gAABB));
    EXPECT_TRUE(AllZero(&gMAT33, sizeof gMAT33));
    EXPECT_TRUE(AllZero(&gFRAME, sizeof gFRAME));
    EXPECT_TRUE(AllZero(gF16, sizeof gF16));

    // The Collision accessors before any line query.
    EXPECT_EQ(0, CollisionOccurred());
    EXPECT_EQ(0, CollisionGetFlags());
    EXPECT_EQ(1.0f, CollisionGetFrictionCoefficient());
    EXPECT_EQ(nullptr, CollisionGetJoint());
    EXPECT_EQ(nullptr, CollisionGetObjectA());
    EXPECT_EQ(0.0f, CollisionGetTime());
    EXPECT_TRUE(FlatTest::SameBits(KQ::Vec3(), gCOLLISION.v3Position));
    EXPECT_TRUE(FlatTest::SameBits(KQ::Vec3(), gCOLLISION.v3Normal));
    EXPECT_EQ(0, gCOLLISION.nPolygonIndex);

    const KQ::CarTemplate::Wheel defaults;
    EXPECT_TRUE(FlatTest::SameBits(defaults.m_v3SuspensionTop, gCarTemplateWheel.m_v3SuspensionTop));
    EXPECT_TRUE(FlatTest::SameBits(defaults.m_v3SuspensionBottom, gCarTemplateWheel.m_v3SuspensionBottom));
    EXPECT_EQ(0.35f, gCarTemplateWheel.m_fRadius);
    EXPECT_EQ(defaults.m_fSuspensionSpringConstant, gCarTemplateWheel.m_fSuspensionSpringConstant);
    EXPECT_EQ(defaults.m_pSlipRatioCurve, gCarTemplateWheel.m_pSlipRatioCurve);
    EXPECT_EQ(defaults.m_pSlipAngleCurve, gCarTemplateWheel.m_pSlipAngleCurve);
    EXPECT_EQ(defaults.m_nWheelFlags, gCarTemplateWheel.m_nWheelFlags);
}
