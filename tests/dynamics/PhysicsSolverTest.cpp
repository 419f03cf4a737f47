// The matrix solver on dense groups: random contact and mixed groups against the brute-force LCP, joint groups
// against Gaussian elimination, the ratio tests of a joint row pulling back, and the pivoting's thresholds.
#include "dynamics/SolverReference.h"
#include <gtest/gtest.h>
#include <float.h>

using namespace SolverTest;

namespace
{
const unsigned k_nBilateral = KQ::PhysicsSolver::SOLVER_FLAG_BILATERAL;
const unsigned k_nDropped = KQ::PhysicsSolver::SOLVER_FLAG_DROPPED;

class PhysicsSolverTest : public ::testing::Test
{
protected:
    void SetUp() override { m_solver.Initialise(32, 8); }

    // Solves and returns the impulses; an empty vector when Solve fails.
    std::vector<double> Solve(const Problem& problem)
    {
        Load(m_solver, problem);
        if (!m_solver.Solve())
            return std::vector<double>();
        return Impulses(m_solver, problem);
    }

    SolverProbe m_solver;
};

// One unit body (inverse mass and inertia the identity), so that A = J J^T for rows of 6 coefficients.
Problem OneUnitBody()
{
    Problem p;
    p.bodies.push_back(UnitBody());
    return p;
}

void AddRow(Problem& p, const KQ::Vec3& linear, const KQ::Vec3& angular, float velocity, unsigned flags)
{
    Row row;
    row.v3LinearA = linear;
    row.v3AngularA = angular;
    row.fVelocity = velocity;
    p.constraints.push_back(Constraint{ 0, -1, flags, { row } });
}
} // namespace

// Contacts only. The pivoting is exact up to its absolute tolerances (a contact counts as done at -0.01; a step
// may pass an unclamped contact that closes slower than 0.1 per unit impulse, or within 0.1 of the driven row's
// step), so the speeds are scaled by 10 and a small share of disagreement is allowed. A solve that would leave a
// contact approaching fails instead, and counts as disagreeing; every answer given must be complementary.
TEST_F(PhysicsSolverTest, RandomContactGroupsMatchTheBruteForceLcp)
{
    std::mt19937 rng(11);
    const double scale = 10.0;
    int trials = 0;
    int agreeing = 0;
    for (int t = 0; t < 1500; ++t)
    {
        const Problem p = RandomGroup(rng, 2 + static_cast<int>(rng() % 3), 2 + static_cast<int>(rng() % 9), 0, 10.0f);
        const System s = Assemble(p);
        std::vector<double> reference;
        if (!MinimumEigenvalueAbove(s, 0.1) || !SolveMixedLcp(s, reference) ||
            !StrictlyComplementary(s, reference, 0.05 * scale))
            continue;
        ++trials;
        const std::vector<double> f = Solve(p);
        if (f.empty())
            continue;
        ASSERT_EQ(static_cast<size_t>(s.n), f.size()) << "trial " << t;
        const std::vector<double> a = Residual(s, f);
        for (int i = 0; i < s.n; ++i)
        {
            EXPECT_GE(f[i], -1e-5 * scale) << "trial " << t << " row " << i;
            EXPECT_GE(a[i], -0.1) << "trial " << t << " row " << i;
            EXPECT_LE(fabs(f[i] * a[i]), 1e-3 * scale * scale) << "trial " << t << " row " << i;
        }
        if (MaxDifference(f, reference) <= 1e-3 * scale)
            ++agreeing;
    }
    EXPECT_GE(trials, 800);
    EXPECT_GE(agreeing, trials * 99 / 100);
}

// Joint rows only, with right-hand sides set so that no row is within 0.5 of its target when its turn comes:
// nothing is dropped and the solve is a plain linear solve.
TEST_F(PhysicsSolverTest, JointGroupsMatchGaussianElimination)
{
    std::mt19937 rng(12);
    int trials = 0;
    for (int t = 0; t < 400; ++t)
    {
        const int rows = 1 + static_cast<int>(rng() % 12);
        Problem p = RandomGroup(rng, 2 + static_cast<int>(rng() % 3), rows, rows, 1.0f);
        if (!MinimumEigenvalueAbove(Assemble(p), 0.1))
            continue;
        SetBilateralTurnResiduals(p, rng, 1.0f, 3.0f);
        const System s = Assemble(p);
        std::vector<double> reference;
        ASSERT_TRUE(Gauss(s.A, Negated(s.b), reference));
        ++trials;
        const std::vector<double> f = Solve(p);
        ASSERT_EQ(static_cast<size_t>(s.n), f.size()) << "trial " << t;
        EXPECT_LE(MaxDifference(f, reference), 1e-4 * Largest(reference)) << "trial " << t;
    }
    EXPECT_GE(trials, 200);
}

