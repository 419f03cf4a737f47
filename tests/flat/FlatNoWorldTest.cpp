// Every flat function that acts on the world, called without one: with pPhysics null, with pPhysics null beside a
// world of the class interface (which must not be touched), and with pPhysics left naming a world the class
// interface destroyed. Each changes nothing, reports zero, leaves the scratch registers and takes no block; a line
// query leaves a cleared record in gCOLLISION and returns 0.
#include "flat/FlatHandleChecks.h"
#include "flat/FlatWorldChecks.h"
#include "kq/collision/CollisionObjectAABBMesh.h"
#include "kq/dynamics/StaticObject.h"
#include <string.h>

namespace
{
using FlatTest::NullCase;
using FlatTest::Out;
using KQ::Physics;
using KQ::Vec3;

// These inputs sit at namespace scope because the rows that use them are lambdas without captures,
// which can reach only globals and literals. The functions take them by address, so they must also
// outlive every call.
const Vec3 k_v3Centre = FlatTest::Marked(1.0f, 2.0f, 3.0f);
const Vec3 k_v3Size = FlatTest::Marked(4.0f, 5.0f, 6.0f);
// Must stay below the two vectors it is built from, since globals in one file are initialised in
// order of declaration. Here the second vector is the half extent: x runs from 1 - 4 = -3 to 1 + 4
// = 5. The V3 world box setter reads the same vector as a full size, so there x would run from -1
// to 3.
const KQ::AABB k_box = FlatTest::Marked(KQ::AABB(k_v3Centre, k_v3Size));

// Handed to all three box query forms. Being called at all is the failure, so the query rows can
// return true without a counter of their own.
bool Hear(KQ::DynamicObject&, void*)
{
    // ADD_FAILURE records the failure and carries on; a fatal ASSERT would not compile in a
    // function that returns bool.
    ADD_FAILURE() << "a box query without a world called back";
    return true;
}

// A harmless but non-null callback for the moving and resting setters. Were it stored in a class
// world by mistake, the null check on m_pOnMovingCallBack in the second test would show it.
void Ignore(KQ::DynamicObject*, void*)
{
}

// A line query without a world: gCOLLISION cleared as a fresh record is, and 0 returned.
bool ClearsTheRecord(unsigned (*query)())
{
    // Dirties every byte first, so a field the query fails to write cannot pass as cleared: four
    // bytes of 0x55 read as a float are about 1.47e13, and as a pointer they are not null. The
    // cast to void* tells the compiler that the raw write over a class type is intended.
    memset(static_cast<void*>(&gCOLLISION), 0x55, sizeof gCOLLISION);
    const unsigned flags = query();
    const KQ::Collision& c = gCOLLISION;
    // A cleared record is not all zero bytes: the friction coefficient has to be 1, so a query
    // that merely zeroed gCOLLISION would fail here. The vectors are compared bit by bit, which
    // also rejects a minus zero that == would accept.
    return flags == 0 && c.nFlags == 0 && c.fFrictionCoefficient == 1.0f && c.fTime == 0.0f &&
           c.fIntersectingDepth == 0.0f && c.fImpulse == 0.0f && c.fRestitution == 0.0f &&
           FlatTest::SameBits(Vec3(), c.v3Position) && FlatTest::SameBits(Vec3(), c.v3Normal) &&
           c.pObjectA == nullptr && c.pObjectB == nullptr && c.pNext == nullptr && c.pCollisionObjectA == nullptr &&
           c.pCollisionObjectB == nullptr && c.nAttributeA == 0 && c.nAttributeB == 0 && c.nPolygonIndex == 0;
}

// One table serves all three tests, so a row must hold whether pPhysics is null or stale and
// whether or not a class world exists. A row returns true when its own check passes. Setter rows
// have nothing to read back and return plain true; what they might have changed is checked outside
// the lambda, as with the class world's fields in the second test. A new world function needs a
// row here to be covered.
const NullCase k_worldCases[] =
{
    { "SetupSimulation", [] { PhysicsSetupSimulation(100); return true; } },
    { "SetWorldDimensions", [] { PhysicsSetWorldDimensions(1, 2, 3, 4, 5, 6); return true; } },
    { "GetWorldDimensions", [] {
          // Centre and size get separate targets, so each of the six pointers has its own float
          // and one missed write cannot be hidden by another.
          Out c, s;
          PhysicsGetWorldDimensions(&c.x, &c.y, &c.z, &s.x, &s.y, &s.z);
          return c.ZeroPlain() && s.ZeroPlain();
      } },
    { "V3SetWorldDimensions", [] { PhysicsV3SetWorldDimensions(&k_v3Centre, &k_v3Size); return true; } },
    { "V3GetWorldDimensions", [] {
          // This form writes whole vectors, so the check is on the v member and not on x, y and z.
          Out c, s;
          PhysicsV3GetWorldDimensions(&c.v, &s.v);
          return c.ZeroV3() && s.ZeroV3();
      } },
    { "AABBSetWorldDimensions", [] { PhysicsAABBSetWorldDimensions(&k_box); return true; } },
    { "AABBGetWorldDimensions", [] { Out o; PhysicsAABBGetWorldDimensions(&o.box); return o.ZeroBox(); } },
    { "SetGravity", [] { PhysicsSetGravity(1, 2, 3); return true; } },
    { "GetGravity", [] { Out o; PhysicsGetGravity(&o.x, &o.y, &o.z); return o.ZeroPlain(); } },
    { "V3SetGravity", [] { PhysicsV3SetGravity(&k_v3Centre); return true; } },
    { "V3GetGravity", [] { Out o; PhysicsV3GetGravity(&o.v); return o.ZeroV3(); } },
    { "SetMaxNumCollisions", [] { PhysicsSetMaxNumCollisions(5); return true; } },
    { "GetMaxNumCollisions", [] { return PhysicsGetMaxNumCollisions() == 0; } },
    { "SetMaxNumMovingObjects", [] { PhysicsSetMaxNumMovingObjects(5); return true; } },
    { "GetMaxNumMovingObjects", [] { return PhysicsGetMaxNumMovingObjects() == 0; } },
    { "SetSlowSolverMaxNumCollisions", [] { PhysicsSetSlowSolverMaxNumCollisions(5); return true; } },
    { "GetSlowSolverMaxNumCollisions", [] { return PhysicsGetSlowSolverMaxNumCollisions() == 0; } },
    { "SetSlowSolverMaxNumObjects", [] { PhysicsSetSlowSolverMaxNumObjects(5); return true; } },
    { "GetSlowSolverMaxNumObjects", [] { return PhysicsGetSlowSolverMaxNumObjects() == 0; } },
    { "SetMaxNumObjectPairs", [] { PhysicsSetMaxNumObjectPairs(5); return true; } },
    { "GetMaxNumObjectPairs", [] { return PhysicsGetMaxNumObjectPairs() == 0; } },
    { "SetSpacialDivisionType", [] { PhysicsSetSpacialDivisionType(2); return true; } },
    { "GetSpacialDivisionType", [] { return PhysicsGetSpacialDivisionType() == 0; } },
    { "SetMovementPropagationEnabled", [] { PhysicsSetMovementPropagationEnabled(0); return true; } },
    { "IsMovementPropagationEnabled", [] { return PhysicsIsMovementPropagationEnabled() == 0; } },
    { "Update", [] { PhysicsUpdate(1.0f / 60.0f); return true; } },
    { "Render", [] { PhysicsRender(); return true; } },
    { "RenderBoundingBoxes", [] { PhysicsRenderBoundingBoxes(); return true; } },
    { "AddStaticGround",
      [] { return PhysicsAddStaticGround(-1.0f) == nullptr && PhysicsAddStaticGround(5.0f) == nullptr; } },
    { "WakeUpAllIntersectingObjects", [] { PhysicsWakeUpAllIntersectingObjects(0, 0, 0, 9, 9, 9); return true; } },
    { "V3WakeUpAllIntersectingObjects",
      [] { PhysicsV3WakeUpAllIntersectingObjects(&k_v3Centre, &k_v3Size); return true; } },
    { "AABBWakeUpAllIntersectingObjects", [] { PhysicsAABBWakeUpAllIntersectingObjects(&k_box); return true; } },
    { "ForAllIntersectingObjects",
      [] { PhysicsForAllIntersectingObjects(0, 0, 0, 9, 9, 9, Hear, nullptr); return true; } },
    { "V3ForAllIntersectingObjects",
      [] { PhysicsV3ForAllIntersectingObjects(&k_v3Centre, &k_v3Size, Hear, nullptr); return true; } },
    { "AABBForAllIntersectingObjects",
      [] { PhysicsAABBForAllIntersectingObjects(&k_box, Hear, nullptr); return true; } },
    { "SetDynamicVsDynamicCollisionTestCallBack",
      [] { PhysicsSetDynamicVsDynamicCollisionTestCallBack([](KQ::DynamicObject&, KQ::DynamicObject&) { return true; });
           return true; } },
    { "SetPreProcessCollisionCallBack",
      [] { PhysicsSetPreProcessCollisionCallBack([](KQ::Collision&) { return true; }); return true; } },
    { "SetPostProcessCollisionCallBack",
      [] { PhysicsSetPostProcessCollisionCallBack([](KQ::Collision&) {}); return true; } },
    { "SetOnBrokenJointCallBack",
      [] { PhysicsSetOnBrokenJointCallBack([](KQ::PhysicsJoint*, float) {}); return true; } },
    { "SetOnMovingCallBack", [] { PhysicsSetOnMovingCallBack(Ignore, &gV3); return true; } },
    { "SetOnRestingCallBack", [] { PhysicsSetOnRestingCallBack(Ignore, &gV3); return true; } },
    { "TestRayForCollision",
      [] { return ClearsTheRecord([] { return PhysicsTestRayForCollision(0, 5, 0, 0, -1, 0, 10, 0xB); }); } },
    { "V3TestRayForCollision", [] {
          // The inner lambda has to convert to the plain function pointer that ClearsTheRecord
          // takes, so it cannot capture; its arguments must be literals or globals.
          return ClearsTheRecord([] { return PhysicsV3TestRayForCollision(&k_v3Centre, &KQ::k_v3UnitY, 10, 0xB); });
      } },
    { "TestLineForCollision",
      [] { return ClearsTheRecord([] { return PhysicsTestLineForCollision(0, 5, 0, 0, -5, 0, 0xB); }); } },
    { "V3TestLineForCollision",
      [] { return ClearsTheRecord([] { return PhysicsV3TestLineForCollision(&k_v3Centre, &k_v3Size, 0xB); }); } },
    { "AddSurfaceAttribute", [] { return PhysicsAddSurfaceAttribute() == -1; } },
    { "RemoveSurfaceAttribute", [] { PhysicsRemoveSurfaceAttribute(0); return true; } },
    { "GetNumSurfaceAttributes", [] { return PhysicsGetNumSurfaceAttributes() == 0; } },
    { "SurfaceAttributeSetCollisionFriction", [] { SurfaceAttributeSetCollisionFriction(-1, 0.25f); return true; } },
    { "SurfaceAttributeGetCollisionFriction", [] { return SurfaceAttributeGetCollisionFriction(-1) == 0.0f; } },
    { "SurfaceAttributeSetRestitution", [] { SurfaceAttributeSetRestitution(0, 0.25f); return true; } },
    { "SurfaceAttributeGetRestitution", [] { return SurfaceAttributeGetRestitution(0) == 0.0f; } },
    { "SurfaceAttributeSetUserData", [] { SurfaceAttributeSetUserData(3, &gV3); return true; } },
    { "SurfaceAttributeGetUserData", [] { return SurfaceAttributeGetUserData(3) == nullptr; } },
};

// The objects' calls, with objects the world would take.
class FlatNoWorld : public ::testing::Test
{
protected:
    // Runs even after a failed ASSERT has ended a test early. It matters because the second test
    // leaves a class world alive and the third leaves pPhysics naming a freed one, while the first
    // begins by requiring a null pPhysics.
    void TearDown() override { FlatTest::EndEveryWorld(); }

