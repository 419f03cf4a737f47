// The compound: parts held by reference, its box, mass by the parallel-axis rule, line tests over the parts, the
// builders, and a compound that was never initialised acting as an empty one.
#include "kq/collision/CollisionObjectCapsule.h"
#include "kq/collision/CollisionObjectCombo.h"
#include "kq/collision/CollisionObjectConvex.h"
#include "kq/collision/CollisionObjectCylinder.h"
#include "kq/collision/CollisionObjectLineList.h"
#include "kq/collision/CollisionObjectSphere.h"
#include "support/RefusedBlocks.h"
#include "collision/ShapeChecks.h"
#include "maths/Construct.h"
#include "support/KQTest.h"
#include "support/Near.h"
#include <gtest/gtest.h>
#include <vector>

namespace
{
using KQ::Vec3;

// Null means nobody is listening. The listening test points this at a local vector, so it has to
// go back to null before that vector leaves scope: TearDown runs later and may destroy further
// Weights.
std::vector<int>* s_pDestroyed = nullptr;          // ids of Weights destroyed, in order, while a test listens

// A part with whatever mass properties a test gives it: a point mass, or a mass with its own inertia.
class Weight : public KQ::CollisionObjectSimple
{
public:
    // Weight borrows the sphere tag but does not derive from CollisionObjectSphere, so a Weight
    // must not be cast to a sphere on the strength of nCollisionObjectType.
    Weight() : KQ::CollisionObjectSimple(KQ::COLLISION_OBJECT_TYPE_SPHERE) {}
    ~Weight() override
    {
        // Recording the id here, and not at a Release call, shows the moment the last reference
        // went.
        if (s_pDestroyed)
            s_pDestroyed->push_back(m_nId);
    }

    // The caller gets the creation reference, which the tests hand over through AddAndRelease. The
    // point-mass tests rely on the default Mat33 being all zeros; any other default would add each
    // weight's own inertia to the expected tensor.
    static Weight* Create(float mass, const Vec3& centre, const KQ::Mat33& inertia = KQ::Mat33(), int id = 0)
    {
        Weight* pWeight = KQ::ConstructNew<Weight>();
        pWeight->m_fMass = mass;
        pWeight->m_v3Centre = centre;
        pWeight->m_m33Inertia = inertia;
        pWeight->m_nId = id;
        return pWeight;
    }

    // A Weight can't be hit, so it serves the mass, reference and destruction-order tests but not
    // the line tests.
    bool TestLineForCollision(const Vec3&, const Vec3&, float, KQ::Collision&) const override { return false; }
    // The half extent is a fixed 0.5 whatever the mass. It gives the compound something to merge;
    // the tests that use Weights don't look at the box.
    KQ::AABB CalculateBoundingBox() const override { return KQ::AABB(m_v3Centre, Vec3(0.5f, 0.5f, 0.5f)); }
    void CalculateMass(float density, float& mass, Vec3& centre, KQ::Mat33& inertia) const override
    {
        // The stored mass and inertia are the values at density 1, so both scale linearly while
        // the centre stays put. A weight of 2.5 asked at density 10 answers 25.
        mass = m_fMass * density;
        centre = m_v3Centre;
        inertia = m_m33Inertia;
        // Each inertia[i] is a whole row, so three multiplications scale all nine terms.
        for (int i = 0; i < 3; ++i)
            inertia[i] *= density;
    }

    float m_fMass = 0.0f;
    Vec3 m_v3Centre;
    KQ::Mat33 m_m33Inertia;
    // Used only by the destruction log; tests that don't listen leave it at 0.
    int m_nId = 0;
};

// Parts made by a test and given to a compound, which then holds the only reference.
void AddAndRelease(KQ::CollisionObjectCombo& combo, KQ::CollisionObjectSimple* pPart)
{
    // A fatal assertion in a helper returns from the helper alone. The test is marked as failed
    // but carries on without this part.
    ASSERT_NE(nullptr, pPart);
    // The add must come before the release. The count goes from 1 to 2 and back to 1; the other
    // way round the part would be destroyed before the compound saw it. If the add takes no
    // reference, the release destroys the part.
    combo.AddCollisionObject(pPart);
    pPart->Release();
}

KQ::CollisionObjectSphere* NewSphere(const Vec3& centre, float radius)
{
    // The result carries the creation reference, so each caller has to release it or pass it to
    // AddAndRelease. A refused creation comes back as null, without Initialise being called on it.
    KQ::CollisionObjectSphere* pSphere = KQ::CollisionObjectSphere::CreateNew();
    if (pSphere)
        pSphere->Initialise(centre, radius);
    return pSphere;
}

KQ::CollisionObjectLineList* NewLineList()
{
    KQ::CollisionObjectLineList* pList = KQ::CollisionObjectLineList::CreateNew();
    // One segment, from the origin one unit down the y axis.
    const Vec3 points[2] = { Vec3(0, 0, 0), Vec3(0, -1, 0) };
    if (pList)
        pList->Initialise(points, 1);
    return pList;
}

class ComboTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Only CreateNew is called, not Initialise, so every test starts from a compound without a
        // list and decides for itself when the list appears.
        m_pCombo = KQ::CollisionObjectCombo::CreateNew();
        ASSERT_NE(nullptr, m_pCombo);
    }
    void TearDown() override
    {
        // When the assertion in SetUp fails, gtest skips the test body but still runs TearDown,
        // hence the null check.
        if (m_pCombo)
            m_pCombo->Release();
    }
    KQ::CollisionObjectCombo* m_pCombo = nullptr;
};
} // namespace