// Independent joint rows each reach their target and hold it while the next is driven: a clamped joint row's
// residual is not carried along by the rate it had when it was driven itself (which would take row 0 to 2 here,
// beyond the fail bound of 1, when row 2's turn comes).
TEST_F(PhysicsSolverTest, IndependentJointRowsHoldTheirTargets)
{
    Problem p = OneUnitBody();
    AddRow(p, KQ::k_v3UnitX, KQ::k_v3Zero, -1.0f, k_nBilateral);
    AddRow(p, KQ::k_v3UnitY, KQ::k_v3Zero, -2.0f, k_nBilateral);
    AddRow(p, KQ::k_v3UnitZ, KQ::k_v3Zero, 3.0f, k_nBilateral);
    const std::vector<double> f = Solve(p);
    ASSERT_EQ(3u, f.size());
    EXPECT_NEAR(1.0, f[0], 1e-6);
    EXPECT_NEAR(2.0, f[1], 1e-6);
    EXPECT_NEAR(-3.0, f[2], 1e-6);
}

// Contacts first, joint rows last: a joint row whose residual is positive is driven with a negative step, and the
// ratio tests then have to compare steps by magnitude along it. Trials in which a row is dropped (a joint row
// already within 0.5 of its target when its turn comes) are left out: there the solver departs from the exact
// LCP by design. A solve that fails, rather than leave a row outside its bounds, counts as disagreeing.
TEST_F(PhysicsSolverTest, RandomMixedGroupsMatchTheBruteForceLcp)
{
    std::mt19937 rng(7);
    const double scale = 10.0;
    int trials = 0;
    int dropped = 0;
    int agreeing = 0;
    for (int t = 0; t < 1500; ++t)
    {
        const int rows = 3 + static_cast<int>(rng() % 8);
        const Problem p =
            RandomGroup(rng, 2 + static_cast<int>(rng() % 3), rows, 1 + static_cast<int>(rng() % 3), 10.0f);
        const System s = Assemble(p);
        std::vector<double> reference;
        if (!MinimumEigenvalueAbove(s, 0.1) || !SolveMixedLcp(s, reference) ||
            !StrictlyComplementary(s, reference, 0.05 * scale))
            continue;
        const std::vector<double> f = Solve(p);
        bool anyDropped = false;
        for (int i = 0; i < m_solver.m_nRows; ++i)
            anyDropped = anyDropped || (m_solver.m_rowFlags[i] & k_nDropped) != 0;
        if (anyDropped)
        {
            ++dropped;
            continue;
        }
        ++trials;
        if (f.empty())
            continue;
        ASSERT_EQ(static_cast<size_t>(s.n), f.size()) << "trial " << t;
        const std::vector<double> a = Residual(s, f);
        for (int i = 0; i < s.n; ++i)
        {
            if (!s.bilateral[i])
            {
                EXPECT_GE(f[i], -1e-5 * scale) << "trial " << t << " row " << i;
                EXPECT_GE(a[i], -0.1) << "trial " << t << " row " << i;
            }
            else
            {
                EXPECT_LE(fabs(a[i]), 1.0) << "trial " << t << " row " << i;
            }
        }
        if (MaxDifference(f, reference) <= 1e-3 * scale)
            ++agreeing;
    }
    EXPECT_GE(trials, 700);
    EXPECT_LE(dropped, trials / 10);
    EXPECT_GE(agreeing, trials * 99 / 100);
}

// Two contacts along x and y and a joint row that couples to both, on one unit body, so that A is read off the
// coefficients. The joint row starts with residual 2, so it is driven with a negative step, along which one
// contact's impulse (or residual) reaches 0 after 0.1 and the other's after 1.5: the first must stop the step.
// Taking the last row that qualifies instead leaves a contact pulling with -2.8, or penetrating at -2.8.
struct PullBackCase
{
    const char* pName;
    KQ::Vec3 v3JointLinear;
    float fB0, fB1, fJointB;
    double expected[3];
};

const PullBackCase k_pullBackCases[] = {
    // Both contacts pressed and clamped; the joint releases contact 0 first. Exact: rows 1 and 2 active.
    { "clamped contact released first", { -2.0f, -0.5f, 0.0f }, -0.2f, -0.75f, 2.775f, { 0.0, 0.51, -0.48 } },
    // Both contacts apart; the joint closes contact 0 first. Exact: rows 0 and 2 active.
    { "separated contact closed first", { 2.0f, 0.5f, 0.0f }, 0.2f, 0.75f, 2.0f, { 2.36, 0.0, -1.28 } },
};

