// The layer lists and the layer passes on hand-built groups: layers checked against a breadth-first search from the
// fixed bodies over random contact graphs, the freezing that keeps later layers from pushing earlier ones, and the
// second pass's treatment of joint and rigid-friction rows only.
#include "kq/dynamics/Physics.h"
#include "kq/dynamics/Globals.h"
#include "kq/dynamics/ImpulseFunctions.h"
#include "dynamics/GroupTestSupport.h"
#include "dynamics/TestWorld.h"
#include "support/Near.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <vector>

namespace
{
using KQ::Collision;
using KQ::CollisionGroup;
using KQ::DynamicObject;
using KQ::Vec3;
using KQTest::EndFinding;
using KQTest::TestWorld;
using KQTest::Touch;
using KQTest::KernelCall;
std::vector<KernelCall>& g_calls = KQTest::KernelRecorder::s_calls;

constexpr int k_nRoom = 256;

// The two layer lists of a group, built in arrays of ample room.
struct LayerArrays
{
    DynamicObject* bodies[k_nRoom] = {};
    Collision* contacts[k_nRoom] = {};
    int nBodies = -1;
    int nContacts = -1;

    void Build(KQ::Physics& physics, CollisionGroup& group)
    {
        physics.CreatePropagationLists(group, bodies, nBodies, k_nRoom, contacts, nContacts, k_nRoom);
    }
};

struct Lists
{
    std::vector<DynamicObject*> bodies;
    std::vector<Collision*> contacts;
};

Lists BuildLists(KQ::Physics& physics, CollisionGroup& group)
{
    LayerArrays arrays;
    arrays.Build(physics, group);
    Lists lists;
    lists.bodies.assign(arrays.bodies, arrays.bodies + arrays.nBodies);
    lists.contacts.assign(arrays.contacts, arrays.contacts + arrays.nContacts);
    return lists;
}

// The lists cut at their nulls.
template <class T>
std::vector<std::set<T*>> Layers(const std::vector<T*>& list)
{
    std::vector<std::set<T*>> layers(1);
    for (T* pItem : list)
    {
        if (pItem)
            layers.back().insert(pItem);
        else
            layers.emplace_back();
    }
    layers.pop_back();      // after the last null
    return layers;
}

// A stack on a resting ground: each body in its own layer, outward from the ground, each layer with the contact
// that reaches it; a closing null pair ends both lists.
TEST(PropagationLists, AStackIsLayeredFromTheGroundUp)
{
    TestWorld world;
    ASSERT_NE(nullptr, world.Get());
    DynamicObject* pGround = world.AddSphere(Vec3(0, 0, 0), false);
    DynamicObject* p1 = world.AddSphere(Vec3(0, 1, 0), true);
    DynamicObject* p2 = world.AddSphere(Vec3(0, 2, 0), true);
    DynamicObject* p3 = world.AddSphere(Vec3(0, 3, 0), true);
    Collision* c3 = Touch(*world, *p3, *p2, Vec3(0, 2.5f, 0), KQ::k_v3UnitY);
    Collision* c1 = Touch(*world, *p1, *pGround, Vec3(0, 0.5f, 0), KQ::k_v3UnitY);
    Collision* c2 = Touch(*world, *p2, *p1, Vec3(0, 1.5f, 0), KQ::k_v3UnitY);
    EndFinding(*world);
    const Lists lists = BuildLists(*world, *p1->m_pCollisionGroup);
    EXPECT_EQ((std::vector<DynamicObject*>{ p1, nullptr, p2, nullptr, p3, nullptr, nullptr }), lists.bodies);
    EXPECT_EQ((std::vector<Collision*>{ c1, nullptr, c2, nullptr, c3, nullptr, nullptr }), lists.contacts);
    for (DynamicObject* pBody : { p1, p2, p3 })
        EXPECT_EQ(DynamicObject::DYNAMIC_OBJECT_FLAG_LAYERED,
                  pBody->m_nFlags & (DynamicObject::DYNAMIC_OBJECT_FLAG_LAYERED |
                                     DynamicObject::DYNAMIC_OBJECT_FLAG_IN_CURRENT_LAYER |
                                     DynamicObject::DYNAMIC_OBJECT_FLAG_LAYER_FROZEN));
}

// Lists given less room than they need stop at it: the first entries are written, nothing beyond.
TEST(PropagationLists, WritesStopAtTheRooms)
{
    TestWorld world;
    ASSERT_NE(nullptr, world.Get());
    DynamicObject* pBelow = world.AddSphere(Vec3(0, 0, 0), false);
    for (int i = 1; i <= 3; ++i)
    {
        DynamicObject* pBody = world.AddSphere(Vec3(0, static_cast<float>(i), 0), true);
        Touch(*world, *pBody, *pBelow, Vec3(0, static_cast<float>(i) - 0.5f, 0), KQ::k_v3UnitY);
        pBelow = pBody;
    }
    EndFinding(*world);
    std::vector<DynamicObject*> bodies(3);          // exactly the room: the sanitizers see any write beyond
    std::vector<Collision*> contacts(2);
    int bodyCount = -1;
    int contactCount = -1;
    world->CreatePropagationLists(*pBelow->m_pCollisionGroup, bodies.data(), bodyCount, 3, contacts.data(),
                                  contactCount, 2);
    EXPECT_EQ(3, bodyCount);
    EXPECT_EQ(2, contactCount);
    EXPECT_NE(nullptr, bodies[0]);
    EXPECT_EQ(nullptr, bodies[1]);
    EXPECT_NE(nullptr, contacts[0]);
    EXPECT_EQ(nullptr, contacts[1]);
}

// Free bodies touching nothing that holds them give no layer: one null in each list.
TEST(PropagationLists, AGroupInTheAirHasNoLayers)
{
    TestWorld world;
    ASSERT_NE(nullptr, world.Get());
    DynamicObject* pA = world.AddSphere(Vec3(0, 1, 0), true);
    DynamicObject* pB = world.AddSphere(Vec3(0, 0, 0), true);
    Touch(*world, *pA, *pB, Vec3(0, 0.5f, 0), KQ::k_v3UnitY);
    EndFinding(*world);
    const Lists lists = BuildLists(*world, *pA->m_pCollisionGroup);
    EXPECT_EQ((std::vector<DynamicObject*>{ nullptr }), lists.bodies);
    EXPECT_EQ((std::vector<Collision*>{ nullptr }), lists.contacts);
}

// Random contact graphs of free and resting bodies. Reference: a breadth-first search from the resting bodies gives
// each free body its distance d; layer k holds the bodies at distance k, and a contact belongs to the layer of the
// farther of its free bodies. Bodies no resting body reaches, and their contacts, are in no layer.
TEST(PropagationLists, LayersAreTheDistancesFromTheFixedBodies)
{
    std::mt19937 rng(22);
    int layered = 0;
    int unreached = 0;
    for (int trial = 0; trial < 40; ++trial)
    {
        SCOPED_TRACE(trial);
        KQTest::WorldLimits limits;
        limits.nMaxNumCollisions = 256;
        TestWorld world(KQ::Physics::SPACIAL_DIVISION_TYPE_OCTREE, limits);
        ASSERT_NE(nullptr, world.Get());
        const int numFree = 3 + static_cast<int>(rng() % 8);
        const int numFixed = 1 + static_cast<int>(rng() % 2);
        std::vector<DynamicObject*> bodies;
        for (int i = 0; i < numFree + numFixed; ++i)
            bodies.push_back(world.AddSphere(Vec3(static_cast<float>(i), 0, 0), i < numFree));
        std::set<std::pair<int, int>> edges;
        const int numEdges = numFree + static_cast<int>(rng() % 6);
        for (int e = 0; e < numEdges; ++e)
        {
            const int a = static_cast<int>(rng() % numFree);
            const int b = static_cast<int>(rng() % (numFree + numFixed));
            if (a == b || edges.count({ a, b }) || edges.count({ b, a }))
                continue;
            edges.insert({ a, b });
            Touch(*world, *bodies[a], *bodies[b], Vec3(), KQ::k_v3UnitY);
        }
        EndFinding(*world);
        // Reference distances.
        std::map<DynamicObject*, int> distance;
        std::vector<DynamicObject*> frontier(bodies.begin() + numFree, bodies.end());
        for (int d = 1; !frontier.empty(); ++d)
        {
            std::vector<DynamicObject*> next;
            for (const auto& edge : edges)
            {
                for (int side = 0; side < 2; ++side)
                {
                    DynamicObject* pFrom = bodies[side ? edge.second : edge.first];
                    DynamicObject* pTo = bodies[side ? edge.first : edge.second];
                    const bool fromReached = std::find(frontier.begin(), frontier.end(), pFrom) != frontier.end();
                    const int to = static_cast<int>(std::find(bodies.begin(), bodies.end(), pTo) - bodies.begin());
                    if (fromReached && to < numFree && !distance.count(pTo))
                    {
                        distance[pTo] = d;
                        next.push_back(pTo);
                    }
                }
            }
            frontier = next;
        }
        for (CollisionGroup* pGroup : KQTest::ActiveGroups(*world))
        {
            const Lists lists = BuildLists(*world, *pGroup);
            const auto bodyLayers = Layers(lists.bodies);
            const auto contactLayers = Layers(lists.contacts);
            ASSERT_EQ(bodyLayers.size(), contactLayers.size());
            ASSERT_EQ(lists.bodies.back(), nullptr);
            for (size_t k = 0; k < bodyLayers.size(); ++k)
            {
                for (DynamicObject* pBody : bodyLayers[k])
                {
                    ASSERT_TRUE(distance.count(pBody));
                    EXPECT_EQ(static_cast<int>(k) + 1, distance[pBody]);
                    ++layered;
                }
                for (Collision* pContact : contactLayers[k])
                {
                    const int dA = distance.count(pContact->pObjectA) ? distance[pContact->pObjectA] : 0;
                    const int dB = distance.count(pContact->pObjectB) ? distance[pContact->pObjectB] : 0;
                    EXPECT_EQ(static_cast<int>(k) + 1, std::max(dA, dB));
                }
            }
            // Every member at a distance is layered once; every contact of the group reached is listed once.
            std::multiset<DynamicObject*> listedBodies(lists.bodies.begin(), lists.bodies.end());
            for (const CollisionGroup::MemberNode* pNode = pGroup->m_pObjectList; pNode; pNode = pNode->m_pNext)
            {
                const size_t expected = distance.count(pNode->m_data) ? 1 : 0;
                EXPECT_EQ(expected, listedBodies.count(pNode->m_data));
                unreached += expected ? 0 : 1;
            }
            std::multiset<Collision*> listedContacts(lists.contacts.begin(), lists.contacts.end());
            for (const KQ::DynamicObjectPairRecord* pPair = pGroup->m_pPairList; pPair; pPair = pPair->m_pNext)
            {
                Collision* pContact = &pPair->m_data.m_pCollisionList->m_data;
                const bool reached = distance.count(pContact->pObjectA) || distance.count(pContact->pObjectB);
                EXPECT_EQ(reached ? 1u : 0u, listedContacts.count(pContact));
            }
        }
    }
    EXPECT_GT(layered, 100);
    EXPECT_GT(unreached, 5);
}

// Three bodies in a row on the ground, the outer one closing on the middle one: once the first layer is frozen,
// the contact of the second layer moves only its outer body, by 0.4 of the approach.
TEST(LayeredImpulses, AFrozenLayerIsNotPushedBackByLaterLayers)
{
    TestWorld world;
    ASSERT_NE(nullptr, world.Get());
    DynamicObject* pGround = world.AddSphere(Vec3(0, 0, 0), false);
    DynamicObject* p1 = world.AddSphere(Vec3(0, 1, 0), true);
    DynamicObject* p2 = world.AddSphere(Vec3(0, 2, 0), true);
    p2->m_v3LinearVelocity = Vec3(0, -1.0f, 0);
    Touch(*world, *p1, *pGround, Vec3(0, 0.5f, 0), KQ::k_v3UnitY);
    Touch(*world, *p2, *p1, Vec3(0, 1.5f, 0), KQ::k_v3UnitY);
    EndFinding(*world);
    CollisionGroup& group = *p1->m_pCollisionGroup;
    LayerArrays lists;
    lists.Build(*world, group);
    world->PropagateLayeredImpulses(group, lists.bodies, lists.nBodies, lists.contacts, lists.nContacts);
    EXPECT_TRUE(KQTest::Vec3Near(Vec3(), p1->m_v3LinearVelocity, 0.0f));
    EXPECT_TRUE(KQTest::Vec3Near(Vec3(), p1->m_v3AngularVelocity, 0.0f));
    EXPECT_NEAR(-0.6f, p2->m_v3LinearVelocity.y, 1.0e-6f);
    EXPECT_TRUE(p1->m_nFlags & DynamicObject::DYNAMIC_OBJECT_FLAG_LAYER_FROZEN);
    EXPECT_TRUE(p2->m_nFlags & DynamicObject::DYNAMIC_OBJECT_FLAG_LAYER_FROZEN);
}

// A stack of two on the ground, the upper contact a joint row of two points; the kernels only record.
class LayerSweeps : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(nullptr, m_world.Get());
        DynamicObject* pGround = m_world.AddSphere(Vec3(0, 0, 0), false);
        m_p1 = m_world.AddSphere(Vec3(0, 1, 0), true);
        m_p2 = m_world.AddSphere(Vec3(0, 2, 0), true);
        m_c1 = Touch(*m_world, *m_p1, *pGround, Vec3(0, 0.5f, 0), KQ::k_v3UnitY);
        m_c2 = KQTest::StoreContact(*m_world, *m_p2->GetPair(*m_p1, true), Vec3(0, 1.5f, 0), KQ::k_v3UnitY,
                                    KQ::COLLISION_FLAG_JOINT | KQ::COLLISION_FLAG_BILATERAL, { Vec3(0.1f, 1.5f, 0) });
        EndFinding(*m_world);
        m_pGroup = m_p1->m_pCollisionGroup;
        m_lists.Build(*m_world, *m_pGroup);
        KQTest::KernelRecorder::Install(*m_world);
    }
    void TearDown() override { g_calls.clear(); }

    std::vector<Collision*> Points() const
    {
        std::vector<Collision*> points;
        for (const KernelCall& call : g_calls)
            points.push_back(call.pPoint);
        return points;
    }

    TestWorld m_world;
    DynamicObject* m_p1 = nullptr;
    DynamicObject* m_p2 = nullptr;
    Collision* m_c1 = nullptr;
    Collision* m_c2 = nullptr;
    CollisionGroup* m_pGroup = nullptr;
    LayerArrays m_lists;
};

