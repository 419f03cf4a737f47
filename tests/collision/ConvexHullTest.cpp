// The convex hull builder: hulls of point clouds and of planes, checked for structure (closed, convex,
// counter-clockwise, neighbours in step, Euler's formula) and against analytic and brute-force volumes; the retry
// schedule, the random numbers it draws and reseeds, and memory refusal.
#include "collision/ConvexHullChecks.h"
#include "support/KQTest.h"
#include "support/Near.h"
#include "support/RefusedBlocks.h"
#include "kq/collision/ConvexHull.h"
#include "kq/maths/RandFunc.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <string>
#include <math.h>
#include <vector>

namespace
{
using KQ::Vec3;

std::vector<Vec3> CubeCorners(float half)
{
    std::vector<Vec3> corners;
    for (int i = 0; i < 8; ++i)
        corners.emplace_back(i & 1 ? half : -half, i & 2 ? half : -half, i & 4 ? half : -half);
    return corners;
}

std::vector<int> FaceSizes(const KQ::ConvexHull& hull)
{
    std::vector<int> sizes;
    for (int f = 0; f < hull.GetNumFaces(); ++f)
        sizes.push_back(hull.GetFaceVertexCount(f));
    return sizes;
}

bool Build(KQ::ConvexHull& hull, const std::vector<Vec3>& points, int maxVerticesPerFace = 31)
{
    return hull.Initialise(points.data(), static_cast<int>(points.size()), maxVerticesPerFace);
}

// The hull's vertices are working copies of input points; every one of them is near some input point.
float FarthestVertexFromInput(const KQ::ConvexHull& hull, const std::vector<Vec3>& points)
{
    float farthest = 0.0f;
    for (int v = 0; v < hull.GetNumVertices(); ++v)
    {
        float nearest = 1.0e30f;
        for (const Vec3& p : points)
            nearest = fminf(nearest, KQ::Distance(p, hull.av3Vertices[v]));
        farthest = fmaxf(farthest, nearest);
    }
    return farthest;
}

bool SameHull(const KQ::ConvexHull& a, const KQ::ConvexHull& b)
{
    if (a.GetNumVertices() != b.GetNumVertices() || a.anFaces.GetCount() != b.anFaces.GetCount() ||
        a.GetNumFaces() != b.GetNumFaces())
        return false;
    for (int i = 0; i < a.anFaces.GetCount(); ++i)
    {
        if (a.anFaces[i] != b.anFaces[i])
            return false;
    }
    for (int i = 0; i < a.GetNumVertices(); ++i)
    {
        const Vec3& p = a.av3Vertices[i];
        const Vec3& q = b.av3Vertices[i];
        if (p.x != q.x || p.y != q.y || p.z != q.z)
            return false;
    }
    return true;
}
} // namespace

TEST(ConvexHull, TheCubesCornersGiveSixSquares)
{
    KQ::ConvexHull hull;
    ASSERT_TRUE(Build(hull, CubeCorners(0.5f)));
    EXPECT_EQ(8, hull.GetNumVertices());
    EXPECT_EQ(std::vector<int>(6, 4), FaceSizes(hull));
    EXPECT_TRUE(KQTest::IsClosedConvexHull(hull, 1.0e-5f));
    EXPECT_NEAR(1.0f, KQTest::HullVolume(KQTest::VerticesOf(hull), KQTest::FacesOf(hull)), 1.0e-5f);
    EXPECT_EQ(0.0f, FarthestVertexFromInput(hull, CubeCorners(0.5f)));
}

// The squares are too large for a limit of 3, so every attempt that merges fails validation and asks for less
// merging: the tolerance falls by 0.75 from 0.125 and first drops below 0.001, to 0, on the eighteenth attempt,
// which keeps the twelve triangles.
TEST(ConvexHull, ALimitOfThreeCornersKeepsTheCubesTrianglesOnceMergingIsOff)
{
    const std::vector<Vec3> cube = CubeCorners(0.5f);
    KQ::ConvexHull hull;
    float tolerance = 0.125f;
    int attempts = 0;
    while (tolerance >= 0.001f)
    {
        SCOPED_TRACE(tolerance);
        ASSERT_FALSE(hull.BuildFromPoints(cube.data(), 8, 3, 0.0f, tolerance));
        EXPECT_EQ(0, hull.bRetryWithJitter);
        EXPECT_EQ(1, hull.bRetryWithLessMerging);
        tolerance *= 0.75f;
        ++attempts;
    }
    EXPECT_EQ(17, attempts);
    ASSERT_TRUE(hull.BuildFromPoints(cube.data(), 8, 3, 0.0f, 0.0f));

    KQ::ConvexHull driven;
    ASSERT_TRUE(Build(driven, cube, 3));
    EXPECT_TRUE(SameHull(hull, driven));
    EXPECT_EQ(8, driven.GetNumVertices());
    EXPECT_EQ(std::vector<int>(12, 3), FaceSizes(driven));
    EXPECT_TRUE(KQTest::IsClosedConvexHull(driven, 1.0e-5f));
    EXPECT_NEAR(1.0f, KQTest::HullVolume(KQTest::VerticesOf(driven), KQTest::FacesOf(driven)), 1.0e-5f);
}

