// The articulation matrix: which joints become tree edges, the tree's exact solve of joints of 1 to 6 rows, chains
// with contacts solved through the tree against the same chains solved densely and against the reference, a loop,
// the block factorisation itself, and dependent rows in a tree edge.
#include "dynamics/SolverReference.h"
#include <gtest/gtest.h>

using namespace SolverTest;

namespace
{
const unsigned k_nBilateral = KQ::PhysicsSolver::SOLVER_FLAG_BILATERAL;
const unsigned k_nJoint = KQ::PhysicsSolver::SOLVER_FLAG_BILATERAL | KQ::PhysicsSolver::SOLVER_FLAG_TREE_CANDIDATE;

// Two bodies and one joint of `rows` rows along random directions at random points, with |b| < 0.5 (a dense
// joint row would be left alone at that distance from its target; a tree edge is solved exactly).
Problem TwoBodiesJoined(std::mt19937& rng, int rows)
{
    for (;;)
    {
        Problem p;
        const KQ::Vec3 centres[2] = { KQ::Vec3(0, 0, 0), KQ::Vec3(1.0f, 0.2f, -0.1f) };
        p.bodies = { RandomBody(rng), RandomBody(rng) };
        Constraint c{ 0, 1, k_nJoint, {} };
        for (int r = 0; r < rows; ++r)
        {
            const KQ::Vec3 point = (centres[0] + centres[1]) * 0.5f + RandomUnit(rng) * 0.5f;
            c.rows.push_back(PointRow(RandomUnit(rng), point, centres[0], &centres[1], Uniform(rng, -0.4f, 0.4f)));
        }
        p.constraints.push_back(c);
        if (MinimumEigenvalueAbove(Assemble(p), 0.05))
            return p;
    }
}

// The six rows with which the world moves one body into a configuration relative to another.
Problem ConfigurationMove(std::mt19937& rng)
{
    Problem p;
    p.bodies = { RandomBody(rng), RandomBody(rng) };
    const KQ::Vec3 ca(0.1f, 0.0f, 0.3f);
    const KQ::Vec3 cb(1.2f, 0.4f, -0.2f);
    const KQ::Vec3 dcom = KQ::GetNormalised(cb - ca);
    const KQ::Vec3 axis = fabsf(dcom.x) <= fabsf(dcom.y)
                              ? (fabsf(dcom.z) < fabsf(dcom.x) ? KQ::k_v3UnitZ : KQ::k_v3UnitX)
                              : (fabsf(dcom.z) < fabsf(dcom.y) ? KQ::k_v3UnitZ : KQ::k_v3UnitY);
    const KQ::Vec3 u1 = KQ::GetNormalised(KQ::Cross(dcom, axis));
    const KQ::Vec3 u2 = KQ::Cross(dcom, u1);
    const KQ::Vec3 points[6] = { cb, cb - u1, cb, cb, ca, ca };
    const KQ::Vec3 directions[6] = { u1, u2, -u2, dcom, u1, u2 };
    Constraint c{ 0, 1, k_nJoint, {} };
    for (int i = 0; i < 6; ++i)
    {
        Row row;
        row.v3LinearA = directions[i];
        row.v3AngularA = KQ::Cross(directions[i], points[i] - ca);
        row.v3LinearB = -directions[i];
        row.v3AngularB = KQ::Cross(points[i] - cb, directions[i]);
        row.fVelocity = Uniform(rng, -2.0f, 2.0f);
        c.rows.push_back(row);
    }
    p.constraints.push_back(c);
    return p;
}
} // namespace

// Tree edges are the flagged joints of a spanning forest, found by walking out from the first candidate; the
// first edge that reaches a body owns it, and a joint that reaches an owned body stays dense.
struct TreeChoiceCase
{
    const char* pName;
    int nBodies;
    struct Joint
    {
        int nA, nB, nRows;
        unsigned nFlags;
    } joints[4];
    int nJoints;
    bool treeEdge[4];
};

