// Where a body is and what its lines found: placement, the world box, the line test in world space, the probe-line
// records with their references, and the spatial indexes' answers.
#include "kq/dynamics/DynamicObject.h"
#include "kq/dynamics/ImpulseFunctions.h"
#include "kq/collision/CollisionObjectCombo.h"
#include "kq/collision/CollisionObjectLineList.h"
#include "kq/collision/CollisionObjectSphere.h"
#include "kq/spatial/CollisionCOctree.h"
#include "collision/ShapeChecks.h"
#include "dynamics/BodyTestSupport.h"
#include "dynamics/TestWorld.h"
#include "support/KQTest.h"
#include "support/Held.h"
#include "support/Near.h"
#include "support/RefusedBlocks.h"
#include <gtest/gtest.h>
#include <cmath>

namespace
{
using KQ::DynamicObject;
using KQTest::Held;
using KQTest::Turn;

// Enters the tests as half of itself, a quarter turn, which swaps axes only up to float rounding.
// That is why turned points are compared with a small tolerance and copied values with 0.
constexpr float k_fPi = 3.14159265f;

// Neither the cast nor the dereference is checked, so the body's shape has to be a combo that has
// a line list. The reference is to the list inside the shape itself: changing it does not tell the
// body, whose records stay as they were until SetCollisionObjectChanged or ClearCollisions
// compares the line counts.
KQ::CollisionObjectLineList& LinesOf(const DynamicObject& body)
{
    return *static_cast<KQ::CollisionObjectCombo*>(body.m_pCollisionObject)->pLineList;
}

// ---- Placement -----------------------------------------------------------------------------------------------------

TEST(DynamicObjectPlacement, SetFrameCarriesTheCentreOffsetAndEveryFrame)
{
    Held<DynamicObject> body(DynamicObject::CreateNew());
    body->InitialiseAsASphere(KQ::Vec3(1, 0, 0), 0.5f);
    // Set before the placement, so that the check further down would show SetFrame resetting it.
    body->m_v3LinearVelocity = KQ::Vec3(0, 3, 0);
    const KQ::MFrame frame(Turn(KQ::k_v3UnitZ, 0.5f * k_fPi), KQ::Vec3(3, 4, 5));
    body->SetFrame(frame);
    // The offset (1, 0, 0) turned a quarter about z points along +y.
    EXPECT_TRUE(KQTest::Vec3Near(KQ::Vec3(3, 5, 5), body->m_v3CenterOfMass, 1.0e-6f));
    // Tolerance 0 here and for the three frames below: placement copies one value everywhere. A
    // next or previous frame left at the old place would make the body appear to travel between
    // the two.
    EXPECT_TRUE(KQTest::Vec3Near(body->m_v3CenterOfMass, body->m_v3NextCenterOfMass, 0.0f));
    EXPECT_TRUE(KQTest::FrameNear(frame, body->m_nextFrame, 0.0f));
    EXPECT_TRUE(KQTest::FrameNear(frame, body->m_previousFrame, 0.0f));
    EXPECT_TRUE(KQTest::FrameNear(frame, body->m_graphicsFrame, 0.0f));
    EXPECT_TRUE(KQTest::Vec3Near(KQ::Vec3(0, 3, 0), body->m_v3LinearVelocity, 0.0f));   // velocities stay
    body->SetPosition(KQ::Vec3(0, 0, 1));
    EXPECT_TRUE(KQTest::Mat33Near(frame.m_m33Rotation, body->m_frame.m_m33Rotation, 0.0f));
    // SetPosition moves the body without turning it, so the offset still points along +y: (0, 0,
    // 1) + (0, 1, 0) = (0, 1, 1).
    EXPECT_TRUE(KQTest::Vec3Near(KQ::Vec3(0, 1, 1), body->m_v3CenterOfMass, 1.0e-6f));
}

TEST(DynamicObjectPlacement, NonFiniteArgumentsChangeNothing)
{
    Held<DynamicObject> body(DynamicObject::CreateNew());
    body->InitialiseAsASphere(KQ::Vec3(1, 0, 0), 0.5f);
    // A good placement first, away from the origin: the centre becomes (1, 2, 3) + (1, 0, 0) = (2,
    // 2, 3), so a refused call that reset the body to zero would show as well as one that stored
    // the bad value.
    body->SetFrame(KQ::MFrame(KQ::k_m33Identity, KQ::Vec3(1, 2, 3)));
    const KQ::MFrame frame = body->m_frame;
    const KQ::Vec3 centre = body->m_v3CenterOfMass;
    KQ::Mat33 broken = KQ::k_m33Identity;
    // One bad entry off the diagonal, with a finite translation beside it; the next call pairs a
    // good rotation with an infinite translation. Each half of the frame thus has to be checked by
    // itself, and a bad half must stop the good half from being stored too.
    broken[1][2] = NAN;
    body->SetFrame(KQ::MFrame(broken, KQ::Vec3()));
    body->SetFrame(KQ::MFrame(KQ::k_m33Identity, KQ::Vec3(INFINITY, 0, 0)));
    body->SetPosition(KQ::Vec3(0, NAN, 0));
    body->SetCenterOffset(KQ::Vec3(0, 0, -INFINITY));
    EXPECT_TRUE(KQTest::FrameNear(frame, body->m_frame, 0.0f));
    EXPECT_TRUE(KQTest::Vec3Near(centre, body->m_v3CenterOfMass, 0.0f));
    EXPECT_TRUE(KQTest::Vec3Near(KQ::Vec3(1, 0, 0), body->m_v3CenterOffset, 0.0f));
}

TEST(DynamicObjectPlacement, TheWorldBoxCoversTheFrameAndTheNextFrame)
{
    Held<DynamicObject> body(DynamicObject::CreateNew());
    body->InitialiseAsASphere(KQ::Vec3(), 1.0f);
    body->SetFrame(KQ::MFrame(KQ::k_m33Identity, KQ::Vec3(0, 0, 0)));
    // The half extent of the box round the unit sphere: the radius plus the margin the combo adds
    // on each side.
    const float e = 1.0f + KQ::CollisionObjectCombo::k_fBoxMargin;
    EXPECT_TRUE(KQTest::Vec3Near(KQ::Vec3(), body->m_worldAABB.m_v3Centre, 1.0e-6f));
    EXPECT_TRUE(KQTest::Vec3Near(KQ::Vec3(e, e, e), body->m_worldAABB.m_v3HalfExtent, 1.0e-6f));
    // Written straight into the field, so the box is out of date until CalculateWorldAABB runs.
    // The union of both places spans x from -e to 4 + e, which gives centre 2 and half extent 2 +
    // e, and z from -2 - e to e, which gives centre -1 and half extent 1 + e.
    body->m_nextFrame.m_v3Translation = KQ::Vec3(4, 0, -2);
    body->CalculateWorldAABB();
    EXPECT_TRUE(KQTest::Vec3Near(KQ::Vec3(2, 0, -1), body->m_worldAABB.m_v3Centre, 1.0e-6f));
    EXPECT_TRUE(KQTest::Vec3Near(KQ::Vec3(2 + e, e, 1 + e), body->m_worldAABB.m_v3HalfExtent, 1.0e-6f));
    EXPECT_TRUE(KQTest::Vec3Near(body->m_worldAABB.m_v3Centre, body->GetCollisionGridWorldPos(), 0.0f));
    EXPECT_TRUE(KQTest::Vec3Near(body->m_worldAABB.m_v3HalfExtent,
                                 body->GetCollisionGridWorldAABB().m_v3HalfExtent, 0.0f));
    // The local box belongs to the shape alone and does not grow with the distance between the two
    // frames.
    EXPECT_TRUE(KQTest::Vec3Near(KQ::Vec3(e, e, e), body->GetCollisionGridGetLocalAABB().m_v3HalfExtent, 0.0f));
}

TEST(DynamicObjectPlacement, AShapelessBodyHasAZeroBoxNoHitAndNoRecords)
{
    Held<DynamicObject> body(DynamicObject::CreateNew());
    body->InitialiseAsWorldObject();
    body->SetFrame(KQ::MFrame(KQ::k_m33Identity, KQ::Vec3(5, 5, 5)));
    KQTest::ExpectZeroBox(body->m_worldAABB);
    KQTest::ExpectZeroBox(body->GetCollisionGridGetLocalAABB());
    KQ::Collision collision = KQTest::PresetMiss(10.0f);
    const KQ::Collision before = collision;
    // The line runs up y straight through the body's position (5, 5, 5), so the miss comes from
    // the lack of a shape and not from the aim.
    EXPECT_FALSE(body->TestLineForCollision(KQ::Vec3(5, 0, 5), KQ::k_v3UnitY, 10.0f, collision));
    EXPECT_TRUE(KQTest::SameCollision(before, collision));
    EXPECT_EQ(0, body->m_lineIntersections.GetCount());
    body->ClearCollisions();
    EXPECT_EQ(0, body->m_lineIntersections.GetCount());
}

// A sphere of radius 1 at (0.5, 0, 0) in a body turned a quarter about z and moved to (3, 4, 5) sits at
// (3, 4.5, 5): a line up the z axis through x 3, y 4.5 meets it at z 4, facing -z.
TEST(DynamicObjectPlacement, TheLineTestAnswersInWorldSpace)
{
    Held<DynamicObject> body(DynamicObject::CreateNew());
    body->InitialiseAsASphere(KQ::Vec3(0.5f, 0, 0), 1.0f);
    body->SetFrame(KQ::MFrame(Turn(KQ::k_v3UnitZ, 0.5f * k_fPi), KQ::Vec3(3, 4, 5)));
    KQ::Collision collision = KQTest::PresetMiss(20.0f);
    ASSERT_TRUE(body->TestLineForCollision(KQ::Vec3(3, 4.5f, -5), KQ::k_v3UnitZ, 20.0f, collision));
    EXPECT_TRUE(KQTest::Vec3Near(KQ::Vec3(3, 4.5f, 4), collision.v3Position, 1.0e-5f));
    EXPECT_TRUE(KQTest::Vec3Near(KQ::Vec3(0, 0, -1), collision.v3Normal, 1.0e-5f));
    // The depth is measured along the line from its start: from z -5 to z 4 is 9.
    EXPECT_NEAR(9.0f, collision.fIntersectingDepth, 1.0e-5f);
    EXPECT_EQ(body.Get(), collision.pObjectA);
    EXPECT_EQ(nullptr, collision.pObjectB);
    // Off to the side by more than the radius: a miss, the record kept.
    KQ::Collision miss = KQTest::PresetMiss(20.0f);
    // x 4.1 is 1.1 from the sphere's centre at x 3, just past the radius of 1.
    EXPECT_FALSE(body->TestLineForCollision(KQ::Vec3(4.1f, 4.5f, -5), KQ::k_v3UnitZ, 20.0f, miss));
    EXPECT_EQ(nullptr, miss.pObjectA);
}

// ---- Probe-line records --------------------------------------------------------------------------------------------

TEST(DynamicObjectLines, FreshRecordsHoldNoHit)
{
    Held<KQ::CollisionObjectCombo> combo(KQTest::NewProbedCombo(3));
    Held<DynamicObject> body(DynamicObject::CreateNew());
    body->Initialise(combo.Get());
    ASSERT_EQ(3, body->m_lineIntersections.GetCount());
    for (int i = 0; i < 3; ++i)
    {
        const DynamicObject::LineIntersection& record = body->m_lineIntersections[i];
        // -1 is the mark of an empty record; the hit tests below rely on it to let a first hit of
        // whatever depth in.
        EXPECT_EQ(-1.0f, record.m_fIntersectionDepth);
        EXPECT_EQ(nullptr, record.m_pDynamicObject);
        EXPECT_EQ(nullptr, record.m_pCollisionObject);
        EXPECT_EQ(0u, record.m_nAttribute);
        EXPECT_TRUE(KQTest::Vec3Near(KQ::Vec3(), record.m_v3Position, 0.0f));
        EXPECT_TRUE(KQTest::Vec3Near(KQ::Vec3(), record.m_v3Normal, 0.0f));
    }
}

// A body with two probe lines and a ground box for them to hit. After SetUp the ground and its
// shape have one reference each, so a count of 2 in a test means that a record holds one. The
// combo has two, the fixture's and the body's.
class LineRecords : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_combo = KQTest::NewProbedCombo(2);
        m_body = DynamicObject::CreateNew();
        m_body->Initialise(m_combo);
        m_ground = DynamicObject::CreateNew();
        m_ground->InitialiseAsABox(KQ::AABB(KQ::Vec3(), KQ::Vec3(10, 1, 10)));
        // Borrowed: the ground holds the reference, and the pointer is good for as long as the
        // ground keeps its shape.
        m_pGroundShape = m_ground->m_pCollisionObject;
    }
    void TearDown() override
    {
        // The body goes first, so its records give back what they hold on the ground and its shape
        // before the ground's own reference goes. The combo's last reference is the one the
        // fixture got on making it.
        m_body->Release();
        m_ground->Release();
        m_combo->Release();
    }
    void Hit(int line, float depth, unsigned int attribute)
    {
        // The position is made from the depth, so a record's position also tells which hit it came
        // from. Depth and attribute stand in the other order in AddLineCollision.
        m_body->AddLineCollision(line, m_ground, m_pGroundShape, attribute, depth, KQ::Vec3(0, -depth, 0),
                                 KQ::k_v3UnitY);
    }
    const DynamicObject::LineIntersection& Record(int line) const { return m_body->m_lineIntersections[line]; }

    KQ::CollisionObjectCombo* m_combo = nullptr;
    DynamicObject* m_body = nullptr;
    DynamicObject* m_ground = nullptr;
    KQ::CollisionObject* m_pGroundShape = nullptr;
};