// The corners of every face run counter-clockwise seen from outside and neighbour k lies across the edge from
// corner k to corner k + 1: checked on the tetrahedron against its four known faces.
TEST(ConvexHull, TetrahedronFacesRunCounterClockwiseWithTheirNeighboursInStep)
{
    const std::vector<Vec3> points = { Vec3(1, 1, 1), Vec3(-1, -1, 1), Vec3(-1, 1, -1), Vec3(1, -1, -1) };
    KQ::ConvexHull hull;
    ASSERT_TRUE(Build(hull, points));
    ASSERT_EQ(4, hull.GetNumVertices());
    ASSERT_EQ(std::vector<int>(4, 3), FaceSizes(hull));
    EXPECT_TRUE(KQTest::IsClosedConvexHull(hull, 1.0e-5f));
    EXPECT_NEAR(8.0f / 3.0f, KQTest::HullVolume(KQTest::VerticesOf(hull), KQTest::FacesOf(hull)), 1.0e-5f);
    for (int f = 0; f < 4; ++f)
    {
        // The face's outward normal points away from the vertex it does not hold.
        const KQTest::HullFace face = KQTest::FacesOf(hull)[f];
        const std::vector<Vec3> vertices = KQTest::VerticesOf(hull);
        const int missing = 0 + 1 + 2 + 3 - face.vertices[0] - face.vertices[1] - face.vertices[2];
        const Vec3 normal = KQTest::AreaVector(vertices, face.vertices);
        EXPECT_LT(KQ::Dot(normal, vertices[missing] - vertices[face.vertices[0]]), 0.0f) << "face " << f;
        for (int k = 0; k < 3; ++k)
        {
            // The neighbour across corner k to k + 1 is the face without the corner opposite that edge.
            const int opposite = face.vertices[(k + 2) % 3];
            const KQTest::HullFace across = KQTest::FacesOf(hull)[face.neighbours[k]];
            EXPECT_EQ(across.vertices.end(), std::find(across.vertices.begin(), across.vertices.end(), opposite))
                << "face " << f << " edge " << k;
        }
    }
}

namespace
{
struct SolidCase
{
    const char* pName;
    std::vector<Vec3> corners;
    int nFaceCorners;               // every face of the solid has this many
    int nFaces;
    double dVolume;
};

std::vector<SolidCase> PlatonicSolids()
{
    const float phi = 1.6180340f;
    const float inverse = 1.0f / phi;
    std::vector<Vec3> octahedron;
    std::vector<Vec3> icosahedron;
    std::vector<Vec3> dodecahedron = CubeCorners(1.0f);
    for (float s : { -1.0f, 1.0f })
    {
        octahedron.insert(octahedron.end(), { Vec3(s, 0, 0), Vec3(0, s, 0), Vec3(0, 0, s) });
        for (float t : { -1.0f, 1.0f })
        {
            icosahedron.insert(icosahedron.end(), { Vec3(0, s, t * phi), Vec3(s, t * phi, 0), Vec3(t * phi, 0, s) });
            dodecahedron.insert(dodecahedron.end(),
                                { Vec3(0, s * inverse, t * phi), Vec3(s * inverse, t * phi, 0), Vec3(t * phi, 0, s * inverse) });
        }
    }
    const double root5 = sqrt(5.0);
    const double dodecahedronEdge = 2.0 / 1.6180339887;
    return {
        { "cube", CubeCorners(1.0f), 4, 6, 8.0 },
        { "octahedron", octahedron, 3, 8, 4.0 / 3.0 },
        { "icosahedron", icosahedron, 3, 20, 5.0 / 12.0 * (3.0 + root5) * 8.0 },
        { "dodecahedron", dodecahedron, 5, 12, (15.0 + 7.0 * root5) / 4.0 * pow(dodecahedronEdge, 3.0) },
    };
}
} // namespace

// Points strictly inside are never extreme, so they never join; coplanar triangles merge into the solid's faces.
TEST(ConvexHull, PlatonicSolidsAmongInteriorPointsComeOutExactly)
{
    for (const SolidCase& c : PlatonicSolids())
    {
        SCOPED_TRACE(c.pName);
        std::vector<Vec3> points = KQTest::PointsInBox(40, Vec3(0.25f, 0.25f, 0.25f), 11);
        points.insert(points.begin() + 17, c.corners.begin(), c.corners.end());
        KQ::ConvexHull hull;
        ASSERT_TRUE(Build(hull, points));
        EXPECT_EQ(static_cast<int>(c.corners.size()), hull.GetNumVertices());
        EXPECT_EQ(std::vector<int>(c.nFaces, c.nFaceCorners), FaceSizes(hull));
        EXPECT_TRUE(KQTest::IsClosedConvexHull(hull, 1.0e-5f));
        EXPECT_NEAR(c.dVolume, KQTest::HullVolume(KQTest::VerticesOf(hull), KQTest::FacesOf(hull)), 1.0e-5 * c.dVolume);
        EXPECT_LT(FarthestVertexFromInput(hull, c.corners), 1.0e-6f);
    }
}

// An attempt that fails without asking for a retry ends the build: nothing a retry could change gives these
// points a volume.
TEST(ConvexHull, PointsWithoutVolumeFailAtOnce)
{
    const float nan = nanf("");
    const float infinity = 1.0f / 0.0f;
    struct DegenerateCase
    {
        const char* pName;
        std::vector<Vec3> points;
    };
    std::vector<Vec3> collinear;
    for (int i = 0; i < 10; ++i)
        collinear.emplace_back(0.3f * static_cast<float>(i), 0.1f * static_cast<float>(i), -0.2f * static_cast<float>(i));
    std::vector<Vec3> withNan = CubeCorners(1.0f);
    withNan.emplace_back(0.0f, nan, 0.0f);
    std::vector<Vec3> withInfinity = CubeCorners(1.0f);
    withInfinity.emplace_back(infinity, 0.0f, 0.0f);
    const DegenerateCase cases[] =
    {
        { "no points", {} },
        { "one point", { Vec3(1, 2, 3) } },
        { "two points", { Vec3(1, 2, 3), Vec3(-1, 0, 3) } },
        { "one point five times", std::vector<Vec3>(5, Vec3(0.5f, -2.0f, 7.0f)) },
        { "on a line", collinear },
        // 0.36 from the line of a seed edge 10 long: closer than 0.04 of the spread.
        { "third point near the seed line", { Vec3(0, 0, 0), Vec3(10, 0, 0), Vec3(5, 0.3f, 0.2f), Vec3(2, 0.1f, 0) } },
        { "a coordinate not a number", withNan },
        { "an infinite coordinate", withInfinity },
        { "too large to multiply", CubeCorners(1.0e20f) },
    };
    for (const DegenerateCase& c : cases)
    {
        SCOPED_TRACE(c.pName);
        KQ::ConvexHull hull;
        EXPECT_FALSE(hull.Initialise(c.points.empty() ? nullptr : c.points.data(), static_cast<int>(c.points.size()), 31));
        EXPECT_EQ(0, hull.bRetryWithJitter);
        EXPECT_EQ(0, hull.bRetryWithLessMerging);
    }
    KQ::ConvexHull hull;
    EXPECT_FALSE(hull.Initialise(nullptr, 8, 31));
    const std::vector<Vec3> cube = CubeCorners(1.0f);
    EXPECT_FALSE(hull.Initialise(cube.data(), -3, 31));
}

