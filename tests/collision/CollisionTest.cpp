// The contact record: what Clear and Initialise reset and what they keep, and the contact type's bit field.
#include "kq/collision/Collision.h"
#include "support/Near.h"
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>

namespace
{
// A record with every byte set, so that a field the operation forgets shows up.
KQ::Collision DirtyRecord()
{
    // The constructor clears the record, so the bytes have to be overwritten after it has run.
    KQ::Collision c;
    std::memset(static_cast<void*>(&c), 0x5A, sizeof(c));
    return c;
}

// Makes a recognisable address with no object behind it. The tests only store and compare it; it
// must never be dereferenced.
KQ::CollisionObject* FakeShape(std::uintptr_t value)
{
    return reinterpret_cast<KQ::CollisionObject*>(value);
}

KQ::DynamicObject* FakeBody(std::uintptr_t value)
{
    return reinterpret_cast<KQ::DynamicObject*>(value);
}

// The fields that Clear and Initialise both zero.
void ExpectSolverFieldsZero(const KQ::Collision& c)
{
    // The responses are compared element by element, so an operation that resets only the first
    // entries still fails.
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(0.0f, c.fAngularResponseA[i]);
        EXPECT_EQ(0.0f, c.fAngularResponseB[i]);
    }
    EXPECT_EQ(0.0f, c.fNormalResponseA);
    EXPECT_EQ(0.0f, c.fNormalResponseB);
    EXPECT_EQ(nullptr, c.pNext);
    EXPECT_EQ(0.0f, c.fRestitution);
    EXPECT_EQ(0.0f, c.fCorrectionSpeed);
    EXPECT_EQ(0.0f, c.fImpulse);
    // The one field in this group that resets to 1 and not to 0.
    EXPECT_EQ(1.0f, c.fFrictionCoefficient);
    EXPECT_EQ(0u, c.nAttributeA);
    EXPECT_EQ(0u, c.nAttributeB);
}

// Compares without tolerance and requires w to be zero as well, so it does not suit a vector whose
// fourth float carries a value.
void ExpectVec3Exactly(float x, float y, float z, const KQ::Vec3& v)
{
    EXPECT_EQ(x, v.x);
    EXPECT_EQ(y, v.y);
    EXPECT_EQ(z, v.z);
    EXPECT_EQ(0.0f, v.w);
}
} // namespace

TEST(Collision, ClearZeroesEverythingButFrictionAndKeepsThePolygonIndex)
{
    KQ::Collision c = DirtyRecord();
    // A known value in place of the fill pattern, so that the last check can tell a kept index
    // from a reset one.
    c.nPolygonIndex = 7;
    c.Clear();
    ExpectVec3Exactly(0.0f, 0.0f, 0.0f, c.v3Position);
    ExpectVec3Exactly(0.0f, 0.0f, 0.0f, c.v3Normal);
    ExpectSolverFieldsZero(c);
    EXPECT_EQ(0u, c.nFlags);
    EXPECT_EQ(nullptr, c.pObjectA);
    EXPECT_EQ(nullptr, c.pObjectB);
    EXPECT_EQ(0.0f, c.fTime);
    EXPECT_EQ(0.0f, c.fIntersectingDepth);
    EXPECT_EQ(nullptr, c.pCollisionObjectA);
    EXPECT_EQ(nullptr, c.pCollisionObjectB);
    EXPECT_EQ(7, c.nPolygonIndex);
}

TEST(Collision, ANewRecordIsClearedWithPolygonIndexZero)
{
    // Deliberately not a dirty record: the constructor's own result is under test. Clear leaves
    // the polygon index alone, so its zero here has to come from construction itself.
    const KQ::Collision c;
    ExpectSolverFieldsZero(c);
    EXPECT_EQ(0u, c.nFlags);
    EXPECT_EQ(nullptr, c.pCollisionObjectA);
    EXPECT_EQ(0, c.nPolygonIndex);
}