// Backward, backward, forward, forward; a joint row four times over its points, a contact once.
TEST_F(LayerSweeps, ThePlainSweepsRunBackTwiceThenForwardTwice)
{
    ASSERT_EQ((std::vector<Collision*>{ m_c1, nullptr, m_c2, nullptr, nullptr }),
              std::vector<Collision*>(m_lists.contacts, m_lists.contacts + m_lists.nContacts));
    m_world->PropagateCollisionsUsingPropagationList(m_lists.bodies, m_lists.nBodies, m_lists.contacts, m_lists.nContacts);
    Collision* j0 = m_c2;
    Collision* j1 = m_c2->pNext;
    std::vector<Collision*> joint;
    for (int i = 0; i < 4; ++i)
    {
        joint.push_back(j0);
        joint.push_back(j1);
    }
    std::vector<Collision*> expected;
    for (int sweep = 0; sweep < 2; ++sweep)
    {
        expected.insert(expected.end(), joint.begin(), joint.end());
        expected.push_back(m_c1);
    }
    for (int sweep = 0; sweep < 2; ++sweep)
    {
        expected.push_back(m_c1);
        expected.insert(expected.end(), joint.begin(), joint.end());
    }
    EXPECT_EQ(expected, Points());
    for (const KernelCall& call : g_calls)
        EXPECT_EQ(1.0f, call.fAngularScale);
}