namespace
{
struct CloudCase
{
    const char* pName;
    std::vector<Vec3> points;
    bool bExact;                    // small enough for the brute-force hull
};

std::vector<CloudCase> RandomClouds()
{
    return {
        { "60 on a sphere", KQTest::PointsOnSphere(60, 1.0f, 1), true },
        { "1000 on a sphere", KQTest::PointsOnSphere(1000, 3.0f, 2), false },
        { "70 in a box", KQTest::PointsInBox(70, Vec3(1.0f, 2.0f, 3.0f), 3), true },
        { "1000 in a box", KQTest::PointsInBox(1000, Vec3(4.0f, 1.0f, 2.0f), 4), false },
        { "60 in a thin slab", KQTest::PointsInBox(60, Vec3(1.0f, 1.0f, 0.08f), 5), true },
        { "300 in a plane", KQTest::PointsInBox(300, Vec3(1.0f, 0.0f, 2.0f), 6), false },
        { "100 far from the origin", KQTest::PointsInBox(100, Vec3(0.1f, 0.2f, 0.3f), 7), false },
    };
}

// The cloud's spread along its widest axis: the scale of the builder's tolerances.
float Spread(const std::vector<Vec3>& points)
{
    float spread = 0.0f;
    for (int axis = 0; axis < 3; ++axis)
    {
        float low = points[0][axis];
        float high = low;
        for (const Vec3& p : points)
        {
            low = fminf(low, p[axis]);
            high = fmaxf(high, p[axis]);
        }
        spread = fmaxf(spread, high - low);
    }
    return spread;
}
} // namespace

// Points nearer than the threshold (2.5% of the spread) to a face count as on it, so the hull may pass inside them
// by that much and loses at most that slab over its surface; merged faces are planar to within 2% of the spread.
TEST(ConvexHull, RandomCloudsGiveClosedConvexHullsHoldingEveryPoint)
{
    for (CloudCase& c : RandomClouds())
    {
        SCOPED_TRACE(c.pName);
        if (std::string(c.pName) == "100 far from the origin")
        {
            for (Vec3& p : c.points)
                p += Vec3(1000.0f, -2000.0f, 500.0f);
        }
        const float spread = Spread(c.points);
        const float threshold = 0.025f * spread;
        KQ::ConvexHull hull;
        ASSERT_TRUE(Build(hull, c.points));
        EXPECT_TRUE(KQTest::IsClosedConvexHull(hull, 0.02f * spread, KQTest::REFLEX_WHERE_TWO_FACES_MEET));
        for (int f = 0; f < hull.GetNumFaces(); ++f)
            EXPECT_LE(hull.GetFaceVertexCount(f), 31);
        float highest = -1.0e30f;
        for (const Vec3& p : c.points)
            highest = fmaxf(highest, KQTest::HeightAboveHull(hull, p));
        EXPECT_LE(highest, threshold + 0.005f * spread);     // merged planes tilt a little
        EXPECT_LT(FarthestVertexFromInput(hull, c.points), 0.02f * spread);
        if (c.bExact)
        {
            const KQTest::HullMeasure exact = KQTest::ExactHullMeasure(c.points);
            const double volume = KQTest::HullVolume(KQTest::VerticesOf(hull), KQTest::FacesOf(hull));
            EXPECT_NEAR(exact.dVolume, volume, exact.dArea * static_cast<double>(threshold));
            EXPECT_LE(volume, exact.dVolume * 1.001);
        }
    }
}

// Faces may have no more corners than asked for: with a limit of 4 the merging stops at quadrilaterals.
TEST(ConvexHull, ACornerLimitBoundsEveryFace)
{
    const std::vector<Vec3> points = KQTest::PointsOnSphere(400, 1.0f, 8);
    for (int limit : { 3, 4 })
    {
        SCOPED_TRACE(limit);
        KQ::ConvexHull hull;
        ASSERT_TRUE(Build(hull, points, limit));
        EXPECT_TRUE(KQTest::IsClosedConvexHull(hull, 0.04f, KQTest::REFLEX_WHERE_TWO_FACES_MEET));
        int largest = 0;
        for (int f = 0; f < hull.GetNumFaces(); ++f)
            largest = std::max(largest, hull.GetFaceVertexCount(f));
        EXPECT_EQ(limit, largest);
    }
}

