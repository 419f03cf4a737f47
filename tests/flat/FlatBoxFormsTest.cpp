// The ten box initialisers of the compound, the convex polyhedron and the body: each form against the class call
// on the box and frame it stands for, bit for bit, with the registers each form writes and those it leaves; full
// sizes become half extents; a null shape changes nothing; the body's intake rules (a body in a world takes no
// box, one holding a shape starts again as a new body, a box that cannot be made leaves the body as it was).
#include "flat/FlatBodyChecks.h"
#include "flat/FlatShapeChecks.h"
#include "kq/kqflat.h"
#include "support/KQTest.h"
#include "support/RefusedBlocks.h"

namespace
{
using FlatTest::Marked;
using FlatTest::Registers;
using KQ::AABB;
using KQ::Vec3;
typedef KQ::CollisionObjectCombo Combo;
typedef KQ::CollisionObjectConvex Convex;
typedef KQ::DynamicObject Body;

// Inputs with marked fourth floats, so that what a V3 form copies whole shows in the shape it builds.
const Vec3 k_v3Centre = Marked(1.0f, -2.0f, 0.5f);
const Vec3 k_v3Size = Marked(2.0f, 4.0f, 6.0f);
const Vec3 k_v3Position = Marked(3.0f, 4.0f, -5.0f);
const float k_fEdge = 3.0f;
const float k_fAngleX = 0.3f, k_fAngleY = -0.7f, k_fAngleZ = 1.1f;
const AABB k_aabb = Marked(AABB(Vec3(-1.0f, 2.0f, 3.0f), Vec3(0.5f, 1.5f, 2.5f)));
const KQ::MFrame k_frame = Marked(KQ::MFrame(KQ::EulerAngles(0.2f, 0.4f, -0.6f).GetAsMat33(), Vec3(7, 8, 9)));

// The registers a form writes.
enum Writes
{
    WRITES_SIZE = 0x1,      // gV3: the V3 box's size, whole
    WRITES_BOX = 0x2,       // gAABB: the AABB form's box
    WRITES_FRAME = 0x4      // gFRAME: the frame of the position and angles
};

// What the class call receives. The frame of a plain or V3 oriented form is built in gFRAME, whose rotation rows
// keep their fourth floats, so it is derived from the registers as they stood before the call.
enum Position
{
    POSITION_NONE,          // not oriented
    POSITION_PLAIN,         // (3, 4, -5) with a fourth float of 0
    POSITION_V3,            // k_v3Position, whole
    POSITION_FRAME          // k_frame, passed on unchanged
};

struct BoxForm
{
    const char* pName;
    void (*pCombo)(Combo*);
    void (*pConvex)(Convex*);
    void (*pBody)(Body*);
    AABB box;
    Position position;
    int nWrites;
};

const AABB k_plainBox(Vec3(1.0f, -2.0f, 0.5f), Vec3(1.0f, 2.0f, 3.0f));
const AABB k_v3Box(k_v3Centre, Vec3(1.0f, 2.0f, 3.0f));
const AABB k_plainCube(Vec3(1.0f, -2.0f, 0.5f), Vec3(1.5f, 1.5f, 1.5f));
const AABB k_v3Cube(k_v3Centre, Vec3(1.5f, 1.5f, 1.5f));

const BoxForm k_boxForms[] =
{
    { "cube, plain",
      [](Combo* s) { CollisionObjectComboInitialiseAsACube(s, 1.0f, -2.0f, 0.5f, k_fEdge); },
      [](Convex* s) { CollisionObjectConvexInitialiseAsACube(s, 1.0f, -2.0f, 0.5f, k_fEdge); },
      [](Body* s) { DynamicObjectInitialiseAsACube(s, 1.0f, -2.0f, 0.5f, k_fEdge); },
      k_plainCube, POSITION_NONE, 0 },
    { "cube, V3",
      [](Combo* s) { CollisionObjectComboV3InitialiseAsACube(s, &k_v3Centre, k_fEdge); },
      [](Convex* s) { CollisionObjectConvexV3InitialiseAsACube(s, &k_v3Centre, k_fEdge); },
      [](Body* s) { DynamicObjectV3InitialiseAsACube(s, &k_v3Centre, k_fEdge); },
      k_v3Cube, POSITION_NONE, 0 },
    { "box, plain",
      [](Combo* s) { CollisionObjectComboInitialiseAsABox(s, 1.0f, -2.0f, 0.5f, 2.0f, 4.0f, 6.0f); },
      [](Convex* s) { CollisionObjectConvexInitialiseAsABox(s, 1.0f, -2.0f, 0.5f, 2.0f, 4.0f, 6.0f); },
      [](Body* s) { DynamicObjectInitialiseAsABox(s, 1.0f, -2.0f, 0.5f, 2.0f, 4.0f, 6.0f); },
      k_plainBox, POSITION_NONE, 0 },
    { "box, V3",
      [](Combo* s) { CollisionObjectComboV3InitialiseAsABox(s, &k_v3Centre, &k_v3Size); },
      [](Convex* s) { CollisionObjectConvexV3InitialiseAsABox(s, &k_v3Centre, &k_v3Size); },
      [](Body* s) { DynamicObjectV3InitialiseAsABox(s, &k_v3Centre, &k_v3Size); },
      k_v3Box, POSITION_NONE, WRITES_SIZE },
    { "box, AABB",
      [](Combo* s) { CollisionObjectComboAABBInitialiseAsABox(s, &k_aabb); },
      [](Convex* s) { CollisionObjectConvexAABBInitialiseAsABox(s, &k_aabb); },
      [](Body* s) { DynamicObjectAABBInitialiseAsABox(s, &k_aabb); },
      k_aabb, POSITION_NONE, WRITES_BOX },
    { "oriented cube, plain",
      [](Combo* s) { CollisionObjectComboInitialiseAsAnOrientedCube(s, 1.0f, -2.0f, 0.5f, k_fEdge, 3.0f, 4.0f, -5.0f,
                                                                    k_fAngleX, k_fAngleY, k_fAngleZ); },
      [](Convex* s) { CollisionObjectConvexInitialiseAsAnOrientedCube(s, 1.0f, -2.0f, 0.5f, k_fEdge, 3.0f, 4.0f,
                                                                      -5.0f, k_fAngleX, k_fAngleY, k_fAngleZ); },
      [](Body* s) { DynamicObjectInitialiseAsAnOrientedCube(s, 1.0f, -2.0f, 0.5f, k_fEdge, 3.0f, 4.0f, -5.0f,
                                                            k_fAngleX, k_fAngleY, k_fAngleZ); },
      k_plainCube, POSITION_PLAIN, WRITES_FRAME },
    { "oriented cube, V3",
      [](Combo* s) { CollisionObjectComboV3InitialiseAsAnOrientedCube(s, &k_v3Centre, k_fEdge, &k_v3Position,
                                                                      k_fAngleX, k_fAngleY, k_fAngleZ); },
      [](Convex* s) { CollisionObjectConvexV3InitialiseAsAnOrientedCube(s, &k_v3Centre, k_fEdge, &k_v3Position,
                                                                        k_fAngleX, k_fAngleY, k_fAngleZ); },
      [](Body* s) { DynamicObjectV3InitialiseAsAnOrientedCube(s, &k_v3Centre, k_fEdge, &k_v3Position,
                                                              k_fAngleX, k_fAngleY, k_fAngleZ); },
      k_v3Cube, POSITION_V3, WRITES_FRAME },
    { "oriented box, plain",
      [](Combo* s) { CollisionObjectComboInitialiseAsAnOrientedBox(s, 1.0f, -2.0f, 0.5f, 2.0f, 4.0f, 6.0f, 3.0f, 4.0f,
                                                                   -5.0f, k_fAngleX, k_fAngleY, k_fAngleZ); },
      [](Convex* s) { CollisionObjectConvexInitialiseAsAnOrientedBox(s, 1.0f, -2.0f, 0.5f, 2.0f, 4.0f, 6.0f, 3.0f,
                                                                     4.0f, -5.0f, k_fAngleX, k_fAngleY, k_fAngleZ); },
      [](Body* s) { DynamicObjectInitialiseAsAnOrientedBox(s, 1.0f, -2.0f, 0.5f, 2.0f, 4.0f, 6.0f, 3.0f, 4.0f,
                                                           -5.0f, k_fAngleX, k_fAngleY, k_fAngleZ); },
      k_plainBox, POSITION_PLAIN, WRITES_FRAME },
    { "oriented box, V3",
      [](Combo* s) { CollisionObjectComboV3InitialiseAsAnOrientedBox(s, &k_v3Centre, &k_v3Size, &k_v3Position,
                                                                     k_fAngleX, k_fAngleY, k_fAngleZ); },
      [](Convex* s) { CollisionObjectConvexV3InitialiseAsAnOrientedBox(s, &k_v3Centre, &k_v3Size, &k_v3Position,
                                                                       k_fAngleX, k_fAngleY, k_fAngleZ); },
      [](Body* s) { DynamicObjectV3InitialiseAsAnOrientedBox(s, &k_v3Centre, &k_v3Size, &k_v3Position,
                                                             k_fAngleX, k_fAngleY, k_fAngleZ); },
      k_v3Box, POSITION_V3, WRITES_SIZE | WRITES_FRAME },
    { "oriented box, AABB",
      [](Combo* s) { CollisionObjectComboAABBInitialiseAsAnOrientedBox(s, &k_aabb, &k_frame); },
      [](Convex* s) { CollisionObjectConvexAABBInitialiseAsAnOrientedBox(s, &k_aabb, &k_frame); },
      [](Body* s) { DynamicObjectAABBInitialiseAsAnOrientedBox(s, &k_aabb, &k_frame); },
      k_aabb, POSITION_FRAME, WRITES_BOX },
};

// The frame the class call receives, from the registers as they stood before the call.
KQ::MFrame FrameOf(const BoxForm& form, const Registers& before)
{
    if (form.position == POSITION_FRAME)
        return k_frame;
    KQ::MFrame frame = before.frame;
    frame.m_m33Rotation.Initialise(KQ::EulerAngles(k_fAngleX, k_fAngleY, k_fAngleZ));
    frame.m_v3Translation = form.position == POSITION_V3 ? k_v3Position : Vec3(3.0f, 4.0f, -5.0f);
    return frame;
}

Registers RegistersAfter(const BoxForm& form, const Registers& before)
{
    Registers after = before;
    if (form.nWrites & WRITES_SIZE)
        after.v3 = k_v3Size;
    if (form.nWrites & WRITES_BOX)
        after.aabb = k_aabb;
    if (form.nWrites & WRITES_FRAME)
        after.frame = FrameOf(form, before);
    return after;
}

// The class call the form stands for.
template <class Shape>
void InitialiseByClass(Shape& shape, const BoxForm& form, const Registers& before)
{
    if (form.position == POSITION_NONE)
        shape.InitialiseAsABox(form.box);
    else
        shape.InitialiseAsAnOrientedBox(form.box, FrameOf(form, before));
}
} // namespace