// ---- empty compounds ---------------------------------------------------------------------------------------------

TEST_F(ComboTest, ANewCompoundHasNoListAndActsAsEmpty)
{
    KQ::CollisionObjectCombo& combo = *m_pCombo;
    EXPECT_EQ(KQ::COLLISION_OBJECT_TYPE_COMBO, combo.nCollisionObjectType);
    EXPECT_EQ(nullptr, combo.pCollisionObjectList);
    EXPECT_EQ(nullptr, combo.pLineList);
    EXPECT_EQ(0, combo.GetNumCollisionObjects());
    // Index 0 is already out of range here, and the answer is null even though there is no list to
    // look in.
    EXPECT_EQ(nullptr, combo.GetCollisionObject(0));
    KQTest::ExpectZeroBox(combo.GetAABB());
    KQTest::ExpectNoMass(combo);
    KQ::Collision record = KQTest::PresetMiss(10.0f);
    // The copy lets the whole record be compared afterwards, so a miss that writes to some field
    // shows up as well as a wrong return value.
    const KQ::Collision before = record;
    EXPECT_FALSE(combo.TestLineForCollision(Vec3(-5, 0, 0), KQ::k_v3UnitX, 10.0f, record));
    EXPECT_TRUE(KQTest::SameCollision(before, record));
    // This sphere is never added. Its count is still 1 at the end, which shows that removing an
    // unlisted part doesn't release a reference the compound never took.
    KQ::CollisionObjectSphere* pSphere = NewSphere(Vec3(), 1.0f);
    combo.RemoveCollisionObject(pSphere);
    // The literal 0 is an int, so overload resolution picks removal by index and not removal by
    // pointer.
    combo.RemoveCollisionObject(0);
    combo.UpdateBoundingBox();
    combo.Finalise();
    EXPECT_EQ(nullptr, combo.pCollisionObjectList);
    EXPECT_EQ(1, pSphere->m_nRefCount);
    pSphere->Release();
}

TEST_F(ComboTest, AddingToANewCompoundInitialisesItFirst)
{
    KQ::CollisionObjectCombo& combo = *m_pCombo;
    AddAndRelease(combo, NewSphere(Vec3(), 1.0f));
    ASSERT_NE(nullptr, combo.pCollisionObjectList);
    EXPECT_EQ(1, combo.GetNumCollisionObjects());
    EXPECT_EQ(KQ::COLLISION_OBJECT_TYPE_SPHERE, combo.GetCollisionObject(0)->nCollisionObjectType);
}

TEST_F(ComboTest, AnInitialisedCompoundWithoutPartsHasTheZeroBoxWithoutMargin)
{
    KQ::CollisionObjectCombo& combo = *m_pCombo;
    combo.Initialise();
    ASSERT_NE(nullptr, combo.pCollisionObjectList);
    // Initialise makes room for one part at once. The doubling sequence tested further down starts
    // from this 1.
    EXPECT_EQ(1, combo.pCollisionObjectList->GetCapacity());
    EXPECT_EQ(0, combo.GetNumCollisionObjects());
    // A compound with parts gets 0.01 added to each half extent. An empty one must not, or it
    // would have a small box at the origin that lines and other shapes could meet.
    combo.UpdateBoundingBox();
    KQTest::ExpectZeroBox(combo.GetAABB());
    KQTest::ExpectNoMass(combo);
    KQ::Collision record;
    record.fIntersectingDepth = 10.0f;
    EXPECT_FALSE(combo.TestLineForCollision(Vec3(-5, 0, 0), KQ::k_v3UnitX, 10.0f, record));
}

TEST_F(ComboTest, NullPartsAreIgnored)
{
    KQ::CollisionObjectCombo& combo = *m_pCombo;
    // Null is tried in both states: here without a list, and again below after Initialise has made
    // an empty one.
    combo.AddCollisionObject(nullptr);
    EXPECT_EQ(0, combo.GetNumCollisionObjects());
    combo.Initialise();
    combo.AddCollisionObject(nullptr);
    combo.RemoveCollisionObject(static_cast<KQ::CollisionObjectSimple*>(nullptr));
    EXPECT_EQ(0, combo.GetNumCollisionObjects());
}

// ---- parts and references ----------------------------------------------------------------------------------------

TEST_F(ComboTest, APartReleasedByTheHostLivesUntilTheCompoundLetsItGo)
{
    KQ::CollisionObjectCombo& combo = *m_pCombo;
    // The count is taken after SetUp has made the compound, so its own memory is in every figure
    // here and only the parts and the list make a difference.
    const int before = KQ::MemoryMgr::GetNumAllocationsUnFreed();
    KQ::CollisionObjectSphere* pSphere = NewSphere(Vec3(), 1.0f);
    KQ::CollisionObjectSphere* pOther = NewSphere(Vec3(3, 0, 0), 1.0f);
    combo.AddCollisionObject(pSphere);
    combo.AddCollisionObject(pOther);
    // One reference from creation and one from the compound.
    EXPECT_EQ(2, pSphere->m_nRefCount);
    pSphere->Release();
    pOther->Release();
    // Taken after the host's releases. Neither sphere may have gone yet, as the compound still
    // refers to both.
    const int held = KQ::MemoryMgr::GetNumAllocationsUnFreed();
    EXPECT_GT(held, before);                        // both parts and the list are still there
    EXPECT_EQ(1, pSphere->m_nRefCount);
    // pSphere dangles after this call and must not be read again.
    combo.RemoveCollisionObject(pSphere);           // the compound's reference was the last
    // Exactly one block less: the sphere itself. The list keeps its storage when a part is
    // removed.
    EXPECT_EQ(held - 1, KQ::MemoryMgr::GetNumAllocationsUnFreed());
    EXPECT_EQ(pOther, combo.GetCollisionObject(0));
    combo.Finalise();                               // the list and the other part go back
    EXPECT_EQ(before, KQ::MemoryMgr::GetNumAllocationsUnFreed());
    EXPECT_EQ(nullptr, combo.pCollisionObjectList);
    KQTest::ExpectZeroBox(combo.GetAABB());
}

