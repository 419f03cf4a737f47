// The cylinder tests against an independent reference: random placements of a sphere, capsule or cylinder against a
// cylinder, and of a cylinder against one cached mesh polygon or a random convex hull, the distance of the two
// solids found by GJK on their support functions.
//
// Statically, an overlap of at least 0.01 (A eroded by 0.01 still meets B) should give a contact and a gap of at
// least 0.01 must give none. Swept, A translating from a start at least 0.01 clear of B: a path on which the solids
// come to overlap by 0.01 should report, no later than 2e-3 of the step after the first touch, and must never report
// before it; a path that keeps a gap of 0.01 must report nothing. The first touch comes from the distance along the
// path, which is convex in time for a translation: a golden-section search for a zero or the minimum, then
// bisection. Every contact should have a unit normal pointing from B towards A (A clears B with less movement along
// it than against it, judged where A overlaps B by less than 0.1), and a static contact should lie within its depth
// of A. Each pair's test states the share of misses, late touches and odd contacts its rules leave, and why.
//
// Each test prints its tally: these are the measurements of the cylinder tests' accuracy.
#include "kq/collision/CollisionObjectCapsule.h"
#include "kq/collision/CollisionObjectCylinder.h"
#include "kq/collision/CollisionObjectSphere.h"
#include "kq/collision/CylinderPairTests.h"
#include "kq/collision/CollisionObjectConvex.h"
#include "kq/collision/CylinderFaceTests.h"
#include "collision/CachedMesh.h"
#include "collision/ContactRecorder.h"
#include "collision/ConvexDistance.h"
#include "collision/CylinderShared.h"
#include "collision/EarlierCylinderRules.h"
#include "collision/SeededRandom.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdio>

namespace
{
using KQ::Vec3;
using KQTest::ConvexSolid;
using KQTest::Vec3d;

constexpr double k_fMargin = 0.01;          // overlap that must be found, gap that must stay quiet
constexpr double k_fLateTime = 2.0e-3;      // a swept report may come this much after the first touch
constexpr double k_fShallow = 0.1;          // normals are judged where the solids overlap by less than this
constexpr double k_fPlaceTolerance = 0.02;  // beyond its depth, how far a static contact may lie from a solid

using Random = KQTest::SeededRandom;

// The sphere's sweep with the rim rules it once had: the rim at b1 only when moving down the axis and the one at
// b0 only when moving up it, the first hit taken, on the quarter torus with its earlier rules.
void EarlierSphereAgainstCylinder(const KQ::MFrame& start, const KQ::MFrame& end, KQ::CollisionCallData* callData)
{
    const KQ::CollisionObjectSphere& sphere =
        *static_cast<const KQ::CollisionObjectSphere*>(callData->m_pCollisionObjectA);
    KQ::CylinderAxis cylinder;
    if (!cylinder.Initialise(*static_cast<const KQ::CollisionObjectCylinder*>(callData->m_pCollisionObjectB)))
        return;
    const Vec3 c0 = sphere.v3Point * start, c1 = sphere.v3Point * end;
    if (KQ::ReportStaticSphereAgainstCylinder(c0, sphere.fRadius, cylinder, callData) || !callData->m_bMoving ||
        KQ::SweepSphereAgainstCapsAndSide(c0, c1, sphere.fRadius, cylinder, callData))
        return;
    const Vec3 centres[2] = { cylinder.m_v3P1, cylinder.m_v3P0 };
    const Vec3 axes[2] = { cylinder.m_v3Axis, -cylinder.m_v3Axis };
    for (int i = 0; i < 2; ++i)
    {
        float time;
        Vec3 position, normal;
        if (KQ::Dot(c1 - c0, axes[i]) < 0.0f &&
            KQTest::EarlierLineVsQuarterTorus(c0, c1, centres[i], axes[i], cylinder.m_fRadius, sphere.fRadius, time,
                                              position, normal))
        {
            KQ::ReportCylinderContact(position - normal * sphere.fRadius, normal, time, 0.0f, callData);
            return;
        }
    }
}

// Shape A against shape B: a sphere, capsule or cylinder against a cylinder, or a cylinder against one cached
// mesh polygon or a convex.
enum PairKind
{
    PAIR_SPHERE_CYLINDER,
    PAIR_CAPSULE_CYLINDER,
    PAIR_CYLINDER_CYLINDER,
    PAIR_CYLINDER_POLYGON,
    PAIR_CYLINDER_CONVEX
};

// What the trials found.
struct Tally
{
    int nTrials = 0;
    int nMustReport = 0;    // overlapping (static), or a touching path (swept)
    int nMustBeQuiet = 0;   // a gap of the margin throughout
    int nMissed = 0;
    int nFalse = 0;
    int nLate = 0;          // first report later than the first touch by more than k_fLateTime
    int nVeryLate = 0;      // ... by more than 0.05 of the step
    int nEarly = 0;         // first report before the first touch by more than k_fLateTime
    int nContacts = 0;
    int nBadContacts = 0;

