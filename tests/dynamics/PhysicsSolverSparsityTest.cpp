// The matrix solver forms A only in the rows a column's response can reach and leaves +0 elsewhere. Checked to the
// bit against A formed over every row from the same responses, on groups spread over many bodies (sparse), on
// chains whose tree spreads each response over the chain (dense), and on a group with a non-finite coefficient,
// where every row must be formed because 0 times it is not 0.
#include "dynamics/SolverReference.h"
#include "kq/dynamics/PhysicsSolverJacobian.h"
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>

using namespace SolverTest;

namespace
{
constexpr unsigned k_nJoint = KQ::PhysicsSolver::SOLVER_FLAG_BILATERAL | KQ::PhysicsSolver::SOLVER_FLAG_TREE_CANDIDATE;

class SparsityProbe : public SolverProbe
{
public:
    using KQ::PhysicsSolver::m_columnCount;
    using KQ::PhysicsSolver::m_pJacobian;

    // The entries of A whose bits differ from those of every row dotted with every column's response, which the
    // factorised tree still gives after Solve.
    int EntriesUnlikeFullFormation()
    {
        std::vector<float> response(static_cast<size_t>(m_pArticulationMatrix->m_nCapacity));
        int unlike = 0;
        for (int column = 0; column < m_nRows; ++column)
        {
            m_pArticulationMatrix->ComputeRowResponse(response.data(), nullptr, m_pJacobian, column);
            for (int row = 0; row < m_nRows; ++row)
            {
                const float full = m_pJacobian->RowDot(row, response.data());
                unlike += std::memcmp(&full, &m_A[static_cast<size_t>(row) * m_nRows + column], sizeof(float)) != 0;
            }
        }
        return unlike;
    }

    // Columns formed in fewer than all rows.
    int ShortColumns() const
    {
        int count = 0;
        for (int column = 0; column < m_nRows; ++column)
            count += m_columnCount[column] < m_nRows;
        return count;
    }
};

struct SparsityCase
{
    const char* pName;
    Problem (*make)(std::mt19937& rng);
    bool bShortColumns;                 // some column is formed in fewer than all rows
};

Problem SpreadContacts(std::mt19937& rng) { return RandomGroup(rng, 12, 40, 0, 1.0f); }
Problem SpreadMixed(std::mt19937& rng) { return RandomGroup(rng, 12, 40, 8, 1.0f); }
Problem TreeChain(std::mt19937& rng) { return Chain(rng, 10, k_nJoint, { 0, 3, 5, 9 }); }

Problem NonFiniteCoefficient(std::mt19937& rng)
{
    Problem p = RandomGroup(rng, 12, 40, 0, 1.0f);
    p.constraints[7].rows[0].v3LinearA.y = std::nanf("");
    return p;
}

const SparsityCase k_cases[] = {
    { "contacts over many bodies", SpreadContacts, true },
    { "contacts and joint rows over many bodies", SpreadMixed, true },
    { "a chain whose tree reaches every body", TreeChain, false },
    { "a NaN coefficient", NonFiniteCoefficient, false },
};
} // namespace

TEST(PhysicsSolverSparsity, FormsAToTheBitOfTheFullFormation)
{
    for (const SparsityCase& c : k_cases)
    {
        SCOPED_TRACE(c.pName);
        SparsityProbe solver;
        solver.Initialise(64, 12);
        std::mt19937 rng(31);
        int formed = 0;
        int short_ = 0;
        for (int trial = 0; trial < 40; ++trial)
        {
            Load(solver, c.make(rng));
            solver.Solve();                 // A is formed before the pivoting, which may fail
            if (solver.m_nRows == 0)
                continue;                   // refused before A: a dependent tree edge
            ++formed;
            EXPECT_EQ(0, solver.EntriesUnlikeFullFormation()) << "trial " << trial;
            short_ += solver.ShortColumns() > 0;
        }
        EXPECT_GE(formed, 30);
        if (c.bShortColumns)
            EXPECT_EQ(formed, short_);
        else
            EXPECT_EQ(0, short_);
    }
}