TEST_F(ComboTest, ReleasingTheCompoundReleasesItsParts)
{
    const int before = KQ::MemoryMgr::GetNumAllocationsUnFreed();
    // A separate compound is used instead of the fixture's, so that its own memory is also taken
    // and given back between the two counts.
    KQ::CollisionObjectCombo* pCombo = KQ::CollisionObjectCombo::CreateNew();
    ASSERT_NE(nullptr, pCombo);
    AddAndRelease(*pCombo, NewSphere(Vec3(), 1.0f));
    AddAndRelease(*pCombo, NewLineList());
    pCombo->Release();
    EXPECT_EQ(before, KQ::MemoryMgr::GetNumAllocationsUnFreed());
}

TEST_F(ComboTest, FinaliseReleasesThePartsInListOrder)
{
    KQ::CollisionObjectCombo& combo = *m_pCombo;
    std::vector<int> destroyed;
    s_pDestroyed = &destroyed;
    // AddAndRelease leaves the compound with the last reference to each weight, so each is
    // destroyed inside Finalise and the log shows the order in which Finalise works.
    for (int id = 1; id <= 4; ++id)
        AddAndRelease(combo, Weight::Create(1.0f, Vec3(), KQ::Mat33(), id));
    combo.Finalise();
    s_pDestroyed = nullptr;
    EXPECT_EQ((std::vector<int>{ 1, 2, 3, 4 }), destroyed);
}

TEST_F(ComboTest, TheListDoublesAsPartsAreAdded)
{
    KQ::CollisionObjectCombo& combo = *m_pCombo;
    combo.Initialise();
    // Starting from 1, the first part fits, the second doubles the list to 2 and the third to 4.
    // The fourth fits in the 4, and the fifth doubles it to 8.
    const int expected[] = { 1, 2, 4, 4, 8 };
    for (int capacity : expected)
    {
        AddAndRelease(combo, NewSphere(Vec3(), 1.0f));
        EXPECT_EQ(capacity, combo.pCollisionObjectList->GetCapacity());
    }
    EXPECT_EQ(5, combo.GetNumCollisionObjects());
}

TEST_F(ComboTest, ThePartAddedTwiceIsHeldTwiceAndRemovedOnceAtATime)
{
    KQ::CollisionObjectCombo& combo = *m_pCombo;
    KQ::CollisionObjectSphere* pSphere = NewSphere(Vec3(), 1.0f);
    KQ::CollisionObjectSphere* pOther = NewSphere(Vec3(), 2.0f);
    combo.AddCollisionObject(pSphere);
    combo.AddCollisionObject(pOther);
    combo.AddCollisionObject(pSphere);
    // One reference from creation and one for each of the two entries. An entry that shared a
    // reference would leave the second one dangling after the first removal.
    EXPECT_EQ(3, pSphere->m_nRefCount);
    combo.RemoveCollisionObject(pSphere);           // the first occurrence: the later parts move down
    ASSERT_EQ(2, combo.GetNumCollisionObjects());
    EXPECT_EQ(pOther, combo.GetCollisionObject(0));
    EXPECT_EQ(pSphere, combo.GetCollisionObject(1));
    EXPECT_EQ(2, pSphere->m_nRefCount);
    // This takes the entry at index 1, the only one left for this sphere, and brings the count
    // down to the creation reference.
    combo.RemoveCollisionObject(pSphere);
    EXPECT_EQ(1, combo.GetNumCollisionObjects());
    EXPECT_EQ(1, pSphere->m_nRefCount);
    // The sphere's count is 1 and belongs to the test. A release here would destroy it, and the
    // checks below would read freed memory.
    combo.RemoveCollisionObject(pSphere);           // no longer listed: nothing changes
    EXPECT_EQ(1, combo.GetNumCollisionObjects());
    EXPECT_EQ(1, pSphere->m_nRefCount);
    pSphere->Release();
    pOther->Release();
}

TEST_F(ComboTest, RemovalByIndexIgnoresIndicesOutsideTheList)
{
    KQ::CollisionObjectCombo& combo = *m_pCombo;
    for (int i = 0; i < 3; ++i)
        AddAndRelease(combo, NewSphere(Vec3(static_cast<float>(i), 0, 0), 1.0f));
    // Fetched before the removals so that its move from index 2 to index 1 can be followed. The
    // compound holds the only reference, so the pointer is good for as long as the part stays
    // listed.
    KQ::CollisionObjectSimple* pLast = combo.GetCollisionObject(2);
    // Just below the range, one past the end, and far beyond it.
    for (int index : { -1, 3, 100 })
    {
        combo.RemoveCollisionObject(index);
        EXPECT_EQ(3, combo.GetNumCollisionObjects());
    }
    EXPECT_EQ(nullptr, combo.GetCollisionObject(-1));
    EXPECT_EQ(nullptr, combo.GetCollisionObject(3));
    combo.RemoveCollisionObject(1);
    ASSERT_EQ(2, combo.GetNumCollisionObjects());
    EXPECT_EQ(pLast, combo.GetCollisionObject(1));
    EXPECT_NEAR(1.0f, combo.GetAABB().m_v3Centre.x, 1.0e-6f);          // spheres at 0 and 2 remain
    // The spheres span x from -1 to 3, which gives a half extent of 2 plus the 0.01 margin. The
    // removed sphere at 1 lay within that span, so the box comes out the same as before the
    // removal.
    EXPECT_NEAR(2.01f, combo.GetAABB().m_v3HalfExtent.x, 1.0e-6f);
}

