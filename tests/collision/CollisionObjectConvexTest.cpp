// The convex polyhedron: the box's exact record, hulls copied from points and planes, refused and failed builds,
// Transform, the line test against a slab-method reference, mass properties against tetrahedra summed in double
// precision, and the feature searches against brute force.
#include "collision/CollisionObjectConvexChecks.h"
#include "collision/ConvexHullChecks.h"
#include "collision/ShapeChecks.h"
#include "kq/collision/CollisionObjectConvex.h"
#include "kq/collision/ConvexHull.h"
#include "support/Near.h"
#include "support/RefusedBlocks.h"
#include <gtest/gtest.h>
#include <math.h>
#include <random>
#include <vector>

namespace
{
using KQ::Vec3;
typedef KQ::CollisionObjectConvex Convex;

const int k_anBoxCorners[6][4] = { { 3, 2, 1, 0 }, { 4, 5, 6, 7 }, { 0, 1, 5, 4 },
                                   { 1, 2, 6, 5 }, { 2, 3, 7, 6 }, { 3, 0, 4, 7 } };
const Vec3 k_av3BoxNormals[6] = { Vec3(0, 1, 0), Vec3(0, -1, 0), Vec3(0, 0, 1),
                                  Vec3(-1, 0, 0), Vec3(0, 0, -1), Vec3(1, 0, 0) };

Vec3 BoxCorner(int v, const Vec3& centre, const Vec3& half)
{
    const float sx = v == 1 || v == 2 || v == 5 || v == 6 ? -1.0f : 1.0f;
    const float sy = v < 4 ? 1.0f : -1.0f;
    const float sz = v == 2 || v == 3 || v == 6 || v == 7 ? -1.0f : 1.0f;
    return centre + Vec3(sx * half.x, sy * half.y, sz * half.z);
}

KQ::MFrame Frame(const Vec3& axis, float angle, const Vec3& translation)
{
    KQ::MFrame frame;
    frame.m_m33Rotation.Initialise(KQ::GetNormalised(axis), angle);
    frame.m_v3Translation = translation;
    return frame;
}

void ExpectMassNear(const KQTest::MassReference& reference, float density, const Convex& shape, double relative)
{
    float mass = -1.0f;
    Vec3 centre;
    KQ::Mat33 inertia;
    shape.CalculateMass(density, mass, centre, inertia);
    const double scale = static_cast<double>(density);
    EXPECT_NEAR(reference.dVolume * scale, mass, relative * reference.dVolume * scale);
    double largest = 0.0;
    for (int i = 0; i < 3; ++i)
        largest = fmax(largest, fabs(reference.aadInertia[i][i]) * scale);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_NEAR(reference.adCentre[i], centre[i], 1.0e-5 + relative);
        for (int j = 0; j < 3; ++j)
            EXPECT_NEAR(reference.aadInertia[i][j] * scale, inertia[i][j], relative * largest) << i << ", " << j;
    }
}
} // namespace

// The unit box exactly as laid out: vertex, polygon and edge orders, neighbours, planes, neighbour lists, and the
// packing of the polygon records (a header and four corners of 24 bytes each).
TEST(CollisionObjectConvex, TheUnitBoxHasItsRecordInBoxOrder)
{
    Convex box;
    box.Initialise();
    ASSERT_NE(nullptr, box.pData);
    const Convex::Data& data = *box.pData;
    EXPECT_EQ(static_cast<unsigned>(Convex::CONVEX_FLAG_AXIS_ALIGNED_BOX), data.nFlags);
    EXPECT_TRUE(KQTest::Vec3Near(Vec3(), data.v3Centre, 0.0f));
    EXPECT_TRUE(KQTest::Vec3Near(Vec3(0.5f, 0.5f, 0.5f), data.aabbVertices.m_v3HalfExtent, 0.0f));
    ASSERT_EQ(8, data.GetNumVertices());
    for (int v = 0; v < 8; ++v)
        EXPECT_TRUE(KQTest::Vec3Near(BoxCorner(v, Vec3(), Vec3(0.5f, 0.5f, 0.5f)), data.av3Vertices[v], 0.0f)) << v;
    ASSERT_EQ(6, data.GetNumPolygons());
    EXPECT_EQ(6 * 120, data.acPolygons.GetCount());
    const int neighbours[6][4] = { { 4, 3, 2, 5 }, { 2, 3, 4, 5 }, { 0, 3, 1, 5 },
                                   { 0, 4, 1, 2 }, { 0, 5, 1, 3 }, { 0, 2, 1, 4 } };
    for (int p = 0; p < 6; ++p)
    {
        SCOPED_TRACE(p);
        EXPECT_EQ(120 * p, data.anPolygonOffsets[p]);
        const Convex::Polygon polygon = data.GetPolygon(p);
        EXPECT_EQ(4, polygon.nNumVertices);
        EXPECT_TRUE(KQTest::Vec3Near(k_av3BoxNormals[p], polygon.v3Normal, 1.0e-6f));
        EXPECT_FLOAT_EQ(0.5f, polygon.fD);
        for (int k = 0; k < 4; ++k)
        {
            EXPECT_EQ(k_anBoxCorners[p][k], data.GetPolygonVertex(p, k).nVertex);
            EXPECT_EQ(neighbours[p][k], data.GetPolygonVertex(p, k).nNeighbour);
        }
    }
    const int edges[12][4] = { { 3, 2, 0, 4 }, { 2, 1, 0, 3 }, { 1, 0, 0, 2 }, { 0, 3, 0, 5 },
                               { 4, 5, 1, 2 }, { 5, 6, 1, 3 }, { 6, 7, 1, 4 }, { 7, 4, 1, 5 },
                               { 1, 5, 2, 3 }, { 4, 0, 2, 5 }, { 2, 6, 3, 4 }, { 3, 7, 4, 5 } };
    ASSERT_EQ(12, data.GetNumEdges());
    for (int e = 0; e < 12; ++e)
    {
        const Convex::Edge& edge = data.aEdges[e];
        EXPECT_EQ(edges[e][0], edge.nVertex0) << e;
        EXPECT_EQ(edges[e][1], edge.nVertex1) << e;
        EXPECT_EQ(edges[e][2], edge.nPolygon0) << e;
        EXPECT_EQ(edges[e][3], edge.nPolygon1) << e;
    }
    const int vertexNeighbours[8][3] = { { 1, 3, 4 }, { 2, 0, 5 }, { 3, 1, 6 }, { 2, 0, 7 },
                                         { 5, 7, 0 }, { 4, 6, 1 }, { 5, 7, 2 }, { 6, 4, 3 } };
    for (int v = 0; v < 8; ++v)
    {
        ASSERT_EQ(3, data.GetNumVertexNeighbours(v));
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(vertexNeighbours[v][k], data.GetVertexNeighbour(v, k)) << v << ", " << k;
    }
    EXPECT_TRUE(KQTest::IsConsistentConvex(box, 1.0e-6f));
    EXPECT_TRUE(KQTest::Vec3Near(Vec3(0.5f, 0.5f, 0.5f), box.GetAABB().m_v3HalfExtent, 0.0f));

    float mass = 0.0f;
    Vec3 centre(1, 1, 1);
    KQ::Mat33 inertia;
    box.CalculateMass(3.0f, mass, centre, inertia);
    EXPECT_FLOAT_EQ(3.0f, mass);
    EXPECT_TRUE(KQTest::Vec3Near(Vec3(), centre, 1.0e-6f));
    EXPECT_TRUE(KQTest::Mat33Near(KQ::Mat33(Vec3(0.5f, 0, 0), Vec3(0, 0.5f, 0), Vec3(0, 0, 0.5f)), inertia, 1.0e-6f));
}

