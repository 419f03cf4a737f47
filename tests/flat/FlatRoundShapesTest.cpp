// The flat sphere, cylinder and capsule, and the compound's builders and part list: initialisers in both forms,
// each getter reading its own class's field, plain results through gV3 and V3 results whole, and the part list's
// references.
#include "flat/FlatShapeChecks.h"
#include "kq/kqflat.h"

namespace
{
using FlatTest::Marked;
using FlatTest::Registers;
using FlatTest::SameBits;
using KQ::Vec3;

// The marked fourth float shows whether a V3 call copies the vector whole: SameBits against this
// constant fails if only x, y and z arrive.
const Vec3 k_v3A = Marked(1.0f, -2.0f, 3.0f);
const Vec3 k_v3B = Marked(-4.0f, 5.0f, -6.0f);

// A plain getter's result: the three floats written, and gV3 holding the vector whole.
template <class Shape>
::testing::AssertionResult PlainGetterGives(void (*get)(Shape*, float*, float*, float*), Shape* pShape,
                                            const Vec3& expected)
{
    float x = 0.0f, y = 0.0f, z = 0.0f;
    // Mark fills all four scratch registers and returns what it wrote, so this starts as the state
    // before the call and is then edited into the state the call should leave.
    Registers after = Registers::Mark();
    get(pShape, &x, &y, &z);
    // Only gV3 is replaced, so the one comparison at the end proves two things: gV3 holds the
    // expected vector with its fourth float, and gAABB, gMAT33 and gFRAME were left alone.
    after.v3 = expected;
    if (x != expected.x || y != expected.y || z != expected.z)
        return ::testing::AssertionFailure() << "got (" << x << ", " << y << ", " << z << ")";
    return FlatTest::SameRegisters(after, Registers::Now());
}

// Unlike the plain form, a V3 getter must leave every scratch register as marked, gV3 included,
// because its result goes only to the caller's vector.
template <class Shape>
::testing::AssertionResult V3GetterGives(void (*get)(Shape*, KQ::Vec3*), Shape* pShape, const Vec3& expected)
{
    // No caller expects the vector 9, 9, 9, so a getter that writes nothing fails.
    Vec3 out = Marked(9.0f, 9.0f, 9.0f);
    const Registers before = Registers::Mark();
    get(pShape, &out);
    if (!SameBits(expected, out))
        return ::testing::AssertionFailure() << "the vector is not written whole";
    return FlatTest::SameRegisters(before, Registers::Now());
}
} // namespace

TEST(FlatRoundShapes, SphereInitialisersStoreAndGettersRead)
{
    KQ::CollisionObjectSphere sphere;
    CollisionObjectSphereInitialise(&sphere, 1.0f, -2.0f, 3.0f, 0.5f);
    EXPECT_TRUE(SameBits(Vec3(1.0f, -2.0f, 3.0f), sphere.v3Point));
    EXPECT_EQ(0.5f, sphere.fRadius);
    // The x, y and z are the same 1, -2, 3 as in the plain call above, so the point check here
    // rests on the marked fourth float, which the plain form leaves at 0.
    CollisionObjectSphereV3Initialise(&sphere, &k_v3A, 2.5f);
    EXPECT_TRUE(SameBits(k_v3A, sphere.v3Point));
    EXPECT_EQ(2.5f, sphere.fRadius);

    // Writing the fields directly keeps the getter checks independent of the initialisers.
    sphere.v3Point = Marked(7.0f, 8.0f, 9.0f);
    sphere.fRadius = 0.25f;
    EXPECT_TRUE(PlainGetterGives(CollisionObjectSphereGetPoint, &sphere, sphere.v3Point));
    EXPECT_TRUE(V3GetterGives(CollisionObjectSphereV3GetPoint, &sphere, sphere.v3Point));
    EXPECT_EQ(0.25f, CollisionObjectSphereGetRadius(&sphere));
}