TEST_F(ComboTest, TheLastLineListAddedIsRemembered)
{
    KQ::CollisionObjectCombo& combo = *m_pCombo;
    // Both lists keep their creation reference throughout, so the pointers can still be compared,
    // and pFirst added again, after the compound has let them go.
    KQ::CollisionObjectLineList* pFirst = NewLineList();
    KQ::CollisionObjectLineList* pSecond = NewLineList();
    combo.AddCollisionObject(pFirst);
    EXPECT_EQ(pFirst, combo.pLineList);
    AddAndRelease(combo, NewSphere(Vec3(), 1.0f));
    EXPECT_EQ(pFirst, combo.pLineList);
    combo.AddCollisionObject(pSecond);
    EXPECT_EQ(pSecond, combo.pLineList);
    combo.RemoveCollisionObject(pFirst);            // not the remembered one
    EXPECT_EQ(pSecond, combo.pLineList);
    // With pFirst gone the parts are the sphere and pSecond, so the last index is 1 and names
    // pSecond. Removal by index has to clear pLineList just as removal by pointer does, or it
    // would point at a part no longer held.
    combo.RemoveCollisionObject(combo.GetNumCollisionObjects() - 1);
    EXPECT_EQ(nullptr, combo.pLineList);
    combo.AddCollisionObject(pFirst);
    // Initialise on a compound in use starts it afresh: it releases the parts and forgets the line
    // list. The count of 1 below shows that the compound's reference to pFirst was given up.
    combo.Initialise();
    EXPECT_EQ(nullptr, combo.pLineList);
    EXPECT_EQ(0, combo.GetNumCollisionObjects());
    EXPECT_EQ(1, pFirst->m_nRefCount);
    pFirst->Release();
    pSecond->Release();
}

// ---- box ---------------------------------------------------------------------------------------------------------

TEST_F(ComboTest, TheBoxIsTheUnionOfThePartsWithTheMargin)
{
    KQ::CollisionObjectCombo& combo = *m_pCombo;
    AddAndRelease(combo, NewSphere(Vec3(), 1.0f));
    EXPECT_TRUE(KQTest::Vec3Near(Vec3(), combo.GetAABB().m_v3Centre, 0.0f));
    EXPECT_TRUE(KQTest::Vec3Near(Vec3(1.01f, 1.01f, 1.01f), combo.GetAABB().m_v3HalfExtent, 1.0e-6f));

    KQ::CollisionObjectCapsule* pCapsule = KQ::CollisionObjectCapsule::CreateNew();
    ASSERT_NE(nullptr, pCapsule);
    // The end points plus the radius give x from 1.5 to 4.5, y from -3.5 to -0.5 and z from -0.5
    // to 1.5.
    pCapsule->Initialise(Vec3(2, -1, 0), Vec3(4, -3, 1), 0.5f);
    AddAndRelease(combo, pCapsule);
    KQ::CollisionObjectCylinder* pCylinder = KQ::CollisionObjectCylinder::CreateNew();
    ASSERT_NE(nullptr, pCylinder);
    // The axis runs along z and the ends are flat, so the box stops at z 3 and 5; the radius
    // widens only x and y, giving x from -1.25 to -0.75.
    pCylinder->Initialise(Vec3(-1, 0, 3), Vec3(-1, 0, 5), 0.25f);
    AddAndRelease(combo, pCylinder);
    // The union worked out from the corners of the three parts' boxes.
    Vec3 low(1e9f, 1e9f, 1e9f);
    // The bounds start inside out so that the first part's box replaces them on all axes.
    Vec3 high(-1e9f, -1e9f, -1e9f);
    for (int i = 0; i < combo.GetNumCollisionObjects(); ++i)
    {
        const KQ::AABB box = combo.GetCollisionObject(i)->CalculateBoundingBox();
        for (int j = 0; j < 3; ++j)
        {
            low[j] = std::min(low[j], box.m_v3Centre[j] - box.m_v3HalfExtent[j]);
            high[j] = std::max(high[j], box.m_v3Centre[j] + box.m_v3HalfExtent[j]);
        }
    }
    // The loop's result is pinned to hand-worked numbers first, so a wrong part box can't pass by
    // being wrong on both sides. The cylinder sets the low x, the capsule the low y and the sphere
    // the low z.
    EXPECT_TRUE(KQTest::Vec3Near(Vec3(-1.25f, -3.5f, -1.0f), low, 1.0e-6f));
    // Here the capsule sets x at 4 + 0.5, the sphere y at 1 and the cylinder z at 5.
    EXPECT_TRUE(KQTest::Vec3Near(Vec3(4.5f, 1.0f, 5.0f), high, 1.0e-6f));
    EXPECT_TRUE(KQTest::Vec3Near((low + high) * 0.5f, combo.GetAABB().m_v3Centre, 1.0e-6f));
    // The margin goes on the half extent alone and leaves the centre where the plain union has it.
    EXPECT_TRUE(KQTest::Vec3Near((high - low) * 0.5f + Vec3(0.01f, 0.01f, 0.01f), combo.GetAABB().m_v3HalfExtent,
                                 1.0e-6f));
}

