// The world's queries: line queries against a brute-force scan of each body's own test, for every selection of
// test flags; the preset miss; box queries against the index's own report and an exact overlap scan, with nested
// queries refused; and the refiling of a body whose frame is set, also from inside a walk of the index.
#include "kq/dynamics/Physics.h"
#include "kq/collision/CollisionObjectAABBMesh.h"
#include "kq/collision/CollisionObjectCombo.h"
#include "kq/dynamics/DynamicObject.h"
#include "kq/dynamics/Globals.h"
#include "kq/spatial/SpaceDivision.h"
#include "dynamics/BodyTestSupport.h"
#include "dynamics/TestWorld.h"
#include "maths/Construct.h"
#include "support/Held.h"
#include "support/Near.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>

namespace
{
using KQ::Collision;
using KQ::DynamicObject;
using KQ::Physics;
using KQ::Vec3;
using KQTest::TestWorld;

constexpr unsigned int k_nGhost = DynamicObject::DYNAMIC_OBJECT_FLAG_GHOST;
constexpr unsigned int k_nNoCollision = DynamicObject::DYNAMIC_OBJECT_FLAG_COLLISION_DISABLED;

// Which bodies a query with the flags may test.
bool Admits(const DynamicObject& body, unsigned int flags)
{
    if (body.m_nFlags & k_nNoCollision)
        return false;
    if ((body.m_nFlags & k_nGhost) && !(flags & KQ::PHYSICS_TEST_FLAG_GHOST_OBJECTS))
        return false;
    const int type = body.m_pCollisionObject->nCollisionObjectType;
    if (type == KQ::COLLISION_OBJECT_TYPE_AABB_MESH)
        return (flags & KQ::PHYSICS_TEST_FLAG_STATIC_OBJECTS) != 0;
    return (flags & KQ::PHYSICS_TEST_FLAG_DYNAMIC_OBJECTS) != 0;
}

// Spheres of several kinds over a floor: plain, ghost, collision-disabled; all resting, so nothing moves them.
class QueriesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(nullptr, m_world.Get());
        m_pFloor = KQTest::NewFloor();
        m_world->AddDynamicObject(m_pFloor, false);
        KQTest::RandomMotion numbers(77u);
        for (int i = 0; i < 24; ++i)
        {
            DynamicObject* pBody = m_world.AddSphere(numbers.InBox(15.0f), false, numbers.In(0.5f, 3.0f));
            pBody->m_nFlags |= i % 4 == 1 ? k_nGhost : i % 4 == 2 ? k_nNoCollision : 0u;
            m_bodies.push_back(pBody);
        }
        m_bodies.push_back(m_pFloor);
    }
    void TearDown() override
    {
        if (m_pFloor)
            m_pFloor->Release();
    }

    // The nearest hit over the admitted bodies, each tested on its own from a fresh preset miss.
    float BruteForce(const Vec3& start, const Vec3& direction, float length, unsigned int flags,
                     DynamicObject*& pHit) const
    {
        float nearest = length;
        pHit = nullptr;
        for (DynamicObject* pBody : m_bodies)
        {
            if (!Admits(*pBody, flags))
                continue;
            Collision own;
            own.fTime = 1.0f;
            own.fIntersectingDepth = length;
            if (pBody->TestLineForCollision(start, direction, length, own) && own.fIntersectingDepth < nearest)
            {
                nearest = own.fIntersectingDepth;
                pHit = pBody;
            }
        }
        return nearest;
    }

    TestWorld m_world;
    DynamicObject* m_pFloor = nullptr;
    std::vector<DynamicObject*> m_bodies;
};