namespace
{
// The flat functions of one segment shape, for the table below.
template <class Shape>
struct SegmentFunctions
{
    // Seven floats in the order A's x, y, z, then B's x, y, z, then the radius.
    void (*pInitialise)(Shape*, float, float, float, float, float, float, float);
    void (*pV3Initialise)(Shape*, const KQ::Vec3*, const KQ::Vec3*, float);
    void (*pGetPointA)(Shape*, float*, float*, float*);
    void (*pV3GetPointA)(Shape*, KQ::Vec3*);
    void (*pGetPointB)(Shape*, float*, float*, float*);
    void (*pV3GetPointB)(Shape*, KQ::Vec3*);
    float (*pGetRadius)(Shape*);
};

// The fields are written directly with values of their own, so each getter is seen to read its own field.
template <class Shape>
void CheckSegmentShape(const SegmentFunctions<Shape>& f)
{
    Shape shape;
    // Six different coordinates make a swapped or repeated argument show up in one of the two
    // points.
    f.pInitialise(&shape, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 0.75f);
    EXPECT_TRUE(SameBits(Vec3(1, 2, 3), shape.v3PointA));
    EXPECT_TRUE(SameBits(Vec3(4, 5, 6), shape.v3PointB));
    // Each radius in these tests is a binary fraction such as 0.75 or 0.125, held exactly in a
    // float, so exact equality is right.
    EXPECT_EQ(0.75f, shape.fRadius);
    f.pV3Initialise(&shape, &k_v3A, &k_v3B, 1.5f);
    EXPECT_TRUE(SameBits(k_v3A, shape.v3PointA));
    EXPECT_TRUE(SameBits(k_v3B, shape.v3PointB));
    EXPECT_EQ(1.5f, shape.fRadius);

    // The two points share no component and differ in sign, so a getter for A that reads B, or the
    // reverse, cannot pass.
    shape.v3PointA = Marked(10.0f, 11.0f, 12.0f);
    shape.v3PointB = Marked(-13.0f, -14.0f, -15.0f);
    shape.fRadius = 0.125f;
    EXPECT_TRUE(PlainGetterGives(f.pGetPointA, &shape, shape.v3PointA));
    EXPECT_TRUE(V3GetterGives(f.pV3GetPointA, &shape, shape.v3PointA));
    EXPECT_TRUE(PlainGetterGives(f.pGetPointB, &shape, shape.v3PointB));
    EXPECT_TRUE(V3GetterGives(f.pV3GetPointB, &shape, shape.v3PointB));
    EXPECT_EQ(0.125f, f.pGetRadius(&shape));
}
} // namespace

TEST(FlatRoundShapes, CylinderInitialisersStoreAndGettersReadItsOwnFields)
{
    // The entries must follow the member order of SegmentFunctions. The getters for A and B have
    // the same type, so swapping them still compiles and only the values in CheckSegmentShape
    // reveal it.
    CheckSegmentShape(SegmentFunctions<KQ::CollisionObjectCylinder>{
        CollisionObjectCylinderInitialise, CollisionObjectCylinderV3Initialise, CollisionObjectCylinderGetPointA,
        CollisionObjectCylinderV3GetPointA, CollisionObjectCylinderGetPointB, CollisionObjectCylinderV3GetPointB,
        CollisionObjectCylinderGetRadius });
}

TEST(FlatRoundShapes, CapsuleInitialisersStoreAndGettersReadItsOwnFields)
{
    CheckSegmentShape(SegmentFunctions<KQ::CollisionObjectCapsule>{
        CollisionObjectCapsuleInitialise, CollisionObjectCapsuleV3Initialise, CollisionObjectCapsuleGetPointA,
        CollisionObjectCapsuleV3GetPointA, CollisionObjectCapsuleGetPointB, CollisionObjectCapsuleV3GetPointB,
        CollisionObjectCapsuleGetRadius });
}

namespace
{
// The only part of the compound as a shape of the given type, or null.
template <class Shape>
const Shape* OnlyPart(KQ::CollisionObjectCombo& combo, int type)
{
    // The count is tested first so that part 0 is not asked for in an empty compound, and the type
    // before the cast below, since static_cast checks nothing at run time.
    if (combo.GetNumCollisionObjects() != 1 || combo.GetCollisionObject(0)->nCollisionObjectType != type)
        return nullptr;
    return static_cast<const Shape*>(combo.GetCollisionObject(0));
}

template <class Shape>
::testing::AssertionResult IsSegmentPart(KQ::CollisionObjectCombo& combo, int type, const Vec3& a, const Vec3& b,
                                         float radius)
{
    // A wrong count or type gives null and is reported apart from wrong values, so the fields are
    // read only from a part of the right class.
    const Shape* pPart = OnlyPart<Shape>(combo, type);
    if (pPart == nullptr)
        return ::testing::AssertionFailure() << "not one part of type " << type;
    if (!SameBits(a, pPart->v3PointA) || !SameBits(b, pPart->v3PointB) || pPart->fRadius != radius)
        return ::testing::AssertionFailure() << "the part holds other values";
    return ::testing::AssertionSuccess();
}
} // namespace