// A flat cloud is doubled along its normal: each point becomes two, a quarter of (0.075 of the spread - thickness)
// apart, so the hull is a slab of that thickness with both faces flat.
TEST(ConvexHull, AFlatCloudBecomesASlab)
{
    std::vector<Vec3> points = KQTest::PointsInBox(50, Vec3(1.0f, 2.0f, 0.0f), 9);
    const float spread = Spread(points);
    const float half = (0.075f * spread - 0.0f) * 0.25f * 0.5f;
    KQ::ConvexHull hull;
    ASSERT_TRUE(Build(hull, points));
    EXPECT_TRUE(KQTest::IsClosedConvexHull(hull, 1.0e-5f));
    int top = 0;
    int bottom = 0;
    for (int v = 0; v < hull.GetNumVertices(); ++v)
    {
        const float z = hull.av3Vertices[v].z;
        EXPECT_NEAR(half, fabsf(z), 0.001f * spread) << "vertex " << v;   // relaxation moves the rim a little
        (z > 0.0f ? top : bottom) += 1;
    }
    EXPECT_EQ(top, bottom);
    for (const Vec3& p : points)
        EXPECT_LE(KQTest::HeightAboveHull(hull, p), 0.0125f * spread);
}

namespace
{
// Fourteen lattice points: on the first attempt a point lies on the line of a horizon edge, so its new face would
// have no normal; the attempt asks for jitter and the second one succeeds.
const std::vector<Vec3> k_latticeNeedingJitter =
{
    Vec3(4, 2, 1), Vec3(4, 3, 0), Vec3(3, 1, 3), Vec3(2, 3, 4), Vec3(2, 2, 2), Vec3(2, 0, 2), Vec3(0, 1, 0),
    Vec3(2, 1, 1), Vec3(1, 3, 0), Vec3(0, 2, 4), Vec3(4, 1, 2), Vec3(0, 0, 1), Vec3(3, 3, 1), Vec3(4, 0, 0),
};

// Three distinct points, repeated: a flat cloud, doubled, whose seed indices then address two coincident working
// copies, so the seed triangle has no area until jitter parts them.
const std::vector<Vec3> k_repeatsNeedingJitter =
{
    Vec3(1, 1, 1), Vec3(1, 1, 1), Vec3(0, 0, 1), Vec3(0, 0, 1), Vec3(1, 0, 0), Vec3(1, 1, 1),
};

// The n-th number (from 1) of the sequence seeded with 0.
unsigned NthRandomFromSeedZero(int n)
{
    KQ::RandFunc::KqRandSeed(0);
    unsigned value = 0;
    for (int i = 0; i < n; ++i)
        value = KQ::RandFunc::KqRandInt();
    return value;
}
} // namespace

// A failure that asks only for jitter is retried at once with 0.00002 more jitter and the same merge tolerance;
// each jittered attempt draws three numbers per input point, also when the cloud is doubled.
TEST(ConvexHull, AnAttemptAskingForJitterIsRetriedWithMoreJitter)
{
    const std::vector<Vec3>* clouds[] = { &k_latticeNeedingJitter, &k_repeatsNeedingJitter };
    for (const std::vector<Vec3>* pPoints : clouds)
    {
        const std::vector<Vec3>& points = *pPoints;
        const int count = static_cast<int>(points.size());
        SCOPED_TRACE(count);
        KQ::ConvexHull first;
        ASSERT_FALSE(first.BuildFromPoints(points.data(), count, 31, 0.0f, 0.125f));
        EXPECT_EQ(1, first.bRetryWithJitter);
        EXPECT_EQ(0, first.bRetryWithLessMerging);

        KQ::ConvexHull driven;
        KQ::RandFunc::KqRandSeed(12345);
        ASSERT_TRUE(Build(driven, points));
        EXPECT_EQ(NthRandomFromSeedZero(3 * count + 1), KQ::RandFunc::KqRandInt());
        EXPECT_TRUE(KQTest::IsClosedConvexHull(driven, 1.0e-3f, KQTest::REFLEX_WHERE_TWO_FACES_MEET));
        for (const Vec3& p : points)
            EXPECT_LE(KQTest::HeightAboveHull(driven, p), 0.025f * Spread(points));

        KQ::ConvexHull second;
        KQ::RandFunc::KqRandSeed(0);
        ASSERT_TRUE(second.BuildFromPoints(points.data(), count, 31, 0.00002f, 0.125f));
        EXPECT_TRUE(SameHull(second, driven));
    }
}

// Flat clouds, doubled and jittered by later attempts. In the first (three of its points on one line through the
// fourth's plane, the corner limit 14) a point came within the negative slack of both seed faces and saw every
// face, and the attempt ended with no face at all and reported success: it is now retried with jitter. In the
// second, with two more points, and the third, a cluster at the origin and two points 5e7 out with the corner
// limit 3, new faces were slivers (two corners close together, far from the third) whose planes float
// cancellation tilted, so that a used point lay 1.28 outside one, a quarter of the spread, or a vertex 4e7
// outside: their planes are now taken from the short side. In the fourth, six points on a plane with three of its
// rim in line, a new face through corners nearly in line took its plane from their jitter, tilted by 13 degrees,
// and a used corner of the face beside it lay 0.11 above it (the hull came out dented by 0.15 of its spread): an
// attempt with a narrow new face (an angle's sine below 0.05) that has a used point above it by more than the
// threshold is retried with jitter; in the fifth, nine points on a plane, that point lay on no face beside it and
// the hull came out dented by half its spread. In the sixth, eleven points on a plane, the finished hull had a vertex
// 0.36 above a face (a tenth of the spread) that no check of new faces or of neighbours saw: a finished attempt with
// a used point above any face by more than the threshold is retried. The builds give closed hulls holding every
// point.
namespace
{
std::vector<Vec3> FlatCloudWithZeros(int zeros, const std::vector<Vec3>& more)
{
    std::vector<Vec3> points(zeros, Vec3(0.0f, 0.0f, 0.0f));
    points.insert(points.end(), more.begin(), more.end());
    const Vec3 rest[] = { Vec3(0.0f, 0.0f, 0.0f), Vec3(0.0f, 0.0f, 0.0f), Vec3(0.0f, 0.0f, 0.0f),
                          Vec3(0.0f, 0.0f, 0.0f), Vec3(0.0f, 0.0f, 0.0f), Vec3(0.0f, 0.0f, 0.0f),
                          Vec3(0.0f, 0.0f, -1.40129846e-45f), Vec3(0.5625f, -1.4375f, -1.4375f),
                          Vec3(-1.4375f, -1.4375f, -1.4375f), Vec3(-1.4375f, -1.4375f, -1.4375f),
                          Vec3(0.5625f, 0.5625f, 0.5625f) };
    points.insert(points.end(), std::begin(rest), std::end(rest));
    return points;
}
} // namespace