TEST_F(QueriesTest, ALineFindsTheNearestAdmittedBodyForEveryFlagSelection)
{
    const unsigned int selections[] = { 0x0, 0x1, 0x2, 0x3, 0x8, 0x9, 0xa, 0xb, 0xf4 };
    KQTest::RandomMotion numbers(5u);
    int hits = 0;
    int trials = 0;
    for (int trial = 0; trial < 150; ++trial)
    {
        // Through the middle of the scene, so that most lines meet something.
        const Vec3 start = numbers.InBox(30.0f);
        const Vec3 end = numbers.InBox(6.0f) - start;
        const Vec3 d = end - start;
        const float length = d.GetMagnitude();
        const Vec3 direction = d * (1.0f / length);
        for (unsigned int flags : selections)
        {
            SCOPED_TRACE(trial);
            SCOPED_TRACE(flags);
            ++trials;
            DynamicObject* pExpected = nullptr;
            const float nearest = BruteForce(start, direction, length, flags, pExpected);
            const Collision hit = m_world->TestLineForCollision(start, end, flags);
            EXPECT_EQ(pExpected, hit.pObjectA);
            EXPECT_NEAR(nearest, hit.fIntersectingDepth, 1.0e-3f);
            EXPECT_EQ(pExpected != nullptr, (hit.nFlags & KQ::COLLISION_FLAG_OCCURRED) != 0);
            if (!pExpected)
                continue;
            ++hits;
            EXPECT_TRUE(KQTest::Vec3Near(start + direction * hit.fIntersectingDepth, hit.v3Position, 1.0e-3f));
        }
    }
    EXPECT_GT(hits, trials / 6);     // a third of the selections admit nothing, one only the floor
}

// A miss is the preset: fTime 1, the length, the end point and the normal against the direction.
TEST_F(QueriesTest, AMissIsThePresetAndBadInputGivesIt)
{
    const Collision miss = m_world->TestLineForCollision(Vec3(90, 90, 0), Vec3(0, 0, 1), 10.0f, 0xF);
    EXPECT_EQ(nullptr, miss.pObjectA);
    EXPECT_EQ(1.0f, miss.fTime);
    EXPECT_EQ(10.0f, miss.fIntersectingDepth);
    EXPECT_TRUE(KQTest::Vec3Near(Vec3(90, 90, 10), miss.v3Position, 0.0f));
    EXPECT_TRUE(KQTest::Vec3Near(Vec3(0, 0, -1), miss.v3Normal, 0.0f));
    EXPECT_EQ(0u, miss.nFlags);
    // Start equal to end: direction (0, 1, 0), length 0.
    const Collision still = m_world->TestLineForCollision(Vec3(90, 90, 0), Vec3(90, 90, 0), 0xF);
    EXPECT_EQ(0.0f, still.fIntersectingDepth);
    EXPECT_TRUE(KQTest::Vec3Near(Vec3(0, -1, 0), still.v3Normal, 0.0f));
    // Input that is not finite tests nothing: through the middle of the bodies, still the preset.
    const Vec3 bad[] = { Vec3(NAN, 0, 0), Vec3(0, INFINITY, 0) };
    for (const Vec3& v : bad)
    {
        Collision record;
        m_world->TestLineForCollision(v, Vec3(0, -30, 0), record, 0xF);
        EXPECT_EQ(nullptr, record.pObjectA);
        m_world->TestLineForCollision(Vec3(0, 30, 0), v, record, 0xF);
        EXPECT_EQ(nullptr, record.pObjectA);
        m_world->TestLineForCollision(Vec3(0, 30, 0), Vec3(0, -1, 0), v.x, record, 0xF);
        EXPECT_EQ(nullptr, record.pObjectA);
    }
}

// Two bodies on one line: the nearer is found whichever the index reports first.
TEST(PhysicsLineQuery, TheNearerOfTwoBodiesOnALineIsFoundInEitherOrder)
{
    for (int order = 0; order < 2; ++order)
    {
        SCOPED_TRACE(order);
        TestWorld world;
        ASSERT_NE(nullptr, world.Get());
        DynamicObject* pNear = order == 0 ? world.AddSphere(Vec3(0, 0, 2), false) : nullptr;
        DynamicObject* pFar = world.AddSphere(Vec3(0, 0, 6), false);
        if (!pNear)
            pNear = world.AddSphere(Vec3(0, 0, 2), false);
        const Collision hit = world->TestLineForCollision(Vec3(0, 0, -10), Vec3(0, 0, 20), 0x1);
        EXPECT_EQ(pNear, hit.pObjectA);
        EXPECT_NEAR(11.5f, hit.fIntersectingDepth, 1.0e-4f);
        const Collision back = world->TestLineForCollision(Vec3(0, 0, 20), Vec3(0, 0, -10), 0x1);
        EXPECT_EQ(pFar, back.pObjectA);
    }
}