    // Adds, removals and the wake-up of real objects change nothing either.
    void CheckObjects()
    {
        FlatTest::HeldBody box(FlatTest::NewBox(Vec3(0.0f, 2.0f, 0.0f)));
        KQTest::Held<KQ::StaticObject> object(KQ::StaticObject::CreateNew());
        KQTest::Held<KQ::CollisionObjectAABBMesh> mesh(KQ::CollisionObjectAABBMesh::CreateNew());
        // A failed ASSERT returns from this method only; the calling test goes on to its remaining
        // checks.
        ASSERT_TRUE(box && object && mesh);
        object->Initialise(mesh.Get());
        PhysicsAddDynamicObject(box.Get(), 1);
        PhysicsAddStaticObject(object.Get());
        PhysicsSetDynamicObjectIsMoving(box.Get(), 1);
        // These removals have no successful add before them. They must not release a reference the
        // world never took, which would bring the count from 1 down to 0 while the holder still
        // counts on it.
        PhysicsRemoveDynamicObject(box.Get());
        PhysicsRemoveStaticObject(object.Get());
        // The single reference is the one held in this method, so 1 means that the adds took none
        // and the removals dropped none.
        EXPECT_EQ(1, box->m_nRefCount);
        EXPECT_EQ(0, box->m_bInWorld);
        // Only this bit is tested, because the other flags say nothing about whether the wake-up
        // call listed the body as moving.
        EXPECT_EQ(0, box->m_nFlags & KQ::DynamicObject::DYNAMIC_OBJECT_FLAG_IN_MOVING_LIST);
        EXPECT_EQ(1, object->m_nRefCount);
        EXPECT_EQ(0, object->m_bInWorld);
    }
};
} // namespace