// Each form places the same eight corners; a rotation keeps the box flag only while it is within 0.00001 of the
// identity in every element, and the translation never matters to it.
TEST(CollisionObjectConvex, BoxBuildersPlaceTheCornersAndKeepTheFlagOnlyWithoutRotation)
{
    const KQ::AABB box(Vec3(0.2f, -1.0f, 3.0f), Vec3(1.0f, 0.25f, 0.5f));
    struct BoxCase
    {
        const char* pName;
        bool bFrame;
        KQ::MFrame frame;
        bool bAxisAligned;
    };
    KQ::MFrame nearly = Frame(Vec3(0, 1, 0), 0.000005f, Vec3());
    KQ::MFrame beyond = Frame(Vec3(0, 1, 0), 0.00002f, Vec3());
    const BoxCase cases[] =
    {
        { "no frame", false, KQ::MFrame(), true },
        { "translated only", true, KQ::MFrame(KQ::k_m33Identity, Vec3(5, 6, 7)), true },
        { "turned 90 degrees about y", true, Frame(Vec3(0, 1, 0), 1.5707964f, Vec3(1, 0, 0)), false },
        { "turned within the tolerance", true, nearly, true },
        { "turned beyond the tolerance", true, beyond, false },
        { "turned about a skew axis", true, Frame(Vec3(1, 2, 3), 0.7f, Vec3(-2, 1, 0)), false },
    };
    for (const BoxCase& c : cases)
    {
        SCOPED_TRACE(c.pName);
        Convex shape;
        if (c.bFrame)
            shape.InitialiseAsAnOrientedBox(box, c.frame);
        else
            shape.InitialiseAsABox(box);
        ASSERT_NE(nullptr, shape.pData);
        const Convex::Data& data = *shape.pData;
        EXPECT_EQ(c.bAxisAligned ? 1u : 0u, data.nFlags);
        Vec3 mean;
        for (int v = 0; v < 8; ++v)
        {
            const Vec3 corner = BoxCorner(v, box.m_v3Centre, box.m_v3HalfExtent);
            const Vec3 expected = c.bFrame ? corner * c.frame : corner;
            EXPECT_TRUE(KQTest::Vec3Near(expected, data.av3Vertices[v], 1.0e-5f)) << v;
            mean += expected * 0.125f;
        }
        EXPECT_TRUE(KQTest::Vec3Near(mean, data.v3Centre, 1.0e-5f));
        EXPECT_TRUE(KQTest::IsConsistentConvex(shape, 1.0e-5f));
        const KQ::AABB bounds = shape.CalculateBoundingBox();
        EXPECT_TRUE(KQTest::Vec3Near(bounds.m_v3Centre, shape.GetAABB().m_v3Centre, 0.0f));
        EXPECT_TRUE(KQTest::Vec3Near(bounds.m_v3HalfExtent, shape.GetAABB().m_v3HalfExtent, 0.0f));
        // Up to 10 from the origin the single-precision moments lose a few parts in 10^5 to cancellation.
        ExpectMassNear(KQTest::ReferenceMass(shape), 2.0f, shape, 1.0e-4);
    }

    Convex sized;
    sized.InitialiseAsABox(2.0f, 4.0f, 6.0f);
    ASSERT_NE(nullptr, sized.pData);
    EXPECT_TRUE(KQTest::Vec3Near(Vec3(1, 2, 3), sized.pData->av3Vertices[0], 0.0f));
    EXPECT_TRUE(KQTest::Vec3Near(Vec3(-1, -2, -3), sized.pData->av3Vertices[6], 0.0f));
}

// A box of no size, inside out or not finite is no box: the shape keeps what it had. So is a box with a face whose
// normal single precision cannot find: a denormal side, whose edges' cross product squared underflows; sides whose
// cross product squared overflows; a side lost to rounding far from the origin.
TEST(CollisionObjectConvex, BoxesWithoutASizeAreRefused)
{
    const float nan = nanf("");
    const float infinity = 1.0f / 0.0f;
    const KQ::AABB boxes[] =
    {
        KQ::AABB(Vec3(), Vec3(0.0f, 1.0f, 1.0f)),
        KQ::AABB(Vec3(), Vec3(1.0f, -1.0f, 1.0f)),
        KQ::AABB(Vec3(), Vec3(1.0f, 1.0f, nan)),
        KQ::AABB(Vec3(), Vec3(infinity, 1.0f, 1.0f)),
        KQ::AABB(Vec3(nan, 0.0f, 0.0f), Vec3(1.0f, 1.0f, 1.0f)),
        KQ::AABB(Vec3(), Vec3(1.75f, 0.5f, 1.0e-40f)),
        KQ::AABB(Vec3(), Vec3(1.0e10f, 1.0f, 1.0e9f)),
        KQ::AABB(Vec3(0.0f, 0.0f, -3.2e38f), Vec3(1.0f, 1.0f, 0.04f)),
    };
    for (const KQ::AABB& box : boxes)
    {
        Convex fresh;
        fresh.InitialiseAsABox(box);
        EXPECT_EQ(nullptr, fresh.pData);
        Convex built;
        built.Initialise();
        const Convex::Data* pBefore = built.pData;
        built.InitialiseAsABox(box);
        EXPECT_EQ(pBefore, built.pData);
        EXPECT_EQ(1u, built.pData->nFlags);
    }
    KQ::MFrame broken = KQ::MFrame(KQ::k_m33Identity, Vec3(0, nan, 0));
    Convex shape;
    shape.InitialiseAsAnOrientedBox(KQ::AABB(Vec3(), Vec3(1, 1, 1)), broken);
    EXPECT_EQ(nullptr, shape.pData);
    shape.InitialiseAsABox(0.0f, 1.0f, 1.0f);
    EXPECT_EQ(nullptr, shape.pData);
    KQTest::ExpectZeroBox(shape.GetAABB());
    KQTest::ExpectNoMass(shape);
    KQ::Collision collision = KQTest::PresetMiss(4.0f);
    EXPECT_FALSE(shape.TestLineForCollision(Vec3(0, 2, 0), Vec3(0, -1, 0), 4.0f, collision));
    EXPECT_EQ(-1, shape.FindClosestVertexInDirection(Vec3(1, 0, 0)));
}

