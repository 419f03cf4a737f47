// Whatever the matrix solver reports as a success keeps every row within the bounds it fails clamped rows at: a
// contact's residual at least -0.1 and its impulse at least -2, a joint row's residual within 1 of its target.
// Two small groups where rows outside the clamped set end beyond them, and random groups of three families the
// world builds (scattered contact manifolds with rigid-friction rows and ball joints; stacks of boxes with four
// corner contacts per face, whose matrices are singular; jointed chains on the ground whose joint rows depend on
// clamped contacts), checked against the exact residuals of the assembled system.
#include "dynamics/SolverReference.h"
#include <gtest/gtest.h>
#include <stdio.h>

using namespace SolverTest;

namespace
{
const unsigned k_nBilateral = KQ::PhysicsSolver::SOLVER_FLAG_BILATERAL;
const unsigned k_nJoint = KQ::PhysicsSolver::SOLVER_FLAG_BILATERAL | KQ::PhysicsSolver::SOLVER_FLAG_TREE_CANDIDATE;
const unsigned k_nDropped = KQ::PhysicsSolver::SOLVER_FLAG_DROPPED;

// The solver's bounds, widened by what float rounding of A f + b can move a residual in these groups.
const double k_dUnilateralResidualFloor = -0.1 - 1e-3;
const double k_dUnilateralImpulseFloor = -2.0 - 1e-3;
const double k_dBilateralResidualBound = 1.0 + 1e-3;
// A solution meets the exact LCP when residuals and impulses are within this of their conditions: above the
// solver's own tolerance of 0.01 for a contact that needs no impulse.
const double k_dLcpTolerance = 0.02;
// A joint row within this of its target when its turn comes is left alone, dropped, by the solver.
const double k_dNearTarget = 0.5;

void AddRow(Problem& p, const KQ::Vec3& linear, float velocity, unsigned flags)
{
    Row row;
    row.v3LinearA = linear;
    row.fVelocity = velocity;
    p.constraints.push_back(Constraint{ 0, -1, flags, { row } });
}

// Two unit vectors perpendicular to n and to each other.
void Tangents(const KQ::Vec3& n, KQ::Vec3& t1, KQ::Vec3& t2)
{
    const KQ::Vec3 a = fabsf(n.x) < 0.6f ? KQ::k_v3UnitX : KQ::k_v3UnitY;
    t1 = KQ::GetNormalised(KQ::Cross(n, a));
    t2 = KQ::Cross(n, t1);
}

// A contact manifold between a and b (-1: the ground) along n at the given points, each pressed or apart with b in
// [-3, 2]; then, when `friction`, rigid-friction rows as the world makes them for sticking contacts: two along the
// tangents at the first point and one at the second, each a bilateral constraint of its own.
void AddManifold(Problem& p, std::mt19937& rng, int a, int b, const KQ::Vec3& n, const std::vector<KQ::Vec3>& points,
                 const std::vector<KQ::Vec3>& centres, bool friction)
{
    const KQ::Vec3* pCentreB = b >= 0 ? &centres[b] : nullptr;
    Constraint contact{ a, b, 0u, {} };
    for (const KQ::Vec3& point : points)
        contact.rows.push_back(PointRow(n, point, centres[a], pCentreB, Uniform(rng, -3.0f, 2.0f)));
    p.constraints.push_back(contact);
    if (!friction)
        return;
    KQ::Vec3 t1, t2;
    Tangents(n, t1, t2);
    for (const KQ::Vec3& t : { t1, t2 })
        p.constraints.push_back(
            Constraint{ a, b, k_nBilateral, { PointRow(t, points[0], centres[a], pCentreB, Uniform(rng, -1, 1)) } });
    if (points.size() > 1)
    {
        const KQ::Vec3 t = KQ::GetNormalised(KQ::Cross(n, points[1] - points[0]));
        p.constraints.push_back(
            Constraint{ a, b, k_nBilateral, { PointRow(t, points[1], centres[a], pCentreB, Uniform(rng, -1, 1)) } });
    }
}

// A ball joint whose three rows ask for random speeds within 1.5; between two bodies it is a tree candidate.
Constraint BallJoint(std::mt19937& rng, int a, int b, const KQ::Vec3& point, const std::vector<KQ::Vec3>& centres)
{
    // A joint to the ground has no body B: its B parts are never read.
    Constraint joint = Socket(a, b, point, centres[a], centres[b >= 0 ? b : a], b >= 0 ? k_nJoint : k_nBilateral);
    for (Row& row : joint.rows)
        row.fVelocity = Uniform(rng, -1.5f, 1.5f);
    return joint;
}

// Bodies scattered in a box of 4 units, manifolds of one to four points between them or with the ground, half of
// them with rigid-friction rows, and up to two ball joints; the constraints in random order.
Problem ScatteredGroup(std::mt19937& rng)
{
    Problem p;
    std::vector<KQ::Vec3> centres;
    const int bodies = 2 + static_cast<int>(rng() % 5);
    for (int i = 0; i < bodies; ++i)
    {
        p.bodies.push_back(RandomBody(rng));
        centres.push_back(KQ::Vec3(Uniform(rng, -2, 2), Uniform(rng, -2, 2), Uniform(rng, -2, 2)));
    }
    const int manifolds = 1 + static_cast<int>(rng() % (bodies + 1));
    for (int m = 0; m < manifolds; ++m)
    {
        const int a = static_cast<int>(rng() % bodies);
        int b = static_cast<int>(rng() % (bodies + 1)) - 1;
        if (b == a)
            b = -1;
        const KQ::Vec3 n = RandomUnit(rng);
        KQ::Vec3 t1, t2;
        Tangents(n, t1, t2);
        const KQ::Vec3 middle = centres[a] - n * 0.5f;
        std::vector<KQ::Vec3> points;
        for (int k = 1 + static_cast<int>(rng() % 4); k > 0; --k)
            points.push_back(middle + t1 * Uniform(rng, -0.4f, 0.4f) + t2 * Uniform(rng, -0.4f, 0.4f));
        AddManifold(p, rng, a, b, n, points, centres, rng() % 2 == 0);
    }
    for (int j = static_cast<int>(rng() % 3); j > 0; --j)
    {
        const int a = static_cast<int>(rng() % bodies);
        int b = static_cast<int>(rng() % (bodies + 1)) - 1;
        if (b == a)
            b = -1;
        p.constraints.push_back(BallJoint(rng, a, b, centres[a] + RandomUnit(rng) * 0.6f, centres));
    }
    std::shuffle(p.constraints.begin(), p.constraints.end(), rng);
    return p;
}

// The four corners of the bottom face of a box of half sizes h centred at c.
std::vector<KQ::Vec3> BottomCorners(const KQ::Vec3& c, const KQ::Vec3& h)
{
    std::vector<KQ::Vec3> corners;
    for (float sx : { -1.0f, 1.0f })
    {
        for (float sz : { -1.0f, 1.0f })
            corners.push_back(c + KQ::Vec3(sx * h.x, -h.y, sz * h.z));
    }
    return corners;
}

// Two to six boxes stacked on the ground, each face touching with four corner contacts along +y: four rows on one
// body's three freedoms, so that every face makes the matrix singular. A third of the faces get rigid-friction rows.
Problem Stack(std::mt19937& rng)
{
    Problem p;
    std::vector<KQ::Vec3> centres;
    const int boxes = 2 + static_cast<int>(rng() % 5);
    float top = 0.0f;
    for (int i = 0; i < boxes; ++i)
    {
        const KQ::Vec3 half(Uniform(rng, 0.3f, 1.0f), Uniform(rng, 0.2f, 0.6f), Uniform(rng, 0.3f, 1.0f));
        const KQ::Vec3 centre(Uniform(rng, -0.1f, 0.1f), top + half.y, Uniform(rng, -0.1f, 0.1f));
        top += 2.0f * half.y;
        p.bodies.push_back(RandomBody(rng));
        centres.push_back(centre);
        AddManifold(p, rng, i, i - 1, KQ::k_v3UnitY, BottomCorners(centre, half), centres, rng() % 3 == 0);
    }
    return p;
}

// A chain of two to six bodies jointed by sockets (tree candidates, or dense joints), with ground contacts under
// some of them; half the chains have their first body also jointed to the ground at its first contact point, so
// that the joint's vertical row repeats the contact's and becomes dependent on it once the contact is clamped.
Problem JointedChain(std::mt19937& rng)
{
    const int bodies = 2 + static_cast<int>(rng() % 5);
    std::vector<int> touching = { 0 };
    for (int i = 1; i < bodies; ++i)
    {
        if (rng() % 2)
            touching.push_back(i);
    }
    Problem p = Chain(rng, bodies, rng() % 2 ? k_nJoint : k_nBilateral, touching);
    for (Constraint& c : p.constraints)
    {
        if (c.nFlags & k_nBilateral)
        {
            for (Row& row : c.rows)
                row.fVelocity = Uniform(rng, -1.5f, 1.5f);
        }
    }
    if (rng() % 2)
    {
        // Body 0's contact, the first after the sockets: n x (p - c) with n = +y is ((p - c).z, 0, -(p - c).x).
        const Row& contact = p.constraints[bodies - 1].rows[0];
        const KQ::Vec3 offset(-contact.v3AngularA.z, -0.5f, contact.v3AngularA.x);
        Constraint ground = Socket(0, -1, offset, KQ::k_v3Zero, KQ::k_v3Zero, k_nBilateral);
        for (Row& row : ground.rows)
            row.fVelocity = Uniform(rng, -1.5f, 1.5f);
        p.constraints.push_back(ground);
    }
    return p;
}

// What the solves of one family came to.
struct Tally
{
    int nGroups = 0;
    int nSingular = 0;                  // groups whose matrix has dependent rows
    int nSuccesses = 0;
    int nOutside = 0;                   // successes with a row outside the bounds
    int nOutsideUndropped = 0;          // ... leaving out joint rows marked dropped
    int nExact = 0;                     // successes that meet the exact LCP
    int nExactAllowingDrops = 0;        // ... allowing a dropped joint row within 0.5 of its target

