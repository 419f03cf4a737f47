// Random sequences of everything the world and the bodies ask of the manager, in small pools that run dry, with
// the manager's invariants checked after every operation and everything given back at the end.
#include "kq/dynamics/CollisionGroupMgr.h"
#include "dynamics/PairWorld.h"
#include <gtest/gtest.h>
#include <random>

namespace
{
using KQ::CollisionGroup;
using KQ::DynamicObject;
using KQ::DynamicObjectPair;
using KQ::Vec3;
using KQTest::PairWorld;

// Drives one PairWorld through weighted random steps, all drawn from one seeded generator. Step
// picks an operation and the helpers pick its bodies and pairs. A draw that finds nothing to act
// on leaves the manager alone but still returns the operation's name. Nothing is checked here: the
// caller runs CheckManager after each step.
class RandomOperations
{
public:
    RandomOperations(PairWorld& world, unsigned seed) : m_world(world), m_rng(seed)
    {
        m_world.AddMeshBody();
        // About 31 of these 39 bodies hold a node (39 x 0.8); the rest start at rest. Chance can
        // be used here because m_rng is initialised before the constructor's body runs.
        for (int i = 0; i < 39; ++i)
            m_world.AddBody(Chance(0.8f));
    }

    // One operation; its name, for the trace of a failure.
    const char* Step()
    {
        // Values 0 to 4 make a pair (20%) and 5 to 12 add a contact (32%). The other twelve share
        // what is left, so adding outweighs any single way of giving back and small pools fill up.
        const int choice = Below(25);
        if (choice < 5)
            return MakePair();
        if (choice < 13)
            return AddContact();
        switch (choice)
        {
        case 13: return Pop();
        case 14: return Act("requeue", [&](DynamicObjectPair& pair) { m_world.m_mgr.RequeuePair(pair); });
        case 15: return Act("release", [&](DynamicObjectPair& pair) { m_world.m_mgr.ReleasePair(pair); });
        case 16: return Act("free contacts", [&](DynamicObjectPair& pair) { m_world.m_mgr.FreePairCollisions(pair); });
        case 17: return Build();
        case 18: return Clear();
        case 19:
        case 20: return ChangeBody();
        case 21: return BodyCall();
        case 22: return Regroup();
        case 23: return Merge();
        default: return Rare();
        }
    }

private:
    // Gives 0 to n - 1. n must be above zero, or the modulo divides by zero; callers pass a
    // constant or a count known to be positive.
    int Below(int n) { return static_cast<int>(m_rng() % static_cast<unsigned>(n)); }
    bool Chance(float p) { return std::uniform_real_distribution<float>(0.0f, 1.0f)(m_rng) < p; }
    DynamicObject& AnyBody() { return *m_world.m_bodies[Below(static_cast<int>(m_world.m_bodies.size()))]; }

    // A pair of some body, or null when the body has none.
    DynamicObjectPair* AnyPair()
    {
        DynamicObject& body = AnyBody();
        if (body.m_nNumPairs == 0)
            return nullptr;
        KQ::DynamicObjectPairNode* pNode = body.m_pPairList;
        // With three pairs the walk takes 0, 1 or 2 steps. It relies on m_nNumPairs matching the
        // list's length, as a count too high would run off the end. The pair reached may be
        // pending, processed or in a group.
        for (int skip = Below(body.m_nNumPairs); skip > 0; --skip)
            pNode = pNode->m_pNext;
        return pNode->m_pPair;
    }

    template <class Do>
    const char* Act(const char* pName, Do act)
    {
        if (DynamicObjectPair* pPair = AnyPair())
            act(*pPair);
        return pName;
    }

    const char* MakePair()
    {
        DynamicObject& a = AnyBody();
        DynamicObject& b = AnyBody();
        // Both draws can name the same body, which cannot be paired with itself. The result of
        // GetPair is ignored, so an empty pair pool needs no case of its own.
        if (&a != &b)
            a.GetPair(b, true);
        return "make a pair";
    }