// Just inside those limits every face still gets a unit normal.
TEST(CollisionObjectConvex, ThinAndVastBoxesKeepUnitNormals)
{
    for (const Vec3& half : { Vec3(2.0e-9f, 2.0e-9f, 1.0f), Vec3(5.0e8f, 1.0f, 5.0e8f) })
    {
        Convex shape;
        shape.InitialiseAsABox(KQ::AABB(Vec3(), half));
        ASSERT_NE(nullptr, shape.pData);
        for (int p = 0; p < shape.pData->GetNumPolygons(); ++p)
            EXPECT_NEAR(1.0f, shape.pData->GetPolygon(p).v3Normal.GetMagnitude(), 1.0e-6f) << "polygon " << p;
    }
}

// The cases worked out by hand on the unit box.
TEST(CollisionObjectConvex, LineTestsOnTheUnitBox)
{
    struct LineCase
    {
        const char* pName;
        Vec3 v3Start;
        Vec3 v3Direction;
        float fLength;
        bool bHit;
        float fTime;
        Vec3 v3Normal;
    };
    const LineCase cases[] =
    {
        { "down onto the top", Vec3(0, 2, 0), Vec3(0, -1, 0), 4.0f, true, 0.375f, Vec3(0, 1, 0) },
        { "in along -x", Vec3(3, 0.1f, -0.2f), Vec3(-1, 0, 0), 5.0f, true, 0.5f, Vec3(1, 0, 0) },
        { "too short", Vec3(0, 2, 0), Vec3(0, -1, 0), 1.4f, false, 0.0f, Vec3() },
        { "from inside", Vec3(0, 0.1f, 0), Vec3(0, -1, 0), 4.0f, false, 0.0f, Vec3() },
        { "beside the box", Vec3(0.6f, 2, 0), Vec3(0, -1, 0), 4.0f, false, 0.0f, Vec3() },
        { "along the top plane into the -x face's edge", Vec3(-2, 0.5f, 0), Vec3(1, 0, 0), 4.0f, true, 0.375f,
          Vec3(-1, 0, 0) },
        { "just above the top plane", Vec3(-2, 0.50001f, 0), Vec3(1, 0, 0), 4.0f, false, 0.0f, Vec3() },
        { "away from the box", Vec3(0, 2, 0), Vec3(0, 1, 0), 4.0f, false, 0.0f, Vec3() },
    };
    Convex box;
    box.Initialise();
    for (const LineCase& c : cases)
    {
        SCOPED_TRACE(c.pName);
        KQ::Collision collision = KQTest::PresetMiss(c.fLength);
        const KQ::Collision before = collision;
        ASSERT_EQ(c.bHit, box.TestLineForCollision(c.v3Start, c.v3Direction, c.fLength, collision));
        if (!c.bHit)
        {
            EXPECT_TRUE(KQTest::SameCollision(before, collision));
            continue;
        }
        EXPECT_FLOAT_EQ(c.fTime, collision.fTime);
        EXPECT_FLOAT_EQ(c.fTime * c.fLength, collision.fIntersectingDepth);
        EXPECT_TRUE(KQTest::Vec3Near(c.v3Normal, collision.v3Normal, 1.0e-6f));
        EXPECT_TRUE(KQTest::Vec3Near(c.v3Start + c.v3Direction * (c.fLength * c.fTime), collision.v3Position, 1.0e-6f));
        EXPECT_EQ(static_cast<unsigned>(KQ::COLLISION_FLAG_OCCURRED), collision.nFlags);
        EXPECT_EQ(&box, collision.pCollisionObjectA);
    }
}

// A hit nearer than the record's keeps the record's own fields, adds the hit flag and clears what an earlier mesh
// hit left: the polygon flag, its attribute and its index. A hit no nearer than the record's is not taken.
TEST(CollisionObjectConvex, ANearerHitReplacesAMeshHitsPolygonMarks)
{
    Convex box;
    box.Initialise();
    KQ::Collision collision = KQTest::PresetMiss(4.0f);
    collision.nFlags = KQ::COLLISION_FLAG_OCCURRED | KQ::COLLISION_FLAG_POLYGON_HIT | KQ::COLLISION_FLAG_STABLE;
    collision.nAttributeA = 3;
    collision.nAttributeB = 7;
    collision.nPolygonIndex = 12;
    collision.fTime = 0.9f;
    collision.fFrictionCoefficient = 0.25f;
    KQ::Collision farther = collision;
    farther.fTime = 0.375f;                         // exactly as near as the box's top: not strictly nearer
    EXPECT_FALSE(box.TestLineForCollision(Vec3(0, 2, 0), Vec3(0, -1, 0), 4.0f, farther));
    EXPECT_EQ(7u, farther.nAttributeB);

    ASSERT_TRUE(box.TestLineForCollision(Vec3(0, 2, 0), Vec3(0, -1, 0), 4.0f, collision));
    EXPECT_EQ(static_cast<unsigned>(KQ::COLLISION_FLAG_OCCURRED | KQ::COLLISION_FLAG_STABLE), collision.nFlags);
    EXPECT_EQ(0u, collision.nAttributeB);
    EXPECT_EQ(0, collision.nPolygonIndex);
    EXPECT_EQ(3u, collision.nAttributeA);
    EXPECT_EQ(0.25f, collision.fFrictionCoefficient);
    EXPECT_FLOAT_EQ(0.375f, collision.fTime);
}