namespace
{
::testing::AssertionResult SameShape(Combo& expected, Combo& actual)
{
    return FlatTest::SameCombo(expected, actual);
}

::testing::AssertionResult SameShape(Convex& expected, Convex& actual)
{
    if (actual.pData == nullptr)
        return ::testing::AssertionFailure() << "no record";
    return FlatTest::SameConvex(expected, actual);
}

// Two bodies on the same compound, with the same mass properties and flags, bit for bit.
::testing::AssertionResult SameShape(Body& expected, Body& actual)
{
    if (expected.m_pCollisionObject == nullptr || actual.m_pCollisionObject == nullptr)
        return ::testing::AssertionFailure() << "no shape";
    ::testing::AssertionResult shapes = FlatTest::SameCombo(*static_cast<Combo*>(expected.m_pCollisionObject),
                                                            *static_cast<Combo*>(actual.m_pCollisionObject));
    if (!shapes)
        return shapes;
    return FlatTest::SameMassProperties(expected, actual);
}

// Every form on a fresh shape of the class, the call chosen from the form's row.
template <class Shape>
void CheckEachForm(void (*(*choose)(const BoxForm&))(Shape*))
{
    for (const BoxForm& form : k_boxForms)
    {
        SCOPED_TRACE(form.pName);
        Shape flat;
        const Registers before = Registers::Mark();
        choose(form)(&flat);
        EXPECT_TRUE(FlatTest::SameRegisters(RegistersAfter(form, before), Registers::Now()));
        Shape expected;
        InitialiseByClass(expected, form, before);
        EXPECT_TRUE(SameShape(expected, flat));
    }
}
} // namespace