TEST_F(LineRecords, ANearerHitReplacesAnEqualOneDoesNot)
{
    struct HitCase { const char* pName; float fDepth; unsigned int nAttribute; float fKeptDepth; unsigned int nKept; };
    // The cases run in order on one record, each starting from what the one before left, so they
    // cannot be reordered. The attribute tells hits of equal depth apart: the third case offers
    // 0.8 again with attribute 3, and the record still says 1.
    const HitCase cases[] =
    {
        { "a record without a hit takes any", 0.8f, 1, 0.8f, 1 },
        { "a farther hit is not kept", 0.9f, 2, 0.8f, 1 },
        { "an equally near hit keeps the older", 0.8f, 3, 0.8f, 1 },
        { "a nearer hit replaces", 0.25f, 4, 0.25f, 4 },
    };
    for (const HitCase& c : cases)
    {
        SCOPED_TRACE(c.pName);
        Hit(0, c.fDepth, c.nAttribute);
        EXPECT_EQ(c.fKeptDepth, Record(0).m_fIntersectionDepth);
        EXPECT_EQ(c.nKept, Record(0).m_nAttribute);
        EXPECT_EQ(m_ground, Record(0).m_pDynamicObject);
        EXPECT_EQ(m_pGroundShape, Record(0).m_pCollisionObject);
        // One reference each for the record, however often it was replaced.
        EXPECT_EQ(2, m_ground->m_nRefCount);
        EXPECT_EQ(2, m_pGroundShape->m_nRefCount);
    }
    EXPECT_EQ(-1.0f, Record(1).m_fIntersectionDepth);
}

