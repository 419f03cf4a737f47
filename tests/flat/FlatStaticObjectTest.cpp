// Flat static objects: the proxy built on a host's mesh and reached through the getters; placement that keeps the
// other half of the frame, with the registers each form leaves; the mesh getter for a mesh only; the proxy's user
// data and visibility; and an object in a world or without a proxy.
#include "flat/FlatHandleChecks.h"
#include "kq/collision/CollisionObjectAABBMesh.h"
#include "kq/kqflat.h"
#include "support/Held.h"

namespace
{
using FlatTest::Marked;
using FlatTest::Registers;
using FlatTest::SameBits;
using KQ::MFrame;
using KQ::Vec3;
using KQTest::Held;

// A 2 by 2 floor facing up, built and handed over through the flat calls, the host's mesh handle released.
class FlatStaticObject : public ::testing::Test
{
protected:
    void SetUp() override
    {
        KQ::CollisionObjectAABBMesh* mesh = CollisionObjectAABBMeshCreateNew();
        ASSERT_NE(nullptr, mesh);
        CollisionObjectAABBMeshInitialise(mesh, 4, 1, 4);
        CollisionObjectAABBMeshAddVertex(mesh, -1.0f, 0.0f, -1.0f);
        CollisionObjectAABBMeshAddVertex(mesh, 1.0f, 0.0f, -1.0f);
        CollisionObjectAABBMeshAddVertex(mesh, 1.0f, 0.0f, 1.0f);
        CollisionObjectAABBMeshAddVertex(mesh, -1.0f, 0.0f, 1.0f);
        const int corners[4] = { 0, 1, 2, 3 };
        CollisionObjectAABBMeshAddPolygon(mesh, 4, corners, 0);
        CollisionObjectAABBMeshFinishedAddingGeometry(mesh);
        m_pMesh = mesh;
        m_pObject = StaticObjectCreateNew();
        ASSERT_NE(nullptr, m_pObject);
        StaticObjectInitialise(m_pObject, mesh);
        CollisionObjectAABBMeshRelease(&mesh);
        ASSERT_NE(nullptr, StaticObjectGetDynamicObject(m_pObject));
        Proxy().SetFrame(MFrame(KQ::EulerAngles(0.2f, -0.4f, 0.6f).GetAsMat33(), Vec3(1.0f, 2.0f, 3.0f)));
    }
    void TearDown() override { StaticObjectRelease(&m_pObject); }

    KQ::DynamicObject& Proxy() { return *m_pObject->m_pDynamicObject; }

    KQ::CollisionObjectAABBMesh* m_pMesh = nullptr;     // the proxy holds the only reference
    KQ::StaticObject* m_pObject = nullptr;
};
} // namespace

TEST_F(FlatStaticObject, TheProxyHoldsTheHostsMesh)
{
    EXPECT_EQ(m_pObject->m_pDynamicObject, StaticObjectGetDynamicObject(m_pObject));
    EXPECT_EQ(m_pMesh, StaticObjectGetCollisionObject(m_pObject));
    EXPECT_EQ(1, m_pMesh->m_nRefCount);

    // A proxy on a shape that is not a mesh gives none.
    Held<KQ::CollisionObjectCombo> combo(KQ::CollisionObjectCombo::CreateNew());
    KQ::CollisionObject* const pMesh = Proxy().m_pCollisionObject;
    Proxy().m_pCollisionObject = combo.Get();
    EXPECT_EQ(nullptr, StaticObjectGetCollisionObject(m_pObject));
    Proxy().m_pCollisionObject = pMesh;
}

// The plain form writes the position into gV3, then gFRAME from the proxy's rotation, whole, and gV3; the V3 form
// builds gFRAME from the position whole and leaves gV3. The rotation stays.
TEST_F(FlatStaticObject, SetPositionKeepsTheRotation)
{
    const KQ::Mat33 rotation = Marked(Proxy().m_frame.m_m33Rotation);
    Proxy().m_frame.m_m33Rotation = rotation;
    Registers expected = Registers::Mark();
    StaticObjectSetPosition(m_pObject, 4.0f, 5.0f, 6.0f);
    expected.v3 = Vec3(4.0f, 5.0f, 6.0f);
    expected.frame = MFrame(rotation, Vec3(4.0f, 5.0f, 6.0f));
    EXPECT_TRUE(FlatTest::SameRegisters(expected, Registers::Now()));
    EXPECT_TRUE(SameBits(expected.frame, Proxy().m_frame));

    const Vec3 position = Marked(-1.0f, -2.0f, -3.0f);
    expected = Registers::Mark();
    StaticObjectV3SetPosition(m_pObject, &position);
    expected.frame = MFrame(rotation, position);
    EXPECT_TRUE(FlatTest::SameRegisters(expected, Registers::Now()));
    EXPECT_TRUE(SameBits(expected.frame, Proxy().m_frame));

    float x, y, z;
    Registers::Mark();
    StaticObjectGetPosition(m_pObject, &x, &y, &z);
    EXPECT_TRUE(x == -1.0f && y == -2.0f && z == -3.0f && SameBits(position, gV3));
    Vec3 out;
    StaticObjectV3GetPosition(m_pObject, &out);
    EXPECT_TRUE(SameBits(position, out));
}