TEST(ConvexHull, FlatCloudsThatWentWrongGiveClosedHulls)
{
    const float tiny = 1.17549435e-38f;
    const float far = 53555504.0f;
    const struct
    {
        const char* pName;
        std::vector<Vec3> points;
        int nLimit;
    } cases[] = {
        { "a point that sees every face", FlatCloudWithZeros(18, {}), 14 },
        { "a new face with a used point above it",
          FlatCloudWithZeros(16, { Vec3(3.9375f, 3.9375f, 3.9375f), Vec3(1.0f, 0.0f, 0.0f) }), 14 },
        { "sliver triangles far out",
          { Vec3(tiny, tiny, tiny), Vec3(tiny, tiny, tiny), Vec3(tiny, tiny, tiny), Vec3(tiny, tiny, -1.25f),
            Vec3(-1.25f, -1.25f, -1.25f), Vec3(-1.25f, -1.25f, -1.25f), Vec3(-1.25f, -1.25f, -1.25f),
            Vec3(-1.25f, -1.25f, tiny), Vec3(2.65080465e-31f, -1.25f, tiny), Vec3(tiny, far, far),
            Vec3(far, far, far), Vec3(far, far, far) },
          3 },
        { "rim points in line",
          { Vec3(-1.14999998f, 3.5f, 0.346874952f), Vec3(0.494075626f, 3.5f, 1.49407554f),
            Vec3(0.494075626f, 3.5f, 1.49407554f), Vec3(0.494075626f, 3.5f, 1.49407554f),
            Vec3(0.494075626f, 3.5f, 1.49407554f), Vec3(-1.63925779f, 3.5f, 0.0833333135f),
            Vec3(-1.32968748f, 3.5f, -0.329687595f), Vec3(1.05260432f, 3.5f, 2.06295586f),
            Vec3(1.06295598f, 3.5f, 2.06295586f), Vec3(1.06295598f, 3.5f, 2.06295586f),
            Vec3(1.06295598f, 3.5f, 2.06295586f) },
          31 },
        { "a used point above a narrow face",
          { Vec3(-1.375f, -0.483846009f, 0.891153991f), Vec3(-1.375f, -2.74995518f, -1.3749553f),
            Vec3(-1.375f, -1.375f, -1.36613786f), Vec3(-1.375f, -0.483846009f, 0.891153991f),
            Vec3(-1.375f, -2.74995518f, 1.10004485f), Vec3(-1.375f, -1.72134602f, 0.891153991f),
            Vec3(-1.375f, -0.481294692f, -0.160416678f), Vec3(-1.375f, -0.0352253914f, 1.33977461f),
            Vec3(-1.375f, -0.0352253914f, 1.13352466f) },
          31 },
        { "a dent beside no new face",
          { Vec3(-1.14999998f, 3.5f, 0.346874952f), Vec3(0.494075626f, 3.5f, 1.49407554f),
            Vec3(0.494075626f, 3.5f, 1.49407554f), Vec3(0.494075626f, 3.5f, 1.49407554f),
            Vec3(0.494075626f, 3.5f, 1.49407554f), Vec3(-1.63925779f, 3.5f, 1.49993491f),
            Vec3(1.05000019f, 3.5f, -0.0669270754f), Vec3(1.00000001e-07f, 3.5f, 2.4333334f),
            Vec3(1.99375021f, 3.5f, 2.68203115f), Vec3(1.99355495f, 3.5f, 1.875f),
            Vec3(1.06295598f, 3.5f, 2.06295586f) },
          31 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pName);
        KQ::ConvexHull hull;
        ASSERT_TRUE(Build(hull, c.points, c.nLimit));
        EXPECT_GE(hull.GetNumFaces(), 4);
        EXPECT_TRUE(KQTest::IsClosedConvexHull(hull, 0.02f * Spread(c.points), KQTest::REFLEX_SHALLOW));
        for (const Vec3& p : c.points)
            EXPECT_LE(KQTest::HeightAboveHull(hull, p), 0.025f * Spread(c.points));
    }
}

// Eleven points, six of them nearly together: merging and relaxation tilted a face of the first attempt until point 4,
// which the hull had been grown over, lay 0.168 outside it (3.2% of the spread, past the 1.2 thresholds that tilt
// may add). A finished attempt with a point above a face by more than that is retried.
TEST(ConvexHull, APointGrownOverIsNotLeftOutsideAMergedFace)
{
    const float d = 1.09205057e-05f;
    const std::vector<Vec3> points = { Vec3(-1.25f, -1.25f, 3.9375f), Vec3(3.9375f, 3.9375f, 3.9375f),
                                       Vec3(3.9375f, 3.875f, 3.5625f), Vec3(-7.26670633e-12f, -1.25f, 3.76513483e-39f),
                                       Vec3(0.0f, 0.0f, 0.5f), Vec3(-0.0f, d, d), Vec3(d, d, d), Vec3(d, d, d),
                                       Vec3(d, d, d), Vec3(d, d, d), Vec3(d, d, d) };
    KQ::ConvexHull hull;
    ASSERT_TRUE(Build(hull, points, 20));
    EXPECT_TRUE(KQTest::IsClosedConvexHull(hull, 0.02f * Spread(points), KQTest::REFLEX_SHALLOW));
    for (const Vec3& p : points)
        EXPECT_LE(KQTest::HeightAboveHull(hull, p), 0.03f * Spread(points));
}