    static double Percent(int part, int whole) { return whole ? 100.0 * part / whole : 0.0; }

    void Print(const char* pName) const
    {
        printf("[solver bounds] %s: %d groups (%d singular), %d fail (%.1f%%); of %d successes %d with a row "
               "outside the bounds (%d leaving dropped joint rows out), %d meet the exact LCP (%.1f%%), %d allowing "
               "dropped joint rows (%.1f%%)\n",
               pName, nGroups, nSingular, nGroups - nSuccesses, Percent(nGroups - nSuccesses, nGroups), nSuccesses,
               nOutside, nOutsideUndropped, nExact, Percent(nExact, nSuccesses), nExactAllowingDrops,
               Percent(nExactAllowingDrops, nSuccesses));
    }
};

class PhysicsSolverBounds : public ::testing::Test
{
protected:
    void SetUp() override { m_solver.Initialise(128, 8); }

    // Whether the row of the problem (constraint then row order) is a dense row marked dropped.
    std::vector<bool> DroppedRows(const Problem& p) const
    {
        std::vector<bool> dropped;
        for (int c = 0; c < static_cast<int>(p.constraints.size()); ++c)
        {
            for (int r = 0; r < static_cast<int>(p.constraints[c].rows.size()); ++r)
                dropped.push_back(!m_solver.IsTreeEdge(c) && (m_solver.RowFlags(c, r) & k_nDropped) != 0);
        }
        return dropped;
    }