// Random segments against an oriented box, checked by the slab method in the box's own axes: the entering face,
// its fraction and its point, and a miss for segments that start inside or fall short.
TEST(CollisionObjectConvex, LineTestsAgreeWithTheSlabMethod)
{
    const KQ::AABB box(Vec3(0.2f, -0.1f, 0.4f), Vec3(0.5f, 0.8f, 0.3f));
    const KQ::MFrame frame = Frame(Vec3(1, -2, 0.5f), 0.9f, Vec3(0.3f, 0.2f, -0.1f));
    Convex shape;
    shape.InitialiseAsAnOrientedBox(box, frame);
    std::mt19937 random(21);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    int hits = 0;
    int inside = 0;
    for (int trial = 0; trial < 600; ++trial)
    {
        const float reach = trial % 3 == 0 ? 0.9f : 3.0f;      // a third start near the box, some inside
        const Vec3 start(reach * unit(random), reach * unit(random), reach * unit(random));
        const Vec3 target(1.2f * unit(random), 1.2f * unit(random), 1.2f * unit(random));
        const Vec3 direction = KQ::GetNormalised(target - start);
        const float length = 3.0f + 2.5f * unit(random);
        // In box space: p = (p' - t)·Rᵀ about the box centre.
        const Vec3 s = start / frame - box.m_v3Centre;
        const Vec3 d = direction / frame.m_m33Rotation;
        float enter = -1.0e30f;
        float leave = 1.0e30f;
        int axis = -1;
        for (int i = 0; i < 3; ++i)
        {
            const float e = box.m_v3HalfExtent[i];
            const float t0 = (-e - s[i]) / d[i];
            const float t1 = (e - s[i]) / d[i];
            const float closer = fminf(t0, t1);
            if (closer > enter)
            {
                enter = closer;
                axis = i;
            }
            leave = fminf(leave, fmaxf(t0, t1));
        }
        const bool startsInside = enter < 0.0f && leave > 0.0f;
        inside += startsInside;
        const bool expected = !startsInside && enter <= leave && enter >= 0.0f && enter < length;
        KQ::Collision collision = KQTest::PresetMiss(length);
        ASSERT_EQ(expected, shape.TestLineForCollision(start, direction, length, collision)) << "trial " << trial;
        if (!expected)
            continue;
        ++hits;
        EXPECT_NEAR(enter / length, collision.fTime, 1.0e-5f);
        EXPECT_TRUE(KQTest::Vec3Near(start + direction * enter, collision.v3Position, 1.0e-4f));
        const Vec3 normal = frame.m_m33Rotation[axis] * (d[axis] > 0.0f ? -1.0f : 1.0f);
        EXPECT_TRUE(KQTest::Vec3Near(normal, collision.v3Normal, 1.0e-5f));
    }
    EXPECT_GT(hits, 100);
    EXPECT_GT(inside, 20);
}

namespace
{
std::vector<Vec3> Circle(int count, float radius)
{
    std::vector<Vec3> points;
    for (int i = 0; i < count; ++i)
    {
        const float angle = 6.2831853f * static_cast<float>(i) / static_cast<float>(count);
        points.emplace_back(radius * cosf(angle), 0.3f, radius * sinf(angle));
    }
    return points;
}

// Corner i of a regular polygon of count corners, radius 2, about the z axis in the plane z = 0.
Vec3 RingCorner(int i, int count)
{
    const float angle = 6.2831853f * static_cast<float>(i % count) / static_cast<float>(count);
    return Vec3(2.0f * cosf(angle), 2.0f * sinf(angle), 0.0f);
}

// The shape holds the hull's vertices and faces, corner for corner and neighbour for neighbour.
::testing::AssertionResult HoldsHull(const Convex& shape, const KQ::ConvexHull& hull)
{
    const Convex::Data& data = *shape.pData;
    if (data.GetNumVertices() != hull.GetNumVertices() || data.GetNumPolygons() != hull.GetNumFaces())
        return ::testing::AssertionFailure() << "sizes differ";
    for (int v = 0; v < hull.GetNumVertices(); ++v)
    {
        if (!KQTest::Vec3Near(hull.av3Vertices[v], data.av3Vertices[v], 0.0f))
            return ::testing::AssertionFailure() << "vertex " << v;
    }
    for (int f = 0; f < hull.GetNumFaces(); ++f)
    {
        if (data.GetPolygonVertexCount(f) != hull.GetFaceVertexCount(f))
            return ::testing::AssertionFailure() << "face " << f << " corner count";
        for (int k = 0; k < hull.GetFaceVertexCount(f); ++k)
        {
            if (data.GetPolygonVertex(f, k).nVertex != hull.GetFaceVertex(f, k) ||
                data.GetPolygonVertex(f, k).nNeighbour != hull.GetFaceNeighbour(f, k))
                return ::testing::AssertionFailure() << "face " << f << " corner " << k;
        }
    }
    return ::testing::AssertionSuccess();
}

void ExpectBox(const Convex& shape, const Vec3& centre, const Vec3& half)
{
    ASSERT_NE(nullptr, shape.pData);
    EXPECT_EQ(1u, shape.pData->nFlags);
    EXPECT_TRUE(KQTest::Vec3Near(centre, shape.pData->v3Centre, 1.0e-6f));
    EXPECT_TRUE(KQTest::Vec3Near(half, shape.pData->aabbVertices.m_v3HalfExtent, 1.0e-6f));
}
} // namespace

// The hull of the points is copied as it is; its mean vertex is the centre, and it is no box.
TEST(CollisionObjectConvex, APointListBecomesItsHull)
{
    const std::vector<Vec3> clouds[] = { KQTest::PointsOnSphere(300, 1.5f, 31),
                                         KQTest::PointsInBox(200, Vec3(1.0f, 0.5f, 2.0f), 32) };
    for (const std::vector<Vec3>& points : clouds)
    {
        KQ::ConvexHull hull;
        ASSERT_TRUE(hull.Initialise(points.data(), static_cast<int>(points.size()), 31));
        Convex shape;
        ASSERT_TRUE(shape.InitialiseFromPointList(points.data(), static_cast<int>(points.size())));
        EXPECT_TRUE(HoldsHull(shape, hull));
        EXPECT_EQ(0u, shape.pData->nFlags);
        EXPECT_TRUE(KQTest::IsConsistentConvex(shape, 0.05f));
        Vec3 mean;
        for (int v = 0; v < hull.GetNumVertices(); ++v)
            mean += hull.av3Vertices[v];
        EXPECT_TRUE(KQTest::Vec3Near(mean * (1.0f / static_cast<float>(hull.GetNumVertices())), shape.pData->v3Centre,
                                     1.0e-5f));
        ExpectMassNear(KQTest::ReferenceMass(shape), 10.0f, shape, 1.0e-4);
        const float volume = KQTest::HullVolume(KQTest::VerticesOf(hull), KQTest::FacesOf(hull));
        float mass = 0.0f;
        Vec3 centre;
        KQ::Mat33 inertia;
        shape.CalculateMass(1.0f, mass, centre, inertia);
        EXPECT_NEAR(volume, mass, 1.0e-4f * volume);
    }
}