TEST(FlatBoxForms, EachCompoundFormIsTheClassCallOnItsBoxAndLeavesItsRegisters)
{
    CheckEachForm<Combo>([](const BoxForm& form) { return form.pCombo; });
}

TEST(FlatBoxForms, EachConvexFormIsTheClassCallOnItsBoxAndLeavesItsRegisters)
{
    CheckEachForm<Convex>([](const BoxForm& form) { return form.pConvex; });
}

TEST(FlatBoxForms, EachBodyFormIsTheClassCallOnItsBoxAndLeavesItsRegisters)
{
    CheckEachForm<Body>([](const BoxForm& form) { return form.pBody; });
}

// The world files a body by its shape and holds its moving-list node and pairs: a body a world holds takes no
// new shape, and the form converts nothing.
TEST(FlatBoxForms, ABodyAWorldHoldsTakesNoBox)
{
    Body body;
    body.InitialiseAsABox(k_aabb);
    const KQ::CollisionObject* pShape = body.m_pCollisionObject;
    body.m_bInWorld = 1;
    for (const BoxForm& form : k_boxForms)
    {
        SCOPED_TRACE(form.pName);
        const Registers before = Registers::Mark();
        const int allocations = KQTest::GetAllocCount();
        form.pBody(&body);
        EXPECT_TRUE(FlatTest::SameRegisters(before, Registers::Now()));
        EXPECT_EQ(allocations, KQTest::GetAllocCount());
        EXPECT_EQ(pShape, body.m_pCollisionObject);
    }
    body.m_bInWorld = 0;
}