    // Solves and, on success, measures the impulses against the exact residuals.
    void Measure(const Problem& p, Tally& tally)
    {
        ++tally.nGroups;
        const System s = Assemble(p);
        tally.nSingular += !MinimumEigenvalueAbove(s, 1e-6);
        Load(m_solver, p);
        if (!m_solver.Solve())
            return;
        ++tally.nSuccesses;
        const std::vector<double> f = Impulses(m_solver, p);
        const std::vector<double> a = Residual(s, f);
        const std::vector<bool> dropped = DroppedRows(p);
        bool outside = false, outsideUndropped = false, exact = true, exactAllowing = true;
        for (int i = 0; i < s.n; ++i)
        {
            if (s.bilateral[i])
            {
                const bool beyond = !(fabs(a[i]) <= k_dBilateralResidualBound);
                outside = outside || beyond;
                outsideUndropped = outsideUndropped || (beyond && !dropped[i]);
                const bool met = fabs(a[i]) <= k_dLcpTolerance;
                exact = exact && met;
                exactAllowing = exactAllowing && (met || (dropped[i] && fabs(a[i]) <= k_dNearTarget + k_dLcpTolerance));
                continue;
            }
            const bool beyond = !(a[i] >= k_dUnilateralResidualFloor && f[i] >= k_dUnilateralImpulseFloor);
            outside = outside || beyond;
            outsideUndropped = outsideUndropped || beyond;
            const bool met = f[i] >= -k_dLcpTolerance && a[i] >= -k_dLcpTolerance &&
                             std::min(fabs(f[i]), fabs(a[i])) <= k_dLcpTolerance;
            exact = exact && met;
            exactAllowing = exactAllowing && met;
        }
        tally.nOutside += outside;
        tally.nOutsideUndropped += outsideUndropped;
        tally.nExact += exact;
        tally.nExactAllowingDrops += exactAllowing;
    }