    const char* AddContact()
    {
        static const unsigned int s_flags[] = { 0u, 0u, KQ::COLLISION_FLAG_DISCARD, KQ::COLLISION_FLAG_JOINT,
                                                KQ::COLLISION_FLAG_A_IMMOVABLE, KQ::COLLISION_FLAG_B_IMMOVABLE,
                                                KQ::COLLISION_FLAG_ANGULAR_ONLY };
        // Contacts spread over many pairs, each of few points, so that groups can ask for more member nodes than
        // the pool holds.
        DynamicObjectPair* pPair = AnyPair();
        // A pair that already has contacts is passed over four times in five, which leaves the
        // small contact pool for pairs without any.
        if (!pPair || (pPair->m_pCollisionList && Chance(0.8f)))
            return "add a contact";
        const Vec3 position(Signed(), Signed(), Signed());
        Vec3 normal(Signed(), Signed(), Signed());
        // Below a length of 0.01 (squared, 1e-4) the direction is replaced, since normalising a
        // vector of almost no length gives no usable normal.
        if (normal.GetMagnitudeSqrd() < 1.0e-4f)
            normal = Vec3(0, 1, 0);
        // Counts the points chained behind the first: none in 70% of the draws, otherwise 0 to 3,
        // so a contact has one to four points.
        const int chained = Chance(0.7f) ? 0 : Below(4);
        KQ::Collision* pContact = m_world.AddContact(*pPair, position, GetNormalised(normal), chained,
                                                     s_flags[Below(7)]);
        // The contact is null when the pool is full. The flags are set on the stored copy, after
        // it has joined the pair.
        if (pContact && Chance(0.3f))
            pContact->nFlags |= KQ::COLLISION_FLAG_STICKING | KQ::COLLISION_FLAG_RIGID_FRICTION;
        return "add a contact";
    }

    float Signed() { return std::uniform_real_distribution<float>(-3.0f, 3.0f)(m_rng); }

    const char* Pop()
    {
        // One to four pops. Popping an empty queue returns null and changes nothing, so the
        // queue's length need not be known.
        for (int n = Below(4) + 1; n > 0; --n)
            m_world.m_mgr.PopPendingPair();
        return "pop";
    }

    const char* Build()
    {
        m_world.EndFinding();
        for (CollisionGroup* pGroup : m_world.Groups())
            pGroup->SortForSolver(false, Below(2));
        return "build";
    }

    const char* Clear()
    {
        // Passes true nine times in ten and false otherwise, so both forms of Clear are run.
        m_world.m_mgr.Clear(!Chance(0.1f));
        return "clear";
    }

    const char* ChangeBody()
    {
        static const unsigned int s_flags[] = { DynamicObject::DYNAMIC_OBJECT_FLAG_REST_CANDIDATE,
                                                DynamicObject::DYNAMIC_OBJECT_FLAG_REST_REQUESTED,
                                                DynamicObject::DYNAMIC_OBJECT_FLAG_GHOST,
                                                DynamicObject::DYNAMIC_OBJECT_FLAG_MOVEMENT_DISABLED,
                                                DynamicObject::DYNAMIC_OBJECT_FLAG_INFINITE_MASS,
                                                DynamicObject::DYNAMIC_OBJECT_FLAG_FORCE_FAST_SOLVER };
        // The flags that keep a body out of groups are set rarely and cleared at once, so that most bodies stay
        // free and groups can outgrow the member nodes.
        DynamicObject& body = AnyBody();
        const int choice = Below(8);
        // Choices 0 and 1 toggle a rest flag. Choices 2 to 5 clear their flag if it is set; if it
        // is clear, they set it only three times in ten. Choice 6 goes through the world to change
        // whether the body moves, and 7 stops it or gives it a velocity along x.
        if (choice < 2)
            body.m_nFlags ^= s_flags[choice];
        else if (choice < 6)
            body.m_nFlags = (body.m_nFlags & s_flags[choice]) || Chance(0.7f) ? body.m_nFlags & ~s_flags[choice]
                                                                               : body.m_nFlags | s_flags[choice];
        else if (choice == 6)
            m_world.SetMoving(body, Chance(0.75f));
        else
            body.m_v3LinearVelocity = Chance(0.5f) ? Vec3() : Vec3(Signed(), 0.0f, 0.0f);
        return "change a body";
    }

    const char* BodyCall()
    {
        DynamicObject& body = AnyBody();
        switch (Below(6))
        {
        case 0: body.InvalidateCollisions(); return "invalidate";
        case 1:
            // Releases on three draws in ten; the name comes back either way, so a trace with it
            // does not prove that pairs were released.
            if (Chance(0.3f))
                body.ReleaseAllPairs();
            return "release all pairs";
        case 2: body.FreeRestingPairCollisions(); return "free resting contacts";
        case 3: body.StampPairedObjects(Below(100)); return "stamp";
        default: body.m_nFlags |= DynamicObject::DYNAMIC_OBJECT_FLAG_REST_CANDIDATE; return "still";
        }
    }

    // As Clear(true) does: only pending pairs are regrouped.
    const char* Regroup()
    {
        DynamicObjectPair* pPair = AnyPair();
        if (pPair && (pPair->m_nFlags & DynamicObjectPair::DYNAMIC_OBJECT_PAIR_FLAG_PENDING))
            m_world.m_mgr.RegroupPair(*pPair);
        return "regroup";
    }

    const char* Merge()
    {
        const std::vector<CollisionGroup*> groups = m_world.Groups();
        if (groups.size() >= 2)
        {
            const int into = Below(static_cast<int>(groups.size()));
            const int from = Below(static_cast<int>(groups.size()));
            // The two indices are drawn independently and can be equal; a group is not merged into
            // itself.
            if (into != from)
                m_world.m_mgr.MergeGroups(groups[into], groups[from]);
        }
        return "merge";
    }