// A body that holds a shape, joints, flags and user data starts again as a new body would: the old shape is given
// back, the joints both ways are gone, and the result is what the class gives a fresh body.
TEST(FlatBoxForms, ABodyHoldingAShapeIsFinalisedBeforeItTakesTheNewBox)
{
    static int s_userData;
    for (const BoxForm& form : k_boxForms)
    {
        SCOPED_TRACE(form.pName);
        Body body, other;
        body.InitialiseAsASphere(Vec3(), 1.0f);
        other.InitialiseAsASphere(Vec3(), 1.0f);
        KQ::CollisionObject* const pOldShape = body.m_pCollisionObject;
        ++pOldShape->m_nRefCount;
        ASSERT_NE(nullptr, body.AddJoint(&other));
        ASSERT_NE(nullptr, other.AddJoint(&body));
        body.SetRotationDisabled(true);
        body.m_pUserData = &s_userData;

        const Registers before = Registers::Mark();
        form.pBody(&body);
        Body expected;
        InitialiseByClass(expected, form, before);
        EXPECT_TRUE(SameShape(expected, body));
        EXPECT_EQ(1, pOldShape->m_nRefCount);
        EXPECT_EQ(nullptr, body.m_jointList.m_pHead);
        EXPECT_EQ(nullptr, body.m_referencingJoints.m_pHead);
        EXPECT_EQ(nullptr, other.m_jointList.m_pHead);
        EXPECT_EQ(nullptr, other.m_referencingJoints.m_pHead);
        pOldShape->Release();
    }
}

// The new compound is made before the old shape goes: when it cannot be made the body is left as it was.
TEST(FlatBoxForms, ABoxThatCannotBeMadeLeavesTheBodyAsItWas)
{
    for (const BoxForm& form : k_boxForms)
    {
        SCOPED_TRACE(form.pName);
        Body body;
        body.InitialiseAsASphere(Vec3(), 1.0f);
        const KQ::CollisionObject* pShape = body.m_pCollisionObject;
        const float mass = body.m_fMass;
        {
            KQTest::RefusedBlocks refused(0);
            form.pBody(&body);
        }
        EXPECT_EQ(pShape, body.m_pCollisionObject);
        EXPECT_EQ(1, pShape->m_nRefCount);
        EXPECT_EQ(mass, body.m_fMass);
    }
}

// Checked against the sizes, not the class: a box of full size (2, 4, 6) has half extent (1, 2, 3), a cube of edge
// 2 half extent 1, and a turn by a quarter about y swaps the box's x and z extents.
TEST(FlatBoxForms, FullSizesBecomeHalfExtents)
{
    Combo combo;
    CollisionObjectComboInitialiseAsABox(&combo, 0.0f, 0.0f, 0.0f, 2.0f, 4.0f, 6.0f);
    ASSERT_NE(nullptr, FlatTest::OnlyConvexPart(combo));
    EXPECT_TRUE(FlatTest::SameBits(AABB(Vec3(), Vec3(1, 2, 3)), FlatTest::OnlyConvexPart(combo)->pData->aabbVertices));
    CollisionObjectComboInitialiseAsACube(&combo, 0.0f, 0.0f, 0.0f, 2.0f);
    ASSERT_NE(nullptr, FlatTest::OnlyConvexPart(combo));
    EXPECT_TRUE(FlatTest::SameBits(AABB(Vec3(), Vec3(1, 1, 1)), FlatTest::OnlyConvexPart(combo)->pData->aabbVertices));

    Convex convex;
    CollisionObjectConvexInitialiseAsAnOrientedBox(&convex, 0.0f, 0.0f, 0.0f, 2.0f, 4.0f, 6.0f, 10.0f, 0.0f, 0.0f,
                                                   0.0f, 1.5707964f, 0.0f);
    const AABB bounds = convex.CalculateBoundingBox();
    EXPECT_TRUE(KQTest::Vec3Near(Vec3(10, 0, 0), bounds.m_v3Centre, 1e-5f));
    EXPECT_TRUE(KQTest::Vec3Near(Vec3(3, 2, 1), bounds.m_v3HalfExtent, 1e-5f));
}

// A null shape is not converted at all: the registers stay as they were.
TEST(FlatBoxForms, ANullShapeChangesNothing)
{
    for (const BoxForm& form : k_boxForms)
    {
        SCOPED_TRACE(form.pName);
        const Registers before = Registers::Mark();
        const int allocations = KQTest::GetAllocCount();
        form.pCombo(nullptr);
        form.pConvex(nullptr);
        form.pBody(nullptr);
        EXPECT_TRUE(FlatTest::SameRegisters(before, Registers::Now()));
        EXPECT_EQ(allocations, KQTest::GetAllocCount());
    }
}