TEST_F(FlatNoWorld, WithTheRegisterNullEveryWorldFunctionReportsZero)
{
    // Guards the premise: with a world left over from elsewhere, the rows would be run against the
    // wrong state.
    ASSERT_EQ(nullptr, pPhysics);
    FlatTest::CheckNullCases(k_worldCases);
    CheckObjects();
}

// A world of the class interface is not the flat world until PhysicsCreateInstance takes it in.
TEST_F(FlatNoWorld, WithTheRegisterNullAClassWorldIsLeftAlone)
{
    Physics::CreateInstance();
    Physics* const pWorld = Physics::s_pPhysics;
    ASSERT_NE(nullptr, pWorld);
    // Flags, gravity and box are copied by value before the calls. References into the world would
    // follow any change, and the comparisons below could then never fail.
    const unsigned int flags = pWorld->m_nFlags;
    const Vec3 gravity = pWorld->m_v3Gravity;
    const KQ::AABB box = pWorld->GetWorldDimensions();
    FlatTest::CheckNullCases(k_worldCases);
    CheckObjects();
    EXPECT_EQ(flags, pWorld->m_nFlags);
    EXPECT_TRUE(FlatTest::SameBits(gravity, pWorld->m_v3Gravity));
    EXPECT_TRUE(FlatTest::SameBits(box, pWorld->GetWorldDimensions()));
    // From here on the values are those of a new world, not copies taken earlier. The table asked
    // for a maximum of 5 collisions, so 4096 shows that the request did not reach this world;
    // likewise no surface attribute was added and no callback stored.
    EXPECT_EQ(4096, pWorld->GetMaxNumCollisions());
    EXPECT_EQ(0, pWorld->GetNumSurfaceAttributes());
    EXPECT_EQ(nullptr, pWorld->m_pPreProcessCollisionCallBack);
    EXPECT_EQ(nullptr, pWorld->m_pOnMovingCallBack);
    // The friction row passed 0.25 with index -1, and the default attribute must still hold 1.
    EXPECT_EQ(1.0f, pWorld->GetDefaultSurfaceAttribute()->m_fCollisionFriction);
}

// The register still names the freed world: nothing may read through it (the sanitizer build would see it).
TEST_F(FlatNoWorld, WithTheRegisterNamingADestroyedWorldEveryWorldFunctionReportsZero)
{
    // The flat call is needed here because it sets pPhysics; Physics::CreateInstance alone leaves
    // it null, as the test above relies on.
    ASSERT_EQ(1, PhysicsCreateInstance());
    // Destroying through the class interface is what leaves the register stale.
    Physics::DestroyInstance();
    // Only the pointer's value is looked at, never what it points to. Were it null, this test
    // would just repeat the first one.
    ASSERT_NE(nullptr, pPhysics);
    // A null check inside the flat functions is not enough to pass here: they have to notice that
    // the world pPhysics names is no longer the live one before they read any of its fields.
    FlatTest::CheckNullCases(k_worldCases);
    CheckObjects();
}