    void Print(const char* pName) const
    {
        printf("[ tally    ] %s: %d trials; %d must report: %d missed, %d late (%d by over 0.05), %d early; %d must be "
               "quiet: %d reported; %d contacts, %d bad\n",
               pName, nTrials, nMustReport, nMissed, nLate, nVeryLate, nEarly, nMustBeQuiet, nFalse, nContacts,
               nBadContacts);
    }
};

class CylinderBruteForce : public ::testing::Test
{
protected:
    // Shapes A and B of the pair, both random, A in its own space, with their solids.
    void MakeShapes(PairKind kind, Random& random)
    {
        const Vec3 halfA(0.0f, random.Range(0.2f, 1.5f), 0.0f);
        const float radiusA = random.Range(0.15f, 1.0f);
        switch (kind)
        {
        case PAIR_SPHERE_CYLINDER:
            m_sphereA.Initialise(Vec3(), radiusA);
            m_pA = &m_sphereA;
            m_solidA = ConvexSolid::Sphere(Vec3(), radiusA);
            m_pfnTest = KQ::TestSphereAgainstCylinder;
            break;
        case PAIR_CAPSULE_CYLINDER:
            m_capsuleA.Initialise(-halfA, halfA, radiusA * 0.6f);
            m_pA = &m_capsuleA;
            m_solidA = ConvexSolid::Capsule(-halfA, halfA, radiusA * 0.6f);
            m_pfnTest = KQ::TestCapsuleAgainstCylinder;
            break;
        default:
            m_cylinderA.Initialise(-halfA, halfA, radiusA);
            m_pA = &m_cylinderA;
            m_solidA = ConvexSolid::Cylinder(-halfA, halfA, radiusA);
            m_pfnTest = kind == PAIR_CYLINDER_POLYGON  ? KQ::TestCylinderAgainstPolygons
                        : kind == PAIR_CYLINDER_CONVEX ? KQ::TestCylinderAgainstConvex
                                                       : KQ::TestCylinderAgainstCylinder;
            break;
        }
        m_bFrontOnly = kind == PAIR_CYLINDER_POLYGON;
        m_bFaceB = kind == PAIR_CYLINDER_POLYGON || kind == PAIR_CYLINDER_CONVEX;
        if (kind == PAIR_CYLINDER_POLYGON)
            MakePolygon(random);
        else if (kind == PAIR_CYLINDER_CONVEX)
            MakeConvex(random);
        else
        {
            const Vec3 axisB = random.Direction() * random.Range(0.3f, 1.5f);
            const float radiusB = random.Range(0.3f, 1.2f);
            m_cylinderB.Initialise(-axisB, axisB, radiusB);
            m_pB = &m_cylinderB;
            m_solidB = ConvexSolid::Cylinder(-axisB, axisB, radiusB);
        }
    }