TEST_F(LineRecords, ClearingGivesBackTheReferencesAndKeepsTheRest)
{
    Hit(1, 0.5f, 7);
    // Clearing resets the depth and the two pointers. Attribute, position and normal keep the
    // values of the old hit, so code that reads a record has to look at the depth or the pointers
    // first.
    m_body->ClearLineIntersections();
    EXPECT_EQ(-1.0f, Record(1).m_fIntersectionDepth);
    EXPECT_EQ(nullptr, Record(1).m_pDynamicObject);
    EXPECT_EQ(nullptr, Record(1).m_pCollisionObject);
    EXPECT_EQ(7u, Record(1).m_nAttribute);
    EXPECT_TRUE(KQTest::Vec3Near(KQ::Vec3(0, -0.5f, 0), Record(1).m_v3Position, 0.0f));
    EXPECT_TRUE(KQTest::Vec3Near(KQ::k_v3UnitY, Record(1).m_v3Normal, 0.0f));
    EXPECT_EQ(1, m_ground->m_nRefCount);
    EXPECT_EQ(1, m_pGroundShape->m_nRefCount);
}

// A compound with two line lists, or a list grown since the records were made, names lines without a record.
TEST_F(LineRecords, ALineOutsideTheRecordsIsDropped)
{
    // With two records the valid lines are 0 and 1: one below, the first past the end, and one far
    // beyond it.
    for (int line : { -1, 2, 1000 })
        Hit(line, 0.5f, 1);
    // A dropped hit must not take a reference either, since no record would ever give it back.
    EXPECT_EQ(1, m_ground->m_nRefCount);
    EXPECT_EQ(-1.0f, Record(0).m_fIntersectionDepth);
    EXPECT_EQ(-1.0f, Record(1).m_fIntersectionDepth);
}

