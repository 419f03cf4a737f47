// The handle rules of the flat shape functions: each class's CreateNew and Release (a released handle is null, a
// second release and a null address do nothing, another holder's reference keeps the object), the type getter,
// each class lying at the start of its objects (what lets a C host cast a handle to its base), and every function
// given a null shape changing nothing and reporting zero.
#include "flat/FlatHandleRules.h"
#include "flat/FlatHandleChecks.h"
#include "kq/kqflat.h"
#include "support/KQTest.h"

namespace
{
using FlatTest::Registers;
using KQ::Vec3;

// The class is deduced from both function pointers, so a create paired with another class's
// release does not compile. The shared life check runs first; then a fresh object is made just to
// read its type id through the flat getter.
template <class Shape>
void CheckLife(Shape* (*create)(), void (*release)(Shape**), int type)
{
    // This check is handed the two functions and no object, so the handle made below is
    // independent of it.
    FlatTest::CheckHandleLife(create, release);
    Shape* handle = create();
    // A failed ASSERT returns from this function only, so the loop over the table still goes on to
    // the next class.
    ASSERT_NE(nullptr, handle);
    EXPECT_EQ(type, CollisionObjectGetCollisionObjectType(handle));
    // Gives back the reference from create. It has to follow the type check, because the release
    // nulls the handle and the getter would then report 8, the id for no shape.
    release(&handle);
}

// Where the base lies in the object: the offset a C host's cast assumes is 0.
template <class Base, class Derived>
::testing::AssertionResult BaseAtStart(Derived* pObject)
{
    // The cast to Base adds the offset of Base inside Derived, if there is one. With the base 8
    // bytes in, an object at 0x1000 would give 0x1008 here.
    const void* pBase = static_cast<Base*>(pObject);
    // Both sides are compared as void pointers. Comparing a Base pointer with a Derived pointer
    // directly would convert the second to Base first, and the two would be equal at every offset.
    // A null pointer would also compare equal, so callers pass real objects.
    if (pBase != static_cast<const void*>(pObject))
        return ::testing::AssertionFailure() << "the base lies inside the object";
    return ::testing::AssertionSuccess();
}

// For the shapes built on CollisionObjectSimple: that base, CollisionObject and RefCount must all
// share the object's address. The checks stop at the first base that is out of place.
template <class Shape>
::testing::AssertionResult SimpleShapeAtStart(Shape* pShape)
{
    ::testing::AssertionResult simple = BaseAtStart<KQ::CollisionObjectSimple>(pShape);
    // The failed result is returned as it is, so that its message reaches the EXPECT_TRUE of the
    // caller.
    if (!simple)
        return simple;
    ::testing::AssertionResult shape = BaseAtStart<KQ::CollisionObject>(pShape);
    // RefCount is looked at only when CollisionObject passed; otherwise the earlier failure is the
    // result.
    return shape ? BaseAtStart<KQ::RefCount>(pShape) : shape;
}
} // namespace

namespace
{
// One row for each class. CheckLife has a different type for each Shape, so a row holds a plain
// function without arguments, which a lambda that captures nothing converts to.
struct LifeCase
{
    // Shown in the trace of a failure.
    const char* pName;
    void (*pCheck)();
};

// The last argument is the type id a C host sees. The ids are written as numbers, so a class whose
// id changes fails here. Each row has its own id: 0 to 5 and 7.
const LifeCase k_lifeCases[] =
{
    { "combo", [] { CheckLife(CollisionObjectComboCreateNew, CollisionObjectComboRelease, 7); } },
    { "convex", [] { CheckLife(CollisionObjectConvexCreateNew, CollisionObjectConvexRelease, 0); } },
    { "sphere", [] { CheckLife(CollisionObjectSphereCreateNew, CollisionObjectSphereRelease, 3); } },
    { "cylinder", [] { CheckLife(CollisionObjectCylinderCreateNew, CollisionObjectCylinderRelease, 4); } },
    { "capsule", [] { CheckLife(CollisionObjectCapsuleCreateNew, CollisionObjectCapsuleRelease, 2); } },
    { "line list", [] { CheckLife(CollisionObjectLineListCreateNew, CollisionObjectLineListRelease, 1); } },
    { "mesh", [] { CheckLife(CollisionObjectAABBMeshCreateNew, CollisionObjectAABBMeshRelease, 5); } },
};
} // namespace