// Jitter moves each coordinate by up to jitter times the spread, a fresh draw for each.
TEST(ConvexHull, JitterMovesEveryCoordinateWithinItsAmount)
{
    const std::vector<Vec3> cube = CubeCorners(0.5f);
    KQ::RandFunc::KqRandSeed(0);
    KQ::ConvexHull hull;
    ASSERT_TRUE(hull.BuildFromPoints(cube.data(), 8, 31, 0.001f, 0.0f));
    EXPECT_EQ(NthRandomFromSeedZero(25), KQ::RandFunc::KqRandInt());
    ASSERT_EQ(8, hull.GetNumVertices());
    std::set<float> offsets;
    for (int v = 0; v < 8; ++v)
    {
        for (int axis = 0; axis < 3; ++axis)
        {
            const float offset = hull.av3Vertices[v][axis] - cube[v][axis];
            EXPECT_LE(fabsf(offset), 0.001f) << "vertex " << v << " axis " << axis;
            offsets.insert(offset);
        }
    }
    EXPECT_EQ(24u, offsets.size());
}

// Every point build starts from seed 0, whatever the state before: the same cloud gives the same hull, and a build
// that draws nothing leaves the sequence at its start. The plane build leaves the sequence alone.
TEST(ConvexHull, PointBuildsReseedTheRandomNumbersAndPlaneBuildsDoNotTouchThem)
{
    KQ::ConvexHull a;
    KQ::ConvexHull b;
    KQ::RandFunc::KqRandSeed(99);
    ASSERT_TRUE(Build(a, k_latticeNeedingJitter));
    for (int i = 0; i < 17; ++i)
        KQ::RandFunc::KqRandInt();
    ASSERT_TRUE(Build(b, k_latticeNeedingJitter));
    EXPECT_TRUE(SameHull(a, b));

    const std::vector<Vec3> sphere = KQTest::PointsOnSphere(500, 2.0f, 12);
    ASSERT_TRUE(Build(a, sphere));
    KQ::RandFunc::KqRandInt();
    ASSERT_TRUE(Build(b, sphere));
    EXPECT_TRUE(SameHull(a, b));
    KQ::RandFunc::KqRandSeed(7);
    ASSERT_TRUE(Build(a, CubeCorners(1.0f)));
    const unsigned afterCube = KQ::RandFunc::KqRandInt();
    EXPECT_EQ(NthRandomFromSeedZero(1), afterCube);

    const std::vector<Vec3> normals = { Vec3(1, 0, 0), Vec3(-1, 0, 0), Vec3(0, 1, 0), Vec3(0, -1, 0), Vec3(0, 0, 1),
                                        Vec3(0, 0, -1) };
    KQ::RandFunc::KqRandSeed(4242);
    const unsigned expected = KQ::RandFunc::KqRandInt();
    KQ::RandFunc::KqRandSeed(4242);
    ASSERT_TRUE(a.Initialise(normals.data(), normals.data(), 6));
    EXPECT_EQ(expected, KQ::RandFunc::KqRandInt());
}

// A hull builds again in place, and Finalise empties it but keeps the buffers for that.
TEST(ConvexHull, AHullIsReusedInPlace)
{
    KQ::ConvexHull hull;
    ASSERT_TRUE(Build(hull, KQTest::PointsOnSphere(200, 1.0f, 13)));
    const int capacity = hull.anFaces.GetCapacity();
    hull.Finalise();
    EXPECT_EQ(0, hull.GetNumFaces());
    EXPECT_EQ(0, hull.GetNumVertices());
    EXPECT_EQ(0, hull.anFaces.GetCount());
    EXPECT_EQ(capacity, hull.anFaces.GetCapacity());
    ASSERT_TRUE(Build(hull, CubeCorners(0.5f)));
    KQ::ConvexHull fresh;
    ASSERT_TRUE(Build(fresh, CubeCorners(0.5f)));
    EXPECT_TRUE(SameHull(fresh, hull));
}

// Whichever block the memory manager refuses, a build fails or gives a sound hull, and gives back every block.
TEST(ConvexHull, RefusedBlocksFailTheBuildCleanly)
{
    const std::vector<Vec3> points = KQTest::PointsOnSphere(150, 1.0f, 14);
    const std::vector<Vec3> normals = KQTest::PointsOnSphere(12, 1.0f, 15);
    for (int pass = 0; pass < 2; ++pass)
    {
        int refusals = 0;
        for (int successes = 0;; ++successes)
        {
            SCOPED_TRACE(successes);
            KQ::ConvexHull hull;
            const int refusedBefore = KQTest::GetFailedAllocCount();
            KQTest::RefusedBlocks refused(successes);
            const bool built = pass == 0 ? Build(hull, points) : hull.Initialise(normals.data(), normals.data(), 12);
            refused.End();
            if (built)
            {
                EXPECT_TRUE(KQTest::IsClosedConvexHull(hull, 0.05f, KQTest::REFLEX_WHERE_TWO_FACES_MEET));
            }
            if (KQTest::GetFailedAllocCount() == refusedBefore)
            {
                EXPECT_TRUE(built);
                break;
            }
            ++refusals;
        }
        EXPECT_GT(refusals, 5);
    }
}

namespace
{
struct PlaneSet
{
    std::vector<Vec3> normals;
    std::vector<Vec3> points;

    void Add(const Vec3& normal, const Vec3& point)
    {
        normals.push_back(normal);
        points.push_back(point);
    }