    // A convex polygon of 3 to 6 corners in the plane y = 0, facing up, cached as the dispatch would cache it.
    void MakePolygon(Random& random)
    {
        Vec3 corners[6];
        int count;
        for (;;)
        {
            count = 3 + static_cast<int>(random.Next() * 4.0f);
            float angles[6] = {};
            for (int k = 0; k < count; ++k)
            {
                // Inserted in order as drawn.
                const float angle = random.Range(0.0f, 6.2831853f);
                int slot = k;
                for (; slot > 0 && angles[slot - 1] > angle; --slot)
                    angles[slot] = angles[slot - 1];
                angles[slot] = angle;
            }
            bool spread = angles[0] + 6.2831853f - angles[count - 1] > 0.3f;
            for (int k = 1; k < count; ++k)
                spread = spread && angles[k] - angles[k - 1] > 0.3f;
            if (!spread)
                continue;
            const float radius = random.Range(0.8f, 2.5f);
            for (int k = 0; k < count; ++k)
                corners[k] = Vec3(radius * cosf(angles[k]), 0.0f, radius * sinf(angles[k]));
            break;
        }
        ASSERT_NO_FATAL_FAILURE(m_mesh.Initialise());
        int indices[6];
        for (int k = 0; k < count; ++k)
            indices[k] = m_mesh.AddVertex(corners[k]);
        ASSERT_GT(m_mesh.m_pMesh->AddPolygon(count, indices, 0u), 0.0f);
        m_mesh.Cache();
        m_pB = m_mesh.m_pCache;
        m_solidB = ConvexSolid::Hull(corners, count);
    }

    // The hull of up to a dozen random points.
    void MakeConvex(Random& random)
    {
        Vec3 points[12];
        const int count = 6 + static_cast<int>(random.Next() * 7.0f);
        for (int i = 0; i < count; ++i)
            points[i] = Vec3(random.Range(-1.5f, 1.5f), random.Range(-1.0f, 1.0f), random.Range(-1.2f, 1.2f));
        m_convexB.InitialiseFromPointList(points, count);
        ASSERT_NE(nullptr, m_convexB.pData);
        m_pB = &m_convexB;
        m_solidB = ConvexSolid::Hull(m_convexB.pData->av3Vertices.GetData(), m_convexB.pData->GetNumVertices());
    }

    // A placement A may take: for a polygon, its centre in front of the plane (the back of a mesh polygon is the
    // inside of the mesh).
    bool IsPlaceable(const KQ::MFrame& frame) const
    {
        return !m_bFrontOnly || frame.m_v3Translation.y > 0.0f;
    }

    // A's solid placed by the frame, eroded by erosion.
    ConvexSolid PlaceA(const KQ::MFrame& frame, double erosion) const
    {
        ConvexSolid placed = m_solidA;
        const auto place = [&frame](Vec3d& p) {
            p = Vec3d(Vec3(static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)) * frame);
        };
        place(placed.m_p0);
        place(placed.m_p1);
        return erosion > 0.0 ? placed.Eroded(erosion) : placed;
    }

    double DistanceAt(const ConvexSolid& startA, const Vec3d& move, double t) const
    {
        return KQTest::SolidDistance(startA.Moved(move * t), m_solidB);
    }

    // The first time in the step at which A, translating by move, touches B; -1 when it never does.
    double FirstTouch(const ConvexSolid& startA, const Vec3d& move) const
    {
        // Golden-section search for the minimum of the convex distance, stopping at the first zero.
        const double golden = 0.6180339887498949;
        double low = 0.0, high = 1.0;
        double t1 = high - (high - low) * golden, t2 = low + (high - low) * golden;
        double d1 = DistanceAt(startA, move, t1), d2 = DistanceAt(startA, move, t2);
        double zero = -1.0;
        for (int i = 0; i < 30 && zero < 0.0; ++i)
        {
            if (d1 == 0.0 || d2 == 0.0)
                zero = d1 == 0.0 ? t1 : t2;
            else if (d1 <= d2)
            {
                high = t2;
                t2 = t1;
                d2 = d1;
                t1 = high - (high - low) * golden;
                d1 = DistanceAt(startA, move, t1);
            }
            else
            {
                low = t1;
                t1 = t2;
                d1 = d2;
                t2 = low + (high - low) * golden;
                d2 = DistanceAt(startA, move, t2);
            }
        }
        if (zero < 0.0)
            zero = DistanceAt(startA, move, 1.0) == 0.0 ? 1.0 : -1.0;
        if (zero < 0.0)
            return -1.0;
        low = 0.0;
        high = zero;
        for (int i = 0; i < 24; ++i)
        {
            const double mid = 0.5 * (low + high);
            (DistanceAt(startA, move, mid) > 0.0 ? low : high) = mid;
        }
        return high;
    }

    bool IsShallow(const ConvexSolid& a) const
    {
        return KQTest::SolidDistance(a.Eroded(k_fShallow), m_solidB) > 0.0;
    }