// When the hull cannot be had the shape becomes the points' box, at least 0.04 thick, and the result is false.
TEST(CollisionObjectConvex, APointListWithoutAHullItCanHoldBecomesItsBox)
{
    const float nan = nanf("");
    struct FallbackCase
    {
        const char* pName;
        std::vector<Vec3> points;
        Vec3 v3Centre;
        Vec3 v3Half;
    };
    std::vector<Vec3> withNan = Circle(10, 1.0f);
    withNan[4].y = nan;
    const FallbackCase cases[] =
    {
        { "no points", {}, Vec3(), Vec3(0.5f, 0.5f, 0.5f) },
        { "a point not a number", withNan, Vec3(), Vec3(0.5f, 0.5f, 0.5f) },
        { "one point", { Vec3(1, 2, 3) }, Vec3(1, 2, 3), Vec3(0.04f, 0.04f, 0.04f) },
        { "on a line", { Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(4, 0, 0) }, Vec3(2, 0, 0), Vec3(2, 0.04f, 0.04f) },
    };
    for (const FallbackCase& c : cases)
    {
        SCOPED_TRACE(c.pName);
        Convex shape;
        shape.InitialiseFromPlaneList(nullptr, nullptr, 0);     // nothing: stays without a record
        EXPECT_FALSE(shape.InitialiseFromPointList(c.points.empty() ? nullptr : c.points.data(),
                                                   static_cast<int>(c.points.size())));
        ExpectBox(shape, c.v3Centre, c.v3Half);
        EXPECT_TRUE(KQTest::IsConsistentConvex(shape, 1.0e-5f));
    }
}

// The six planes of a box give the box's shape (as a hull, not flagged as a box); a region that gives no hull, or
// one with a face of more than 31 corners (the end faces of a 40-sided prism), leaves the shape as it was.
TEST(CollisionObjectConvex, APlaneListBecomesItsHullOrChangesNothing)
{
    const Vec3 normals[6] = { Vec3(1, 0, 0), Vec3(-1, 0, 0), Vec3(0, 2, 0), Vec3(0, -2, 0), Vec3(0, 0, 1),
                              Vec3(0, 0, -1) };
    const Vec3 points[6] = { Vec3(1, 0, 0), Vec3(-1, 0, 0), Vec3(0, 0.5f, 0), Vec3(0, -0.5f, 0), Vec3(0, 0, 2),
                             Vec3(0, 0, -2) };
    Convex shape;
    shape.InitialiseFromPlaneList(normals, points, 6);
    ASSERT_NE(nullptr, shape.pData);
    EXPECT_EQ(0u, shape.pData->nFlags);
    EXPECT_EQ(8, shape.pData->GetNumVertices());
    EXPECT_EQ(6, shape.pData->GetNumPolygons());
    EXPECT_TRUE(KQTest::IsConsistentConvex(shape, 1.0e-5f));
    EXPECT_TRUE(KQTest::Vec3Near(Vec3(1, 0.5f, 2), shape.CalculateBoundingBox().m_v3HalfExtent, 1.0e-5f));
    float mass = 0.0f;
    Vec3 centre;
    KQ::Mat33 inertia;
    shape.CalculateMass(1.0f, mass, centre, inertia);
    EXPECT_NEAR(8.0f, mass, 1.0e-5f);

    const Convex::Data* pBefore = shape.pData;
    shape.InitialiseFromPlaneList(normals, points, 5);          // open on one side
    EXPECT_EQ(pBefore, shape.pData);

    std::vector<Vec3> prismNormals;
    std::vector<Vec3> prismPoints;
    for (int i = 0; i < 40; ++i)
    {
        const float angle = 6.2831853f * static_cast<float>(i) / 40.0f;
        prismNormals.emplace_back(cosf(angle), 0.0f, sinf(angle));
        prismPoints.push_back(prismNormals.back() * 3.0f);
    }
    prismNormals.insert(prismNormals.end(), { Vec3(0, 1, 0), Vec3(0, -1, 0) });
    prismPoints.insert(prismPoints.end(), { Vec3(0, 1, 0), Vec3(0, -1, 0) });
    KQ::ConvexHull prism;
    ASSERT_TRUE(prism.Initialise(prismNormals.data(), prismPoints.data(), 42));
    int largest = 0;
    for (int f = 0; f < prism.GetNumFaces(); ++f)
        largest = std::max(largest, prism.GetFaceVertexCount(f));
    EXPECT_EQ(40, largest);
    shape.InitialiseFromPlaneList(prismNormals.data(), prismPoints.data(), 42);
    EXPECT_EQ(pBefore, shape.pData);
}

namespace
{
// A hull filled by hand: corners and neighbours per face.
void FillHull(KQ::ConvexHull& hull, const std::vector<Vec3>& vertices,
              const std::vector<std::vector<std::pair<int, int>>>& faces)
{
    hull.Finalise();
    for (const Vec3& v : vertices)
        hull.av3Vertices.Append(v);
    for (const auto& face : faces)
    {
        hull.anFaceOffsets.Append(hull.anFaces.GetCount());
        hull.anFaces.Append(static_cast<int>(face.size()));
        for (const auto& corner : face)
        {
            hull.anFaces.Append(corner.first);
            hull.anFaces.Append(corner.second);
        }
    }
}
} // namespace