// A part changed in place leaves the box alone until UpdateBoundingBox.
TEST_F(ComboTest, UpdateBoundingBoxFollowsAPartChangedInPlace)
{
    KQ::CollisionObjectCombo& combo = *m_pCombo;
    KQ::CollisionObjectSphere* pSphere = NewSphere(Vec3(), 1.0f);
    AddAndRelease(combo, pSphere);
    // The sphere is changed behind the compound's back. The pointer is still good because the
    // compound holds a reference.
    pSphere->Initialise(Vec3(5, 0, 0), 2.0f);
    EXPECT_NEAR(1.01f, combo.GetAABB().m_v3HalfExtent.x, 1.0e-6f);
    combo.UpdateBoundingBox();
    EXPECT_TRUE(KQTest::Vec3Near(Vec3(5, 0, 0), combo.GetAABB().m_v3Centre, 0.0f));
    EXPECT_TRUE(KQTest::Vec3Near(Vec3(2.01f, 2.01f, 2.01f), combo.GetAABB().m_v3HalfExtent, 1.0e-6f));
}

// ---- mass --------------------------------------------------------------------------------------------------------

TEST_F(ComboTest, TwoPointMassesTurnAboutTheirMiddle)
{
    KQ::CollisionObjectCombo& combo = *m_pCombo;
    AddAndRelease(combo, Weight::Create(1.0f, Vec3(1, 0, 0)));
    AddAndRelease(combo, Weight::Create(1.0f, Vec3(-1, 0, 0)));
    float mass = 0.0f;
    Vec3 centre;
    KQ::Mat33 inertia;
    combo.CalculateMass(1.0f, mass, centre, inertia);
    EXPECT_EQ(2.0f, mass);
    EXPECT_TRUE(KQTest::Vec3Near(Vec3(), centre, 0.0f));
    // Each unit mass lies 1 from the y and z axes and on the x axis, so it adds 1 to the second
    // and third diagonal terms and nothing to the first. All these values are exact in float,
    // which allows a tolerance of 0.
    EXPECT_TRUE(KQTest::Mat33Near(KQ::Mat33(Vec3(0, 0, 0), Vec3(0, 2, 0), Vec3(0, 0, 2)), inertia, 0.0f));
}

// Point masses anywhere: the compound's tensor must equal Σ m(|r|²E − r rᵀ) about the mass centre, worked out
// here in double precision; off-diagonal terms included.
TEST_F(ComboTest, PointMassesGiveTheTensorOfThePointSet)
{
    KQ::CollisionObjectCombo& combo = *m_pCombo;
    const float masses[] = { 1.0f, 2.5f, 0.5f, 3.0f };
    // The points are lopsided on purpose: the total mass is 7 and the centre comes to about
    // (0.664, 0.75, 0.071), away from the origin and from every point. A tensor taken about the
    // origin would therefore not match.
    const Vec3 points[] = { Vec3(1, 2, 0.5f), Vec3(-1, 0.5f, 2), Vec3(0.3f, -2, -1), Vec3(2, 1, -1.5f) };
    double totalMass = 0.0;
    double centre[3] = { 0, 0, 0 };
    for (int i = 0; i < 4; ++i)
    {
        AddAndRelease(combo, Weight::Create(masses[i], points[i]));
        totalMass += static_cast<double>(masses[i]);
        for (int j = 0; j < 3; ++j)
            centre[j] += static_cast<double>(masses[i]) * static_cast<double>(points[i][j]);
    }
    for (double& c : centre)
        c /= totalMass;
    double expected[3][3] = {};
    // A second pass is needed because the offsets r are measured from the finished centre.
    for (int i = 0; i < 4; ++i)
    {
        double r[3];
        for (int j = 0; j < 3; ++j)
            r[j] = static_cast<double>(points[i][j]) - centre[j];
        const double rr = r[0] * r[0] + r[1] * r[1] + r[2] * r[2];
        for (int j = 0; j < 3; ++j)
        {
            // The squared distance goes on the diagonal only; the product r[j] * r[k] is
            // subtracted everywhere.
            for (int k = 0; k < 3; ++k)
                expected[j][k] += static_cast<double>(masses[i]) * ((j == k ? rr : 0.0) - r[j] * r[k]);
        }
    }
    float mass = 0.0f;
    Vec3 c;
    KQ::Mat33 inertia;
    // The reference above is for density 1. Asking for density 10 checks that mass and tensor grow
    // tenfold, while the centre is compared unscaled.
    combo.CalculateMass(10.0f, mass, c, inertia);
    EXPECT_NEAR(10.0 * totalMass, static_cast<double>(mass), 1.0e-4);
    for (int j = 0; j < 3; ++j)
    {
        EXPECT_NEAR(centre[j], static_cast<double>(c[j]), 1.0e-6);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(10.0 * expected[j][k], static_cast<double>(inertia[j][k]), 1.0e-4) << j << ", " << k;
    }
}