// Each builder replaces the parts with one part of its kind, plain inputs with fourth floats 0 and V3 inputs whole.
TEST(FlatRoundShapes, CompoundBuildersMakeOnePartOfTheirKind)
{
    // One compound serves every builder in turn. A builder that appended instead of replacing
    // would leave two parts, and OnlyPart would return null.
    KQ::CollisionObjectCombo combo;
    CollisionObjectComboInitialiseAsASphere(&combo, 1.0f, -2.0f, 3.0f, 0.5f);
    // The numbers passed as types are compared with nCollisionObjectType: 3 for the sphere, 4 for
    // the cylinder and 2 for the capsule.
    const KQ::CollisionObjectSphere* pSphere = OnlyPart<KQ::CollisionObjectSphere>(combo, 3);
    ASSERT_NE(nullptr, pSphere);
    EXPECT_TRUE(SameBits(Vec3(1, -2, 3), pSphere->v3Point));
    EXPECT_EQ(0.5f, pSphere->fRadius);
    CollisionObjectComboV3InitialiseAsASphere(&combo, &k_v3A, 0.25f);
    // Fetched again because the second builder has replaced the part the old pointer referred to.
    pSphere = OnlyPart<KQ::CollisionObjectSphere>(combo, 3);
    ASSERT_NE(nullptr, pSphere);
    EXPECT_TRUE(SameBits(k_v3A, pSphere->v3Point));
    EXPECT_EQ(0.25f, pSphere->fRadius);

    typedef KQ::CollisionObjectCylinder Cylinder;
    typedef KQ::CollisionObjectCapsule Capsule;
    CollisionObjectComboInitialiseAsACylinder(&combo, 1, 2, 3, 4, 5, 6, 0.5f);
    EXPECT_TRUE(IsSegmentPart<Cylinder>(combo, 4, Vec3(1, 2, 3), Vec3(4, 5, 6), 0.5f));
    CollisionObjectComboV3InitialiseAsACylinder(&combo, &k_v3A, &k_v3B, 0.75f);
    EXPECT_TRUE(IsSegmentPart<Cylinder>(combo, 4, k_v3A, k_v3B, 0.75f));
    CollisionObjectComboInitialiseAsACapsule(&combo, 1, 2, 3, 4, 5, 6, 0.5f);
    EXPECT_TRUE(IsSegmentPart<Capsule>(combo, 2, Vec3(1, 2, 3), Vec3(4, 5, 6), 0.5f));
    CollisionObjectComboV3InitialiseAsACapsule(&combo, &k_v3A, &k_v3B, 0.75f);
    EXPECT_TRUE(IsSegmentPart<Capsule>(combo, 2, k_v3A, k_v3B, 0.75f));

    // The compound still holds the last capsule here, so a count of 0 shows that the plain
    // initialiser empties it.
    CollisionObjectComboInitialise(&combo);
    EXPECT_EQ(0, CollisionObjectComboGetNumCollisionObjects(&combo));
}

// An added part is the compound's to hold: the host may release its own handle; removing an index outside the
// list, or adding a null part, changes nothing.
TEST(FlatRoundShapes, CompoundPartsAreHeldByReference)
{
    KQ::CollisionObjectCombo* combo = CollisionObjectComboCreateNew();
    KQ::CollisionObjectSphere* sphere = CollisionObjectSphereCreateNew();
    KQ::CollisionObjectCapsule* capsule = CollisionObjectCapsuleCreateNew();
    ASSERT_TRUE(combo != nullptr && sphere != nullptr && capsule != nullptr);
    CollisionObjectSphereInitialise(sphere, 0, 0, 0, 1);
    CollisionObjectCapsuleInitialise(capsule, 0, 0, 0, 0, 1, 0, 0.5f);

    CollisionObjectComboAddCollisionObject(combo, sphere);
    CollisionObjectComboAddCollisionObject(combo, capsule);
    CollisionObjectComboAddCollisionObject(combo, nullptr);
    EXPECT_EQ(2, CollisionObjectComboGetNumCollisionObjects(combo));
    // One reference from CreateNew and one from the compound.
    EXPECT_EQ(2, sphere->m_nRefCount);
    // Release takes the address of the handle, and the compound's handle is seen to be null after
    // its release below, so a copy is kept to look at the sphere afterwards.
    KQ::CollisionObjectSphere* const pSphere = sphere;
    CollisionObjectSphereRelease(&sphere);
    // The count goes from 2 to 1. Reading it is valid only because the compound still holds the
    // sphere.
    EXPECT_EQ(1, pSphere->m_nRefCount);
    EXPECT_EQ(pSphere, combo->GetCollisionObject(0));

    // With two parts the valid indices are 0 and 1, so 2 and -1 are the nearest ones outside on
    // either side.
    CollisionObjectComboRemoveCollisionObject(combo, 2);
    CollisionObjectComboRemoveCollisionObject(combo, -1);
    EXPECT_EQ(2, CollisionObjectComboGetNumCollisionObjects(combo));
    // Index 1 is the capsule, added second. Its count drops from 2 to 1, leaving the host's own
    // handle to be released after the check.
    CollisionObjectComboRemoveCollisionObject(combo, 1);
    EXPECT_EQ(1, CollisionObjectComboGetNumCollisionObjects(combo));
    EXPECT_EQ(1, capsule->m_nRefCount);
    CollisionObjectCapsuleRelease(&capsule);
    CollisionObjectComboRelease(&combo);                    // gives the sphere back with it
    EXPECT_EQ(nullptr, combo);
}