TEST_F(PhysicsSolverTest, RatioTestsFollowAJointRowThatPullsBack)
{
    for (const PullBackCase& c : k_pullBackCases)
    {
        SCOPED_TRACE(c.pName);
        Problem p = OneUnitBody();
        AddRow(p, KQ::k_v3UnitX, KQ::k_v3Zero, c.fB0, 0);
        AddRow(p, KQ::k_v3UnitY, KQ::k_v3Zero, c.fB1, 0);
        AddRow(p, c.v3JointLinear, KQ::k_v3UnitX, c.fJointB, k_nBilateral);
        std::vector<double> reference;
        ASSERT_TRUE(SolveMixedLcp(Assemble(p), reference));
        const std::vector<double> f = Solve(p);
        ASSERT_EQ(3u, f.size());
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_NEAR(c.expected[i], reference[i], 1e-6);     // the inputs are floats
            EXPECT_NEAR(c.expected[i], f[i], 1e-5) << "row " << i;
        }
    }
}

// The cases of the pivoting's thresholds on one unit body: rows along x (so A_00 = 1) and the row after.
struct ThresholdCase
{
    const char* pName;
    unsigned nFlags0, nFlags1;
    KQ::Vec3 v3Linear1;
    float fB0, fB1;
    double f0, f1;                      // impulses
    bool bDropped1;                     // row 1 dropped
};

const ThresholdCase k_thresholdCases[] = {
    { "resting contact above -0.01 takes nothing", 0, 0, { 0, 1, 0 }, -1.0f, -0.0099f, 1.0, 0.0, false },
    { "contact at -0.011 is pressed", 0, 0, { 0, 1, 0 }, -1.0f, -0.011f, 1.0, 0.011, false },
    { "second of two identical contacts takes nothing", 0, 0, { 1, 0, 0 }, -1.0f, -1.0f, 1.0, 0.0, false },
    { "second of two identical joint rows is dropped", k_nBilateral, k_nBilateral, { 1, 0, 0 }, -1.0f, -1.0f,
      1.0, 0.0, true },
    { "joint row within 0.5 of its target is dropped", 0, k_nBilateral, { 0, 1, 0 }, -1.0f, 0.5f, 1.0, 0.0, true },
    { "joint row within -0.5 of its target is dropped", 0, k_nBilateral, { 0, 1, 0 }, -1.0f, -0.5f, 1.0, 0.0,
      true },
    { "joint row beyond 0.5 pulls", 0, k_nBilateral, { 0, 1, 0 }, -1.0f, 0.51f, 1.0, -0.51, false },
};

TEST_F(PhysicsSolverTest, ThresholdsDecideWhichRowsTakeImpulses)
{
    for (const ThresholdCase& c : k_thresholdCases)
    {
        SCOPED_TRACE(c.pName);
        Problem p = OneUnitBody();
        AddRow(p, KQ::k_v3UnitX, KQ::k_v3Zero, c.fB0, c.nFlags0);
        AddRow(p, c.v3Linear1, KQ::k_v3Zero, c.fB1, c.nFlags1);
        const std::vector<double> f = Solve(p);
        ASSERT_EQ(2u, f.size());
        EXPECT_NEAR(c.f0, f[0], 1e-6);
        EXPECT_NEAR(c.f1, f[1], 1e-6);
        EXPECT_EQ(c.bDropped1, (m_solver.RowFlags(1, 0) & k_nDropped) != 0);
    }
}

// A contact at rest goes to the unclamped set without a pivot: nothing is factorised.
TEST_F(PhysicsSolverTest, RestingContactIsUnclampedWithoutAPivot)
{
    Problem p = OneUnitBody();
    AddRow(p, KQ::k_v3UnitY, KQ::k_v3Zero, 0.0f, 0);
    ASSERT_EQ(std::vector<double>{ 0.0 }, Solve(p));
    EXPECT_EQ(0, m_solver.m_nClampedCount);
    EXPECT_EQ(1, m_solver.m_nUnclampedCount);
    EXPECT_EQ(0u, m_solver.RowFlags(0, 0) & k_nDropped);
}