const TreeChoiceCase k_treeChoiceCases[] = {
    { "chain given out of order", 4, { { 2, 3, 3, k_nJoint }, { 0, 1, 3, k_nJoint }, { 1, 2, 3, k_nJoint } }, 3,
      { true, true, true } },
    // The walk from body 0 takes 2-0 before 1-2 is seen, so 1-2 closes the loop.
    { "loop of three", 3, { { 0, 1, 3, k_nJoint }, { 1, 2, 3, k_nJoint }, { 2, 0, 3, k_nJoint } }, 3,
      { true, false, true } },
    { "second joint between the same bodies", 2, { { 0, 1, 3, k_nJoint }, { 1, 0, 2, k_nJoint } }, 2,
      { true, false } },
    { "candidate to the world", 2, { { 0, -1, 3, k_nJoint }, { 0, 1, 3, k_nJoint } }, 2, { false, true } },
    { "joint not flagged as a candidate", 3, { { 0, 1, 3, k_nBilateral }, { 1, 2, 3, k_nJoint } }, 2,
      { false, true } },
    { "candidate of seven rows", 3, { { 0, 1, 7, k_nJoint }, { 1, 2, 6, k_nJoint } }, 2, { false, true } },
    { "two separate trees", 4, { { 0, 1, 1, k_nJoint }, { 2, 3, 2, k_nJoint } }, 2, { true, true } },
};

TEST(ArticulationMatrix, TreeEdgesFormASpanningForestOfTheCandidates)
{
    std::mt19937 rng(21);
    for (const TreeChoiceCase& c : k_treeChoiceCases)
    {
        SCOPED_TRACE(c.pName);
        Problem p;
        for (int b = 0; b < c.nBodies; ++b)
            p.bodies.push_back(UnitBody());
        for (int j = 0; j < c.nJoints; ++j)
        {
            Constraint joint{ c.joints[j].nA, c.joints[j].nB, c.joints[j].nFlags, {} };
            for (int r = 0; r < c.joints[j].nRows; ++r)
                joint.rows.push_back(
                    PointRow(RandomUnit(rng), RandomUnit(rng), KQ::k_v3Zero, &KQ::k_v3UnitX, -1.0f));
            p.constraints.push_back(joint);
        }
        SolverProbe solver;
        solver.Initialise(32, 8);
        Load(solver, p);
        for (int j = 0; j < c.nJoints; ++j)
            EXPECT_EQ(c.treeEdge[j], solver.IsTreeEdge(j)) << "joint " << j;
    }
}

// A tree edge is solved exactly whatever its right-hand side (here within 0.5, where a dense joint row would be
// left alone), through the closed-form inverse for 3 rows and the scratch LDL^T for the others.
TEST(ArticulationMatrix, JointsOfOneToSixRowsAreSolvedExactly)
{
    std::mt19937 rng(22);
    for (int rows = 1; rows <= 7; ++rows)
    {
        SCOPED_TRACE(rows <= 6 ? "random rows" : "configuration move");
        SCOPED_TRACE(rows);
        const Problem p = rows <= 6 ? TwoBodiesJoined(rng, rows) : ConfigurationMove(rng);
        const System s = Assemble(p);
        std::vector<double> reference;
        ASSERT_TRUE(Gauss(s.A, Negated(s.b), reference));
        SolverProbe solver;
        solver.Initialise(16, 4);
        Load(solver, p);
        ASSERT_TRUE(solver.IsTreeEdge(0));
        EXPECT_EQ(0, solver.m_nRows);
        ASSERT_TRUE(solver.Solve());
        EXPECT_LE(MaxDifference(Impulses(solver, p), reference), 1e-4 * Largest(reference));
    }
}