// The record may hold the only reference on the body it names; a new hit on the same body keeps it alive.
TEST_F(LineRecords, ANewHitOnTheBodyTheRecordAloneHoldsKeepsIt)
{
    DynamicObject* pOther = DynamicObject::CreateNew();
    pOther->InitialiseAsASphere(KQ::Vec3(), 1.0f);
    KQ::CollisionObject* pOtherShape = pOther->m_pCollisionObject;
    m_body->AddLineCollision(0, pOther, pOtherShape, 0, 0.9f, KQ::Vec3(), KQ::k_v3UnitY);
    // The record's reference is now the last one, and pOther stays usable only because of it.
    pOther->Release();
    ASSERT_EQ(1, pOther->m_nRefCount);
    // 0.1 is nearer than 0.9, so the record really is replaced, by the same body. The new
    // reference has to be taken before the old one is given back; the other way round the count
    // would touch 0 and the body would end in the middle of the call.
    m_body->AddLineCollision(0, pOther, pOtherShape, 5, 0.1f, KQ::Vec3(), KQ::k_v3UnitY);
    EXPECT_EQ(1, pOther->m_nRefCount);
    EXPECT_EQ(5u, Record(0).m_nAttribute);
    m_body->ClearLineIntersections();       // the last reference: the other body ends here
}

