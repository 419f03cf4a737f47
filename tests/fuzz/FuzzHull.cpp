// FuzzHull.cpp
//
// The hull builders under arbitrary input: the point build, the plane build (from lists and through a plane
// record), and the convex shape's builders, transform and feature searches on what they built. A hull that is
// built must be closed and convex and hold its points within the builder's tolerance; one the convex shape takes
// must satisfy every check the pair tests rely on; a failed point build must leave the box of the points.
#include "collision/CollisionObjectConvexChecks.h"
#include "collision/ConvexHullChecks.h"
#include "fuzz/FuzzCheck.h"
#include "fuzz/FuzzGeometry.h"
#include "kq/collision/CollisionObjectConvex.h"
#include "kq/collision/ConvexHull.h"
#include <cfloat>
#include <limits>
#include <vector>

namespace
{
using KQ::Vec3;
using KQFuzz::Wide;

constexpr int k_nMaxPoints = 160;
constexpr int k_nMaxPlanes = 40;

// The count handed to a builder: the number of entries mostly, now and then a negative count or zero.
int CountFor(KQFuzz::Input& input, int entries)
{
    switch (input.Choice(16))
    {
    case 0: return -1;
    case 1: return INT_MIN;
    case 2: return 0;
    default: return entries;
    }
}

// A cloud: either every coordinate from the edge-value stream, or mostly ordinary points about a centre and at a
// scale chosen from the input, so that lattice points, flat and thin clouds come up often.
std::vector<Vec3> ReadPoints(KQFuzz::Input& input)
{
    const int count = input.Choice(k_nMaxPoints + 1);
    std::vector<Vec3> points;
    if (input.Choice(4) == 0)
    {
        for (int i = 0; i < count; ++i)
            points.push_back(input.Vector());
        return points;
    }
    const float scale = input.Float();
    const Vec3 centre = input.Vector();
    const Vec3 squash{ input.Choice(4) ? 1.0f : 0.0f, input.Choice(4) ? 1.0f : 0.0f, 1.0f };
    for (int i = 0; i < count; ++i)
    {
        const Vec3 p = input.OrdinaryVector(1.0f);
        points.push_back(centre + Vec3(p.x * squash.x, p.y * squash.y, p.z * squash.z) * scale);
    }
    return points;
}

// Half the builder's threshold again for the tilt that merging gives the planes: what the hull tests allow.
void CheckPointHull(const KQ::ConvexHull& hull, const std::vector<Vec3>& points, int maxVerticesPerFace)
{
    KQFUZZ_CHECK(KQFuzz::HullIndicesInRange(hull), "a built hull names a vertex or face it lacks");
    for (int f = 0; f < hull.GetNumFaces() && maxVerticesPerFace >= 3; ++f)
        KQFUZZ_CHECK(hull.GetFaceVertexCount(f) <= maxVerticesPerFace, "face %d has %d corners, %d allowed", f,
                     hull.GetFaceVertexCount(f), maxVerticesPerFace);
    const float spread = KQFuzz::Spread(points.data(), static_cast<int>(points.size()));
    if (!KQFuzz::IsMeasurable(points.data(), static_cast<int>(points.size()), spread))
        return;
    const ::testing::AssertionResult closed =
        KQTest::IsClosedConvexHull(hull, 0.02f * spread, KQTest::REFLEX_SHALLOW);
    KQFUZZ_CHECK(closed, "%s", closed.message());
    for (size_t i = 0; i < points.size(); ++i)
    {
        const float height = KQTest::HeightAboveHull(hull, points[i]);
        KQFUZZ_CHECK(height <= 0.03f * spread, "point %d lies %g outside a hull of spread %g", static_cast<int>(i),
                     static_cast<double>(height), static_cast<double>(spread));
    }
}

void FuzzPointBuild(KQFuzz::Input& input)
{
    const std::vector<Vec3> points = ReadPoints(input);
    const int count = CountFor(input, static_cast<int>(points.size()));
    const int maxVerticesPerFace = input.Int(3, 40);
    KQ::ConvexHull hull;
    const bool built = hull.Initialise(points.empty() ? nullptr : points.data(), count, maxVerticesPerFace);
    if (built)
    {
        KQFUZZ_CHECK(count > 0 && KQFuzz::AllFinite(points.data(), count), "a hull built from %d points", count);
        CheckPointHull(hull, points, maxVerticesPerFace);
    }
}

struct PlaneList
{
    std::vector<Vec3> normals;
    std::vector<Vec3> points;
};

PlaneList ReadPlanes(KQFuzz::Input& input)
{
    PlaneList planes;
    const int count = input.Choice(k_nMaxPlanes + 1);
    const bool wild = input.Choice(4) == 0;
    for (int i = 0; i < count; ++i)
    {
        planes.normals.push_back(wild ? input.Vector() : input.OrdinaryVector(1.0f));
        planes.points.push_back(wild ? input.Vector() : input.OrdinaryVector(4.0f));
    }
    return planes;
}

// Every vertex of a plane hull lies inside every plane offered, within the builder's absolute tolerances and the
// 1.8 degrees by which a plane may be dropped as another's twin, across the hull's size.
void CheckPlaneHull(const KQ::ConvexHull& hull, const PlaneList& planes)
{
    KQFUZZ_CHECK(KQFuzz::HullIndicesInRange(hull), "a built hull names a vertex or face it lacks");
    if (!KQFuzz::IsOrdinaryPlaneList(planes.normals.data(), planes.points.data(),
                                     static_cast<int>(planes.normals.size())))
        return;
    const float size = KQFuzz::Spread(hull.av3Vertices.GetData(), hull.GetNumVertices());
    const float tolerance = 0.05f + 0.04f * size;
    const ::testing::AssertionResult closed = KQTest::IsClosedConvexHull(hull, tolerance);
    KQFUZZ_CHECK(closed, "%s", closed.message());
    // A plane whose normal lies within 1.8 degrees of an earlier accepted plane's is dropped, whatever its offset:
    // only the accepted planes bound the region.
    std::vector<Vec3> accepted;
    for (size_t i = 0; i < planes.normals.size(); ++i)
    {
        const Vec3 normal = KQ::GetNormalised(planes.normals[i]);
        bool twin = false;
        for (const Vec3& earlier : accepted)
            twin = twin || KQ::Dot(normal, earlier) > 0.9995f;
        if (twin)
            continue;
        accepted.push_back(normal);
        for (int v = 0; v < hull.GetNumVertices(); ++v)
        {
            const float height = KQ::Dot(normal, hull.av3Vertices[v] - planes.points[i]);
            KQFUZZ_CHECK(height <= tolerance, "vertex %d lies %g outside plane %d", v, static_cast<double>(height),
                         static_cast<int>(i));
        }
    }
}

void FuzzPlaneBuild(KQFuzz::Input& input)
{
    const PlaneList planes = ReadPlanes(input);
    const int count = CountFor(input, static_cast<int>(planes.normals.size()));
    KQ::ConvexHull hull;
    if (input.Bool())
    {
        if (hull.Initialise(planes.normals.data(), planes.points.data(), count))
            CheckPlaneHull(hull, planes);
        return;
    }
    KQ::ConvexHull::BSP bsp;
    for (size_t i = 0; i < planes.normals.size(); ++i)
    {
        if (!bsp.AddPlane(planes.normals[i], planes.points[i]))
            return;
    }
    if (hull.Initialise(bsp))
        CheckPlaneHull(hull, planes);
    // A record walked once is refused or walked again the same way; either way nothing breaks.
    KQ::ConvexHull again;
    again.Initialise(bsp);
}

// The least width of a convex record across its polygons' planes: for each plane the depth of the farthest vertex
// behind it, the smallest of those. 0 when a plane is not a unit normal.
float Width(const KQ::CollisionObjectConvex::Data& data)
{
    float width = 1.0e30f;
    for (int p = 0; p < data.GetNumPolygons(); ++p)
    {
        const KQ::CollisionObjectConvex::Polygon polygon = data.GetPolygon(p);
        if (!(fabsf(polygon.v3Normal.GetMagnitude() - 1.0f) < 1.0e-3f))
            return 0.0f;
        float depth = 0.0f;
        for (int v = 0; v < data.GetNumVertices(); ++v)
            depth = fmaxf(depth, polygon.fD - KQ::Dot(polygon.v3Normal, data.av3Vertices[v]));
        width = fminf(width, depth);
    }
    return width;
}

// What a builder made, as the checks need it: its thickness, known from how it was built, how far a vertex may lie
// outside a polygon's plane (a share of the spread and a length), and which corners may bend the wrong way. A box
// is exact to rounding. The plane builder puts a corner on an existing vertex within 0.01 of it, so its polygons
// are planar and convex only to twice that. The point builder relaxes its vertices to make the faces planar and
// keeps every point it used, also one that merging left on no face, so its record is convex only to the builder's
// tolerance, as the hull checks allow.
struct Solid
{
    float fThickness;
    float fSlack;
    float fAbsoluteSlack;
    KQTest::ReflexCorners eReflex;
};

constexpr float k_fExactSlack = 1.0e-4f;
constexpr float k_fPlaneHullSlack = 0.02f;          // a length
constexpr float k_fPointHullSlack = 0.02f;          // a share of the spread

// The shape's record after any builder: consistent when it holds a solid the checks can measure (not lost beside
// the distance of its vertices from the origin), and its feature searches agreeing with a scan of its vertices.
void CheckConvex(const KQ::CollisionObjectConvex& shape, const Solid& solid, KQFuzz::Input& input)
{
    if (!shape.pData)
        return;
    const KQ::CollisionObjectConvex::Data& data = *shape.pData;
    KQFUZZ_CHECK(data.GetNumVertices() <= KQ::CollisionObjectConvex::k_nMaxVertices, "%d vertices",
                 data.GetNumVertices());
    const float spread = KQFuzz::Spread(data.av3Vertices.GetData(), data.GetNumVertices());
    if (!KQFuzz::IsMeasurable(data.av3Vertices.GetData(), data.GetNumVertices(), spread))
        return;
    float largest = 0.0f;
    for (int v = 0; v < data.GetNumVertices(); ++v)
        largest = fmaxf(largest, KQFuzz::LargestMagnitude(data.av3Vertices[v]));
    if (!(solid.fThickness >= 1.0e-4f * largest && solid.fThickness >= 1.0e-6f))
        return;
    // Besides the builder's own slack, a few units in the last place of the largest coordinate: a box a thousandth
    // wide at 6.5 from the origin has its corners rounded by as much as a thousandth of its width.
    const float tolerance = solid.fSlack * spread + solid.fAbsoluteSlack + 8.0f * FLT_EPSILON * largest;
    const ::testing::AssertionResult consistent = KQTest::IsConsistentConvex(shape, tolerance, solid.eReflex);
    KQFUZZ_CHECK(consistent, "%s", consistent.message());

    const Vec3 direction = input.OrdinaryVector(1.0f);
    const int closest = shape.FindClosestVertexInDirection(direction);
    KQFUZZ_CHECK(closest >= 0 && closest < data.GetNumVertices(), "closest vertex %d", closest);
    float lowest = KQ::Dot(data.av3Vertices[0], direction);
    bool overflows = !isfinite(lowest);
    for (int v = 1; v < data.GetNumVertices(); ++v)
    {
        const float value = KQ::Dot(data.av3Vertices[v], direction);
        lowest = fminf(lowest, value);
        overflows = overflows || !isfinite(value);
    }
    // A box keeps its flag under a rotation within 1e-5 of the identity, and its corner is then chosen by the
    // direction's signs alone, so a turned corner may be lower by that turn. |direction| is bounded by its largest
    // component (a subnormal direction squares to zero), and products with a subnormal direction round by a few of
    // the smallest floats.
    const bool box = (data.nFlags & KQ::CollisionObjectConvex::CONVEX_FLAG_AXIS_ALIGNED_BOX) != 0;
    const float reach = 1.7320508f * KQFuzz::LargestMagnitude(direction);
    const float slack = (tolerance + (box ? 3.0e-5f * largest : 0.0f)) * reach +
                        4.0f * std::numeric_limits<float>::denorm_min();
    if (overflows || !isfinite(slack))
        return;                                     // a direction whose products overflow: any vertex ties
    KQFUZZ_CHECK(KQ::Dot(data.av3Vertices[closest], direction) <= lowest + slack, "vertex %d is not the closest",
                 closest);
    const int from = input.Int(0, data.GetNumVertices() - 1);
    const int downhill = shape.UpdateClosestVertex(from, direction);
    if (from < 0 || from >= data.GetNumVertices())
    {
        KQFUZZ_CHECK(downhill == -1, "a walk from vertex %d gave %d", from, downhill);
        return;
    }
    KQFUZZ_CHECK(downhill >= 0 && downhill < data.GetNumVertices(), "the walk from %d gave %d", from, downhill);
    if (data.GetNumVertexNeighbours(from) == 0)
    {
        KQFUZZ_CHECK(downhill == from, "the walk from %d, a vertex on no edge, went to %d", from, downhill);
        return;
    }
    // The walk takes a neighbour only when it is lower by a thousandth of its value, so it may stop short of the
    // lowest vertex by that much a step; where it stops no neighbour is lower by more.
    const float value = KQ::Dot(data.av3Vertices[downhill], direction);
    for (int k = 0; k < data.GetNumVertexNeighbours(downhill); ++k)
    {
        const float other = KQ::Dot(data.av3Vertices[data.GetVertexNeighbour(downhill, k)], direction);
        KQFUZZ_CHECK(value <= other + 0.001f * fabsf(other) + slack, "the walk stopped at %d above a neighbour",
                     downhill);
    }
    // On an exact solid a vertex no neighbour is below is the lowest. The point builder's corners where only two
    // faces meet sit on an edge, bent a little either way, and the walk can stop at one (or beside one) far above
    // the lowest vertex: there only the stop itself is checked.
    if (solid.eReflex == KQTest::REFLEX_NONE)
        KQFUZZ_CHECK(value <= lowest + 0.001f * fabsf(value) * static_cast<float>(data.GetNumVertices()) + slack,
                     "the walk from %d stopped at %d, at %g, far above the lowest vertex, at %g", from, downhill,
                     Wide(value), Wide(lowest));
}

float Smallest(const Vec3& v)
{
    return fminf(v.x, fminf(v.y, v.z));
}

// One builder chosen by the input; returns what it built, or keep when the shape kept its record.
Solid Build(KQ::CollisionObjectConvex& shape, const Solid& keep, KQFuzz::Input& input)
{
    const KQ::CollisionObjectConvex::Data* pBefore = shape.pData;
    float thickness = 0.0f;
    switch (input.Choice(5))
    {
    case 0:
    {
        const std::vector<Vec3> points = ReadPoints(input);
        const int count = CountFor(input, static_cast<int>(points.size()));
        const bool built = shape.InitialiseFromPointList(points.empty() ? nullptr : points.data(), count);
        if (built || !shape.pData || shape.pData == pBefore)
        {
            if (!built || !shape.pData)
                return keep;
            return Solid{ Width(*shape.pData), k_fPointHullSlack, 0.0f, KQTest::REFLEX_SHALLOW };
        }
        thickness = Smallest(shape.pData->aabbVertices.m_v3HalfExtent);
        if (count > 0 && KQFuzz::AllFinite(points.data(), count))
        {
            for (int i = 0; i < count; ++i)
            {
                const KQ::AABB& box = shape.pData->aabbVertices;
                KQFUZZ_CHECK(KQFuzz::BoxHolds(box, points[i]),
                             "point %d (%g, %g, %g) lies outside the fallback box about (%g, %g, %g) of half extent "
                             "(%g, %g, %g)", i, Wide(points[i].x), Wide(points[i].y), Wide(points[i].z),
                             Wide(box.m_v3Centre.x), Wide(box.m_v3Centre.y), Wide(box.m_v3Centre.z),
                             Wide(box.m_v3HalfExtent.x), Wide(box.m_v3HalfExtent.y), Wide(box.m_v3HalfExtent.z));
            }
        }
        break;
    }
    case 1:
    {
        const PlaneList planes = ReadPlanes(input);
        shape.InitialiseFromPlaneList(planes.normals.data(), planes.points.data(),
                                      CountFor(input, static_cast<int>(planes.normals.size())));
        if (!shape.pData || shape.pData == pBefore)
            return keep;
        return Solid{ Width(*shape.pData), k_fExactSlack, k_fPlaneHullSlack, KQTest::REFLEX_SHALLOW };
    }
    case 2:
    {
        const Vec3 size{ input.Float(), input.Float(), input.Float() };
        shape.InitialiseAsABox(size.x, size.y, size.z);
        thickness = 0.5f * Smallest(size);
        break;
    }
    case 3:
    {
        const KQ::AABB box{ input.Vector(), input.Vector() };
        const KQ::MFrame frame = KQFuzz::ReadFrame(input);
        shape.InitialiseAsAnOrientedBox(box, frame);
        thickness = Smallest(box.m_v3HalfExtent);
        break;
    }
    default:
        shape.Transform(KQFuzz::ReadFrame(input));
        return keep;
    }
    return shape.pData != pBefore ? Solid{ thickness, k_fExactSlack, 0.0f, KQTest::REFLEX_NONE } : keep;
}

void FuzzConvexShape(KQFuzz::Input& input)
{
    KQ::CollisionObjectConvex* pShape = KQ::CollisionObjectConvex::CreateNew();
    if (!pShape)
        return;
    Solid solid{ 0.0f, k_fExactSlack, 0.0f, KQTest::REFLEX_NONE };
    for (int round = input.Choice(4) + 1; round > 0; --round)
    {
        solid = Build(*pShape, solid, input);
        CheckConvex(*pShape, solid, input);
        pShape->CalculateBoundingBox();
        float mass = 0.0f;
        Vec3 centre;
        KQ::Mat33 inertia;
        const float density = input.Float();
        pShape->CalculateMass(density, mass, centre, inertia);
        KQ::Collision collision;
        collision.fTime = 1.0f;
        const Vec3 start = input.Vector();
        const Vec3 direction = KQFuzz::ReadDirection(input);
        const float length = input.Float();
        pShape->TestLineForCollision(start, direction, length, collision);
    }
    pShape->Release();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t size)
{
    KQFuzz::Input input(pData, size);
    KQFuzz::Session session(input);
    switch (input.Choice(3))
    {
    case 0: FuzzPointBuild(input); break;
    case 1: FuzzPlaneBuild(input); break;
    default: FuzzConvexShape(input); break;
    }
    return 0;
}