// Chains of 2 to 20 bodies joined by sockets, with three ground contacts: solved with the sockets as tree edges
// (the contacts dense, seeing the chain through the tree) and with everything dense, both against the LCP. The
// bodies are light (inverse masses and inertias times 4): a long chain's smallest eigenvalue falls with its length,
// and a dense joint row whose pivot is 0.05 or less is dropped by design.
TEST(ArticulationMatrix, ChainsWithContactsMatchTheDenseSolveAndTheReference)
{
    std::mt19937 rng(23);
    for (int bodies = 2; bodies <= 20; ++bodies)
    {
        SCOPED_TRACE(bodies);
        Problem dense;
        std::vector<double> reference;
        for (int attempt = 0; attempt < 20; ++attempt)
        {
            dense = Chain(rng, bodies, k_nBilateral, { 0, bodies / 2, bodies - 1 });
            for (Body& body : dense.bodies)
            {
                body.fInvMass *= 4.0f;
                for (int i = 0; i < 3; ++i)
                    body.m33InvInertia[i] *= 4.0f;
            }
            SetBilateralTurnResiduals(dense, rng, 1.0f, 3.0f);
            const System s = Assemble(dense);
            if (MinimumEigenvalueAbove(s, 0.06) && SolveMixedLcp(s, reference) &&
                StrictlyComplementary(s, reference, 0.05))
                break;
            reference.clear();
        }
        ASSERT_FALSE(reference.empty());
        const Problem tree = WithFlags(dense, k_nBilateral, k_nJoint);
        const double tolerance = 2e-3 * Largest(reference);

        SolverProbe solver;
        solver.Initialise(64, 24);
        Load(solver, tree);
        for (int j = 0; j + 1 < bodies; ++j)
            EXPECT_TRUE(solver.IsTreeEdge(j));
        EXPECT_EQ(3, solver.m_nRows);
        ASSERT_TRUE(solver.Solve());
        const std::vector<double> fTree = Impulses(solver, tree);
        EXPECT_LE(MaxDifference(fTree, reference), tolerance);

        Load(solver, dense);
        EXPECT_EQ(dense.RowCount(), solver.m_nRows);
        ASSERT_TRUE(solver.Solve());
        const std::vector<double> fDense = Impulses(solver, dense);
        EXPECT_LE(MaxDifference(fDense, reference), tolerance);
        EXPECT_LE(MaxDifference(fTree, fDense), tolerance);
    }
}

// Three bodies in a loop of sockets: two become tree edges and the loop-closing one dense rows, which see the
// other two through the tree; the same loop solved all dense agrees with its own reference.
TEST(ArticulationMatrix, LoopOfThreeJointsClosesThroughDenseRows)
{
    std::mt19937 rng(24);
    for (int trial = 0; trial < 10; ++trial)
    {
        SCOPED_TRACE(trial);
        Problem loop;
        const KQ::Vec3 centres[3] = { KQ::Vec3(0, 0, 0), KQ::Vec3(1, 0, 0), KQ::Vec3(0.5f, 0.9f, 0) };
        for (int b = 0; b < 3; ++b)
            loop.bodies.push_back(RandomBody(rng));
        for (int j = 0; j < 3; ++j)
        {
            const int a = j;
            const int b = (j + 1) % 3;
            loop.constraints.push_back(
                Socket(a, b, (centres[a] + centres[b]) * 0.5f, centres[a], centres[b], k_nJoint));
        }
        std::vector<bool> treeRows(9, true);
        for (int r = 3; r < 6; ++r)
            treeRows[r] = false;                        // the loop closes with joint 1 (see the tree choice)
        SetBilateralTurnResiduals(loop, rng, 1.0f, 3.0f, treeRows);
        Problem dense = WithFlags(loop, k_nJoint, k_nBilateral);
        SetBilateralTurnResiduals(dense, rng, 1.0f, 3.0f);

        for (const Problem* pProblem : { &loop, &dense })
        {
            const System s = Assemble(*pProblem);
            std::vector<double> reference;
            ASSERT_TRUE(Gauss(s.A, Negated(s.b), reference));
            SolverProbe solver;
            solver.Initialise(16, 4);
            Load(solver, *pProblem);
            EXPECT_EQ(pProblem == &loop ? 3 : 9, solver.m_nRows);
            ASSERT_TRUE(solver.Solve());
            EXPECT_LE(MaxDifference(Impulses(solver, *pProblem), reference), 1e-3 * Largest(reference));
        }
    }
}

