// The solver's limits and memory: groups larger than a fixed scratch of 1024 floats, maximal groups at the
// default limits, one arena per solver, limits too large to allocate, allocation failure, load calls that the
// limits or the calling order refuse, and input that is not finite.
#include "support/KQTest.h"
#include "dynamics/SolverReference.h"
#include "kq/maths/MemoryMgr.h"
#include <gtest/gtest.h>
#include <limits.h>

using namespace SolverTest;

namespace
{
const unsigned k_nBilateral = KQ::PhysicsSolver::SOLVER_FLAG_BILATERAL;
const unsigned k_nJoint = KQ::PhysicsSolver::SOLVER_FLAG_BILATERAL | KQ::PhysicsSolver::SOLVER_FLAG_TREE_CANDIDATE;

// A chain with three-row sockets as tree candidates and a ground contact under every contactEvery-th body, each
// pressed hard (b = -2) so that, for these chains, every contact is active and the reference is one linear solve.
Problem PressedChain(std::mt19937& rng, int bodies, int contactEvery)
{
    std::vector<int> contacts;
    for (int b = 0; b < bodies; b += contactEvery)
        contacts.push_back(b);
    Problem p = Chain(rng, bodies, k_nJoint, contacts);
    for (Constraint& c : p.constraints)
    {
        if (c.nFlags == 0)
            c.rows[0].fVelocity = -2.0f;
    }
    return p;
}

// The impulses of every row when all rows are active, in double.
std::vector<double> AllActive(const Problem& p)
{
    const System s = Assemble(p);
    std::vector<int> rows(s.n);
    for (int i = 0; i < s.n; ++i)
        rows[i] = i;
    std::vector<double> f;
    EXPECT_TRUE(SolveSubset(s, rows, f));
    return f;
}

void ExpectSolvesLike(KQ::PhysicsSolver& solver, const Problem& p, const std::vector<double>& reference,
                      double tolerance)
{
    Load(solver, p);
    ASSERT_TRUE(solver.Solve());
    const std::vector<double> f = Impulses(solver, p);
    EXPECT_LE(MaxDifference(f, reference), tolerance * Largest(reference));
}

// A small group that any solver of at least 4 rows and 2 bodies takes.
Problem SmallGroup()
{
    Problem p;
    p.bodies = { UnitBody(), UnitBody() };
    p.constraints.push_back(Constraint{ 0, 1, 0u, { PointRow(KQ::k_v3UnitY, KQ::k_v3Zero, KQ::k_v3Zero,
                                                             &KQ::k_v3UnitX, -1.0f) } });
    return p;
}
} // namespace

// 300 bodies: 897 tree rows plus 6 per body make vectors of 2697 floats, and 60 contacts read responses of that
// length. A fixed stack scratch of 1024 floats would be overrun; the solver sizes it from its limits.
TEST(PhysicsSolverLimits, GroupsBeyondAThousandFloatsOfTreeSolve)
{
    std::mt19937 rng(41);
    const Problem p = PressedChain(rng, 300, 5);
    ASSERT_EQ(897 + 60, p.RowCount());
    KQ::PhysicsSolver solver;
    solver.Initialise(1000, 300);
    ExpectSolvesLike(solver, p, AllActive(p), 1e-3);
}