// Parts' own tensors add to the parallel-axis terms; a sphere offset from the centre is the textbook case.
TEST_F(ComboTest, TwoSpheresAddTheirOwnInertiaToTheParallelAxisTerms)
{
    KQ::CollisionObjectCombo& combo = *m_pCombo;
    AddAndRelease(combo, NewSphere(Vec3(0, 2, 0), 0.5f));
    AddAndRelease(combo, NewSphere(Vec3(0, -2, 0), 0.5f));
    float mass = 0.0f;
    Vec3 centre;
    KQ::Mat33 inertia;
    combo.CalculateMass(10.0f, mass, centre, inertia);
    // The mass of one sphere: density times 4π/3 times the radius cubed, 10 * 4.188787 * 0.125, or
    // about 5.236.
    const float one = 10.0f * 4.188787f * 0.125f;
    // Two fifths of the mass times the radius squared, about 0.524.
    const float own = 0.4f * one * 0.25f;
    EXPECT_NEAR(2.0f * one, mass, 1.0e-5f);
    EXPECT_TRUE(KQTest::Vec3Near(Vec3(), centre, 1.0e-6f));
    // Each sphere sits 2 from the common centre, so about x and z it adds its mass times 4: 2 *
    // (0.524 + 20.944) is about 42.94. The spheres lie on the y axis, so there only their own
    // inertia counts.
    const float across = 2.0f * (own + one * 4.0f);
    EXPECT_TRUE(KQTest::Mat33Near(KQ::Mat33(Vec3(across, 0, 0), Vec3(0, 2.0f * own, 0), Vec3(0, 0, across)),
                                  inertia, 1.0e-4f));
}

TEST_F(ComboTest, ALineListAddsNoMass)
{
    KQ::CollisionObjectCombo& combo = *m_pCombo;
    AddAndRelease(combo, NewSphere(Vec3(1, 2, 3), 0.5f));
    float mass = 0.0f;
    Vec3 centre;
    KQ::Mat33 inertia;
    // The reference values come from the same compound before the line list joins it.
    combo.CalculateMass(10.0f, mass, centre, inertia);
    AddAndRelease(combo, NewLineList());
    float withLines = 0.0f;
    Vec3 centreWithLines;
    KQ::Mat33 inertiaWithLines;
    combo.CalculateMass(10.0f, withLines, centreWithLines, inertiaWithLines);
    EXPECT_EQ(mass, withLines);
    EXPECT_TRUE(KQTest::Vec3Near(centre, centreWithLines, 0.0f));
    // The tolerances are 0 because a part without mass must leave the result alone to the last
    // bit, not merely close to it.
    EXPECT_TRUE(KQTest::Mat33Near(inertia, inertiaWithLines, 0.0f));
}

// ---- line tests --------------------------------------------------------------------------------------------------

TEST_F(ComboTest, TheLineTestKeepsTheNearestHitOverAllParts)
{
    KQ::CollisionObjectCombo& combo = *m_pCombo;
    KQ::CollisionObjectSphere* pFar = NewSphere(Vec3(4, 0, 0), 1.0f);
    KQ::CollisionObjectSphere* pNear = NewSphere(Vec3(0, 0, 0), 1.0f);
    KQ::CollisionObjectSphere* pTwin = NewSphere(Vec3(0, 0, 0), 1.0f);
    AddAndRelease(combo, NewLineList());
    // The far sphere is added before the near one, so stopping at the first part hit would give
    // the wrong answer. From x = -3 the far surface is 6 away and the near one 2 away.
    AddAndRelease(combo, pFar);
    AddAndRelease(combo, pNear);
    AddAndRelease(combo, pTwin);                    // exactly as near: the earlier part keeps the hit
    KQ::Collision record = KQTest::PresetMiss(10.0f);
    ASSERT_TRUE(combo.TestLineForCollision(Vec3(-3, 0, 0), KQ::k_v3UnitX, 10.0f, record));
    EXPECT_EQ(pNear, record.pCollisionObjectA);
    EXPECT_NEAR(2.0f, record.fIntersectingDepth, 1.0e-6f);
    // The time is the depth as a fraction of the length: 2 / 10.
    EXPECT_NEAR(0.2f, record.fTime, 1.0e-6f);
    EXPECT_TRUE(KQTest::Vec3Near(Vec3(-1, 0, 0), record.v3Position, 1.0e-6f));

    // From the other side the far sphere is the nearer one.
    record.Clear();
    // After Clear the time and the depth have to be set again, since the depth in the record is
    // the limit a new hit must beat.
    record.fTime = 1.0f;
    record.fIntersectingDepth = 10.0f;
    // From x = 7 going back, the far sphere's surface at 5 is 2 away and the other spheres'
    // surface at 1 is 6 away.
    ASSERT_TRUE(combo.TestLineForCollision(Vec3(7, 0, 0), -KQ::k_v3UnitX, 10.0f, record));
    EXPECT_EQ(pFar, record.pCollisionObjectA);
    EXPECT_NEAR(2.0f, record.fIntersectingDepth, 1.0e-6f);

    // A hit nearer than any part stays.
    record.fIntersectingDepth = 1.0f;
    // The nearest surface is still 2 away, beyond the recorded 1, so the call reports false
    // although the line does cross parts. A false result means that the record was not improved.
    EXPECT_FALSE(combo.TestLineForCollision(Vec3(7, 0, 0), -KQ::k_v3UnitX, 10.0f, record));
    EXPECT_EQ(pFar, record.pCollisionObjectA);
}

