// SolverReference.h
//
// Constraint problems for the matrix solver tests, stated as the solver's caller states them (bodies by inverse
// mass and inverse inertia, rows by their Jacobians and right-hand sides), and the double-precision references they
// are checked against: the matrix A = J M^-1 J^T assembled from each row's body blocks, Gaussian elimination, and
// the mixed LCP solved by brute force over the active sets of its unilateral rows.
#pragma once
#include "kq/dynamics/PhysicsSolverArticulationMatrix.h"
#include "kq/dynamics/PhysicsSolverConstraintMgr.h"
#include <algorithm>
#include <math.h>
#include <random>
#include <vector>

namespace SolverTest
{
struct Body
{
    float fInvMass;
    KQ::Mat33 m33InvInertia;            // symmetric
};

struct Row
{
    KQ::Vec3 v3LinearA, v3AngularA, v3LinearB, v3AngularB;
    float fVelocity;                    // the right-hand side b
};

struct Constraint
{
    int nBodyA;
    int nBodyB;                         // -1: none
    unsigned nFlags;
    std::vector<Row> rows;
};

struct Problem
{
    std::vector<Body> bodies;
    std::vector<Constraint> constraints;

    int RowCount() const
    {
        int n = 0;
        for (const Constraint& c : constraints)
            n += static_cast<int>(c.rows.size());
        return n;
    }
};

// The solver with its internals open to the tests.
class SolverProbe : public KQ::PhysicsSolver
{
public:
    using KQ::PhysicsSolver::m_A;
    using KQ::PhysicsSolver::m_arena;
    using KQ::PhysicsSolver::m_factorRow;
    using KQ::PhysicsSolver::m_nClampedCount;
    using KQ::PhysicsSolver::m_nRows;
    using KQ::PhysicsSolver::m_nUnclampedCount;
    using KQ::PhysicsSolver::m_pArticulationMatrix;
    using KQ::PhysicsSolver::m_pConstraintMgr;
    using KQ::PhysicsSolver::m_rowFlags;