// At the default limits (128 rows, 129 bodies) the largest groups fit: the longest tree (128 one-row joints over
// 129 bodies, 902 floats of tree vectors), 128 contact rows, and 21 six-row tree edges (welded pairs), which take
// the most arena.
TEST(PhysicsSolverLimits, MaximalGroupsFitTheDefaultLimits)
{
    std::mt19937 rng(42);
    KQ::PhysicsSolver solver;
    solver.Initialise(128, 129);

    Problem tree;
    for (int b = 0; b < 129; ++b)
        tree.bodies.push_back(RandomBody(rng));
    for (int b = 0; b + 1 < 129; ++b)
    {
        const KQ::Vec3 cA(static_cast<float>(b), 0, 0);
        const KQ::Vec3 cB(static_cast<float>(b + 1), 0, 0);
        tree.constraints.push_back(Constraint{
            b, b + 1, k_nJoint,
            { PointRow(RandomUnit(rng), (cA + cB) * 0.5f, cA, &cB, Uniform(rng, -1.0f, 1.0f)) } });
    }
    ExpectSolvesLike(solver, tree, AllActive(tree), 1e-3);

    Problem contacts;
    for (int b = 0; b < 129; ++b)
        contacts.bodies.push_back(RandomBody(rng));
    for (int r = 0; r < 128; ++r)
    {
        // Each body pressed onto the ground under its centre, straight down: every contact active.
        contacts.constraints.push_back(Constraint{
            r, -1, 0u, { PointRow(KQ::k_v3UnitY, KQ::Vec3(0, -0.5f, 0), KQ::k_v3Zero, nullptr, -1.0f) } });
    }
    ExpectSolvesLike(solver, contacts, AllActive(contacts), 1e-4);

    Problem sixRows;
    for (int b = 0; b < 129; ++b)
        sixRows.bodies.push_back(RandomBody(rng));
    for (int j = 0; j < 21; ++j)                        // 126 rows
    {
        Constraint joint{ 2 * j, 2 * j + 1, k_nJoint, {} };
        const KQ::Vec3 cA(0, 0, 0);
        const KQ::Vec3 cB(1, 0, 0);
        const KQ::Vec3 axes[3] = { KQ::k_v3UnitX, KQ::k_v3UnitY, KQ::k_v3UnitZ };
        for (int r = 0; r < 6; ++r)
        {
            // Three rows at the midpoint and three a little off it: the six rows hold every relative motion.
            const KQ::Vec3 point = (cA + cB) * 0.5f + (r < 3 ? KQ::k_v3Zero : axes[(r + 1) % 3] * 0.5f);
            joint.rows.push_back(PointRow(axes[r % 3], point, cA, &cB, Uniform(rng, -1.0f, 1.0f)));
        }
        sixRows.constraints.push_back(joint);
    }
    ExpectSolvesLike(solver, sixRows, AllActive(sixRows), 1e-3);
}

// Each solver has its own arena: finalising one leaves another solving, and a solver initialised again with
// larger limits takes groups of the new size.
TEST(PhysicsSolverLimits, EachSolverOwnsItsBlocks)
{
    std::mt19937 rng(43);
    const Problem small = PressedChain(rng, 4, 2);
    const Problem large = PressedChain(rng, 40, 4);
    KQ::PhysicsSolver first;
    KQ::PhysicsSolver second;
    first.Initialise(16, 4);
    second.Initialise(16, 4);
    first.Finalise();
    ExpectSolvesLike(second, small, AllActive(small), 1e-4);
    Load(first, small);
    EXPECT_FALSE(first.Solve());

    Load(second, large);
    EXPECT_FALSE(second.Solve());                       // beyond its limits: refused
    second.Initialise(large.RowCount(), 40);
    ExpectSolvesLike(second, large, AllActive(large), 1e-3);
    ExpectSolvesLike(second, small, AllActive(small), 1e-4);
}

// Limits whose blocks cannot be one allocation of the memory manager are refused before anything is allocated
// (sizes are computed in 64 bits); negative limits likewise. Every group then fails.
TEST(PhysicsSolverLimits, LimitsTooLargeForOneBlockAreRefusedWithoutAllocating)
{
    const int limits[][2] = { { INT_MAX, INT_MAX }, { 40000, 1 }, { 1, INT_MAX / 6 }, { 1, 100000000 }, { -1, 4 },
                              { 4, -1 } };
    for (const auto& limit : limits)
    {
        SCOPED_TRACE(limit[0]);
        SCOPED_TRACE(limit[1]);
        KQ::PhysicsSolver solver;
        const int before = KQTest::GetAllocCount();
        const int failedBefore = KQTest::GetFailedAllocCount();
        solver.Initialise(limit[0], limit[1]);
        EXPECT_EQ(before, KQTest::GetAllocCount());
        EXPECT_EQ(failedBefore, KQTest::GetFailedAllocCount());
        Load(solver, SmallGroup());
        EXPECT_FALSE(solver.Solve());
        EXPECT_EQ(0.0f, solver.GetImpulse(0, 0));
    }
}