    const char* Rare()
    {
        // Nine draws in ten only look up an existing pair, with false so that none is made. The
        // rest split evenly between setting up with pairs still out and finalising first, about
        // three of each in 1500 steps.
        if (Chance(0.9f))
        {
            if (DynamicObjectPair* pPair = AnyPair())
                pPair->m_pObjectA->GetPair(*pPair->m_pObjectB, false);
            return "find a pair";
        }
        if (Chance(0.5f))
        {
            m_world.Rebuild();
            return "set up again";
        }
        m_world.Finalise();
        m_world.Rebuild();
        return "finalise";
    }

    PairWorld& m_world;
    // The standard fixes this generator's output but not that of the distributions, so a seed
    // repeats a run only with the same standard library.
    std::mt19937 m_rng;
};

TEST(CollisionGroupRandom, EveryOperationKeepsPoolsListsAndReferencesRight)
{
    int grouped = 0;
    int pairsDry = 0;
    int nodesDry = 0;
    int contactsFull = 0;
    for (unsigned seed = 1; seed <= 8; ++seed)
    {
        SCOPED_TRACE(seed);
        KQTest::PairLimits limits;
        limits.nMaxNumCollisions = 10 + static_cast<int>(seed);     // fewer member nodes than moving bodies
        limits.nMaxNumObjectPairs = 12 + static_cast<int>(seed);
        // Low enough for groups from these pools to pass them: 7 contacts or 5 bodies already make
        // a group too large for the matrix solver.
        limits.nSlowSolverMaxNumCollisions = 6;
        limits.nSlowSolverMaxNumObjects = 4;
        PairWorld world(limits);
        RandomOperations operations(world, seed);
        for (int step = 0; step < 1500; ++step)
        {
            const char* pName = operations.Step();
            const ::testing::AssertionResult check = world.CheckManager();
            // Stops at the first broken invariant, so the trace names the step that caused it and
            // not a later one.
            ASSERT_TRUE(check) << "after step " << step << ": " << pName;
            grouped += world.Groups().empty() ? 0 : 1;
            pairsDry += world.FreePairs() == 0 ? 1 : 0;
            nodesDry += world.FreeMemberNodes() == 0 ? 1 : 0;
            contactsFull += world.FreeCollisions() == 0 ? 1 : 0;
        }
        world.Finalise();
        EXPECT_EQ(world.m_mgr.m_pairPool.GetBlockSize(), world.FreePairs());
        for (DynamicObject* pBody : world.m_bodies)
        {
            EXPECT_EQ(0, pBody->m_nNumPairs);
            EXPECT_EQ(nullptr, pBody->m_pCollisionGroup);
            // Each pair holds a reference on both its bodies; the one left is held outside the
            // pairs.
            EXPECT_EQ(1, pBody->m_nRefCount);
        }
    }
    // Enough of the steps ran with groups standing and with each pool dry to mean something.
    EXPECT_GT(grouped, 3000);
    // Each counter rises at most once a step, so these are minimums out of 12000 steps (8 seeds of
    // 1500).
    EXPECT_GT(pairsDry, 300);
    EXPECT_GT(nodesDry, 100);
    EXPECT_GT(contactsFull, 300);
}

// The checker itself catches what it is there for: a broken tail, a lost reference, a miscounted contact.
TEST(CollisionGroupRandom, TheCheckerSeesABrokenTailAReferenceAndACount)
{
    PairWorld world;
    DynamicObject* pA = world.AddBody();
    DynamicObjectPair* pFirst = world.Pair(*pA, *world.AddBody());
    // A second pending pair is needed: with one, head and tail are the same record and the tail
    // set below would still be right.
    world.Pair(*pA, *world.AddBody());
    world.AddContact(*pFirst);
    ASSERT_TRUE(world.CheckManager());
    KQ::DynamicObjectPairRecord* pTail = world.m_mgr.m_pendingPairQueue.m_pTail;
    world.m_mgr.m_pendingPairQueue.m_pTail = world.m_mgr.m_pendingPairQueue.m_pHead;
    EXPECT_FALSE(world.CheckManager());
    // Each fault is undone before the next is made, so every failed check has a single cause.
    world.m_mgr.m_pendingPairQueue.m_pTail = pTail;
    ++pA->m_nRefCount;
    EXPECT_FALSE(world.CheckManager());
    --pA->m_nRefCount;
    ++world.m_mgr.m_nNumCollisionsInUse;
    EXPECT_FALSE(world.CheckManager());
    --world.m_mgr.m_nNumCollisionsInUse;
    // Passes only if all three faults were fully undone.
    EXPECT_TRUE(world.CheckManager());
}
} // namespace