    unsigned ConstraintFlags(int c) const { return m_pConstraintMgr->m_constraints[c].m_nFlags; }
    bool IsTreeEdge(int c) const { return (ConstraintFlags(c) & SOLVER_FLAG_TREE_EDGE) != 0; }
    // Flags of a dense row, by constraint and row.
    unsigned RowFlags(int c, int r) const
    {
        return m_rowFlags[m_pConstraintMgr->m_constraints[c].m_nFirstRow + r];
    }
};

// Clear, add, build and set the velocities: the calling order of the solver's caller.
inline void Load(KQ::PhysicsSolver& solver, const Problem& problem)
{
    solver.Clear();
    for (const Body& body : problem.bodies)
        solver.AddObject(body.fInvMass, body.m33InvInertia);
    for (const Constraint& c : problem.constraints)
    {
        const int index = solver.AddConstraint(static_cast<int>(c.rows.size()), c.nBodyA, c.nBodyB, c.nFlags);
        for (int r = 0; r < static_cast<int>(c.rows.size()); ++r)
        {
            const Row& row = c.rows[r];
            if (c.nBodyB < 0)
                solver.SetJacobianRow(index, r, row.v3LinearA, row.v3AngularA);
            else
                solver.SetJacobianRow(index, r, row.v3LinearA, row.v3AngularA, row.v3LinearB, row.v3AngularB);
        }
    }
    solver.Build();
    for (int c = 0; c < static_cast<int>(problem.constraints.size()); ++c)
    {
        for (int r = 0; r < static_cast<int>(problem.constraints[c].rows.size()); ++r)
            solver.SetVelocity(c, r, problem.constraints[c].rows[r].fVelocity);
    }
}

// Every row's impulse, in constraint then row order.
inline std::vector<double> Impulses(const KQ::PhysicsSolver& solver, const Problem& problem)
{
    std::vector<double> f;
    for (int c = 0; c < static_cast<int>(problem.constraints.size()); ++c)
    {
        for (int r = 0; r < static_cast<int>(problem.constraints[c].rows.size()); ++r)
            f.push_back(solver.GetImpulse(c, r));
    }
    return f;
}

typedef std::vector<std::vector<double>> DMatrix;

// The full system in double: A = J M^-1 J^T, b, and which rows are bilateral, in constraint then row order.
struct System
{
    DMatrix A;
    std::vector<double> b;
    std::vector<bool> bilateral;
    int n = 0;
};

// One row's Jacobian as it touches bodies: at most two blocks of six (linear, then angular), by ascending body.
struct SparseRow
{
    int nBlocks = 0;
    int body[2];
    double j[2][6];                     // the row's Jacobian on that body
    double mj[2][6];                    // M^-1 applied to it: invMass on the linear part, the inverse inertia on
                                        // the angular part
};

inline void AddBlock(SparseRow& row, const Problem& problem, int body, const KQ::Vec3& linear,
                     const KQ::Vec3& angular)
{
    const int k = row.nBlocks++;
    row.body[k] = body;
    const Body& b = problem.bodies[body];
    for (int m = 0; m < 3; ++m)
    {
        row.j[k][m] = linear[m];
        row.j[k][3 + m] = angular[m];
    }
    for (int m = 0; m < 3; ++m)
    {
        row.mj[k][m] = static_cast<double>(b.fInvMass) * row.j[k][m];
        double w = 0.0;
        for (int q = 0; q < 3; ++q)
            w += static_cast<double>(b.m33InvInertia[m][q]) * row.j[k][3 + q];
        row.mj[k][3 + m] = w;
    }
}

// A row touches at most two bodies, so A = J M^-1 J^T is assembled from blocks of six instead of full rows of
// 6·bodies columns. The products are summed in ascending column order, leaving out only the terms of bodies a
// row does not touch, so every entry of finite input is the value the full product gives.
inline System Assemble(const Problem& problem)
{
    std::vector<SparseRow> rows;
    System s;
    for (const Constraint& c : problem.constraints)
    {
        for (const Row& row : c.rows)
        {
            SparseRow sparse;
            if (c.nBodyB < 0)
                AddBlock(sparse, problem, c.nBodyA, row.v3LinearA, row.v3AngularA);
            else if (c.nBodyB == c.nBodyA)      // one body named twice: B's Jacobian, written last, stands
                AddBlock(sparse, problem, c.nBodyB, row.v3LinearB, row.v3AngularB);
            else if (c.nBodyA < c.nBodyB)
            {
                AddBlock(sparse, problem, c.nBodyA, row.v3LinearA, row.v3AngularA);
                AddBlock(sparse, problem, c.nBodyB, row.v3LinearB, row.v3AngularB);
            }
            else
            {
                AddBlock(sparse, problem, c.nBodyB, row.v3LinearB, row.v3AngularB);
                AddBlock(sparse, problem, c.nBodyA, row.v3LinearA, row.v3AngularA);
            }
            rows.push_back(sparse);
            s.b.push_back(row.fVelocity);
            s.bilateral.push_back((c.nFlags & KQ::PhysicsSolver::SOLVER_FLAG_BILATERAL) != 0);
        }
    }
    s.n = static_cast<int>(rows.size());
    s.A.assign(s.n, std::vector<double>(s.n, 0.0));
    for (int i = 0; i < s.n; ++i)
    {
        const SparseRow& ri = rows[i];
        for (int k = 0; k < s.n; ++k)
        {
            const SparseRow& rk = rows[k];
            double sum = 0.0;
            for (int bi = 0; bi < ri.nBlocks; ++bi)
            {
                for (int bk = 0; bk < rk.nBlocks; ++bk)
                {
                    if (ri.body[bi] != rk.body[bk])
                        continue;
                    for (int m = 0; m < 6; ++m)
                        sum += ri.j[bi][m] * rk.mj[bk][m];
                }
            }
            s.A[i][k] = sum;
        }
    }
    return s;
}

// Solves M x = rhs with partial pivoting; false when M is singular.
inline bool Gauss(DMatrix M, std::vector<double> rhs, std::vector<double>& x)
{
    const int n = static_cast<int>(rhs.size());
    for (int c = 0; c < n; ++c)
    {
        int pivot = c;
        for (int r = c + 1; r < n; ++r)
        {
            if (fabs(M[r][c]) > fabs(M[pivot][c]))
                pivot = r;
        }
        if (fabs(M[pivot][c]) < 1e-300)
            return false;
        std::swap(M[c], M[pivot]);
        std::swap(rhs[c], rhs[pivot]);
        for (int r = c + 1; r < n; ++r)
        {
            const double factor = M[r][c] / M[c][c];
            for (int k = c; k < n; ++k)
                M[r][k] -= factor * M[c][k];
            rhs[r] -= factor * rhs[c];
        }
    }
    x.assign(n, 0.0);
    for (int i = n - 1; i >= 0; --i)
    {
        double value = rhs[i];
        for (int k = i + 1; k < n; ++k)
            value -= M[i][k] * x[k];
        x[i] = value / M[i][i];
    }
    return true;
}

// f with A_ss f_s = -b_s on the rows of s, 0 elsewhere.
inline bool SolveSubset(const System& s, const std::vector<int>& rows, std::vector<double>& f)
{
    const int m = static_cast<int>(rows.size());
    DMatrix M(m, std::vector<double>(m));
    std::vector<double> rhs(m);
    for (int i = 0; i < m; ++i)
    {
        for (int k = 0; k < m; ++k)
            M[i][k] = s.A[rows[i]][rows[k]];
        rhs[i] = -s.b[rows[i]];
    }
    std::vector<double> x;
    if (!Gauss(M, rhs, x))
        return false;
    f.assign(s.n, 0.0);
    for (int i = 0; i < m; ++i)
        f[rows[i]] = x[i];
    return true;
}

inline std::vector<double> Residual(const System& s, const std::vector<double>& f)
{
    std::vector<double> a(s.b);
    for (int i = 0; i < s.n; ++i)
    {
        for (int k = 0; k < s.n; ++k)
            a[i] += s.A[i][k] * f[k];
    }
    return a;
}

// The mixed LCP by brute force: every bilateral row active, each subset of the unilateral rows tried as the active
// set until the impulses of the active rows are >= 0 and the residuals of the others >= 0. For a positive definite
// A exactly one set qualifies. False when none does.
inline bool SolveMixedLcp(const System& s, std::vector<double>& f)
{
    std::vector<int> unilateral;
    for (int i = 0; i < s.n; ++i)
    {
        if (!s.bilateral[i])
            unilateral.push_back(i);
    }
    const int u = static_cast<int>(unilateral.size());
    for (long mask = 0; mask < (1L << u); ++mask)
    {
        std::vector<int> active;
        for (int i = 0; i < s.n; ++i)
        {
            if (s.bilateral[i])
                active.push_back(i);
        }
        for (int k = 0; k < u; ++k)
        {
            if (mask & (1L << k))
                active.push_back(unilateral[k]);
        }
        if (!SolveSubset(s, active, f))
            continue;
        const std::vector<double> a = Residual(s, f);
        bool complementary = true;
        for (int k = 0; k < u && complementary; ++k)
        {
            const int i = unilateral[k];
            complementary = (mask & (1L << k)) ? f[i] >= -1e-9 : a[i] >= -1e-9;
        }
        if (complementary)
            return true;
    }
    return false;
}

// The smallest eigenvalue of A is above floor when the Cholesky factorisation of A - floor I exists.
inline bool MinimumEigenvalueAbove(const System& s, double floor)
{
    DMatrix L(s.n, std::vector<double>(s.n, 0.0));
    for (int j = 0; j < s.n; ++j)
    {
        double d = s.A[j][j] - floor;
        for (int k = 0; k < j; ++k)
            d -= L[j][k] * L[j][k];
        if (d <= 0.0)
            return false;
        L[j][j] = sqrt(d);
        for (int i = j + 1; i < s.n; ++i)
        {
            double v = s.A[i][j];
            for (int k = 0; k < j; ++k)
                v -= L[i][k] * L[j][k];
            L[i][j] = v / L[j][j];
        }
    }
    return true;
}

// ---- problem builders --------------------------------------------------------------------------------------------

inline float Uniform(std::mt19937& rng, float low, float high)
{
    return std::uniform_real_distribution<float>(low, high)(rng);
}

inline KQ::Vec3 RandomUnit(std::mt19937& rng)
{
    for (;;)
    {
        const KQ::Vec3 v(Uniform(rng, -1, 1), Uniform(rng, -1, 1), Uniform(rng, -1, 1));
        const float m = v.GetMagnitude();
        if (m > 0.1f && m <= 1.0f)
            return v * (1.0f / m);
    }
}

// A body of mass in [0.5, 2] and a world inverse inertia R^T diag R with principal inverse moments in [0.5, 3].
inline Body RandomBody(std::mt19937& rng)
{
    KQ::Mat33 rotation;
    rotation.Initialise(RandomUnit(rng), Uniform(rng, 0.0f, 3.0f));
    const KQ::Vec3 moments(Uniform(rng, 0.5f, 3.0f), Uniform(rng, 0.5f, 3.0f), Uniform(rng, 0.5f, 3.0f));
    KQ::Mat33 inverse;
    for (int i = 0; i < 3; ++i)
    {
        for (int k = 0; k < 3; ++k)
        {
            float sum = 0.0f;
            for (int m = 0; m < 3; ++m)
                sum += rotation[m][i] * moments[m] * rotation[m][k];
            inverse[i][k] = sum;
        }
    }
    return Body{ 1.0f / Uniform(rng, 0.5f, 2.0f), inverse };
}

inline Body UnitBody()
{
    return Body{ 1.0f, KQ::k_m33Identity };
}

// A row along normal n at a point p, between body A (centre cA) and body B (centre cB, or none), as the world
// forms contact and joint rows: linear n and n x r on A, -n and -(n x r) on B.
inline Row PointRow(const KQ::Vec3& n, const KQ::Vec3& p, const KQ::Vec3& cA, const KQ::Vec3* pCentreB,
                    float velocity)
{
    Row row;
    row.v3LinearA = n;
    row.v3AngularA = KQ::Cross(n, p - cA);
    if (pCentreB)
    {
        row.v3LinearB = -n;
        row.v3AngularB = -KQ::Cross(n, p - *pCentreB);
    }
    row.fVelocity = velocity;
    return row;
}

// A ball and socket at p: one row per world axis.
inline Constraint Socket(int a, int b, const KQ::Vec3& p, const KQ::Vec3& cA, const KQ::Vec3& cB, unsigned flags)
{
    Constraint c{ a, b, flags, {} };
    const KQ::Vec3 axes[3] = { KQ::k_v3UnitX, KQ::k_v3UnitY, KQ::k_v3UnitZ };
    for (const KQ::Vec3& axis : axes)
        c.rows.push_back(PointRow(axis, p, cA, &cB, 0.0f));
    return c;
}

// Sets b of every bilateral dense row, in order, so that when the dense solver drives it its residual is a random
// sign times [low, high]: far from the 0.5 within which a dense joint row is left alone. The rows before it, and
// every row marked in treeRows (solved first, by the tree), are then all clamped: all of them must be bilateral.
inline void SetBilateralTurnResiduals(Problem& problem, std::mt19937& rng, float low, float high,
                                      const std::vector<bool>& treeRows = std::vector<bool>())
{
    const System s = Assemble(problem);
    std::vector<double> b(s.b);
    std::vector<int> prefix;
    for (int i = 0; i < s.n; ++i)
    {
        if (i < static_cast<int>(treeRows.size()) && treeRows[i])
            prefix.push_back(i);
    }
    int i = 0;
    for (Constraint& c : problem.constraints)
    {
        for (Row& row : c.rows)
        {
            const bool tree = i < static_cast<int>(treeRows.size()) && treeRows[i];
            if (s.bilateral[i] && !tree)
            {
                System leading = s;
                leading.b = b;
                std::vector<double> f(s.n, 0.0);
                if (!prefix.empty())
                    SolveSubset(leading, prefix, f);
                double coupling = 0.0;
                for (int k : prefix)
                    coupling += s.A[i][k] * f[k];
                const float turn = Uniform(rng, low, high) * (rng() % 2 ? 1.0f : -1.0f);
                row.fVelocity = static_cast<float>(static_cast<double>(turn) - coupling);
                b[i] = row.fVelocity;
                prefix.push_back(i);
            }
            ++i;
        }
    }
}

// Single-row constraints between a few bodies placed at random: rows at points near body A along random
// normals, to body B or to nothing (B -1), with b in [-3, 2] times scale. The last `bilateral` rows are joint
// rows, flagged bilateral.
inline Problem RandomGroup(std::mt19937& rng, int bodies, int rows, int bilateral, float scale)
{
    Problem p;
    std::vector<KQ::Vec3> centres;
    for (int i = 0; i < bodies; ++i)
    {
        p.bodies.push_back(RandomBody(rng));
        centres.push_back(KQ::Vec3(Uniform(rng, -2, 2), Uniform(rng, -2, 2), Uniform(rng, -2, 2)));
    }
    for (int r = 0; r < rows; ++r)
    {
        const int a = static_cast<int>(rng() % bodies);
        int b = static_cast<int>(rng() % (bodies + 1)) - 1;
        if (b == a)
            b = -1;
        const KQ::Vec3 point = centres[a] + RandomUnit(rng) * 0.7f;
        Constraint c{ a, b, r >= rows - bilateral ? KQ::PhysicsSolver::SOLVER_FLAG_BILATERAL : 0u, {} };
        c.rows.push_back(PointRow(RandomUnit(rng), point, centres[a], b >= 0 ? &centres[b] : nullptr,
                                  Uniform(rng, -3.0f, 2.0f) * scale));
        p.constraints.push_back(c);
    }
    return p;
}

// Every unilateral row of the exact solution is clearly active or clearly apart: its impulse or its residual is
// at least margin.
inline bool StrictlyComplementary(const System& s, const std::vector<double>& f, double margin)
{
    const std::vector<double> a = Residual(s, f);
    for (int i = 0; i < s.n; ++i)
    {
        if (!s.bilateral[i] && f[i] < margin && a[i] < margin)
            return false;
    }
    return true;
}

// The largest magnitude, at least 1: the scale of a tolerance on impulses.
inline double Largest(const std::vector<double>& x)
{
    double largest = 1.0;
    for (double v : x)
        largest = std::max(largest, fabs(v));
    return largest;
}

inline std::vector<double> Negated(const std::vector<double>& b)
{
    std::vector<double> minus(b.size());
    for (size_t i = 0; i < b.size(); ++i)
        minus[i] = -b[i];
    return minus;
}

inline double MaxDifference(const std::vector<double>& x, const std::vector<double>& y)
{
    double worst = 0.0;
    for (size_t i = 0; i < x.size(); ++i)
        worst = std::max(worst, fabs(x[i] - y[i]));
    return worst;
}

// A chain of bodies one unit apart along x, each joined to the next by a socket at the midpoint (flags as given),
// and ground contacts (normal +y, half a unit below the centre, b in [-3, 2]) under the bodies listed. The sockets
// come first, in chain order.
inline Problem Chain(std::mt19937& rng, int bodies, unsigned socketFlags, const std::vector<int>& contactBodies)
{
    Problem p;
    std::vector<KQ::Vec3> centres;
    for (int i = 0; i < bodies; ++i)
    {
        p.bodies.push_back(RandomBody(rng));
        centres.push_back(KQ::Vec3(static_cast<float>(i), Uniform(rng, -0.2f, 0.2f), Uniform(rng, -0.2f, 0.2f)));
    }
    for (int i = 0; i + 1 < bodies; ++i)
    {
        const KQ::Vec3 joint = (centres[i] + centres[i + 1]) * 0.5f;
        p.constraints.push_back(Socket(i, i + 1, joint, centres[i], centres[i + 1], socketFlags));
    }
    for (int body : contactBodies)
    {
        const KQ::Vec3 point = centres[body] + KQ::Vec3(Uniform(rng, -0.3f, 0.3f), -0.5f, Uniform(rng, -0.3f, 0.3f));
        p.constraints.push_back(
            Constraint{ body, -1, 0u, { PointRow(KQ::k_v3UnitY, point, centres[body], nullptr, Uniform(rng, -3, 2)) } });
    }
    return p;
}

// The flags of every constraint set to the given ones where they had `from`.
inline Problem WithFlags(Problem p, unsigned from, unsigned to)
{
    for (Constraint& c : p.constraints)
    {
        if (c.nFlags == from)
            c.nFlags = to;
    }
    return p;
}

// Which rows of the problem belong to constraints with the tree-candidate flag (all of them become tree edges
// when the candidates form a forest).
inline std::vector<bool> CandidateRows(const Problem& p)
{
    std::vector<bool> rows;
    for (const Constraint& c : p.constraints)
    {
        for (size_t r = 0; r < c.rows.size(); ++r)
            rows.push_back((c.nFlags & KQ::PhysicsSolver::SOLVER_FLAG_TREE_CANDIDATE) != 0);
    }
    return rows;
}
} // namespace SolverTest
