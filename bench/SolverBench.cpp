// SolverBench.cpp
//
// The matrix solver on two standard groups, each against a reference solved in the same run:
//   a chain of 100 bodies joined by sockets, solved with the sockets as tree edges, against the same chain with
//   every socket row dense;
//   a pile of 128 contacts over 48 bodies, solved with pivoting, against one direct LDL^T solve of the same
//   group's full 128 by 128 matrix (every contact taken as active), formed the same way.
// Each group is loaded, built and solved per iteration, as the world does once per group per pass. The ratios are
// printed after the runs.
#include "kq/dynamics/PhysicsSolver.h"
#include <benchmark/benchmark.h>
#include <map>
#include <random>
#include <stdio.h>
#include <string>
#include <vector>

namespace
{
struct BenchRow
{
    int nBodyA, nBodyB;
    unsigned nFlags;
    KQ::Vec3 v3LinearA, v3AngularA, v3LinearB, v3AngularB;
    float fVelocity;
};

struct BenchGroup
{
    std::vector<KQ::Vec3> centres;
    std::vector<std::vector<BenchRow>> constraints;
};

float Uniform(std::mt19937& rng, float low, float high)
{
    return std::uniform_real_distribution<float>(low, high)(rng);
}

// The row along n at p between bodies a and b (b -1: the ground), as the world forms contact and joint rows.
BenchRow PointRow(const BenchGroup& g, int a, int b, const KQ::Vec3& n, const KQ::Vec3& p, unsigned flags,
                  float velocity)
{
    BenchRow row{ a, b, flags, n, KQ::Cross(n, p - g.centres[a]), KQ::Vec3(), KQ::Vec3(), velocity };
    if (b >= 0)
    {
        row.v3LinearB = -n;
        row.v3AngularB = -KQ::Cross(n, p - g.centres[b]);
    }
    return row;
}

BenchGroup Chain(int bodies, unsigned socketFlags)
{
    std::mt19937 rng(1);
    BenchGroup g;
    for (int i = 0; i < bodies; ++i)
        g.centres.push_back(KQ::Vec3(static_cast<float>(i), Uniform(rng, -0.2f, 0.2f), 0.0f));
    const KQ::Vec3 axes[3] = { KQ::k_v3UnitX, KQ::k_v3UnitY, KQ::k_v3UnitZ };
    for (int i = 0; i + 1 < bodies; ++i)
    {
        const KQ::Vec3 joint = (g.centres[i] + g.centres[i + 1]) * 0.5f;
        std::vector<BenchRow> socket;
        for (const KQ::Vec3& axis : axes)
            socket.push_back(PointRow(g, i, i + 1, axis, joint, socketFlags, Uniform(rng, -2.0f, 2.0f)));
        g.constraints.push_back(socket);
    }
    return g;
}

// Boxes stacked in 16 columns of 3, each resting on the one below (or the ground) on two or three contacts.
BenchGroup Pile()
{
    std::mt19937 rng(2);
    BenchGroup g;
    for (int column = 0; column < 16; ++column)
    {
        for (int level = 0; level < 3; ++level)
            g.centres.push_back(KQ::Vec3(2.0f * static_cast<float>(column), 0.5f + static_cast<float>(level), 0.0f));
    }
    const KQ::Vec3 corners[3] = { KQ::Vec3(-0.4f, -0.5f, -0.4f), KQ::Vec3(0.4f, -0.5f, -0.4f),
                                  KQ::Vec3(0.0f, -0.5f, 0.4f) };
    for (int body = 0; body < 48 && static_cast<int>(g.constraints.size()) < 128; ++body)
    {
        const int below = body % 3 == 0 ? -1 : body - 1;
        const int contacts = body % 2 == 0 ? 3 : 2;
        for (int k = 0; k < contacts && static_cast<int>(g.constraints.size()) < 128; ++k)
        {
            const KQ::Vec3 point = g.centres[body] + corners[k];
            g.constraints.push_back({ PointRow(g, body, below, KQ::k_v3UnitY, point, 0u, Uniform(rng, -3.0f, -0.5f)) });
        }
    }
    return g;
}

int RowCount(const BenchGroup& g)
{
    int rows = 0;
    for (const std::vector<BenchRow>& c : g.constraints)
        rows += static_cast<int>(c.size());
    return rows;
}

void Load(KQ::PhysicsSolver& solver, const BenchGroup& g)
{
    solver.Clear();
    for (size_t b = 0; b < g.centres.size(); ++b)
    {
        const float moment = b % 2 ? 1.5f : 0.75f;      // inverse inertia, the same about every axis
        solver.AddObject(1.0f, KQ::Mat33(KQ::Vec3(moment, 0, 0), KQ::Vec3(0, moment, 0), KQ::Vec3(0, 0, moment)));
    }
    for (const std::vector<BenchRow>& c : g.constraints)
    {
        const BenchRow& first = c[0];
        const int index = solver.AddConstraint(static_cast<int>(c.size()), first.nBodyA, first.nBodyB, first.nFlags);
        for (int r = 0; r < static_cast<int>(c.size()); ++r)
        {
            if (c[r].nBodyB < 0)
                solver.SetJacobianRow(index, r, c[r].v3LinearA, c[r].v3AngularA);
            else
                solver.SetJacobianRow(index, r, c[r].v3LinearA, c[r].v3AngularA, c[r].v3LinearB, c[r].v3AngularB);
        }
    }
    solver.Build();
    for (int c = 0; c < static_cast<int>(g.constraints.size()); ++c)
    {
        for (int r = 0; r < static_cast<int>(g.constraints[c].size()); ++r)
            solver.SetVelocity(c, r, g.constraints[c][r].fVelocity);
    }
}

void SolveGroup(benchmark::State& state, const BenchGroup& g)
{
    KQ::PhysicsSolver solver;
    solver.Initialise(RowCount(g), static_cast<int>(g.centres.size()));
    Load(solver, g);
    if (!solver.Solve())
    {
        state.SkipWithError("the group does not solve: its time would mean nothing");
        return;
    }
    for (auto _ : state)
    {
        Load(solver, g);
        const bool solved = solver.Solve();
        benchmark::DoNotOptimize(solved);
        benchmark::DoNotOptimize(solver.GetImpulse(0, 0));
    }
}

void ChainTree(benchmark::State& state)
{
    SolveGroup(state, Chain(100, KQ::PhysicsSolver::SOLVER_FLAG_BILATERAL |
                                     KQ::PhysicsSolver::SOLVER_FLAG_TREE_CANDIDATE));
}

void ChainDenseReference(benchmark::State& state)
{
    SolveGroup(state, Chain(100, KQ::PhysicsSolver::SOLVER_FLAG_BILATERAL));
}

void PileContacts(benchmark::State& state)
{
    SolveGroup(state, Pile());
}

// The same group's rows as the solver's Jacobian holds them (mass-scaled: the bodies' records applied), their full
// matrix formed row against row, factorised and solved once.
void PileDirectReference(benchmark::State& state)
{
    const BenchGroup g = Pile();
    const int n = RowCount(g);
    std::vector<float> rows(static_cast<size_t>(n) * 12, 0.0f);    // 6 coefficients per body, two bodies
    std::vector<int> bodies(static_cast<size_t>(n) * 2, -1);
    int i = 0;
    for (const std::vector<BenchRow>& c : g.constraints)
    {
        for (const BenchRow& row : c)
        {
            const float scaleA = sqrtf(row.nBodyA % 2 ? 1.5f : 0.75f);
            const float scaleB = sqrtf(row.nBodyB % 2 ? 1.5f : 0.75f);
            for (int k = 0; k < 3; ++k)
            {
                rows[12 * i + k] = row.v3LinearA[k];
                rows[12 * i + 3 + k] = row.v3AngularA[k] * scaleA;
                rows[12 * i + 6 + k] = row.v3LinearB[k];
                rows[12 * i + 9 + k] = row.v3AngularB[k] * scaleB;
            }
            bodies[2 * i] = row.nBodyA;
            bodies[2 * i + 1] = row.nBodyB;
            ++i;
        }
    }
    std::vector<float> A(static_cast<size_t>(n) * n);
    std::vector<float> b(n);
    std::vector<float> x(n);
    for (int r = 0; r < n; ++r)
        b[r] = -1.0f;
    for (auto _ : state)
    {
        for (int r = 0; r < n; ++r)
        {
            for (int c = 0; c < n; ++c)
            {
                float sum = 0.0f;
                for (int sr = 0; sr < 2; ++sr)
                {
                    for (int sc = 0; sc < 2; ++sc)
                    {
                        if (bodies[2 * r + sr] < 0 || bodies[2 * r + sr] != bodies[2 * c + sc])
                            continue;
                        for (int k = 0; k < 6; ++k)
                            sum += rows[12 * r + 6 * sr + k] * rows[12 * c + 6 * sc + k];
                    }
                }
                A[static_cast<size_t>(r) * n + c] = sum;
            }
        }
        KQ::PhysicsSolver::LDLTDecomposition(n, n, A.data(), b.data(), x.data());
        benchmark::DoNotOptimize(x.data());
    }
}

// Keeps each run's time per iteration, by name, for the ratios.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            m_times[run.benchmark_name()] = run.GetAdjustedRealTime();
        benchmark::ConsoleReporter::ReportRuns(runs);
    }

    void PrintRatio(const char* pWhat, const char* pMeasured, const char* pReference) const
    {
        const auto measured = m_times.find(pMeasured);
        const auto reference = m_times.find(pReference);
        if (measured == m_times.end() || reference == m_times.end() || reference->second <= 0.0)
            return;
        printf("%-58s %8.3f\n", pWhat, measured->second / reference->second);
    }

private:
    std::map<std::string, double> m_times;
};
} // namespace

BENCHMARK(ChainTree);
BENCHMARK(ChainDenseReference);
BENCHMARK(PileContacts);
BENCHMARK(PileDirectReference);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printf("\nratios of times per solve, measured / reference, in this run:\n");
    reporter.PrintRatio("100-body chain: tree / all rows dense", "ChainTree", "ChainDenseReference");
    reporter.PrintRatio("128-contact pile: pivoting / one direct LDL^T solve", "PileContacts", "PileDirectReference");
    benchmark::Shutdown();
    return 0;
}