TEST(Collision, InitialiseReplacesTheFlagsAndKeepsShapesAndPolygonIndex)
{
    KQ::Collision c = DirtyRecord();
    // An old type bit that must disappear: if Initialise merged its flag into nFlags and did not
    // assign it, the comparison with COLLISION_FLAG_OCCURRED would fail.
    c.nFlags = KQ::COLLISION_TYPE_SHAPE;
    // The two shapes, like the two bodies below, have different addresses, so an exchange of A and
    // B shows up.
    c.pCollisionObjectA = FakeShape(0x100);
    c.pCollisionObjectB = FakeShape(0x200);
    c.nPolygonIndex = 11;
    KQ::Vec3 position(1.0f, 2.0f, 3.0f);
    KQ::Vec3 normal(0.0f, 1.0f, 0.0f);
    position.w = 0.25f;                             // copied whole, fourth float included
    // Time and depth are both floats and stand next to each other; different values reveal a swap.
    c.Initialise(FakeBody(0x300), FakeBody(0x400), 0.5f, 1.5f, position, normal);
    EXPECT_EQ(static_cast<unsigned>(KQ::COLLISION_FLAG_OCCURRED), c.nFlags);
    EXPECT_EQ(FakeBody(0x300), c.pObjectA);
    EXPECT_EQ(FakeBody(0x400), c.pObjectB);
    EXPECT_EQ(0.5f, c.fTime);
    EXPECT_EQ(1.5f, c.fIntersectingDepth);
    EXPECT_EQ(1.0f, c.v3Position.x);
    EXPECT_EQ(3.0f, c.v3Position.z);
    // ExpectVec3Exactly would demand a zero w, so the position is checked by component.
    EXPECT_EQ(0.25f, c.v3Position.w);
    ExpectVec3Exactly(0.0f, 1.0f, 0.0f, c.v3Normal);
    ExpectSolverFieldsZero(c);
    // Initialise takes no shapes and no polygon index, so whatever the caller stored in them
    // beforehand must survive the call.
    EXPECT_EQ(FakeShape(0x100), c.pCollisionObjectA);
    EXPECT_EQ(FakeShape(0x200), c.pCollisionObjectB);
    EXPECT_EQ(11, c.nPolygonIndex);
}

// Each type constant is its number shifted into bits 20 to 22; type 1 shares bit 20 with the B-fixed flag, so a
// record of type 1 and one of type 0 whose B is fixed look the same.
TEST(Collision, ContactTypesDecodeFromBits20To22)
{
    struct TypeCase { const char* pName; unsigned int nType; unsigned int nNumber; };
    const TypeCase k_types[] =
    {
        { "none",                KQ::COLLISION_TYPE_NONE,                0 },
        { "shape",               KQ::COLLISION_TYPE_SHAPE,               1 },
        { "joint",               KQ::COLLISION_TYPE_JOINT,               2 },
        { "joint limit",         KQ::COLLISION_TYPE_JOINT_LIMIT,         3 },
        { "joint angular limit", KQ::COLLISION_TYPE_JOINT_ANGULAR_LIMIT, 4 },
        { "joint angular",       KQ::COLLISION_TYPE_JOINT_ANGULAR,       5 },
        { "line",                KQ::COLLISION_TYPE_LINE,                6 },
    };
    // The B-fixed flag is left out on purpose: it would set bit 20 and turn type 0 into 1, 2 into
    // 3 and 4 into 5.
    const unsigned int otherFlags = KQ::COLLISION_FLAG_BILATERAL | KQ::COLLISION_FLAG_A_FIXED_THIS_STEP |
                                    KQ::COLLISION_FLAG_SCALED_CORRECTION | KQ::COLLISION_FLAG_ANGULAR_ONLY;
    for (const TypeCase& t : k_types)
    {
        SCOPED_TRACE(t.pName);
        const unsigned int flags = t.nType | otherFlags;
        // Mask first, then shift: type 6 is 0x600000, the mask drops the other flags, and shifting
        // down by 20 gives 6 again.
        EXPECT_EQ(t.nNumber, (flags & KQ::k_nCollisionTypeMask) >> KQ::k_nCollisionTypeShift);
        // Guards the choice of flags above: one that reached into the type bits would falsify the
        // decoded number.
        EXPECT_EQ(0u, otherFlags & KQ::k_nCollisionTypeMask);
    }
    // Pins the shared bit, so that moving either constant fails here and the code that relies on
    // the overlap gets looked at.
    EXPECT_EQ(static_cast<unsigned>(KQ::COLLISION_TYPE_SHAPE),
              static_cast<unsigned>(KQ::COLLISION_FLAG_B_FIXED_THIS_STEP));
}