// A contact whose own pivot is exactly 0.005 reaches its target, is refused by the factor, and keeps the impulse it
// reached; the next row is solved as usual.
TEST_F(PhysicsSolverTest, RowRefusedByTheFactorKeepsItsImpulse)
{
    // Linear coefficients (x, y) whose float sum of squares, A's diagonal as the solver forms it, is exactly the
    // pivot threshold.
    const float x = 0.05f;
    float y = sqrtf(0.005f - x * x);
    for (int i = 0; i < 2000; ++i)
        y = nextafterf(y, 0.0f);
    for (int i = 0; i < 4000 && x * x + y * y != 0.005f; ++i)
        y = nextafterf(y, 1.0f);
    ASSERT_EQ(0.005f, x * x + y * y);
    Problem p = OneUnitBody();
    AddRow(p, KQ::Vec3(x, y, 0), KQ::k_v3Zero, -0.02f, 0);
    AddRow(p, KQ::k_v3UnitZ, KQ::k_v3Zero, -1.0f, 0);
    const std::vector<double> f = Solve(p);
    ASSERT_EQ(2u, f.size());
    EXPECT_NEAR(0.02 / 0.005, f[0], 1e-4);            // -a / da
    EXPECT_NE(0u, m_solver.RowFlags(0, 0) & k_nDropped);
    EXPECT_NEAR(1.0, f[1], 1e-6);
    EXPECT_EQ(1, m_solver.m_nClampedCount);
}

// ReuseSolution keeps the clamped set of the last Solve: with new speeds it solves that set's rows exactly, even
// when an impulse comes out negative, and leaves the unclamped rows at 0.
TEST_F(PhysicsSolverTest, ReuseSolutionSolvesTheOldClampedSetForNewSpeeds)
{
    Problem p = OneUnitBody();
    AddRow(p, KQ::k_v3UnitX, KQ::k_v3Zero, -1.0f, 0);
    AddRow(p, KQ::Vec3(0.5f, 1, 0), KQ::k_v3Zero, -2.0f, 0);
    AddRow(p, KQ::k_v3UnitZ, KQ::k_v3Zero, 1.0f, 0);
    const std::vector<double> f = Solve(p);
    ASSERT_EQ(3u, f.size());
    ASSERT_EQ(2, m_solver.m_nClampedCount);         // A = [1 0.5; 0.5 1.25] on rows 0 and 1: f = (0.25, 1.5)
    EXPECT_NEAR(0.25, f[0], 1e-6);
    EXPECT_NEAR(1.5, f[1], 1e-6);
    const float newB[3] = { 2.0f, -1.0f, -5.0f };
    for (int r = 0; r < 3; ++r)
        m_solver.SetVelocity(r, 0, newB[r]);
    m_solver.ReuseSolution();
    // Rows 0 and 1: A f = -(2, -1) gives f = (-3, 2); row 2 stays unclamped, however hard it is pressed now.
    EXPECT_NEAR(-3.0, m_solver.GetImpulse(0, 0), 1e-5);
    EXPECT_NEAR(2.0, m_solver.GetImpulse(1, 0), 1e-5);
    EXPECT_EQ(0.0f, m_solver.GetImpulse(2, 0));
}

// The fail bounds of the clamped rows, checked when the next row's turn comes: a contact's residual below -0.1 or
// impulse below -2, a joint row's residual beyond 1 in magnitude. The clamped row's state is set by hand.
class DriveProbe : public SolverProbe
{
public:
    using KQ::PhysicsSolver::DriveRow;
    using KQ::PhysicsSolver::m_a;
    using KQ::PhysicsSolver::m_f;
};

struct FailBoundCase
{
    const char* pName;
    unsigned nFlags;
    float fResidual, fImpulse;
    bool bDrives;
};

const FailBoundCase k_failBoundCases[] = {
    { "contact residual -0.099", 0, -0.099f, 1.0f, true },
    { "contact residual -0.101", 0, -0.101f, 1.0f, false },
    { "contact impulse -1.99", 0, 0.0f, -1.99f, true },
    { "contact impulse -2.01", 0, 0.0f, -2.01f, false },
    { "joint residual 0.99", k_nBilateral, 0.99f, -3.0f, true },
    { "joint residual -1.01", k_nBilateral, -1.01f, 3.0f, false },
};

TEST(PhysicsSolverFailBounds, ClampedRowsOutsideTheirBoundsFailTheNextRow)
{
    for (const FailBoundCase& c : k_failBoundCases)
    {
        SCOPED_TRACE(c.pName);
        DriveProbe solver;
        solver.Initialise(4, 1);
        Problem p = OneUnitBody();
        AddRow(p, KQ::k_v3UnitX, KQ::k_v3Zero, -1.0f, c.nFlags);
        AddRow(p, KQ::k_v3UnitY, KQ::k_v3Zero, -1.0f, 0);
        Load(solver, p);
        ASSERT_TRUE(solver.Solve());
        ASSERT_EQ(2, solver.m_nClampedCount);
        solver.m_nClampedCount = 1;                 // back to the state before row 1's turn, row 0 clamped
        solver.m_nUnclampedCount = 0;
        solver.m_f[1] = 0.0f;
        solver.m_a[0] = c.fResidual;
        solver.m_f[0] = c.fImpulse;
        EXPECT_EQ(c.bDrives, solver.DriveRow(1));
    }
}