    SolverProbe m_solver;
};
} // namespace

// One unit body and two rows. A joint row within 0.5 of its target is left alone, and the contact after it drives
// it to 2.4 (exact: impulses (-4.8, 4.4), both speeds 0); a contact at rest goes unclamped, and the contact after
// it drives it to approach at -0.795 (exact: (0.8, 10)). Pressed less, the same rows end within their bounds.
struct LeftBehindCase
{
    const char* pName;
    KQ::Vec3 v3Linear0;
    float fB0;
    unsigned nFlags0;
    KQ::Vec3 v3Linear1;
    float fB1;
    bool bSucceeds;
};

const LeftBehindCase k_leftBehindCases[] = {
    { "joint row pushed to 2.4", KQ::k_v3UnitX, 0.4f, k_nBilateral, KQ::Vec3(1, 1, 0), -4.0f, false },
    { "joint row pushed to 0.5", KQ::k_v3UnitX, 0.4f, k_nBilateral, KQ::Vec3(1, 1, 0), -0.2f, true },
    { "contact driven to -0.795", KQ::k_v3UnitY, 0.0f, 0u, KQ::Vec3(0, -0.08f, 1), -10.0f, false },
    { "contact driven to -0.0795", KQ::k_v3UnitY, 0.0f, 0u, KQ::Vec3(0, -0.08f, 1), -1.0f, true },
};

TEST_F(PhysicsSolverBounds, RowsLeftBehindBeyondTheirBoundsFailTheSolve)
{
    for (const LeftBehindCase& c : k_leftBehindCases)
    {
        SCOPED_TRACE(c.pName);
        Problem p;
        p.bodies.push_back(UnitBody());
        AddRow(p, c.v3Linear0, c.fB0, c.nFlags0);
        AddRow(p, c.v3Linear1, c.fB1, 0);
        Load(m_solver, p);
        EXPECT_EQ(c.bSucceeds, m_solver.Solve());
    }
}

TEST_F(PhysicsSolverBounds, NoSuccessLeavesARowOutsideTheBounds)
{
    struct Family { const char* pName; Problem (*pMake)(std::mt19937&); int nGroups; int nFewestSingular; };
    const Family families[] = {
        { "scattered manifolds with friction and ball joints", ScatteredGroup, 1500, 0 },
        { "stacks with four corners per face", Stack, 1000, 1000 },
        { "jointed chains on the ground", JointedChain, 1500, 500 },   // those jointed to the ground too
    };
    std::mt19937 rng(2024);
    for (const Family& family : families)
    {
        SCOPED_TRACE(family.pName);
        Tally tally;
        for (int g = 0; g < family.nGroups; ++g)
            Measure(family.pMake(rng), tally);
        tally.Print(family.pName);
        EXPECT_EQ(0, tally.nOutside);
        EXPECT_GE(tally.nSingular, family.nFewestSingular);
        EXPECT_GE(tally.nSuccesses, family.nGroups / 4) << "too few successes to mean something";
    }
}