    bool Build(KQ::ConvexHull& hull) const
    {
        return hull.Initialise(normals.data(), points.data(), static_cast<int>(normals.size()));
    }
};

// The six faces of the cube of half-extent 0.5 about the origin, each normal scaled by its own factor.
PlaneSet CubePlanes(float scale = 1.0f)
{
    PlaneSet set;
    for (int axis = 0; axis < 3; ++axis)
    {
        for (float side : { 1.0f, -1.0f })
        {
            Vec3 normal;
            normal[axis] = side * scale * static_cast<float>(axis + 1);
            Vec3 point;
            point[axis] = 0.5f * side;
            point[(axis + 1) % 3] = 0.3f;               // anywhere on the plane
            set.Add(normal, point);
        }
    }
    return set;
}

bool HasVertex(const KQ::ConvexHull& hull, const Vec3& point, float tolerance)
{
    for (int v = 0; v < hull.GetNumVertices(); ++v)
    {
        if (KQ::Distance(hull.av3Vertices[v], point) <= tolerance)
            return true;
    }
    return false;
}
} // namespace

// Planes that add nothing (the same plane again within 1.8 degrees, a plane outside the region, a normal of no
// length or not a number) leave the cube as it is, whatever the lengths of the normals and the order.
TEST(ConvexHullPlanes, TheSixPlanesOfACubeGiveTheCube)
{
    const float nan = nanf("");
    struct CubeCase
    {
        const char* pName;
        PlaneSet set;
    };
    std::vector<CubeCase> cases = { { "unit normals", CubePlanes() }, { "long normals", CubePlanes(7.0f) },
                                    { "short normals", CubePlanes(0.2f) } };
    PlaneSet reversed = CubePlanes();
    std::reverse(reversed.normals.begin(), reversed.normals.end());
    std::reverse(reversed.points.begin(), reversed.points.end());
    cases.push_back({ "reversed order", reversed });
    PlaneSet extra = CubePlanes();
    extra.Add(Vec3(cosf(0.0175f), sinf(0.0175f), 0.0f), Vec3(0.5f, 0.0f, 0.0f));      // 1 degree off +x
    extra.Add(Vec3(0, 0, 1), Vec3(0, 0, 5));                                          // far outside
    extra.Add(Vec3(0, 0, 0), Vec3(0, 0, 0));
    extra.Add(Vec3(nan, 0, 1), Vec3(0, 0, 0));
    extra.Add(Vec3(0, 1, 0), Vec3(0, nan, 0));
    cases.push_back({ "with planes that add nothing", extra });
    for (const CubeCase& c : cases)
    {
        SCOPED_TRACE(c.pName);
        KQ::ConvexHull hull;
        ASSERT_TRUE(c.set.Build(hull));
        EXPECT_EQ(8, hull.GetNumVertices());
        EXPECT_EQ(std::vector<int>(6, 4), FaceSizes(hull));
        EXPECT_TRUE(KQTest::IsClosedConvexHull(hull, 1.0e-5f));
        for (const Vec3& corner : CubeCorners(0.5f))
            EXPECT_TRUE(HasVertex(hull, corner, 1.0e-6f));
        EXPECT_NEAR(1.0f, KQTest::HullVolume(KQTest::VerticesOf(hull), KQTest::FacesOf(hull)), 1.0e-5f);
    }
}

// A plane cutting the cube adds its face: a corner cut off leaves a triangle and three pentagons; a plane 2 degrees
// off a face (beyond the 1.8 degrees that count as the same plane) shaves a wedge off one edge.
TEST(ConvexHullPlanes, ACuttingPlaneAddsItsFace)
{
    struct CutCase
    {
        const char* pName;
        Vec3 v3Normal;
        Vec3 v3Point;
        int nVertices;
        double dVolume;
    };
    const float tilt = 0.0349f;                     // 2 degrees
    const double wedge = 0.125 * tan(0.0349);       // a prism of depth 1 over the triangle of legs 0.5, 0.5·tan
    const CutCase cases[] =
    {
        { "corner", Vec3(1, 1, 1), Vec3(1.0f / 3.0f, 1.0f / 3.0f, 1.0f / 3.0f), 10, 1.0 - 1.0 / 48.0 },
        { "tilted face", Vec3(cosf(tilt), sinf(tilt), 0.0f), Vec3(0.5f, 0.0f, 0.0f), 10, 1.0 - wedge },
    };
    for (const CutCase& c : cases)
    {
        SCOPED_TRACE(c.pName);
        PlaneSet set = CubePlanes();
        set.Add(c.v3Normal, c.v3Point);
        KQ::ConvexHull hull;
        ASSERT_TRUE(set.Build(hull));
        EXPECT_EQ(7, hull.GetNumFaces());
        EXPECT_EQ(c.nVertices, hull.GetNumVertices());
        EXPECT_TRUE(KQTest::IsClosedConvexHull(hull, 1.0e-5f));
        EXPECT_NEAR(c.dVolume, KQTest::HullVolume(KQTest::VerticesOf(hull), KQTest::FacesOf(hull)), 1.0e-5);
    }
}

TEST(ConvexHullPlanes, FourPlanesOfATetrahedronAreEnough)
{
    PlaneSet set;
    const Vec3 corners[4] = { Vec3(1, 1, 1), Vec3(-1, -1, 1), Vec3(-1, 1, -1), Vec3(1, -1, -1) };
    for (int i = 0; i < 4; ++i)
        set.Add(-corners[i], corners[(i + 1) % 4]);     // each face is opposite a corner
    KQ::ConvexHull hull;
    ASSERT_TRUE(set.Build(hull));
    EXPECT_EQ(std::vector<int>(4, 3), FaceSizes(hull));
    EXPECT_TRUE(KQTest::IsClosedConvexHull(hull, 1.0e-5f));
    for (const Vec3& corner : corners)
        EXPECT_TRUE(HasVertex(hull, corner, 1.0e-5f));
    EXPECT_NEAR(8.0f / 3.0f, KQTest::HullVolume(KQTest::VerticesOf(hull), KQTest::FacesOf(hull)), 1.0e-5f);
}