TEST_F(LineRecords, RecordsAreRemadeOnlyWhenTheLineCountChanges)
{
    Hit(0, 0.5f, 1);
    m_body->SetCollisionObjectChanged(7);
    EXPECT_EQ(0.5f, Record(0).m_fIntersectionDepth);         // same count: the hit stays
    // Two points to a line, so six points make the three lines asked for below.
    const KQ::Vec3 points[6] = { { 0, 0, 0 }, { 0, -1, 0 }, { 1, 0, 0 }, { 1, -1, 0 }, { 2, 0, 0 }, { 2, -1, 0 } };
    // The list grows from two lines to three behind the body's back; the next call is what makes
    // it notice.
    LinesOf(*m_body).Initialise(points, 3);
    m_body->SetCollisionObjectChanged(7);
    ASSERT_EQ(3, m_body->m_lineIntersections.GetCount());
    EXPECT_EQ(-1.0f, Record(0).m_fIntersectionDepth);
    EXPECT_EQ(1, m_ground->m_nRefCount);                      // the old records gave theirs back
    Hit(2, 0.5f, 1);
    LinesOf(*m_body).Initialise(points, 1);
    m_body->ClearCollisions();
    EXPECT_EQ(1, m_body->m_lineIntersections.GetCount());
    EXPECT_EQ(1, m_ground->m_nRefCount);
}

TEST_F(LineRecords, FinaliseGivesBackEveryReference)
{
    Hit(0, 0.5f, 1);
    Hit(1, 0.5f, 1);
    m_body->Finalise();
    EXPECT_EQ(0, m_body->m_lineIntersections.GetCount());
    // Null data as well as a count of 0: the array's block is given back, not just emptied.
    // TearDown still releases the body afterwards, so ending a finalised body has to work.
    EXPECT_EQ(nullptr, m_body->m_lineIntersections.GetData());
    EXPECT_EQ(1, m_ground->m_nRefCount);
    // The body has let go of its shape, which leaves the fixture's own reference.
    EXPECT_EQ(1, m_combo->m_nRefCount);
}