// A line whose length is not positive hits no part. Taken backwards, a negative length hit the box by its time and
// then let a sphere beyond it take the record by its smaller (more negative) depth, so the answer hung on the order
// of the parts.
TEST_F(ComboTest, ALineOfNoPositiveLengthHitsNoPart)
{
    KQ::CollisionObjectCombo& combo = *m_pCombo;
    KQ::CollisionObjectConvex* pBox = KQ::CollisionObjectConvex::CreateNew();
    pBox->InitialiseAsABox(1.0f, 1.0f, 1.0f);
    AddAndRelease(combo, pBox);
    AddAndRelease(combo, NewSphere(Vec3(-3, 0, 0), 1.0f));
    KQ::Collision alone = KQTest::PresetMiss(-10.0f);
    // The convex part taken alone does accept the negative length, so the refusal checked below
    // comes from the compound and not from its parts.
    ASSERT_TRUE(pBox->TestLineForCollision(Vec3(2, 0, 0), KQ::k_v3UnitX, -10.0f, alone));
    // NaN compares false with everything, so a guard that asks whether the length is at or below
    // zero would let it through; the guard has to ask whether the length is above zero.
    for (float length : { -10.0f, 0.0f, NAN })
    {
        SCOPED_TRACE(length);
        KQ::Collision record = KQTest::PresetMiss(length);
        EXPECT_FALSE(combo.TestLineForCollision(Vec3(2, 0, 0), KQ::k_v3UnitX, length, record));
        EXPECT_EQ(nullptr, record.pCollisionObjectA);
        EXPECT_EQ(1.0f, record.fTime);
    }
}

// ---- builders ----------------------------------------------------------------------------------------------------

TEST_F(ComboTest, BuildersReplaceThePartsByOneNewShape)
{
    KQ::CollisionObjectCombo& combo = *m_pCombo;
    const int before = KQ::MemoryMgr::GetNumAllocationsUnFreed();
    AddAndRelease(combo, NewLineList());
    AddAndRelease(combo, NewSphere(Vec3(), 1.0f));

    combo.InitialiseAsASphere(Vec3(1, 2, 3), 0.5f);
    ASSERT_EQ(1, combo.GetNumCollisionObjects());
    // The two earlier parts had grown the list to 2, so a capacity of 1 shows that the builder
    // made a new list and didn't empty the old one.
    EXPECT_EQ(1, combo.pCollisionObjectList->GetCapacity());
    // The builder released the line list, so a pointer left here would dangle.
    EXPECT_EQ(nullptr, combo.pLineList);
    const KQ::CollisionObjectSphere* pSphere = static_cast<KQ::CollisionObjectSphere*>(combo.GetCollisionObject(0));
    // The cast above checks nothing. This assertion has to pass before the sphere's fields are
    // read.
    ASSERT_EQ(KQ::COLLISION_OBJECT_TYPE_SPHERE, pSphere->nCollisionObjectType);
    EXPECT_EQ(1, pSphere->m_nRefCount);             // the creation reference, now the compound's
    EXPECT_EQ(0.5f, pSphere->fRadius);
    EXPECT_TRUE(KQTest::Vec3Near(Vec3(1, 2, 3), pSphere->v3Point, 0.0f));
    EXPECT_TRUE(KQTest::Vec3Near(Vec3(1, 2, 3), combo.GetAABB().m_v3Centre, 0.0f));
    EXPECT_TRUE(KQTest::Vec3Near(Vec3(0.51f, 0.51f, 0.51f), combo.GetAABB().m_v3HalfExtent, 1.0e-6f));
    EXPECT_EQ(before + 3, KQ::MemoryMgr::GetNumAllocationsUnFreed());   // list record, its buffer, the sphere

    // The builder releases the sphere, so pSphere must not be used from here on. The same goes for
    // pCapsule after the next builder.
    combo.InitialiseAsACapsule(Vec3(0, 0, 0), Vec3(0, 2, 0), 0.5f);
    ASSERT_EQ(1, combo.GetNumCollisionObjects());
    const KQ::CollisionObjectCapsule* pCapsule =
        static_cast<KQ::CollisionObjectCapsule*>(combo.GetCollisionObject(0));
    ASSERT_EQ(KQ::COLLISION_OBJECT_TYPE_CAPSULE, pCapsule->nCollisionObjectType);
    EXPECT_TRUE(KQTest::Vec3Near(Vec3(0, 2, 0), pCapsule->v3PointB, 0.0f));
    // With the radius, y runs from -0.5 to 2.5, a half extent of 1.5 before the margin.
    EXPECT_TRUE(KQTest::Vec3Near(Vec3(0.51f, 1.51f, 0.51f), combo.GetAABB().m_v3HalfExtent, 1.0e-6f));

    combo.InitialiseAsACylinder(Vec3(0, 0, 0), Vec3(0, 0, 2), 1.0f);
    ASSERT_EQ(1, combo.GetNumCollisionObjects());
    const KQ::CollisionObjectCylinder* pCylinder =
        static_cast<KQ::CollisionObjectCylinder*>(combo.GetCollisionObject(0));
    ASSERT_EQ(KQ::COLLISION_OBJECT_TYPE_CYLINDER, pCylinder->nCollisionObjectType);
    EXPECT_EQ(1.0f, pCylinder->fRadius);
    EXPECT_TRUE(KQTest::Vec3Near(Vec3(0, 0, 1), combo.GetAABB().m_v3Centre, 0.0f));
    EXPECT_TRUE(KQTest::Vec3Near(Vec3(1.01f, 1.01f, 1.01f), combo.GetAABB().m_v3HalfExtent, 1.0e-6f));
    // Still three blocks after three builders: each gives back the previous list and shape before
    // the count is taken.
    EXPECT_EQ(before + 3, KQ::MemoryMgr::GetNumAllocationsUnFreed());

    // A part can be added after a builder: the one-entry list grows.
    AddAndRelease(combo, NewSphere(Vec3(), 1.0f));
    EXPECT_EQ(2, combo.GetNumCollisionObjects());
    EXPECT_EQ(2, combo.pCollisionObjectList->GetCapacity());
}

