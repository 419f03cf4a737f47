// CollisionObjectConvexChecks.h
//
// Checks of a convex shape's record against its own geometry, and independent references for its mass: the
// record's planes hold every vertex and its edge normals point into their polygons; neighbours, edges and vertex
// neighbour lists agree with the polygons' corners; and mass properties summed over tetrahedra in double precision.
#pragma once
#include "collision/ConvexHullChecks.h"
#include "kq/collision/CollisionObjectConvex.h"
#include <gtest/gtest.h>
#include <math.h>
#include <map>
#include <set>
#include <utility>
#include <vector>

namespace KQTest
{
// Everything the pair tests rely on, to within tolerance (a length). With REFLEX_WHERE_TWO_FACES_MEET an edge that
// touches a vertex only two polygons share may have its edge normal point out of the polygon: the point hull builder
// leaves such corners bent a little either way, within its tolerance. With REFLEX_SHALLOW an edge shorter than the
// tolerance may have any edge normal, or none when its corners coincide: its direction is the builder's rounding.
inline ::testing::AssertionResult IsConsistentConvex(const KQ::CollisionObjectConvex& shape, float tolerance,
                                                     ReflexCorners reflex = REFLEX_NONE)
{
    const KQ::CollisionObjectConvex::Data* pData = shape.pData;
    if (!pData)
        return ::testing::AssertionFailure() << "no record";
    const KQ::CollisionObjectConvex::Data& data = *pData;
    const int vertices = data.GetNumVertices();
    // Counts the polygons that meet at each vertex. This needs a pass of its own because the edge
    // checks below ask about both ends of an edge, whose other polygons may come later.
    std::map<int, int> polygonsAtVertex;
    for (int p = 0; p < data.GetNumPolygons(); ++p)
    {
        for (int k = 0; k < data.GetPolygonVertexCount(p); ++k)
            ++polygonsAtVertex[data.GetPolygonVertex(p, k).nVertex];
    }
    std::map<std::pair<int, int>, std::pair<int, int>> directed;   // (from, to) -> (polygon, corner)
    for (int p = 0; p < data.GetNumPolygons(); ++p)
    {
        const KQ::CollisionObjectConvex::Polygon polygon = data.GetPolygon(p);
        // This has to come first: the centroid divides by the corner count, and fewer than three
        // corners span no plane.
        if (polygon.nNumVertices < 3 || polygon.nNumVertices > KQ::CollisionObjectConvex::k_nMaxPolygonVertices)
            return ::testing::AssertionFailure() << "polygon " << p << " has " << polygon.nNumVertices << " corners";
        if (fabsf(polygon.v3Normal.GetMagnitude() - 1.0f) > 1.0e-5f || polygon.v3Normal.w != 0.0f)
            return ::testing::AssertionFailure() << "polygon " << p << " normal is not a unit vector";
        // The mean of the corners lies inside a convex polygon, so an edge normal that points
        // inwards has a positive dot product with the way from the edge to this point.
        KQ::Vec3 centroid;
        for (int k = 0; k < polygon.nNumVertices; ++k)
            centroid += data.av3Vertices[data.GetPolygonVertex(p, k).nVertex];
        centroid *= 1.0f / static_cast<float>(polygon.nNumVertices);
        for (int k = 0; k < polygon.nNumVertices; ++k)
        {
            const KQ::CollisionObjectConvex::PolygonVertex corner = data.GetPolygonVertex(p, k);
            const int next = data.GetPolygonVertex(p, (k + 1) % polygon.nNumVertices).nVertex;
            if (corner.nVertex < 0 || corner.nVertex >= vertices || corner.nNeighbour < 0 ||
                corner.nNeighbour >= data.GetNumPolygons())
                return ::testing::AssertionFailure() << "polygon " << p << " corner " << k << " is out of range";
            // Neighbouring polygons that wind the same way walk their shared edge in opposite
            // directions, so each has its own key here. The neighbour and edge checks below are
            // built on that.
            directed[std::make_pair(corner.nVertex, next)] = std::make_pair(p, k);
            const KQ::Vec3 from = data.av3Vertices[corner.nVertex];
            const KQ::Vec3 edge = data.av3Vertices[next] - from;
            const KQ::Vec3& n = corner.v3EdgeNormal;
            // Only the direction of a short edge is excused; a normal with a nonzero w still goes
            // on to the full check and fails there.
            if (reflex == REFLEX_SHALLOW && edge.GetMagnitude() <= tolerance && n.w == 0.0f)
                continue;                           // rounding's direction, or none for corners that coincide
            // One such corner at either end is enough, since bending a vertex tilts both edges
            // that meet there.
            const bool bent =
                reflex != REFLEX_NONE && (polygonsAtVertex[corner.nVertex] == 2 || polygonsAtVertex[next] == 2);
            // The edge normal must have unit length, lie in the polygon's plane, stand at right
            // angles to its edge and point inwards. The edge term is scaled by the edge's length,
            // so the limit is one of angle and treats long and short edges alike. A bent corner is
            // let off only the inward condition.
            if (fabsf(n.GetMagnitude() - 1.0f) > 1.0e-5f || fabsf(KQ::Dot(n, polygon.v3Normal)) > 1.0e-4f ||
                fabsf(KQ::Dot(n, edge)) > 1.0e-4f * edge.GetMagnitude() ||
                (KQ::Dot(n, centroid - from) <= 0.0f && !bent) || n.w != 0.0f)
                return ::testing::AssertionFailure() << "polygon " << p << " edge normal " << k
                                                     << " is not the inward unit normal of its edge";
        }
        // The first corner ties fD to the geometry with a fixed, tight limit. The other corners
        // are held only by the height test below, with the caller's tolerance.
        if (fabsf(KQ::Dot(polygon.v3Normal, data.av3Vertices[data.GetPolygonVertex(p, 0).nVertex]) - polygon.fD) >
            1.0e-5f)
            return ::testing::AssertionFailure() << "polygon " << p << " plane misses its first corner";
        for (int v = 0; v < vertices; ++v)
        {
            // Positive heights are outside. Vertices below the plane are expected, so only one
            // side is tested; doing this for each polygon against each vertex is what establishes
            // convexity.
            const float height = KQ::Dot(polygon.v3Normal, data.av3Vertices[v]) - polygon.fD;
            if (height > tolerance)
                return ::testing::AssertionFailure()
                       << "vertex " << v << " lies outside polygon " << p << " by " << height << " (tolerance "
                       << tolerance << ")";
        }
    }
    std::set<std::pair<int, int>> listed;
    for (const auto& entry : directed)
    {
        // On a closed surface each edge is walked once in each direction, so a missing reverse
        // means a hole or a polygon wound the wrong way.
        const auto reverse = directed.find(std::make_pair(entry.first.second, entry.first.first));
        if (reverse == directed.end())
            return ::testing::AssertionFailure() << "edge " << entry.first.first << "-" << entry.first.second
                                                 << " has no polygon across";
        const int p = entry.second.first;
        if (data.GetPolygonVertex(p, entry.second.second).nNeighbour != reverse->second.first)
            return ::testing::AssertionFailure() << "polygon " << p << " corner " << entry.second.second
                                                 << " names the wrong neighbour";
    }
    for (int e = 0; e < data.GetNumEdges(); ++e)
    {
        const KQ::CollisionObjectConvex::Edge& edge = data.aEdges[e];
        // The order within an edge matters: nPolygon0 must walk from nVertex0 to nVertex1, and
        // nPolygon1 the other way.
        const auto forward = directed.find(std::make_pair(edge.nVertex0, edge.nVertex1));
        const auto backward = directed.find(std::make_pair(edge.nVertex1, edge.nVertex0));
        if (forward == directed.end() || backward == directed.end() || forward->second.first != edge.nPolygon0 ||
            backward->second.first != edge.nPolygon1)
            return ::testing::AssertionFailure() << "edge " << e << " does not match its polygons";
        // Sorting the two ends makes 3-7 and 7-3 the same entry, so an edge listed again in
        // reverse is caught too.
        if (!listed.insert(std::minmax(edge.nVertex0, edge.nVertex1)).second)
            return ::testing::AssertionFailure() << "edge " << e << " is listed twice";
    }
    // Each edge accounts for two directed entries; a cube has 12 edges and 24 entries. The listed
    // edges have all been matched already, so equal counts mean that none is missing.
    if (listed.size() * 2 != directed.size())
        return ::testing::AssertionFailure() << "the edge list misses edges of the polygons";
    // Checked before the loop, which reads the neighbour lists of each vertex through these
    // offsets.
    if (data.anVertexNeighbourOffsets.GetCount() != vertices)
        return ::testing::AssertionFailure() << "the neighbour lists are missing";
    for (int v = 0; v < vertices; ++v)
    {
        std::set<int> expected;
        for (const auto& entry : directed)
        {
            if (entry.first.first == v)
                expected.insert(entry.first.second);
        }
        std::set<int> found;
        for (int k = 0; k < data.GetNumVertexNeighbours(v); ++k)
            found.insert(data.GetVertexNeighbour(v, k));
        // The set hides repeats, so the raw count is compared as well; a neighbour listed twice
        // fails here.
        if (found != expected || data.GetNumVertexNeighbours(v) != static_cast<int>(expected.size()))
            return ::testing::AssertionFailure() << "vertex " << v << " has the wrong neighbours";
    }
    return ::testing::AssertionSuccess();
}

// All values are for density 1: a comparison at another density scales the volume and the inertia
// but not the centre.
struct MassReference
{
    double dVolume;
    double adCentre[3];
    double aadInertia[3][3];                        // about the centre, for density 1
};

// The solid as tetrahedra from the vertex mean to each polygon's fan triangles; each adds its volume, first moment
// and second moment (V/20)(sum of p pᵀ over its corners + s sᵀ, s the sum of its corners).
inline MassReference ReferenceMass(const KQ::CollisionObjectConvex& shape)
{
    // The shape must have a record and enclose some volume, because the centre is found by
    // dividing by the volume.
    const KQ::CollisionObjectConvex::Data& data = *shape.pData;
    // The vertex mean lies inside a convex solid, so the tetrahedra fill it without overlapping.
    // Starting near the solid also keeps the differences small when the shape is far from the
    // origin.
    double origin[3] = { 0.0, 0.0, 0.0 };
    for (int v = 0; v < data.GetNumVertices(); ++v)
    {
        for (int i = 0; i < 3; ++i)
            origin[i] += static_cast<double>(data.av3Vertices[v][i]) / data.GetNumVertices();
    }
    MassReference reference = {};
    double first[3] = { 0.0, 0.0, 0.0 };
    double second[3][3] = {};
    for (int p = 0; p < data.GetNumPolygons(); ++p)
    {
        const int count = data.GetPolygonVertexCount(p);
        // A fan from corner 0 gives two triangles fewer than there are corners; a quad gives 0, 1,
        // 2 and 0, 2, 3.
        for (int k = 1; k + 1 < count; ++k)
        {
            double corners[4][3];
            const int indices[3] = { data.GetPolygonVertex(p, 0).nVertex, data.GetPolygonVertex(p, k).nVertex,
                                     data.GetPolygonVertex(p, k + 1).nVertex };
            for (int i = 0; i < 3; ++i)
            {
                corners[0][i] = origin[i];
                for (int c = 0; c < 3; ++c)
                    corners[c + 1][i] = static_cast<double>(data.av3Vertices[indices[c]][i]);
            }
            double a[3], b[3], c[3];
            for (int i = 0; i < 3; ++i)
            {
                a[i] = corners[1][i] - origin[i];
                b[i] = corners[2][i] - origin[i];
                c[i] = corners[3][i] - origin[i];
            }
            // A sixth of the triple product a · (b × c), which is positive when the corners run
            // anticlockwise seen from outside. Unit vectors along x, y and z give 1/6.
            const double volume = (a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0]) +
                                   a[2] * (b[0] * c[1] - b[1] * c[0])) / 6.0;
            double sum[3] = { 0.0, 0.0, 0.0 };
            for (int q = 0; q < 4; ++q)
            {
                for (int i = 0; i < 3; ++i)
                    sum[i] += corners[q][i];
            }
            reference.dVolume += volume;
            for (int i = 0; i < 3; ++i)
            {
                // A tetrahedron's centroid is a quarter of the sum of its corners, so this adds
                // volume times centroid.
                first[i] += volume * sum[i] / 4.0;
                for (int j = 0; j < 3; ++j)
                {
                    double outer = sum[i] * sum[j];
                    for (int q = 0; q < 4; ++q)
                        outer += corners[q][i] * corners[q][j];
                    second[i][j] += volume / 20.0 * outer;
                }
            }
        }
    }
    for (int i = 0; i < 3; ++i)
        reference.adCentre[i] = first[i] / reference.dVolume;
    double centred[3][3];
    for (int i = 0; i < 3; ++i)
    {
        // Moves the second moment from the origin to the centre, which must be final by now. This
        // is the parallel-axis rule taken backwards.
        for (int j = 0; j < 3; ++j)
            centred[i][j] = second[i][j] - reference.dVolume * reference.adCentre[i] * reference.adCentre[j];
    }
    // The inertia is the trace on the diagonal minus the second moment. For a cube of side 2 each
    // diagonal second moment is 8/3 and the trace 8, which leaves 16/3, the textbook 8 * (4 + 4) /
    // 12.
    const double trace = centred[0][0] + centred[1][1] + centred[2][2];
    for (int i = 0; i < 3; ++i)
    {
        for (int j = 0; j < 3; ++j)
            reference.aadInertia[i][j] = (i == j ? trace : 0.0) - centred[i][j];
    }
    return reference;
}
} // namespace KQTest