    // Every contact: a unit normal from B towards A, judged where the overlap is shallow (and, for a polygon, where
    // A's centre lies in front of it: behind a mesh polygon its normal is the way out by design); and for static
    // contacts a place within the contact's depth of A, and of B or else inside A. Against a face the place may
    // lie off the face: a cap's lowest rim point, a corner's foot on the axis.
    void CheckContacts(const KQTest::ContactRecorder& recorder, const ConvexSolid& startA, const Vec3d& move,
                       bool swept, Tally& tally) const
    {
        for (int i = 0; i < recorder.m_nCount && i < KQTest::ContactRecorder::k_nMaxContacts; ++i)
        {
            const KQ::Collision& contact = recorder[i];
            const ConvexSolid a = startA.Moved(move * static_cast<double>(contact.fTime));
            const Vec3d n(contact.v3Normal);
            bool good = fabs(KQTest::Length(n) - 1.0) < 1.0e-3 && contact.nFlags == KQ::COLLISION_TYPE_SHAPE;
            const bool inFront = !m_bFrontOnly || (a.m_p0.y + a.m_p1.y) * 0.5 > 0.0;
            if (IsShallow(a) && inFront)
            {
                const double clearAlong = KQTest::Dot(m_solidB.Support(n), n) - KQTest::Dot(a.Support(-n), n);
                const double clearAgainst = KQTest::Dot(a.Support(n), n) - KQTest::Dot(m_solidB.Support(-n), n);
                good = good && clearAlong < clearAgainst;
            }
            if (swept)
                good = good && contact.fIntersectingDepth == 0.0f && contact.fTime >= 0.0f && contact.fTime <= 1.0f;
            else
            {
                const ConvexSolid point = ConvexSolid::Sphere(contact.v3Position, 0.0f);
                const double reach = static_cast<double>(contact.fIntersectingDepth) + k_fPlaceTolerance;
                const double fromA = KQTest::SolidDistance(point, a);
                good = good && contact.fTime == 0.0f && fromA <= reach &&
                       (m_bFaceB || fromA == 0.0 || KQTest::SolidDistance(point, m_solidB) <= reach);
            }
            ++tally.nContacts;
            tally.nBadContacts += good ? 0 : 1;
        }
    }

    Tally RunStatic(PairKind kind, int trials, unsigned seed)
    {
        Random random(seed);
        Tally tally;
        while (tally.nTrials < trials)
        {
            MakeShapes(kind, random);
            const KQ::MFrame frame(random.Rotation(), random.InBox(2.2f));
            if (!IsPlaceable(frame))
                continue;
            KQTest::ContactRecorder recorder;
            KQ::CollisionCallData callData = KQTest::MakeCallData(recorder, m_pA, m_pB, false);
            m_pfnTest(frame, frame, &callData);
            ++tally.nTrials;
            const ConvexSolid a = PlaceA(frame, 0.0);
            const bool overlap = KQTest::SolidDistance(a.Eroded(k_fMargin), m_solidB) == 0.0;
            const bool gap = KQTest::SolidDistance(a, m_solidB) >= k_fMargin;
            tally.nMustReport += overlap ? 1 : 0;
            tally.nMustBeQuiet += gap ? 1 : 0;
            tally.nMissed += overlap && recorder.m_nCount == 0 ? 1 : 0;
            tally.nFalse += gap && recorder.m_nCount != 0 ? 1 : 0;
            CheckContacts(recorder, a, Vec3d(), false, tally);
        }
        return tally;
    }