// One forward sweep of the propagated kernel at scales 0.4 and 1; a contact between two frozen bodies is passed
// over.
TEST_F(LayerSweeps, TheLayeredSweepFreezesEachLayerAfterItsContacts)
{
    m_world->PropagateLayeredImpulses(*m_pGroup, m_lists.bodies, m_lists.nBodies, m_lists.contacts, m_lists.nContacts);
    std::vector<Collision*> expected = { m_c1 };
    for (int i = 0; i < 4; ++i)
    {
        expected.push_back(m_c2);
        expected.push_back(m_c2->pNext);
    }
    EXPECT_EQ(expected, Points());
    for (const KernelCall& call : g_calls)
    {
        EXPECT_EQ(0.4f, call.fNormalScale);
        EXPECT_EQ(1.0f, call.fFrictionScale);
    }
    EXPECT_TRUE(m_p1->m_nFlags & DynamicObject::DYNAMIC_OBJECT_FLAG_LAYER_FROZEN);
    EXPECT_TRUE(m_p2->m_nFlags & DynamicObject::DYNAMIC_OBJECT_FLAG_LAYER_FROZEN);
    g_calls.clear();
    m_world->PropagateLayeredImpulses(*m_pGroup, m_lists.bodies, m_lists.nBodies, m_lists.contacts, m_lists.nContacts);
    EXPECT_EQ((std::vector<Collision*>{ m_c1 }), Points());     // the ground is never frozen
}