// Whichever allocation fails, the solver holds nothing and fails every group; once memory is back, Initialise
// makes it whole.
TEST(PhysicsSolverLimits, AllocationFailureFailsEveryGroup)
{
    const Problem p = SmallGroup();
    int successes = 0;
    for (;; ++successes)
    {
        SCOPED_TRACE(successes);
        KQ::PhysicsSolver solver;
        const int outstanding = KQ::MemoryMgr::GetNumAllocationsUnFreed();
        const int failedBefore = KQTest::GetFailedAllocCount();
        KQTest::FailAllocationsAfter(successes);
        solver.Initialise(8, 4);
        KQTest::StopFailingAllocations();
        const int failed = KQTest::GetFailedAllocCount() - failedBefore;
        Load(solver, p);
        if (failed == 0)
        {
            EXPECT_TRUE(solver.Solve());
            break;
        }
        EXPECT_EQ(1, failed);                           // the first failure ends the attempt
        EXPECT_FALSE(solver.Solve());
        EXPECT_EQ(outstanding + 1, KQ::MemoryMgr::GetNumAllocationsUnFreed());   // only the refused call counts
        KQ::MemoryMgr::Free(nullptr);                   // square the count for the leak check
        solver.Initialise(8, 4);
        Load(solver, p);
        EXPECT_TRUE(solver.Solve());
    }
    EXPECT_GE(successes, 4);                            // the solver's block, its three parts and theirs
}

// Calls the limits or the calling order cannot take make that group fail; the next group is unaffected.
struct RefusalCase
{
    const char* pName;
    void (*pLoad)(KQ::PhysicsSolver& solver);
};

void AddTwoBodies(KQ::PhysicsSolver& solver)
{
    solver.Clear();
    solver.AddObject(1.0f, KQ::k_m33Identity);
    solver.AddObject(1.0f, KQ::k_m33Identity);
}

void AddContact(KQ::PhysicsSolver& solver)
{
    const int c = solver.AddConstraint(1, 0, 1, 0);
    solver.SetJacobianRow(c, 0, KQ::k_v3UnitY, KQ::k_v3Zero, -KQ::k_v3UnitY, KQ::k_v3Zero);
}

void BuildWithVelocity(KQ::PhysicsSolver& solver)
{
    solver.Build();
    solver.SetVelocity(0, 0, -1.0f);
}

const RefusalCase k_refusalCases[] = {
    { "a body beyond the body limit",
      [](KQ::PhysicsSolver& s) { AddTwoBodies(s); for (int i = 0; i < 3; ++i) s.AddObject(1.0f, KQ::k_m33Identity);
                                 AddContact(s); BuildWithVelocity(s); } },
    { "rows beyond the row limit",
      [](KQ::PhysicsSolver& s) { AddTwoBodies(s); AddContact(s); EXPECT_EQ(-1, s.AddConstraint(8, 0, 1, 0));
                                 BuildWithVelocity(s); } },
    { "a ninth one-row constraint",
      [](KQ::PhysicsSolver& s) { AddTwoBodies(s); for (int i = 0; i < 9; ++i) AddContact(s); BuildWithVelocity(s); } },
    { "a body index not added",
      [](KQ::PhysicsSolver& s) { AddTwoBodies(s); AddContact(s); EXPECT_EQ(-1, s.AddConstraint(1, 2, -1, 0));
                                 BuildWithVelocity(s); } },
    { "body B -2",
      [](KQ::PhysicsSolver& s) { AddTwoBodies(s); AddContact(s); EXPECT_EQ(-1, s.AddConstraint(1, 0, -2, 0));
                                 BuildWithVelocity(s); } },
    { "both bodies the same",
      [](KQ::PhysicsSolver& s) { AddTwoBodies(s); AddContact(s); EXPECT_EQ(-1, s.AddConstraint(3, 1, 1, k_nJoint));
                                 BuildWithVelocity(s); } },
    { "a constraint of no rows",
      [](KQ::PhysicsSolver& s) { AddTwoBodies(s); AddContact(s); EXPECT_EQ(-1, s.AddConstraint(0, 0, 1, 0));
                                 BuildWithVelocity(s); } },
    { "a row beyond the constraint's rows",
      [](KQ::PhysicsSolver& s) { AddTwoBodies(s); AddContact(s);
                                 s.SetJacobianRow(0, 1, KQ::k_v3UnitY, KQ::k_v3Zero); BuildWithVelocity(s); } },
    { "a constraint index not added",
      [](KQ::PhysicsSolver& s) { AddTwoBodies(s); AddContact(s);
                                 s.SetJacobianRow(1, 0, KQ::k_v3UnitY, KQ::k_v3Zero); BuildWithVelocity(s); } },
    { "body B's part of a row without body B",
      [](KQ::PhysicsSolver& s) { AddTwoBodies(s); AddContact(s); const int c = s.AddConstraint(1, 0, -1, 0);
                                 s.SetJacobianRow(c, 0, KQ::k_v3UnitY, KQ::k_v3Zero, KQ::k_v3UnitY, KQ::k_v3Zero);
                                 BuildWithVelocity(s); } },
    { "a body after Build",
      [](KQ::PhysicsSolver& s) { AddTwoBodies(s); AddContact(s); s.Build(); s.AddObject(1.0f, KQ::k_m33Identity);
                                 s.SetVelocity(0, 0, -1.0f); } },
    { "a constraint after Build",
      [](KQ::PhysicsSolver& s) { AddTwoBodies(s); AddContact(s); s.Build(); AddContact(s);
                                 s.SetVelocity(0, 0, -1.0f); } },
    { "Build twice",
      [](KQ::PhysicsSolver& s) { AddTwoBodies(s); AddContact(s); s.Build(); BuildWithVelocity(s); } },
    { "Solve twice",
      [](KQ::PhysicsSolver& s) { AddTwoBodies(s); AddContact(s); BuildWithVelocity(s); EXPECT_TRUE(s.Solve()); } },
    { "Solve before Build",
      [](KQ::PhysicsSolver& s) { AddTwoBodies(s); AddContact(s); } },
    { "a speed that is not a number",
      [](KQ::PhysicsSolver& s) { AddTwoBodies(s); AddContact(s); s.Build(); s.SetVelocity(0, 0, NAN); } },
    { "an inverse inertia that is not positive definite",
      [](KQ::PhysicsSolver& s) { s.Clear(); s.AddObject(1.0f, KQ::Mat33()); s.AddObject(1.0f, KQ::k_m33Identity);
                                 const int c = s.AddConstraint(1, 0, 1, 0);
                                 s.SetJacobianRow(c, 0, KQ::k_v3UnitY, KQ::k_v3UnitX, -KQ::k_v3UnitY, KQ::k_v3Zero);
                                 BuildWithVelocity(s); } },
    { "a tree edge's speed that is not a number",
      [](KQ::PhysicsSolver& s) { AddTwoBodies(s); const int c = s.AddConstraint(1, 0, 1, k_nJoint);
                                 s.SetJacobianRow(c, 0, KQ::k_v3UnitY, KQ::k_v3Zero, -KQ::k_v3UnitY, KQ::k_v3Zero);
                                 s.Build(); s.SetVelocity(c, 0, NAN); } },
};