// More than 128 vertices do not fit the pair tests' scratch: a bipyramid over a ring of 128, made by hand, and the
// region of 100 tangent planes of a sphere are refused and the shape keeps what it had. (A point
// list does not get there: points within 2.5% of the spread of a face never join, which keeps point hulls of any
// cloud near 90 vertices.)
TEST(CollisionObjectConvex, HullsOfMoreThan128VerticesAreRefused)
{
    std::vector<Vec3> vertices;
    for (int i = 0; i < 128; ++i)
        vertices.push_back(RingCorner(i, 128));
    vertices.insert(vertices.end(), { Vec3(0, 0, 1), Vec3(0, 0, -1) });
    std::vector<std::vector<std::pair<int, int>>> faces;
    for (int i = 0; i < 128; ++i)          // upper triangles: apex 128, then i, i + 1
        faces.push_back({ { 128, (i + 127) % 128 }, { i, 128 + i }, { (i + 1) % 128, (i + 1) % 128 } });
    for (int i = 0; i < 128; ++i)          // lower triangles: apex 129, then i + 1, i
        faces.push_back({ { 129, 128 + (i + 1) % 128 }, { (i + 1) % 128, i }, { i, 128 + (i + 127) % 128 } });
    KQ::ConvexHull bipyramid;
    FillHull(bipyramid, vertices, faces);
    ASSERT_TRUE(KQTest::IsClosedConvexHull(bipyramid, 1.0e-5f));
    Convex shape;
    shape.Initialise();
    const Convex::Data* pBefore = shape.pData;
    shape.InitialiseFromConvexHull(bipyramid);
    EXPECT_EQ(pBefore, shape.pData);
    vertices.resize(126);                  // the same shape over a ring of 126 fits
    faces.clear();
    for (int i = 0; i < 126; ++i)
        faces.push_back({ { 126, (i + 125) % 126 }, { i, 126 + i }, { (i + 1) % 126, (i + 1) % 126 } });
    for (int i = 0; i < 126; ++i)
        faces.push_back({ { 127, 126 + (i + 1) % 126 }, { (i + 1) % 126, i }, { i, 126 + (i + 125) % 126 } });
    for (int i = 0; i < 126; ++i)
        vertices[i] = RingCorner(i, 126);
    vertices.insert(vertices.end(), { Vec3(0, 0, 1), Vec3(0, 0, -1) });
    FillHull(bipyramid, vertices, faces);
    ASSERT_TRUE(KQTest::IsClosedConvexHull(bipyramid, 1.0e-5f));
    shape.InitialiseFromConvexHull(bipyramid);
    ASSERT_NE(pBefore, shape.pData);
    EXPECT_EQ(128, shape.pData->GetNumVertices());
    EXPECT_TRUE(KQTest::IsConsistentConvex(shape, 1.0e-5f));

    const std::vector<Vec3> normals = KQTest::PointsOnSphere(100, 1.0f, 200);
    const std::vector<Vec3>& points = normals;
    KQ::ConvexHull tangent;
    ASSERT_TRUE(tangent.Initialise(normals.data(), points.data(), static_cast<int>(normals.size())));
    EXPECT_GT(tangent.GetNumVertices(), 128);
    for (int f = 0; f < tangent.GetNumFaces(); ++f)
        EXPECT_LE(tangent.GetFaceVertexCount(f), 31);
    const Convex::Data* pHeld = shape.pData;
    shape.InitialiseFromPlaneList(normals.data(), points.data(), static_cast<int>(normals.size()));
    EXPECT_EQ(pHeld, shape.pData);
}

// A hull made by hand is copied with its edges listed once each, first as the earlier polygon lists them; one that
// names vertices or faces it lacks, or has a face of two corners, changes nothing.
TEST(CollisionObjectConvex, AHullMadeByHandIsCopiedOrRefused)
{
    const std::vector<Vec3> corners = { Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(0, 1, 0), Vec3(0, 0, 1) };
    // Faces counter-clockwise from outside; neighbour k across the edge from corner k to k + 1.
    const std::vector<std::vector<std::pair<int, int>>> tetrahedron =
    {
        { { 0, 3 }, { 2, 2 }, { 1, 1 } },       // z = 0: 0, 2, 1
        { { 0, 0 }, { 1, 2 }, { 3, 3 } },       // y = 0: 0, 1, 3
        { { 1, 0 }, { 2, 3 }, { 3, 1 } },       // slanted: 1, 2, 3
        { { 0, 1 }, { 3, 2 }, { 2, 0 } },       // x = 0: 0, 3, 2
    };
    KQ::ConvexHull hull;
    FillHull(hull, corners, tetrahedron);
    ASSERT_TRUE(KQTest::IsClosedConvexHull(hull, 1.0e-6f));
    Convex shape;
    shape.InitialiseFromConvexHull(hull);
    ASSERT_NE(nullptr, shape.pData);
    EXPECT_TRUE(HoldsHull(shape, hull));
    EXPECT_TRUE(KQTest::IsConsistentConvex(shape, 1.0e-6f));
    const int edges[6][4] = { { 0, 2, 0, 3 }, { 2, 1, 0, 2 }, { 1, 0, 0, 1 }, { 1, 3, 1, 2 }, { 3, 0, 1, 3 },
                              { 2, 3, 2, 3 } };
    ASSERT_EQ(6, shape.pData->GetNumEdges());
    for (int e = 0; e < 6; ++e)
    {
        const Convex::Edge& edge = shape.pData->aEdges[e];
        EXPECT_EQ(edges[e][0], edge.nVertex0) << e;
        EXPECT_EQ(edges[e][1], edge.nVertex1) << e;
        EXPECT_EQ(edges[e][2], edge.nPolygon0) << e;
        EXPECT_EQ(edges[e][3], edge.nPolygon1) << e;
    }
    EXPECT_TRUE(KQTest::Vec3Near(Vec3(0.25f, 0.25f, 0.25f), shape.pData->v3Centre, 1.0e-6f));
    float mass = 0.0f;
    Vec3 centre;
    KQ::Mat33 inertia;
    shape.CalculateMass(6.0f, mass, centre, inertia);
    EXPECT_NEAR(1.0f, mass, 1.0e-6f);
    EXPECT_TRUE(KQTest::Vec3Near(Vec3(0.25f, 0.25f, 0.25f), centre, 1.0e-6f));
    ExpectMassNear(KQTest::ReferenceMass(shape), 6.0f, shape, 1.0e-5);

    auto broken = tetrahedron;
    const Convex::Data* pBefore = shape.pData;
    broken[2][1].first = 4;                         // a vertex it does not have
    FillHull(hull, corners, broken);
    shape.InitialiseFromConvexHull(hull);
    EXPECT_EQ(pBefore, shape.pData);
    broken = tetrahedron;
    broken[1][0].second = 9;                        // a face it does not have
    FillHull(hull, corners, broken);
    shape.InitialiseFromConvexHull(hull);
    EXPECT_EQ(pBefore, shape.pData);
    broken = tetrahedron;
    broken[3].pop_back();                           // two corners
    FillHull(hull, corners, broken);
    shape.InitialiseFromConvexHull(hull);
    EXPECT_EQ(pBefore, shape.pData);
    hull.Finalise();
    shape.InitialiseFromConvexHull(hull);
    EXPECT_EQ(pBefore, shape.pData);
}

// A flat hull (one triangle seen from both sides) has no volume: no mass, no inertia and no division by zero.
TEST(CollisionObjectConvex, AHullWithoutVolumeHasNoMass)
{
    KQ::ConvexHull hull;
    FillHull(hull, { Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(0, 1, 0) },
             { { { 0, 1 }, { 1, 1 }, { 2, 1 } }, { { 0, 0 }, { 2, 0 }, { 1, 0 } } });
    Convex shape;
    shape.InitialiseFromConvexHull(hull);
    ASSERT_NE(nullptr, shape.pData);
    EXPECT_EQ(2, shape.pData->GetNumPolygons());
    KQTest::ExpectNoMass(shape);
}