// ---- Box queries ----------------------------------------------------------------------------------------------------

std::vector<DynamicObject*> IndexReport(KQ::SpaceDivision& index, const KQ::AABB& box)
{
    std::vector<DynamicObject*> reported;
    index.ForAllIntersections(box,
                              [](KQ::SpaceDivisionObject& candidate, void* pList) {
                                  static_cast<std::vector<DynamicObject*>*>(pList)->push_back(
                                      &static_cast<DynamicObject&>(candidate));
                              },
                              &reported);
    return reported;
}

bool CollectBody(DynamicObject& body, void* pList)
{
    static_cast<std::vector<DynamicObject*>*>(pList)->push_back(&body);
    return true;
}

// Every body the index reports, in reverse order of report; every body whose box overlaps is among them.
TEST_F(QueriesTest, ABoxQueryPassesOnEveryReportedBodyInReverseOrder)
{
    KQTest::RandomMotion numbers(11u);
    int reported = 0;
    for (int trial = 0; trial < 60; ++trial)
    {
        SCOPED_TRACE(trial);
        const KQ::AABB box(numbers.InBox(20.0f), Vec3(numbers.In(0.1f, 8.0f), numbers.In(0.1f, 8.0f),
                                                      numbers.In(0.1f, 8.0f)));
        std::vector<DynamicObject*> expected = IndexReport(*m_world->m_pSpaceDivision, box);
        std::reverse(expected.begin(), expected.end());
        std::vector<DynamicObject*> passed;
        m_world->ForAllIntersectingObjects(box, CollectBody, &passed);
        EXPECT_EQ(expected, passed);
        reported += static_cast<int>(passed.size());
        for (DynamicObject* pBody : m_bodies)
        {
            const bool found = std::find(passed.begin(), passed.end(), pBody) != passed.end();
            EXPECT_TRUE(found || !pBody->m_worldAABB.Intersects(box));
        }
    }
    EXPECT_GT(reported, 60);
    for (DynamicObject* pBody : m_bodies)
        EXPECT_EQ(2, pBody->m_nRefCount);      // the test's and the world's: every list reference given back
}

TEST_F(QueriesTest, ABoxQueryIsRefusedInsideAnotherDuringAPassAndWithoutACallback)
{
    struct Nesting
    {
        Physics* pWorld;
        int nOuter = 0;
        int nInner = 0;
    } nesting{ m_world.Get() };
    const KQ::AABB everything(Vec3(), Vec3(100, 100, 100));
    m_world->ForAllIntersectingObjects(everything,
                                       [](DynamicObject&, void* pData) {
                                           Nesting& n = *static_cast<Nesting*>(pData);
                                           ++n.nOuter;
                                           n.pWorld->ForAllIntersectingObjects(
                                               KQ::AABB(Vec3(), Vec3(100, 100, 100)),
                                               [](DynamicObject&, void* pInner) {
                                                   ++static_cast<Nesting*>(pInner)->nInner;
                                                   return true;
                                               },
                                               pData);
                                           return true;
                                       },
                                       &nesting);
    EXPECT_EQ(static_cast<int>(m_bodies.size()), nesting.nOuter);
    EXPECT_EQ(0, nesting.nInner);
    std::vector<DynamicObject*> passed;
    m_world->m_pGlobals->m_nPass = 0;
    m_world->ForAllIntersectingObjects(everything, CollectBody, &passed);
    m_world->m_pGlobals->m_nPass = -1;
    m_world->ForAllIntersectingObjects(everything, nullptr, &passed);
    m_world->ForAllIntersectingObjects(KQ::AABB(Vec3(), Vec3(INFINITY, 1, 1)), CollectBody, &passed);
    EXPECT_TRUE(passed.empty());
}

