// The solver's dense routines against double-precision Gaussian elimination, and the clamped-set factor's one-row
// updates against a fresh factorisation of the same rows.
#include "dynamics/SolverReference.h"
#include <gtest/gtest.h>

using namespace SolverTest;

namespace
{
// A random symmetric matrix G G^T + shift I of size n, stored with the given stride (float), and its double copy.
std::vector<float> RandomSymmetric(std::mt19937& rng, int n, int stride, float shift, DMatrix& exact)
{
    std::vector<float> g(n * n);
    for (float& x : g)
        x = Uniform(rng, -1.0f, 1.0f);
    std::vector<float> m(static_cast<size_t>(n) * stride, 12345.0f);   // padding must not be read
    exact.assign(n, std::vector<double>(n, 0.0));
    for (int r = 0; r < n; ++r)
    {
        for (int c = 0; c < n; ++c)
        {
            float sum = r == c ? shift : 0.0f;
            for (int k = 0; k < n; ++k)
                sum += g[r * n + k] * g[c * n + k];
            m[r * stride + c] = sum;
            exact[r][c] = sum;
        }
    }
    return m;
}

std::vector<float> RandomVector(std::mt19937& rng, int n)
{
    std::vector<float> v(n);
    for (float& x : v)
        x = Uniform(rng, -2.0f, 2.0f);
    return v;
}

double WorstError(const std::vector<float>& x, const std::vector<double>& exact)
{
    double worst = 0.0;
    for (size_t i = 0; i < exact.size(); ++i)
        worst = std::max(worst, fabs(static_cast<double>(x[i]) - exact[i]) / std::max(1.0, fabs(exact[i])));
    return worst;
}

std::vector<double> ExactSolve(const DMatrix& M, const std::vector<float>& b)
{
    std::vector<double> x;
    EXPECT_TRUE(Gauss(M, std::vector<double>(b.begin(), b.end()), x));
    return x;
}
} // namespace

// Positive definite and negative definite systems (the tree's edge blocks are the latter), with padded strides.
TEST(PhysicsSolverDense, LDLTSolvesDefiniteSystems)
{
    std::mt19937 rng(31);
    for (int n = 1; n <= 12; ++n)
    {
        for (float sign : { 1.0f, -1.0f })
        {
            SCOPED_TRACE(n);
            DMatrix exact;
            std::vector<float> m = RandomSymmetric(rng, n, n + 3, 0.5f, exact);
            for (int r = 0; r < n; ++r)
            {
                for (int c = 0; c < n; ++c)
                {
                    m[r * (n + 3) + c] *= sign;
                    exact[r][c] *= static_cast<double>(sign);
                }
            }
            const std::vector<float> b = RandomVector(rng, n);
            std::vector<float> x(n);
            KQ::PhysicsSolver::LDLTDecomposition(n, n + 3, m.data(), b.data(), x.data());
            EXPECT_LE(WorstError(x, ExactSolve(exact, b)), 1e-4);
            std::vector<float> same(b);                   // the solve may work in place
            KQ::PhysicsSolver::LDLTSolve(n, n + 3, m.data(), same.data(), same.data());
            EXPECT_EQ(x, same);
        }
    }
}

// Gaussian elimination must pivot: the leading diagonal element is 0. Cholesky and MatVec against the same.
TEST(PhysicsSolverDense, GaussianEliminationCholeskyAndMatVec)
{
    std::mt19937 rng(32);
    for (int n = 1; n <= 10; ++n)
    {
        SCOPED_TRACE(n);
        DMatrix exact;
        std::vector<float> spd = RandomSymmetric(rng, n, n, 0.5f, exact);
        const std::vector<float> b = RandomVector(rng, n);
        const std::vector<double> reference = ExactSolve(exact, b);

        std::vector<float> x(n);
        std::vector<float> product(n);
        KQ::PhysicsSolver::MatVec(n, n, spd.data(), b.data(), product.data());
        for (int r = 0; r < n; ++r)
        {
            double sum = 0.0;
            for (int c = 0; c < n; ++c)
                sum += exact[r][c] * static_cast<double>(b[c]);
            EXPECT_NEAR(sum, product[r], 1e-4 * (1.0 + fabs(sum)));
        }

        std::vector<float> cholesky(spd);
        KQ::PhysicsSolver::CholeskyDecomposition(n, cholesky.data(), b.data(), x.data());
        EXPECT_LE(WorstError(x, reference), 1e-4);

        // A general matrix with a zero in the corner: a permutation of rows of the symmetric one.
        DMatrix general = exact;
        std::vector<float> m(spd);
        std::vector<float> rhs(b);
        if (n > 1)
        {
            m[0] = 0.0f;
            general[0][0] = 0.0;
        }
        const std::vector<double> generalReference = ExactSolve(general, b);
        KQ::PhysicsSolver::GuassianElimination(n, m.data(), rhs.data(), x.data());
        EXPECT_LE(WorstError(x, generalReference), 1e-3);
    }
}