    // pfnTest, when given, runs in place of the kind's own test.
    Tally RunSwept(PairKind kind, int trials, unsigned seed, KQ::PairTestFunction pfnTest = nullptr)
    {
        Random random(seed);
        Tally tally;
        while (tally.nTrials < trials)
        {
            MakeShapes(kind, random);
            const KQ::Mat33 rotation = random.Rotation();
            const KQ::MFrame start(rotation, random.InBox(3.0f));
            const KQ::MFrame end(rotation, random.InBox(2.0f));
            const ConvexSolid startA = PlaceA(start, 0.0);
            if (!IsPlaceable(start) || KQTest::SolidDistance(startA, m_solidB) < k_fMargin)
                continue;
            ++tally.nTrials;
            const Vec3d move = Vec3d(end.m_v3Translation) - Vec3d(start.m_v3Translation);
            const double touch = FirstTouch(startA, move);
            const bool mustReport = touch >= 0.0 && FirstTouch(startA.Eroded(k_fMargin), move) >= 0.0;
            const bool mustBeQuiet = touch < 0.0 && FirstTouch(startA.Eroded(-k_fMargin), move) < 0.0;
            KQTest::ContactRecorder recorder;
            KQ::CollisionCallData callData = KQTest::MakeCallData(recorder, m_pA, m_pB, true);
            (pfnTest != nullptr ? pfnTest : m_pfnTest)(start, end, &callData);
            tally.nMustReport += mustReport ? 1 : 0;
            tally.nMustBeQuiet += mustBeQuiet ? 1 : 0;
            tally.nMissed += mustReport && recorder.m_nCount == 0 ? 1 : 0;
            tally.nFalse += mustBeQuiet && recorder.m_nCount != 0 ? 1 : 0;
            if (recorder.m_nCount != 0 && touch >= 0.0)
            {
                double first = 2.0;
                for (int i = 0; i < recorder.m_nCount && i < KQTest::ContactRecorder::k_nMaxContacts; ++i)
                    first = std::min(first, static_cast<double>(recorder[i].fTime));
                tally.nLate += first > touch + k_fLateTime ? 1 : 0;
                tally.nVeryLate += first > touch + 0.05 ? 1 : 0;
                tally.nEarly += first < touch - k_fLateTime ? 1 : 0;
            }
            CheckContacts(recorder, startA, move, true, tally);
        }
        return tally;
    }

    KQ::CollisionObjectSphere m_sphereA;
    KQ::CollisionObjectCapsule m_capsuleA;
    KQ::CollisionObjectCylinder m_cylinderA;
    KQ::CollisionObjectCylinder m_cylinderB;
    KQTest::CachedMesh m_mesh;
    KQ::CollisionObjectConvex m_convexB;
    KQ::CollisionObject* m_pA = nullptr;
    KQ::CollisionObject* m_pB = nullptr;
    bool m_bFrontOnly = false;
    bool m_bFaceB = false;
    KQ::PairTestFunction m_pfnTest = nullptr;
    ConvexSolid m_solidA, m_solidB;
};

// The most of each failure a pair test may show, as shares of the cases that could show it; none by default. No
// test may report a path that keeps its gap or a first touch before the real one.
struct Allowance
{
    double fMissed = 0.0;       // of the cases that must report
    double fLate = 0.0;         // of the cases that must report, later than k_fLateTime
    double fVeryLate = 0.0;     // ... later than 0.05 of the step
    double fBad = 0.0;          // of the contacts
};

void ExpectWithin(const char* pName, const Tally& tally, const Allowance& allowance)
{
    tally.Print(pName);
    // Enough cases of each kind must come up for the counts to mean something.
    EXPECT_GT(tally.nMustReport, tally.nTrials / 8);
    EXPECT_GT(tally.nMustBeQuiet, tally.nTrials / 6);
    EXPECT_EQ(0, tally.nFalse);
    EXPECT_EQ(0, tally.nEarly);
    EXPECT_LE(tally.nMissed, allowance.fMissed * tally.nMustReport);
    EXPECT_LE(tally.nLate, allowance.fLate * tally.nMustReport);
    EXPECT_LE(tally.nVeryLate, allowance.fVeryLate * tally.nMustReport);
    EXPECT_LE(tally.nBadContacts, allowance.fBad * tally.nContacts);
}

Allowance Allow(double missed, double late, double veryLate, double bad)
{
    Allowance allowance;
    allowance.fMissed = missed;
    allowance.fLate = late;
    allowance.fVeryLate = veryLate;
    allowance.fBad = bad;
    return allowance;
}

TEST_F(CylinderBruteForce, SphereAtOnePoseMatchesTheSolids)
{
    ExpectWithin("sphere against cylinder, static", RunStatic(PAIR_SPHERE_CYLINDER, 600, 11), Allowance());
}

TEST_F(CylinderBruteForce, SphereSweptMatchesTheFirstTouch)
{
    ExpectWithin("sphere against cylinder, swept", RunSwept(PAIR_SPHERE_CYLINDER, 300, 21), Allowance());
}