// An open region, or fewer than four faces, is no hull.
TEST(ConvexHullPlanes, RegionsThatAreNotClosedFail)
{
    PlaneSet three;
    three.Add(Vec3(1, 0, 0), Vec3(1, 0, 0));
    three.Add(Vec3(0, 1, 0), Vec3(0, 1, 0));
    three.Add(Vec3(0, 0, 1), Vec3(0, 0, 1));
    PlaneSet five = CubePlanes();
    five.normals.pop_back();
    five.points.pop_back();
    PlaneSet slab;
    slab.Add(Vec3(0, 1, 0), Vec3(0, 1, 0));
    slab.Add(Vec3(0, -1, 0), Vec3(0, -1, 0));
    const PlaneSet* sets[] = { &three, &five, &slab };
    for (const PlaneSet* pSet : sets)
    {
        SCOPED_TRACE(pSet->normals.size());
        KQ::ConvexHull hull;
        EXPECT_FALSE(pSet->Build(hull));
    }
    KQ::ConvexHull hull;
    const PlaneSet cube = CubePlanes();
    EXPECT_FALSE(hull.Initialise(cube.normals.data(), cube.points.data(), 0));
    EXPECT_FALSE(hull.Initialise(nullptr, cube.points.data(), 6));
    EXPECT_FALSE(hull.Initialise(cube.normals.data(), nullptr, 6));
}

// A plane record filled by hand may name what it does not have, or chain its lines in a loop: it is refused.
TEST(ConvexHullPlanes, AMalformedPlaneRecordIsRefused)
{
    const PlaneSet cube = CubePlanes();
    for (int fault = 0; fault < 4; ++fault)
    {
        SCOPED_TRACE(fault);
        KQ::ConvexHull::BSP bsp;
        for (size_t i = 0; i < cube.normals.size(); ++i)
            ASSERT_TRUE(bsp.AddPlane(cube.normals[i], cube.points[i]));
        KQ::ConvexHull hull;
        ASSERT_TRUE(hull.Initialise(bsp));
        KQ::ConvexHull::BSP::Line& line = bsp.aLines[5];
        switch (fault)
        {
        case 0:
            line.nPartner = bsp.aLines.GetCount();
            break;
        case 1:
            line.nPlane = -1;
            break;
        case 2:
            bsp.aPlanes[3].nFirstLine = 1000;
            break;
        default:
            line.nNext = 5;                             // a list that never ends
            break;
        }
        EXPECT_FALSE(hull.Initialise(bsp));
    }
}

// The tangent planes of a sphere at random points: a closed convex hull whose every vertex lies inside every plane
// and on at least three of them (to within the 0.01 at which corners count as one), with the volume that a
// Monte Carlo count of points inside all planes estimates.
TEST(ConvexHullPlanes, TangentPlanesOfASphereGiveAClosedHullOfTheRegion)
{
    for (int count : { 8, 20, 40, 60 })
    {
        SCOPED_TRACE(count);
        const std::vector<Vec3> normals = KQTest::PointsOnSphere(count, 1.0f, 100u + static_cast<unsigned>(count));
        KQ::ConvexHull hull;
        ASSERT_TRUE(hull.Initialise(normals.data(), normals.data(), count));
        EXPECT_TRUE(KQTest::IsClosedConvexHull(hull, 0.02f));
        Vec3 low(1.0e30f, 1.0e30f, 1.0e30f);
        Vec3 high = -low;
        for (int v = 0; v < hull.GetNumVertices(); ++v)
        {
            const Vec3& p = hull.av3Vertices[v];
            int onPlanes = 0;
            for (const Vec3& n : normals)
            {
                EXPECT_LE(KQ::Dot(n, p), 1.0f + 0.02f);
                onPlanes += fabsf(KQ::Dot(n, p) - 1.0f) <= 0.02f;
            }
            EXPECT_GE(onPlanes, 3) << "vertex " << v;
            for (int axis = 0; axis < 3; ++axis)
            {
                low[axis] = fminf(low[axis], p[axis]);
                high[axis] = fmaxf(high[axis], p[axis]);
            }
        }
        std::mt19937 random(7);
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        const int samples = 100000;
        int inside = 0;
        for (int i = 0; i < samples; ++i)
        {
            const Vec3 p(low.x + (high.x - low.x) * unit(random), low.y + (high.y - low.y) * unit(random),
                         low.z + (high.z - low.z) * unit(random));
            bool in = true;
            for (size_t k = 0; k < normals.size() && in; ++k)
                in = KQ::Dot(normals[k], p) <= 1.0f;
            inside += in;
        }
        const Vec3 size = high - low;
        const float estimate = size.x * size.y * size.z * static_cast<float>(inside) / static_cast<float>(samples);
        EXPECT_NEAR(estimate, KQTest::HullVolume(KQTest::VerticesOf(hull), KQTest::FacesOf(hull)), 0.02f * estimate);
    }
}

// With 200 planes some edges are shorter than the 0.01 below which the walk drops them and joins their corners;
// that can leave a face's edge with no face across. Such a region is refused; every hull reported is closed.
TEST(ConvexHullPlanes, DenseTangentPlanesGiveClosedHullsOrFail)
{
    int built = 0;
    for (unsigned seed = 1; seed < 13; ++seed)
    {
        SCOPED_TRACE(seed);
        const std::vector<Vec3> normals = KQTest::PointsOnSphere(200, 1.0f, seed * 100u + 200u);
        KQ::ConvexHull hull;
        if (!hull.Initialise(normals.data(), normals.data(), 200))
            continue;
        ++built;
        EXPECT_TRUE(KQTest::IsClosedConvexHull(hull, 0.03f));
        if (seed == 1)
            ADD_FAILURE() << "seed 1 leaves an edge without a face across and must be refused";
    }
    EXPECT_GE(built, 8);
}