// After the solve: each layer swept twice; a joint row four times at the angular shares 0.665, 0.5, 0.335, 0.17.
TEST_F(LayerSweeps, AfterTheSolveAJointRowIsWorkedAtFallingAngularShares)
{
    m_world->PropagateLayeredImpulsesAfterSolve(*m_pGroup, m_lists.bodies, m_lists.nBodies, m_lists.contacts, m_lists.nContacts);
    const float shares[4] = { 0.665f, 0.5f, 0.335f, 0.17f };
    ASSERT_EQ(16u, g_calls.size());      // the plain ground contact takes nothing
    for (size_t i = 0; i < g_calls.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ((i % 2) ? m_c2->pNext : m_c2, g_calls[i].pPoint);
        EXPECT_NEAR(shares[(i / 2) % 4], g_calls[i].fAngularScale, 1.0e-6f);
        EXPECT_EQ(1.0f, g_calls[i].fNormalScale);
        EXPECT_EQ(0.0f, g_calls[i].fFrictionScale);
    }
    EXPECT_EQ(1.0f, KQ::g_fAngularImpulseScale);
}

// After the second pass's solve only joint, joint-limit and rigid-friction contacts are treated again; a plain
// contact is left alone, and the angular scale is 1.0 afterwards.
TEST(LayeredImpulses, AfterTheSolveOnlyJointAndRigidFrictionRowsAreTreated)
{
    struct RowCase { const char* pName; unsigned int nFlags; bool bTreated; };
    const RowCase cases[] =
    {
        { "plain contact", 0, false },
        { "joint row", KQ::COLLISION_FLAG_JOINT | KQ::COLLISION_FLAG_BILATERAL, true },
        { "joint limit", KQ::COLLISION_FLAG_JOINT_LIMIT, true },
        { "rigid friction", KQ::COLLISION_FLAG_RIGID_FRICTION, true },
    };
    for (const RowCase& c : cases)
    {
        SCOPED_TRACE(c.pName);
        TestWorld world;
        ASSERT_NE(nullptr, world.Get());
        DynamicObject* pGround = world.AddSphere(Vec3(0, 0, 0), false);
        DynamicObject* pA = world.AddSphere(Vec3(0, 1, 0), true);
        pA->m_v3LinearVelocity = Vec3(0, -1.0f, 0);
        Touch(*world, *pA, *pGround, Vec3(0, 0.5f, 0), KQ::k_v3UnitY, c.nFlags);
        EndFinding(*world);
        CollisionGroup& group = *pA->m_pCollisionGroup;
        LayerArrays lists;
        lists.Build(*world, group);
        world->PropagateLayeredImpulsesAfterSolve(group, lists.bodies, lists.nBodies, lists.contacts, lists.nContacts);
        EXPECT_EQ(c.bTreated, pA->m_v3LinearVelocity.y > -1.0f);
        EXPECT_EQ(1.0f, KQ::g_fAngularImpulseScale);
    }
}
} // namespace