// The arguments may be fields of the very part that the builder releases; under the sanitizers a builder that
// read them after the release would be caught.
TEST_F(ComboTest, BuildersMayTakeTheirArgumentsFromThePartTheyReplace)
{
    KQ::CollisionObjectCombo& combo = *m_pCombo;
    combo.InitialiseAsACapsule(Vec3(1, 2, 3), Vec3(4, 5, 6), 0.5f);
    const KQ::CollisionObjectCapsule* pCapsule =
        static_cast<KQ::CollisionObjectCapsule*>(combo.GetCollisionObject(0));
    combo.InitialiseAsACylinder(pCapsule->v3PointA, pCapsule->v3PointB, pCapsule->fRadius);
    const KQ::CollisionObjectCylinder* pCylinder =
        static_cast<KQ::CollisionObjectCylinder*>(combo.GetCollisionObject(0));
    // The expected values are literals because pCapsule dangles once the cylinder has taken its
    // place.
    EXPECT_TRUE(KQTest::Vec3Near(Vec3(1, 2, 3), pCylinder->v3PointA, 0.0f));
    EXPECT_TRUE(KQTest::Vec3Near(Vec3(4, 5, 6), pCylinder->v3PointB, 0.0f));
    EXPECT_EQ(0.5f, pCylinder->fRadius);
    combo.InitialiseAsASphere(pCylinder->v3PointB, pCylinder->fRadius);
    const KQ::CollisionObjectSphere* pSphere = static_cast<KQ::CollisionObjectSphere*>(combo.GetCollisionObject(0));
    EXPECT_TRUE(KQTest::Vec3Near(Vec3(4, 5, 6), pSphere->v3Point, 0.0f));
    EXPECT_EQ(0.5f, pSphere->fRadius);
}

// With the memory manager refusing after n blocks, every builder and AddCollisionObject leave either a compound
// without a list or an initialised one with no part, or succeed; nothing leaks and nothing is half made.
TEST_F(ComboTest, RefusedBlocksLeaveAnEmptyCompound)
{
    enum Step { SPHERE, CAPSULE, CYLINDER, ADD };
    for (Step step : { SPHERE, CAPSULE, CYLINDER, ADD })
    {
        bool succeeded = false;
        // Each round allows one block more, so the refusal falls on each allocation in turn. The
        // loop stops at the first success, and the check after it fails if eight rounds didn't
        // bring one.
        for (int allowed = 0; allowed < 8 && !succeeded; ++allowed)
        {
            SCOPED_TRACE(::testing::Message() << "step " << step << ", blocks allowed " << allowed);
            // Made before the refusal starts, so its own memory isn't counted against the
            // allowance.
            KQ::CollisionObjectSphere* pSphere = step == ADD ? NewSphere(Vec3(), 1.0f) : nullptr;
            KQTest::RefusedBlocks refused(allowed);
            // The compound's own creation counts towards the allowance too, so it may come back
            // null and the step is then skipped.
            KQ::CollisionObjectCombo* pCombo = KQ::CollisionObjectCombo::CreateNew();
            if (pCombo)
            {
                switch (step)
                {
                case SPHERE:
                    pCombo->InitialiseAsASphere(Vec3(), 1.0f);
                    break;
                case CAPSULE:
                    pCombo->InitialiseAsACapsule(Vec3(), Vec3(0, 1, 0), 1.0f);
                    break;
                case CYLINDER:
                    pCombo->InitialiseAsACylinder(Vec3(), Vec3(0, 1, 0), 1.0f);
                    break;
                case ADD:
                    pCombo->AddCollisionObject(pSphere);
                    break;
                }
                const int parts = pCombo->GetNumCollisionObjects();
                succeeded = parts == 1;
                if (!succeeded)
                {
                    EXPECT_EQ(0, parts);
                    KQTest::ExpectZeroBox(pCombo->GetAABB());
                    EXPECT_EQ(nullptr, pCombo->GetCollisionObject(0));
                }
                refused.End();
                pCombo->Release();
            }
            // Reached with the refusal still on when the compound was null, and a second time when
            // it wasn't, so the code relies on End being harmless when repeated.
            refused.End();
            if (pSphere)
            {
                // The compound is gone by now. Whether the add succeeded or was refused, only the
                // creation reference may remain; a 2 would mean a reference taken and never given
                // back.
                EXPECT_EQ(1, pSphere->m_nRefCount);
                pSphere->Release();
            }
        }
        EXPECT_TRUE(succeeded) << "step " << step;
    }
}

// A full list whose growth is refused leaves the part out and its reference untouched.
TEST_F(ComboTest, APartThatFindsNoRoomIsNotAdded)
{
    KQ::CollisionObjectCombo& combo = *m_pCombo;
    // One part fills the initial capacity of 1, so the next add has to grow the list.
    AddAndRelease(combo, NewSphere(Vec3(), 1.0f));
    KQ::CollisionObjectSphere* pSphere = NewSphere(Vec3(5, 0, 0), 1.0f);
    {
        const KQTest::RefusedBlocks refused(0);
        combo.AddCollisionObject(pSphere);
    }
    EXPECT_EQ(1, combo.GetNumCollisionObjects());
    EXPECT_EQ(1, pSphere->m_nRefCount);
    // The box must not take in the rejected sphere. With it, x would run from -1 to 6 and the half
    // extent would be 3.51.
    EXPECT_NEAR(1.01f, combo.GetAABB().m_v3HalfExtent.x, 1.0e-6f);
    pSphere->Release();
}