// Two bodies and a socket: the edge is the root with both bodies as children, and its factorised diagonal block
// is the Schur complement -(J_A J_A^T + J_B J_B^T) in mass-scaled coordinates, which is -A.
TEST(ArticulationMatrix, SocketBetweenTwoBodiesFactorisesToMinusItsEffectiveMass)
{
    std::mt19937 rng(25);
    Problem p;
    p.bodies = { RandomBody(rng), RandomBody(rng) };
    p.constraints.push_back(Socket(0, 1, KQ::Vec3(0.5f, 0.1f, 0), KQ::k_v3Zero, KQ::k_v3UnitX, k_nJoint));
    SolverProbe solver;
    solver.Initialise(8, 2);
    Load(solver, p);
    ASSERT_TRUE(solver.Solve());
    const KQ::PhysicsSolver::ArticulationMatrix& tree = *solver.m_pArticulationMatrix;
    ASSERT_EQ(3, tree.m_nNodeCount);
    const KQ::PhysicsSolver::ArticulationMatrix::Node& edge = tree.m_nodes[2];
    EXPECT_EQ(KQ::PhysicsSolver::ArticulationMatrix::NODE_TREE_EDGE, edge.m_nKind);
    EXPECT_EQ(nullptr, edge.m_pParent);
    ASSERT_NE(nullptr, edge.m_pFirstChild);
    ASSERT_NE(nullptr, edge.m_pFirstChild->m_pNextSibling);
    EXPECT_EQ(nullptr, edge.m_pFirstChild->m_pNextSibling->m_pNextSibling);
    EXPECT_EQ(&edge, tree.m_nodes[0].m_pParent);
    EXPECT_EQ(&edge, tree.m_nodes[1].m_pParent);
    EXPECT_EQ(&edge, tree.m_order[2]);                  // eliminated last
    const System s = Assemble(p);
    for (int r = 0; r < 3; ++r)
    {
        for (int c = 0; c < 3; ++c)
        {
            EXPECT_NEAR(-s.A[r][c], edge.m_D.At(r, c), 1e-5 * fabs(s.A[r][r])) << r << ", " << c;
            double product = 0.0;
            for (int k = 0; k < 3; ++k)
                product += static_cast<double>(edge.m_D.At(r, k)) * static_cast<double>(edge.m_Dinv.At(k, c));
            EXPECT_NEAR(r == c ? 1.0 : 0.0, product, 1e-5);
        }
    }
}

// Without tree edges every body is a root of its own and a row's response is its own coefficients: the dense
// matrix is J M^-1 J^T.
TEST(ArticulationMatrix, GroupWithoutTreeEdgesFormsTheFullDenseMatrix)
{
    std::mt19937 rng(26);
    const Problem p = RandomGroup(rng, 4, 12, 4, 1.0f);
    SolverProbe solver;
    solver.Initialise(16, 4);
    Load(solver, p);
    solver.Solve();
    const KQ::PhysicsSolver::ArticulationMatrix& tree = *solver.m_pArticulationMatrix;
    ASSERT_EQ(4, tree.m_nNodeCount);
    for (int b = 0; b < 4; ++b)
    {
        EXPECT_EQ(nullptr, tree.m_nodes[b].m_pParent);
        EXPECT_EQ(nullptr, tree.m_nodes[b].m_pFirstChild);
        EXPECT_TRUE(tree.m_nodes[b].m_Dinv.m_bIdentity);
    }
    const System s = Assemble(p);
    ASSERT_EQ(s.n, solver.m_nRows);
    for (int r = 0; r < s.n; ++r)
    {
        for (int c = 0; c < s.n; ++c)
            EXPECT_NEAR(s.A[r][c], solver.m_A[r * s.n + c], 1e-5 * (1.0 + fabs(s.A[r][c]))) << r << ", " << c;
    }
}

// Rows of one tree edge that are dependent make its Schur complement singular: the solve fails (the caller falls
// back to impulses) rather than return infinite or undefined impulses.
struct DependentCase
{
    const char* pName;
    int nRows;
    int nCopiedRow;                     // this row repeats row 0; -1: none
    int nZeroRow;                       // this row is all zeros; -1: none
};

const DependentCase k_dependentCases[] = {
    { "two equal rows", 2, 1, -1 },
    { "a zero row among three", 3, -1, 2 },
    { "a repeated row among three", 3, 2, -1 },
    { "a repeated row among five", 5, 4, -1 },
};

TEST(ArticulationMatrix, DependentRowsInATreeEdgeFailTheSolve)
{
    std::mt19937 rng(27);
    for (const DependentCase& c : k_dependentCases)
    {
        SCOPED_TRACE(c.pName);
        Problem p = TwoBodiesJoined(rng, c.nRows);
        std::vector<Row>& rows = p.constraints[0].rows;
        if (c.nCopiedRow >= 0)
            rows[c.nCopiedRow] = rows[0];
        if (c.nZeroRow >= 0)
            rows[c.nZeroRow] = Row{};
        SolverProbe solver;
        solver.Initialise(8, 2);
        Load(solver, p);
        ASSERT_TRUE(solver.IsTreeEdge(0));
        EXPECT_FALSE(solver.Solve());
        EXPECT_EQ(0.0f, solver.GetImpulse(0, 0));
    }
}