// Once the records are sized, nothing a step does to a body takes a block: motion, impulses, line hits, placement
// (which refiles the body in the world's index).
TEST_F(LineRecords, StepWorkTakesNoMemory)
{
    KQTest::TestWorld world;
    ASSERT_NE(nullptr, world.Get());
    world->AddDynamicObject(m_body, true);
    // Adding the body as a moving one gives it its list node. This happens before the count is
    // read, so whatever blocks that takes are not charged to the steps.
    ASSERT_NE(nullptr, m_body->m_pMovingListNode);
    m_body->SetFrame(KQ::MFrame(KQ::k_m33Identity, KQ::Vec3(0, 2, 0)));
    KQ::Collision contact;
    contact.pObjectA = m_body;
    contact.pObjectB = m_ground;
    contact.v3Normal = KQ::k_v3UnitY;
    contact.v3Position = KQ::Vec3(0.3f, 1, 0);
    const int before = KQTest::GetAllocCount();
    for (int step = 0; step < 20; ++step)
    {
        m_body->UpdatePreviousVelocities();
        m_body->Update(1.0f / 60.0f);
        KQ::Optimized::DoCollision(KQ::Optimized::GetTargetSeparatingSpeed(1.0f / 60.0f, contact), contact);
        KQ::Optimized::DoCollisionPropagated(-0.1f, 0.5f, 0.5f, contact);
        KQ::Optimized::DoFriction(1.0f, contact);
        KQ::Optimized::DoFrictionPropagated(-0.1f, 0.5f, contact);
        m_body->ApplyImpulse(KQ::Vec3(0, 1, 0), KQ::Vec3(1, 2, 0));
        m_body->ApplyVelocityToNextFrame(1.0f / 60.0f);
        Hit(step % 2, 0.5f, 1);
        m_body->CalculateWorldAABB();
        m_body->ApplyNextFrame();
        m_body->UpdateGraphics(0.0f, 0.0f);
        m_body->ClearLineIntersections();
        // The line count has not changed, so the records are not remade; remaking them would take
        // a block.
        m_body->ClearCollisions();
        m_body->SetPosition(m_body->m_frame.m_v3Translation);
    }
    EXPECT_EQ(before, KQTest::GetAllocCount());
}

// ---- Node block of the compressed octree ---------------------------------------------------------------------------

TEST(DynamicObjectNodeMemory, OneLeafAndOneSpareNodeKeptUntilTheBodyEnds)
{
    Held<DynamicObject> body(DynamicObject::CreateNew());
    EXPECT_EQ(static_cast<int>(sizeof(KQ::CollisionCOctree::Leaf) + sizeof(KQ::CollisionCOctree::Node)),
              body->GetSpaceDivisionNodeMemorySize());
    EXPECT_EQ(nullptr, body->GetSpaceDivisionNodeMemory());
    body->AllocCTreeData();
    void* pBlock = body->GetSpaceDivisionNodeMemory();
    ASSERT_NE(nullptr, pBlock);
    // A second call must keep the block it finds: a new one would leak the first, and whoever
    // holds its address would be left with the wrong one.
    body->AllocCTreeData();
    EXPECT_EQ(pBlock, body->GetSpaceDivisionNodeMemory());
    body->Finalise();
    EXPECT_EQ(pBlock, body->GetSpaceDivisionNodeMemory());    // the destructor gives it back
    body->FreeCTreeData();
    EXPECT_EQ(nullptr, body->GetSpaceDivisionNodeMemory());
    // Freeing with no block held does nothing. The allocation after it leaves a block in place, so
    // that the body's end has one to give back.
    body->FreeCTreeData();
    body->AllocCTreeData();
}

TEST(DynamicObjectNodeMemory, ARefusedBlockLeavesNone)
{
    Held<DynamicObject> body(DynamicObject::CreateNew());
    {
        // Opened after the body is made, so the refusal falls on the node block alone, and closed
        // before the check.
        KQTest::RefusedBlocks refused(0);
        body->AllocCTreeData();
    }
    EXPECT_EQ(nullptr, body->GetSpaceDivisionNodeMemory());
}
} // namespace