TEST(FlatShapeHandles, EachClassIsCreatedWithOneReferenceAndReleasedThroughTheHandle)
{
    for (const LifeCase& c : k_lifeCases)
    {
        // All classes fail at the same lines of CheckLife; the trace tells which one it was.
        SCOPED_TRACE(c.pName);
        c.pCheck();
    }
    EXPECT_EQ(8, CollisionObjectGetCollisionObjectType(nullptr));   // no shape: the id that names none
}

// The release helper nulls the handle before it gives the reference back, so a handle that lives in the memory
// the release frees is not written afterwards.
TEST(FlatShapeHandles, TheHandleIsNulledBeforeTheRelease)
{
    // Stands for the memory a handle lives in. Here it outlasts the sphere, so the sphere's
    // destructor can still read the handle from it.
    struct Holder
    {
        KQ::CollisionObjectSphere* pSphere;
    };
    // Static, because a member function of a local class cannot use the automatic variables of the
    // function around it.
    static Holder* s_pSeen = nullptr;
    // Starts as a pointer that is not null, so if the destructor never runs the value stays 1 and
    // the check for null fails.
    static KQ::CollisionObjectSphere* s_pSeenHandle = reinterpret_cast<KQ::CollisionObjectSphere*>(1);
    // A sphere whose destructor records the handle's value at the moment the object dies. The
    // destructor is virtual, so a release through the base class handle still gets here.
    struct Watching : KQ::CollisionObjectSphere
    {
        // With the order reversed, the handle would still hold the sphere's address at this point.
        ~Watching() override { s_pSeenHandle = s_pSeen->pSphere; }
    };
    Holder holder{ nullptr };
    // The test never frees this block: the release does that, so the memory has to come from the
    // library's allocator and not from the stack. The size is that of Watching, not of its base.
    void* pBlock = KQ::MemoryMgr::Alloc(sizeof(Watching), 16);
    ASSERT_NE(nullptr, pBlock);
    holder.pSphere = new (pBlock) Watching();
    // Set before the release, since the destructor reads the handle through this pointer.
    s_pSeen = &holder;
    KQ::Flat::ReleaseHandle(&holder.pSphere);
    // This is the check on the order. A helper that nulled the handle after the release would pass
    // the next line and fail this one.
    EXPECT_EQ(nullptr, s_pSeenHandle);
    EXPECT_EQ(nullptr, holder.pSphere);
}

// A C host passes a sphere as a part of a compound, a mesh as complex geometry, a body where any object of the
// world is taken, by casting the pointer: each base must lie at the start of the object.
TEST(FlatShapeHandles, EveryClassLiesAtTheStartOfItsObjects)
{
    // The objects live on the stack because only their addresses matter; none is handed to a flat
    // release.
    KQ::CollisionObjectSphere sphere;
    KQ::CollisionObjectCylinder cylinder;
    KQ::CollisionObjectCapsule capsule;
    KQ::CollisionObjectConvex convex;
    KQ::CollisionObjectLineList lines;
    KQ::CollisionObjectAABBMesh mesh;
    KQ::CollisionObjectCombo combo;
    EXPECT_TRUE(SimpleShapeAtStart(&sphere));
    EXPECT_TRUE(SimpleShapeAtStart(&cylinder));
    EXPECT_TRUE(SimpleShapeAtStart(&capsule));
    EXPECT_TRUE(SimpleShapeAtStart(&convex));
    EXPECT_TRUE(SimpleShapeAtStart(&lines));
    // The mesh is a complex shape, not a simple one, so its own middle base is checked in place of
    // CollisionObjectSimple.
    EXPECT_TRUE(BaseAtStart<KQ::CollisionObjectComplex>(&mesh));
    EXPECT_TRUE(BaseAtStart<KQ::CollisionObject>(&mesh));
    EXPECT_TRUE(BaseAtStart<KQ::CollisionObject>(&combo));
    EXPECT_TRUE(BaseAtStart<KQ::RefCount>(&combo));

    // The two kinds of world object share PhysicsObject, so a host's pointer to either must serve
    // as a pointer to that base.
    KQ::DynamicObject body;
    KQ::StaticObject object;
    EXPECT_TRUE(BaseAtStart<KQ::PhysicsObject>(&body));
    EXPECT_TRUE(BaseAtStart<KQ::RefCount>(&body));
    EXPECT_TRUE(BaseAtStart<KQ::PhysicsObject>(&object));
    EXPECT_TRUE(BaseAtStart<KQ::RefCount>(&object));
}