// gFRAME is the proxy's frame with the rotation of the angles: the translation, and every fourth float, stay.
TEST_F(FlatStaticObject, SetRotationKeepsThePosition)
{
    Proxy().m_frame = Marked(Proxy().m_frame);
    const MFrame before = Proxy().m_frame;
    Registers expected = Registers::Mark();
    StaticObjectSetRotation(m_pObject, 0.5f, 0.25f, -1.0f);
    expected.frame = before;
    expected.frame.m_m33Rotation.Initialise(KQ::EulerAngles(0.5f, 0.25f, -1.0f));
    EXPECT_TRUE(FlatTest::SameRegisters(expected, Registers::Now()));
    EXPECT_TRUE(SameBits(expected.frame, Proxy().m_frame));

    float x, y, z;
    StaticObjectGetRotation(m_pObject, &x, &y, &z);
    EXPECT_TRUE(KQTest::Vec3Near(Vec3(0.5f, 0.25f, -1.0f), Vec3(x, y, z), 1e-5f));
}

TEST_F(FlatStaticObject, UserDataAndVisibilityAreTheProxys)
{
    static int s_data;
    StaticObjectSetUserData(m_pObject, &s_data);
    EXPECT_EQ(&s_data, Proxy().m_pUserData);
    EXPECT_EQ(&s_data, StaticObjectGetUserData(m_pObject));
    EXPECT_EQ(1, StaticObjectIsVisible(m_pObject));
    StaticObjectSetVisible(m_pObject, 0);
    EXPECT_EQ(0, Proxy().m_bVisible);
    StaticObjectSetVisible(m_pObject, 9);
    EXPECT_EQ(1, StaticObjectIsVisible(m_pObject));
    StaticObjectRender(m_pObject);
}

// A world keeps the proxy it filed: an object in one is not initialised again; a null shape changes nothing.
TEST_F(FlatStaticObject, InitialiseIsRefusedInAWorldAndForANullShape)
{
    KQ::DynamicObject* const pProxy = m_pObject->m_pDynamicObject;
    Held<KQ::CollisionObjectAABBMesh> other(CollisionObjectAABBMeshCreateNew());
    m_pObject->m_bInWorld = 1;
    StaticObjectInitialise(m_pObject, other.Get());
    m_pObject->m_bInWorld = 0;
    EXPECT_EQ(pProxy, m_pObject->m_pDynamicObject);
    StaticObjectInitialise(m_pObject, nullptr);
    EXPECT_EQ(pProxy, m_pObject->m_pDynamicObject);
    EXPECT_EQ(1, other->m_nRefCount);
    StaticObjectInitialise(nullptr, other.Get());
    EXPECT_EQ(1, other->m_nRefCount);
}

namespace
{
const Vec3 k_v3Input = Marked(1.0f, 2.0f, 3.0f);
int s_other;                            // a valid user datum
KQ::StaticObject* s_pObject = nullptr;  // the object each case is given

const FlatTest::NullCase k_missingProxyCases[] =
{
    { "Initialise", [] { StaticObjectInitialise(s_pObject, nullptr); return true; } },
    { "SetPosition", [] { StaticObjectSetPosition(s_pObject, 1.0f, 1.0f, 1.0f); return true; } },
    { "V3SetPosition", [] { StaticObjectV3SetPosition(s_pObject, &k_v3Input); return true; } },
    { "SetRotation", [] { StaticObjectSetRotation(s_pObject, 1.0f, 1.0f, 1.0f); return true; } },
    { "GetPosition",
      [] { FlatTest::Out o; StaticObjectGetPosition(s_pObject, &o.x, &o.y, &o.z); return o.ZeroPlain(); } },
    { "V3GetPosition", [] { FlatTest::Out o; StaticObjectV3GetPosition(s_pObject, &o.v); return o.ZeroV3(); } },
    { "GetRotation",
      [] { FlatTest::Out o; StaticObjectGetRotation(s_pObject, &o.x, &o.y, &o.z); return o.ZeroPlain(); } },
    { "GetDynamicObject", [] { return StaticObjectGetDynamicObject(s_pObject) == nullptr; } },
    { "GetCollisionObject", [] { return StaticObjectGetCollisionObject(s_pObject) == nullptr; } },
    { "SetUserData", [] { StaticObjectSetUserData(s_pObject, &s_other); return true; } },
    { "GetUserData", [] { return StaticObjectGetUserData(s_pObject) == nullptr; } },
    { "SetVisible", [] { StaticObjectSetVisible(s_pObject, 0); return true; } },
    { "IsVisible", [] { return StaticObjectIsVisible(s_pObject) == 0; } },
    { "Render", [] { StaticObjectRender(s_pObject); return true; } },
};
} // namespace

// A null object, and an object that has no proxy yet, act alike: nothing changes and every result is zero.
TEST(FlatStaticObjectHandles, ANullObjectOrOneWithoutAProxyChangesNothingAndReportsZero)
{
    {
        SCOPED_TRACE("null object");
        s_pObject = nullptr;
        FlatTest::CheckNullCases(k_missingProxyCases);
    }
    {
        SCOPED_TRACE("no proxy");
        KQ::StaticObject object;
        s_pObject = &object;
        FlatTest::CheckNullCases(k_missingProxyCases);
        EXPECT_EQ(nullptr, object.m_pDynamicObject);
        s_pObject = nullptr;
    }
}