// Transform carries the vertices and the centre, rotates the planes with them and keeps the topology: a box
// transformed equals the box built oriented, and the inverse frame brings it back.
TEST(CollisionObjectConvex, TransformMovesTheShapeAndKeepsItsTopology)
{
    const KQ::AABB box(Vec3(0.5f, 0, -0.25f), Vec3(1.0f, 0.5f, 0.75f));
    const KQ::MFrame frame = Frame(Vec3(0.3f, 1, -0.4f), 1.1f, Vec3(2, -1, 0.5f));
    Convex moved;
    moved.InitialiseAsABox(box);
    moved.Transform(frame);
    Convex oriented;
    oriented.InitialiseAsAnOrientedBox(box, frame);
    ASSERT_NE(nullptr, moved.pData);
    EXPECT_EQ(0u, moved.pData->nFlags);
    KQTest::ExpectZeroBox(moved.pData->aabbVertices);  // no box of the vertices without the flag, as when oriented
    EXPECT_TRUE(KQTest::IsConsistentConvex(moved, 1.0e-5f));
    for (int v = 0; v < 8; ++v)
        EXPECT_TRUE(KQTest::Vec3Near(oriented.pData->av3Vertices[v], moved.pData->av3Vertices[v], 1.0e-5f)) << v;
    for (int p = 0; p < 6; ++p)
    {
        EXPECT_TRUE(KQTest::Vec3Near(k_av3BoxNormals[p] * frame.m_m33Rotation, moved.pData->GetPolygon(p).v3Normal,
                                     1.0e-5f)) << p;
        EXPECT_NEAR(oriented.pData->GetPolygon(p).fD, moved.pData->GetPolygon(p).fD, 1.0e-5f);
    }
    EXPECT_TRUE(KQTest::Vec3Near(box.m_v3Centre * frame, moved.pData->v3Centre, 1.0e-5f));
    EXPECT_TRUE(KQTest::Vec3Near(moved.CalculateBoundingBox().m_v3HalfExtent, moved.GetAABB().m_v3HalfExtent, 0.0f));

    Convex hull;
    const std::vector<Vec3> points = KQTest::PointsInBox(100, Vec3(1, 2, 1), 41);
    ASSERT_TRUE(hull.InitialiseFromPointList(points.data(), 100));
    Convex original;
    ASSERT_TRUE(original.InitialiseFromPointList(points.data(), 100));
    hull.Transform(frame);
    hull.Transform(frame.GetInverse());
    const Convex::Data& a = *original.pData;
    const Convex::Data& b = *hull.pData;
    for (int v = 0; v < a.GetNumVertices(); ++v)
        EXPECT_TRUE(KQTest::Vec3Near(a.av3Vertices[v], b.av3Vertices[v], 1.0e-5f)) << v;
    ASSERT_EQ(a.GetNumEdges(), b.GetNumEdges());
    for (int e = 0; e < a.GetNumEdges(); ++e)
        EXPECT_EQ(a.aEdges[e].nVertex0 + 1000 * a.aEdges[e].nPolygon1, b.aEdges[e].nVertex0 + 1000 * b.aEdges[e].nPolygon1);
    EXPECT_EQ(a.acVertexNeighbours.GetCount(), b.acVertexNeighbours.GetCount());
    EXPECT_EQ(0, std::memcmp(a.acVertexNeighbours.GetData(), b.acVertexNeighbours.GetData(),
                             static_cast<size_t>(a.acVertexNeighbours.GetCount())));

    KQ::MFrame broken = frame;
    broken.m_m33Rotation[1].y = nanf("");
    const Vec3 before = b.av3Vertices[0];
    hull.Transform(broken);
    EXPECT_TRUE(KQTest::Vec3Near(before, hull.pData->av3Vertices[0], 0.0f));
    Convex empty;
    empty.Transform(frame);
    EXPECT_EQ(nullptr, empty.pData);
}

// The lowest vertex along a direction, against a scan; the box's direct choice agrees in value (its corner may be
// another among equals). Downhill walks over the neighbour lists end at the lowest value too, within the 0.001
// margin they allow, since the shape is convex.
TEST(CollisionObjectConvex, VertexSearchesFindTheLowestVertex)
{
    Convex box;
    box.InitialiseAsABox(KQ::AABB(Vec3(1, 2, 3), Vec3(0.5f, 1.0f, 2.0f)));
    Convex turned;
    turned.InitialiseAsAnOrientedBox(KQ::AABB(Vec3(), Vec3(0.5f, 1.0f, 2.0f)), Frame(Vec3(1, 1, 0), 0.6f, Vec3()));
    Convex hull;
    const std::vector<Vec3> points = KQTest::PointsOnSphere(300, 2.0f, 42);
    ASSERT_TRUE(hull.InitialiseFromPointList(points.data(), 300));
    const Convex* shapes[] = { &box, &turned, &hull };
    std::vector<Vec3> directions = KQTest::PointsOnSphere(40, 1.0f, 43);
    directions.insert(directions.end(), { Vec3(1, 0, 0), Vec3(0, -1, 0), Vec3(0, 0, 0), Vec3(1, 1, 0) });
    for (const Convex* pShape : shapes)
    {
        const Convex::Data& data = *pShape->pData;
        for (const Vec3& d : directions)
        {
            float lowest = 1.0e30f;
            int first = -1;
            for (int v = 0; v < data.GetNumVertices(); ++v)
            {
                if (KQ::Dot(data.av3Vertices[v], d) < lowest)
                {
                    lowest = KQ::Dot(data.av3Vertices[v], d);
                    first = v;
                }
            }
            const int found = pShape->FindClosestVertexInDirection(d);
            ASSERT_GE(found, 0);
            EXPECT_FLOAT_EQ(lowest, KQ::Dot(data.av3Vertices[found], d));
            if (!(data.nFlags & Convex::CONVEX_FLAG_AXIS_ALIGNED_BOX))
            {
                EXPECT_EQ(first, found);
            }
            for (int start = 0; start < data.GetNumVertices(); ++start)
            {
                const int reached = pShape->UpdateClosestVertex(start, d);
                ASSERT_GE(reached, 0);
                EXPECT_LE(KQ::Dot(data.av3Vertices[reached], d), lowest + 0.002f * fabsf(lowest) + 1.0e-6f);
            }
        }
        EXPECT_EQ(-1, pShape->UpdateClosestVertex(-1, Vec3(1, 0, 0)));
        EXPECT_EQ(-1, pShape->UpdateClosestVertex(data.GetNumVertices(), Vec3(1, 0, 0)));
    }
}