namespace
{
using FlatTest::NullCase;
using FlatTest::Out;

// Valid input, so the null shape is what each call has to cope with. It is a single vector: the
// convex case passes a count of 1, but the line list passes 0, as a line needs two ends.
const Vec3 k_v3Input = FlatTest::Marked(1.0f, 2.0f, 3.0f);
// Two points of three floats. The convex case reads them as 2 points, the line list case as 1 line
// from (0, 0, 0) to (1, 1, 1).
const float k_afLines[6] = { 0, 0, 0, 1, 1, 1 };
// As many indices as the corner count of 3 given to AddPolygon.
const int k_anIndices[3] = { 0, 1, 2 };

// Each row makes one call with a null shape and returns whether the result was zero. Functions
// that return nothing give true, so their lambda shows only that the call came back. Getters that
// write through pointers fill an Out, then ask it about the three floats (ZeroPlain) or the vector
// (ZeroV3), whichever that form writes. A new flat shape function needs its own row.
const NullCase k_nullCases[] =
{
    { "ComboInitialise", [] { CollisionObjectComboInitialise(nullptr); return true; } },
    { "ComboInitialiseAsASphere", [] { CollisionObjectComboInitialiseAsASphere(nullptr, 1, 2, 3, 4); return true; } },
    { "ComboV3InitialiseAsASphere",
      [] { CollisionObjectComboV3InitialiseAsASphere(nullptr, &k_v3Input, 1); return true; } },
    { "ComboInitialiseAsACylinder",
      [] { CollisionObjectComboInitialiseAsACylinder(nullptr, 0, 0, 0, 1, 1, 1, 1); return true; } },
    { "ComboV3InitialiseAsACylinder",
      [] { CollisionObjectComboV3InitialiseAsACylinder(nullptr, &k_v3Input, &k_v3Input, 1); return true; } },
    { "ComboInitialiseAsACapsule",
      [] { CollisionObjectComboInitialiseAsACapsule(nullptr, 0, 0, 0, 1, 1, 1, 1); return true; } },
    { "ComboV3InitialiseAsACapsule",
      [] { CollisionObjectComboV3InitialiseAsACapsule(nullptr, &k_v3Input, &k_v3Input, 1); return true; } },
    { "ComboAddCollisionObject", [] { CollisionObjectComboAddCollisionObject(nullptr, nullptr); return true; } },
    { "ComboGetNumCollisionObjects", [] { return CollisionObjectComboGetNumCollisionObjects(nullptr) == 0; } },
    { "ComboRemoveCollisionObject", [] { CollisionObjectComboRemoveCollisionObject(nullptr, 0); return true; } },
    { "ConvexInitialiseFromPointList",
      [] { CollisionObjectConvexInitialiseFromPointList(nullptr, k_afLines, 2); return true; } },
    { "ConvexV3InitialiseFromPointList",
      [] { CollisionObjectConvexV3InitialiseFromPointList(nullptr, &k_v3Input, 1); return true; } },
    { "ConvexTransform", [] { CollisionObjectConvexTransform(nullptr, 1, 2, 3, 0.1f, 0.2f, 0.3f); return true; } },
    { "V3ConvexTransform",
      [] { CollisionObjectV3ConvexTransform(nullptr, &k_v3Input, 0.1f, 0.2f, 0.3f); return true; } },
    { "ConvexTransformD", [] { CollisionObjectConvexTransformD(nullptr, 1, 2, 3, 10, 20, 30); return true; } },
    { "V3ConvexTransformD",
      [] { CollisionObjectV3ConvexTransformD(nullptr, &k_v3Input, 10, 20, 30); return true; } },
    { "SphereInitialise", [] { CollisionObjectSphereInitialise(nullptr, 1, 2, 3, 4); return true; } },
    { "SphereV3Initialise", [] { CollisionObjectSphereV3Initialise(nullptr, &k_v3Input, 4); return true; } },
    { "SphereGetPoint",
      [] { Out o; CollisionObjectSphereGetPoint(nullptr, &o.x, &o.y, &o.z); return o.ZeroPlain(); } },
    { "SphereV3GetPoint", [] { Out o; CollisionObjectSphereV3GetPoint(nullptr, &o.v); return o.ZeroV3(); } },
    { "SphereGetRadius", [] { return CollisionObjectSphereGetRadius(nullptr) == 0.0f; } },
    { "CylinderInitialise", [] { CollisionObjectCylinderInitialise(nullptr, 0, 0, 0, 1, 1, 1, 1); return true; } },
    { "CylinderV3Initialise",
      [] { CollisionObjectCylinderV3Initialise(nullptr, &k_v3Input, &k_v3Input, 1); return true; } },
    { "CylinderGetPointA",
      [] { Out o; CollisionObjectCylinderGetPointA(nullptr, &o.x, &o.y, &o.z); return o.ZeroPlain(); } },
    { "CylinderV3GetPointA", [] { Out o; CollisionObjectCylinderV3GetPointA(nullptr, &o.v); return o.ZeroV3(); } },
    { "CylinderGetPointB",
      [] { Out o; CollisionObjectCylinderGetPointB(nullptr, &o.x, &o.y, &o.z); return o.ZeroPlain(); } },
    { "CylinderV3GetPointB", [] { Out o; CollisionObjectCylinderV3GetPointB(nullptr, &o.v); return o.ZeroV3(); } },
    { "CylinderGetRadius", [] { return CollisionObjectCylinderGetRadius(nullptr) == 0.0f; } },
    { "CapsuleInitialise", [] { CollisionObjectCapsuleInitialise(nullptr, 0, 0, 0, 1, 1, 1, 1); return true; } },
    { "CapsuleV3Initialise",
      [] { CollisionObjectCapsuleV3Initialise(nullptr, &k_v3Input, &k_v3Input, 1); return true; } },
    { "CapsuleGetPointA",
      [] { Out o; CollisionObjectCapsuleGetPointA(nullptr, &o.x, &o.y, &o.z); return o.ZeroPlain(); } },
    { "CapsuleV3GetPointA", [] { Out o; CollisionObjectCapsuleV3GetPointA(nullptr, &o.v); return o.ZeroV3(); } },
    { "CapsuleGetPointB",
      [] { Out o; CollisionObjectCapsuleGetPointB(nullptr, &o.x, &o.y, &o.z); return o.ZeroPlain(); } },
    { "CapsuleV3GetPointB", [] { Out o; CollisionObjectCapsuleV3GetPointB(nullptr, &o.v); return o.ZeroV3(); } },
    { "CapsuleGetRadius", [] { return CollisionObjectCapsuleGetRadius(nullptr) == 0.0f; } },
    { "LineListInitialise", [] { CollisionObjectLineListInitialise(nullptr, k_afLines, 1); return true; } },
    { "LineListV3Initialise", [] { CollisionObjectLineListV3Initialise(nullptr, &k_v3Input, 0); return true; } },
    { "LineListSetLine", [] { CollisionObjectLineListSetLine(nullptr, 0, 0, 0, 0, 1, 1, 1); return true; } },
    { "LineListV3SetLine",
      [] { CollisionObjectLineListV3SetLine(nullptr, 0, &k_v3Input, &k_v3Input); return true; } },
    { "LineListGetNumLines", [] { return CollisionObjectLineListGetNumLines(nullptr) == 0; } },
    { "AABBMeshInitialise", [] { CollisionObjectAABBMeshInitialise(nullptr, 3, 1, 3); return true; } },
    { "AABBMeshAddVertex", [] { CollisionObjectAABBMeshAddVertex(nullptr, 1, 2, 3); return true; } },
    { "AABBMeshV3AddVertex", [] { CollisionObjectAABBMeshV3AddVertex(nullptr, &k_v3Input); return true; } },
    { "AABBMeshAddPolygon", [] { CollisionObjectAABBMeshAddPolygon(nullptr, 3, k_anIndices, 0); return true; } },
    { "AABBMeshFinishedAddingGeometry", [] { CollisionObjectAABBMeshFinishedAddingGeometry(nullptr); return true; } },
    { "AABBMeshSetUserData", [] { static int data; CollisionObjectAABBMeshSetUserData(nullptr, &data); return true; } },
    { "AABBMeshGetUserData", [] { return CollisionObjectAABBMeshGetUserData(nullptr) == nullptr; } },
    { "AABBMeshRender", [] { CollisionObjectAABBMeshRender(nullptr); return true; } },
};
} // namespace

TEST(FlatShapeHandles, ANullShapeChangesNothingAndReportsZero)
{
    // The rows do not depend on one another, as each one passes its own null and any Out is local
    // to its lambda.
    FlatTest::CheckNullCases(k_nullCases);
}