// A body the callback removes stays alive, held by the query's reference, until it has been passed on.
TEST(PhysicsBoxQuery, ABodyRemovedByTheCallbackSurvivesUntilPassedOn)
{
    TestWorld world;
    ASSERT_NE(nullptr, world.Get());
    DynamicObject* pOwned = DynamicObject::CreateNew();
    ASSERT_NE(nullptr, pOwned);
    pOwned->InitialiseAsASphere(Vec3(), 1.0f);
    world->AddDynamicObject(pOwned, false);
    pOwned->Release();                  // the world's reference is the only one
    world.AddSphere(Vec3(1, 0, 0), false);
    struct Removal
    {
        Physics* pWorld;
        DynamicObject* pOwned;
        int nCalls = 0;
    } removal{ world.Get(), pOwned };
    world->ForAllIntersectingObjects(KQ::AABB(Vec3(), Vec3(3, 3, 3)),
                                     [](DynamicObject& body, void* pData) {
                                         Removal& r = *static_cast<Removal*>(pData);
                                         ++r.nCalls;
                                         r.pWorld->RemoveDynamicObject(r.pOwned);
                                         EXPECT_GE(r.pOwned->m_nRefCount, 2);
                                         EXPECT_EQ(1, body.m_bInWorld);
                                         return true;
                                     },
                                     &removal);
    EXPECT_EQ(2, removal.nCalls);
    EXPECT_EQ(1u, KQTest::WorldBodies(*world).size());     // the owned body is gone, and the leak check sees it
}

// ---- Refiling -------------------------------------------------------------------------------------------------------

TEST_F(QueriesTest, SettingAFrameRefilesTheBody)
{
    DynamicObject* pBody = m_bodies[0];
    const Vec3 far(70, 70, 70);
    pBody->SetPosition(far);
    std::vector<DynamicObject*> passed;
    m_world->ForAllIntersectingObjects(KQ::AABB(far, Vec3(1, 1, 1)), CollectBody, &passed);
    EXPECT_EQ(std::vector<DynamicObject*>{ pBody }, passed);
    const Collision hit = m_world->TestLineForCollision(far + Vec3(0, 10, 0), far - Vec3(0, 10, 0), 0xF);
    EXPECT_EQ(pBody, hit.pObjectA);
}

// A compound whose line test sets another body's frame, as a host callback running inside a walk of the index
// might: the index is left alone until the walk ends, then the body is refiled.
class FrameSettingCombo : public KQ::CollisionObjectCombo
{
public:
    bool TestLineForCollision(const Vec3&, const Vec3&, float, Collision&) const override
    {
        if (m_pMoved && m_pMoved->IsFiled())
        {
            KQ::SpaceDivisionObject** ppBefore = m_pMoved->m_ppSpaceDivisionPrevious;
            m_pMoved->SetPosition(m_v3To);
            m_bLeftAlone = m_pMoved->m_ppSpaceDivisionPrevious == ppBefore;
            m_pMoved = nullptr;
        }
        return false;
    }

    mutable DynamicObject* m_pMoved = nullptr;
    mutable bool m_bLeftAlone = false;
    Vec3 m_v3To;
};

TEST(PhysicsRefile, AFrameSetDuringAWalkIsRefiledWhenTheWalkEnds)
{
    TestWorld world;
    ASSERT_NE(nullptr, world.Get());
    FrameSettingCombo* pCombo = KQ::ConstructNew<FrameSettingCombo>();
    ASSERT_NE(nullptr, pCombo);
    pCombo->InitialiseAsASphere(Vec3(), 1.0f);
    KQTest::Held<DynamicObject> prober(DynamicObject::CreateNew());
    prober->Initialise(pCombo);
    pCombo->Release();
    world->AddDynamicObject(prober.Get(), false);
    DynamicObject* pMoved = world.AddSphere(Vec3(0, 0, 5), false);
    pCombo->m_pMoved = pMoved;
    pCombo->m_v3To = Vec3(60, 0, 0);
    world->TestLineForCollision(Vec3(0, 10, 0), Vec3(0, -10, 0), 0x1);
    EXPECT_EQ(nullptr, pCombo->m_pMoved);           // the shape was tested
    EXPECT_TRUE(pCombo->m_bLeftAlone);
    std::vector<DynamicObject*> passed;
    world->ForAllIntersectingObjects(KQ::AABB(Vec3(60, 0, 0), Vec3(1, 1, 1)), CollectBody, &passed);
    EXPECT_EQ(std::vector<DynamicObject*>{ pMoved }, passed);
    world->RemoveDynamicObject(prober.Get());
}
} // namespace