// Two separated shapes: from any start the search settles on the face of this shape that separates them (the
// one whose lowest vertex of the other lies highest above it), with a vertex no higher above that face than the
// one it started from. It stops once the face stays, so the vertex need not be the lowest.
TEST(CollisionObjectConvex, ThePolygonAndVertexSearchFindsTheSeparatingFace)
{
    Convex self;
    self.Initialise();
    struct PlacementCase
    {
        const char* pName;
        KQ::MFrame frame;
    };
    const PlacementCase cases[] =
    {
        { "beside, along +x", KQ::MFrame(KQ::k_m33Identity, Vec3(3, 0.1f, 0)) },
        { "below, turned", Frame(Vec3(0, 1, 0), 0.5f, Vec3(0.2f, -2.5f, 0.1f)) },
        { "in front, tilted", Frame(Vec3(1, 0, 1), 0.4f, Vec3(0.1f, 0.3f, 2.8f)) },
    };
    for (const PlacementCase& c : cases)
    {
        SCOPED_TRACE(c.pName);
        Convex other;
        other.InitialiseAsAnOrientedBox(KQ::AABB(Vec3(), Vec3(0.5f, 0.5f, 0.5f)), c.frame);
        std::vector<Vec3> placed(other.pData->av3Vertices.GetData(), other.pData->av3Vertices.GetData() + 8);
        Convex plain;
        plain.Initialise();                     // other's neighbour lists, over the placed vertices
        int bestPolygon = -1;
        float bestHeight = -1.0e30f;
        for (int p = 0; p < 6; ++p)
        {
            const Convex::Polygon polygon = self.pData->GetPolygon(p);
            float low = 1.0e30f;
            for (const Vec3& v : placed)
                low = fminf(low, KQ::Dot(polygon.v3Normal, v) - polygon.fD);
            if (low > bestHeight)
            {
                bestHeight = low;
                bestPolygon = p;
            }
        }
        for (int startPolygon = 0; startPolygon < 6; ++startPolygon)
        {
            for (int startVertex = 0; startVertex < 8; ++startVertex)
            {
                int polygon = startPolygon;
                int vertex = startVertex;
                self.UpdateClosestPolygonAndVertex(placed.data(), plain, polygon, vertex);
                EXPECT_EQ(bestPolygon, polygon) << startPolygon << ", " << startVertex;
                const Convex::Polygon found = self.pData->GetPolygon(polygon);
                const float height = KQ::Dot(found.v3Normal, placed[vertex]) - found.fD;
                EXPECT_GE(height, bestHeight - 1.0e-5f);
                EXPECT_LE(height, KQ::Dot(found.v3Normal, placed[startVertex]) - found.fD + 1.0e-5f);
            }
        }
    }
    int polygon = 6;
    int vertex = 0;
    const std::vector<Vec3> placed(8, Vec3(3, 0, 0));
    self.UpdateClosestPolygonAndVertex(placed.data(), self, polygon, vertex);
    EXPECT_EQ(6, polygon);
    polygon = 0;
    vertex = 8;
    self.UpdateClosestPolygonAndVertex(placed.data(), self, polygon, vertex);
    EXPECT_EQ(8, vertex);
    vertex = 0;
    self.UpdateClosestPolygonAndVertex(nullptr, self, polygon, vertex);
    EXPECT_EQ(0, polygon);
    Convex empty;
    self.UpdateClosestPolygonAndVertex(placed.data(), empty, polygon, vertex);
    EXPECT_EQ(0, vertex);
}

// Two unit boxes where the search alternates for ever: from polygon 0 and vertex 3 it goes to polygon 5 with vertex
// 2, then to polygon 1 with vertex 3, and back. It gives up after 128 rounds: an even number, which ends where the
// cycle started.
TEST(CollisionObjectConvex, ThePolygonAndVertexSearchEndsOnACycle)
{
    Convex self;
    self.Initialise();
    const KQ::MFrame frame = Frame(Vec3(1, 0.5f, 0), 0.9f, Vec3(0.9f, -2.0f, 1.0f));
    std::vector<Vec3> placed;
    for (int v = 0; v < 8; ++v)
        placed.push_back(self.pData->av3Vertices[v] * frame);
    int polygon = 0;
    int vertex = 3;
    self.UpdateClosestPolygonAndVertex(placed.data(), self, polygon, vertex);
    EXPECT_EQ(1, polygon);
    EXPECT_EQ(3, vertex);
    polygon = 5;
    vertex = 2;
    self.UpdateClosestPolygonAndVertex(placed.data(), self, polygon, vertex);
    EXPECT_EQ(5, polygon);
    EXPECT_EQ(2, vertex);
}

// Whichever block the memory manager refuses, a builder either completes or leaves the shape as it was, and every
// block comes back.
TEST(CollisionObjectConvex, RefusedBlocksLeaveTheShapeAsItWas)
{
    const std::vector<Vec3> points = KQTest::PointsOnSphere(120, 1.0f, 44);
    for (int pass = 0; pass < 3; ++pass)
    {
        SCOPED_TRACE(pass);
        int refusals = 0;
        for (int successes = 0;; ++successes)
        {
            Convex shape;
            shape.Initialise();
            const Convex::Data* pBefore = shape.pData;
            const int refusedBefore = KQTest::GetFailedAllocCount();
            bool built = false;
            {
                KQTest::RefusedBlocks refused(successes);
                if (pass == 0)
                    built = shape.InitialiseFromPointList(points.data(), 120);
                else if (pass == 1)
                    shape.InitialiseAsAnOrientedBox(KQ::AABB(Vec3(), Vec3(1, 2, 3)), Frame(Vec3(0, 0, 1), 1.0f, Vec3()));
                else
                    shape.InitialiseFromPointList(nullptr, 0);
            }
            ASSERT_NE(nullptr, shape.pData);
            if (shape.pData != pBefore)
            {
                EXPECT_TRUE(KQTest::IsConsistentConvex(shape, 0.05f));
            }
            if (pass == 0 && built)
            {
                EXPECT_EQ(0u, shape.pData->nFlags);
            }
            if (KQTest::GetFailedAllocCount() == refusedBefore)
            {
                EXPECT_NE(pBefore, shape.pData);
                break;
            }
            ++refusals;
        }
        EXPECT_GT(refusals, 2);
    }
    {
        KQTest::RefusedBlocks refused(0);
        EXPECT_EQ(nullptr, Convex::CreateNew());
    }
    Convex* pShape = Convex::CreateNew();
    ASSERT_NE(nullptr, pShape);
    EXPECT_EQ(KQ::COLLISION_OBJECT_TYPE_CONVEX, pShape->nCollisionObjectType);
    EXPECT_EQ(nullptr, pShape->pData);
    pShape->Initialise();
    pShape->Release();
}