TEST(PhysicsSolverLimits, RefusedCallsFailTheirGroupOnly)
{
    KQ::PhysicsSolver solver;
    solver.Initialise(8, 4);
    const Problem good = SmallGroup();
    const float expected = static_cast<float>(AllActive(good)[0]);
    for (const RefusalCase& c : k_refusalCases)
    {
        SCOPED_TRACE(c.pName);
        c.pLoad(solver);
        EXPECT_FALSE(solver.Solve());
        EXPECT_EQ(0.0f, solver.GetImpulse(0, 0));
        Load(solver, good);
        ASSERT_TRUE(solver.Solve());
        EXPECT_NEAR(expected, solver.GetImpulse(0, 0), 1e-6f);
    }
}

// After Build, speeds and impulses of rows the group does not hold are ignored and read as 0; flags other than
// bilateral and tree candidate change nothing.
TEST(PhysicsSolverLimits, RowsOutsideTheGroupAndForeignFlagsAreIgnored)
{
    KQ::PhysicsSolver solver;
    solver.Initialise(8, 4);
    Problem p = SmallGroup();
    const float expected = static_cast<float>(AllActive(p)[0]);
    Load(solver, p);
    const int outside[][2] = { { -1, 0 }, { 1, 0 }, { 0, 1 }, { 0, -1 }, { INT_MAX, INT_MAX } };
    for (const auto& at : outside)
        solver.SetVelocity(at[0], at[1], 100.0f);
    ASSERT_TRUE(solver.Solve());
    EXPECT_NEAR(expected, solver.GetImpulse(0, 0), 1e-6f);
    for (const auto& at : outside)
        EXPECT_EQ(0.0f, solver.GetImpulse(at[0], at[1]));

    for (unsigned foreign : { 0x2u, 0x8u, 0x10u, 0xFFFFFFE2u })
    {
        SCOPED_TRACE(foreign);
        p.constraints[0].nFlags = foreign;
        Load(solver, p);
        ASSERT_TRUE(solver.Solve());
        EXPECT_NEAR(expected, solver.GetImpulse(0, 0), 1e-6f);
    }
}