// Random sequences of rows entering and leaving the clamped-set factor, each result compared with the factor of
// the same rows, in the same order, made from scratch.
TEST(PhysicsSolverDense, FactorUpdatesMatchAFreshFactorisation)
{
    const int n = 12;
    std::mt19937 rng(33);
    SolverProbe solver;
    solver.Initialise(n, 1);
    DMatrix exact;
    const std::vector<float> A = RandomSymmetric(rng, n, n, 0.3f, exact);
    std::vector<float> LD(n * n, 0.0f);
    std::vector<int> held;
    int checks = 0;
    for (int step = 0; step < 400; ++step)
    {
        const bool add = held.empty() || (static_cast<int>(held.size()) < n && rng() % 2);
        if (add)
        {
            int row = static_cast<int>(rng() % n);
            while (std::find(held.begin(), held.end(), row) != held.end())
                row = (row + 1) % n;
            ASSERT_TRUE(solver.LDLTAddRowCol(static_cast<int>(held.size()), n, LD.data(), A.data(), row));
            held.push_back(row);
        }
        else
        {
            const int position = static_cast<int>(rng() % held.size());
            solver.LDLTRemoveRowCol(static_cast<int>(held.size()), n, LD.data(), position);
            held.erase(held.begin() + position);
        }
        const int m = static_cast<int>(held.size());
        std::vector<float> fresh(n * n, 0.0f);
        for (int r = 0; r < m; ++r)
        {
            ASSERT_EQ(held[r], solver.m_factorRow[r]);
            for (int c = 0; c < m; ++c)
                fresh[r * n + c] = A[held[r] * n + held[c]];
        }
        KQ::PhysicsSolver::LDLTDecomposition(m, n, fresh.data());
        for (int r = 0; r < m; ++r)
        {
            for (int c = 0; c <= r; ++c)
            {
                const float expected = fresh[r * n + c];
                ASSERT_NEAR(expected, LD[r * n + c], 1e-4f * (1.0f + fabsf(expected))) << "step " << step;
            }
        }
        ++checks;
    }
    EXPECT_EQ(400, checks);
}

// A row dependent on the held ones (pivot 0), or one whose pivot is exactly 0.005, is refused and leaves the
// factor's positions as they were; a pivot just above it is taken.
TEST(PhysicsSolverDense, AddRowColRefusesAPivotAtOrBelowTheThreshold)
{
    const int n = 3;
    SolverProbe solver;
    solver.Initialise(n, 1);
    const float pivot = 0.005f;
    const float above = nextafterf(0.005f, 1.0f);
    // Rows 0 and 1 equal, row 2 independent of them with its diagonal set per case.
    for (float diagonal : { pivot, above })
    {
        const float A[n * n] = { 2, 2, 0, 2, 2, 0, 0, 0, diagonal };
        float LD[n * n] = {};
        ASSERT_TRUE(solver.LDLTAddRowCol(0, n, LD, A, 0));
        const std::vector<float> before(LD, LD + n * n);
        EXPECT_FALSE(solver.LDLTAddRowCol(1, n, LD, A, 1));
        EXPECT_EQ(before[0], LD[0]);
        EXPECT_EQ(diagonal > pivot, solver.LDLTAddRowCol(1, n, LD, A, 2));
    }
}