TEST_F(CylinderBruteForce, CapsuleAtOnePoseMatchesTheSolids)
{
    ExpectWithin("capsule against cylinder, static", RunStatic(PAIR_CAPSULE_CYLINDER, 600, 12), Allowance());
}

// The disc-against-cylinder test aims one diameter of the disc at the other's axis: a rim that cuts into the side
// or a cap elsewhere, or a diameter point whose foot falls beyond the axis, goes unseen.
TEST_F(CylinderBruteForce, CylinderAtOnePoseMatchesTheSolidsBarRims)
{
    ExpectWithin("cylinder against cylinder, static", RunStatic(PAIR_CYLINDER_CYLINDER, 600, 13),
                 Allow(0.05, 0.0, 0.0, 0.0));
}

// The same paths with the rim rules the sphere test once had: the quartic's first attempt alone, the quarter torus's
// early outs by the ring point in the plane, and only the rim towards which the sphere moves.
TEST_F(CylinderBruteForce, SphereSweptMeasuredAgainstTheEarlierRimRules)
{
    const Tally earlier = RunSwept(PAIR_SPHERE_CYLINDER, 300, 31, EarlierSphereAgainstCylinder);
    earlier.Print("sphere against cylinder, swept, earlier rim rules");
    ExpectWithin("sphere against cylinder, swept", RunSwept(PAIR_SPHERE_CYLINDER, 300, 31), Allowance());
    EXPECT_GT(earlier.nMissed, earlier.nMustReport / 50);
}

// The capsule's sweep follows one rim point of each of B's caps, chosen where the cap's centre passes nearest the
// capsule's axis: a rim that meets the capsule's side elsewhere first is reported late or missed, and now and then
// with a normal that fits another pose.
TEST_F(CylinderBruteForce, CapsuleSweptMatchesTheFirstTouchBarRimPoints)
{
    ExpectWithin("capsule against cylinder, swept", RunSwept(PAIR_CAPSULE_CYLINDER, 300, 22),
                 Allow(0.01, 0.25, 0.1, 0.01));
}

// Two cylinders sweep one rim point per cap against the other cylinder (caps and side) and the axes as capsules:
// rim against side, rim against rim and rim against cap are all approximate, and most first touches come late.
TEST_F(CylinderBruteForce, CylinderSweptFindsMostTouches)
{
    ExpectWithin("cylinder against cylinder, swept", RunSwept(PAIR_CYLINDER_CYLINDER, 300, 23),
                 Allow(0.04, 1.0, 0.5, 0.0));
}

// A cap whose centre lies beyond the edge that cuts its chord gives nothing, and an edge counts only where its
// line and the axis's come nearest within both: a rim across a polygon's border edge, or an edge through the
// cylinder beyond an end of its axis, goes unseen (inside a mesh, the neighbouring polygon takes the first).
TEST_F(CylinderBruteForce, CylinderOnAPolygonAtOnePoseMatchesTheSolidsBarBorderEdges)
{
    ExpectWithin("cylinder against polygon, static", RunStatic(PAIR_CYLINDER_POLYGON, 600, 14),
                 Allow(0.15, 0.0, 0.0, 0.0));
}

// A cap's rim meeting an edge is followed by its lowest point and by the edge against the cap's disc, which can
// come late.
TEST_F(CylinderBruteForce, CylinderOnAPolygonSweptMatchesTheFirstTouchBarRims)
{
    ExpectWithin("cylinder against polygon, swept", RunSwept(PAIR_CYLINDER_POLYGON, 300, 24),
                 Allow(0.0, 0.08, 0.03, 0.0));
}

// Against a convex only the face both cap centres lie farthest in front of is tested: a touch of another face, or
// of a rim on that face's border edge, goes unseen.
TEST_F(CylinderBruteForce, CylinderOnAConvexAtOnePoseTestsOneFace)
{
    ExpectWithin("cylinder against convex, static", RunStatic(PAIR_CYLINDER_CONVEX, 600, 15),
                 Allow(0.2, 0.0, 0.0, 0.0));
}

TEST_F(CylinderBruteForce, CylinderOnAConvexSweptTestsOneFace)
{
    ExpectWithin("cylinder against convex, swept", RunSwept(PAIR_CYLINDER_CONVEX, 300, 25),
                 Allow(0.15, 0.12, 0.05, 0.01));
}
} // namespace
