// ConvexHullChecks.h
//
// Checks of a hull's structure that know nothing of how it was built: faces closed and consistent with their
// neighbours, planar, convex and counter-clockwise seen from outside, Euler's formula, points inside; and
// independent references: point clouds with a fixed seed and the exact hull volume by brute force.
#pragma once
#include "kq/collision/ConvexHull.h"
#include <gtest/gtest.h>
#include <math.h>
#include <map>
#include <random>
#include <set>
#include <utility>
#include <vector>

namespace KQTest
{
struct HullFace
{
    std::vector<int> vertices;
    std::vector<int> neighbours;
};

inline std::vector<HullFace> FacesOf(const KQ::ConvexHull& hull)
{
    std::vector<HullFace> faces(hull.GetNumFaces());
    for (int f = 0; f < hull.GetNumFaces(); ++f)
    {
        for (int k = 0; k < hull.GetFaceVertexCount(f); ++k)
        {
            faces[f].vertices.push_back(hull.GetFaceVertex(f, k));
            faces[f].neighbours.push_back(hull.GetFaceNeighbour(f, k));
        }
    }
    return faces;
}

inline std::vector<KQ::Vec3> VerticesOf(const KQ::ConvexHull& hull)
{
    return std::vector<KQ::Vec3>(hull.av3Vertices.GetData(), hull.av3Vertices.GetData() + hull.GetNumVertices());
}

// Newell's normal of a polygon: its area vector, pointing the way the corners turn counter-clockwise. Taken about
// the first corner, so that a polygon far from the origin loses nothing to cancellation, and summed in double
// precision, so that a sliver (an edge of 7 beside edges of 7e7) keeps its direction.
inline KQ::Vec3 AreaVector(const std::vector<KQ::Vec3>& vertices, const std::vector<int>& corners)
{
    const KQ::Vec3& origin = vertices[corners[0]];
    double sum[3] = { 0.0, 0.0, 0.0 };
    for (size_t k = 0; k < corners.size(); ++k)
    {
        const KQ::Vec3& p = vertices[corners[k]];
        const KQ::Vec3& q = vertices[corners[(k + 1) % corners.size()]];
        double a[3], b[3];
        for (int i = 0; i < 3; ++i)
        {
            a[i] = static_cast<double>(p[i]) - static_cast<double>(origin[i]);
            b[i] = static_cast<double>(q[i]) - static_cast<double>(origin[i]);
        }
        sum[0] += a[1] * b[2] - a[2] * b[1];
        sum[1] += a[2] * b[0] - a[0] * b[2];
        sum[2] += a[0] * b[1] - a[1] * b[0];
    }
    return KQ::Vec3(static_cast<float>(sum[0] * 0.5), static_cast<float>(sum[1] * 0.5),
                    static_cast<float>(sum[2] * 0.5));
}

// Volume by the divergence theorem over the fan triangles of every face, about the first vertex.
inline float HullVolume(const std::vector<KQ::Vec3>& vertices, const std::vector<HullFace>& faces)
{
    const KQ::Vec3 origin = vertices[faces[0].vertices[0]];
    float volume = 0.0f;
    for (const HullFace& face : faces)
    {
        const KQ::Vec3 a = vertices[face.vertices[0]] - origin;
        for (size_t k = 1; k + 1 < face.vertices.size(); ++k)
            volume += KQ::Dot(a, KQ::Cross(vertices[face.vertices[k]] - origin, vertices[face.vertices[k + 1]] - origin));
    }
    return volume / 6.0f;
}

// Merging can take away the third face at a vertex; the two faces left there then border each other along two
// edges, and one of them turns back at that vertex. Such corners are allowed where the build merges faces. The
// relaxation and the jitter can also leave two vertices far closer than the build's tolerance, and the short edge
// between them points any way: REFLEX_SHALLOW allows besides any corner that dents in by no more than the
// tolerance, measured from the chord between its neighbours.
enum ReflexCorners
{
    REFLEX_NONE,
    REFLEX_WHERE_TWO_FACES_MEET,
    REFLEX_SHALLOW
};

// Everything a closed convex polyhedron with counter-clockwise faces must satisfy, to within tolerance (a length):
// corners in range, every edge met the other way by the face it names, V - E + F = 2, planar faces turning
// counter-clockwise about their outward normals, and no vertex outside a face.
inline ::testing::AssertionResult IsClosedConvexHull(const KQ::ConvexHull& hull, float tolerance,
                                                     ReflexCorners reflex = REFLEX_NONE)
{
    const int faceCount = hull.GetNumFaces();
    const int vertexCount = hull.GetNumVertices();
    if (faceCount < 4)
        return ::testing::AssertionFailure() << faceCount << " faces";
    int expectedOffset = 0;
    for (int f = 0; f < faceCount; ++f)
    {
        if (hull.anFaceOffsets[f] != expectedOffset)
            return ::testing::AssertionFailure() << "face " << f << " is not where the previous one ends";
        const int count = hull.GetFaceVertexCount(f);
        if (count < 3)
            return ::testing::AssertionFailure() << "face " << f << " has " << count << " corners";
        expectedOffset += 1 + 2 * count;
        for (int k = 0; k < count; ++k)
        {
            if (hull.GetFaceVertex(f, k) < 0 || hull.GetFaceVertex(f, k) >= vertexCount ||
                hull.GetFaceNeighbour(f, k) < 0 || hull.GetFaceNeighbour(f, k) >= faceCount)
                return ::testing::AssertionFailure() << "face " << f << " names a vertex or face out of range";
        }
    }
    if (expectedOffset != hull.anFaces.GetCount())
        return ::testing::AssertionFailure() << "the face array holds more than its faces";

    const std::vector<HullFace> faces = FacesOf(hull);
    const std::vector<KQ::Vec3> vertices = VerticesOf(hull);
    std::map<std::pair<int, int>, int> edgeFace;
    std::set<int> used;
    std::map<int, int> facesAtVertex;
    for (int f = 0; f < faceCount; ++f)
    {
        const std::vector<int>& corners = faces[f].vertices;
        for (size_t k = 0; k < corners.size(); ++k)
        {
            const std::pair<int, int> edge(corners[k], corners[(k + 1) % corners.size()]);
            if (!edgeFace.emplace(edge, f).second)
                return ::testing::AssertionFailure() << "edge " << edge.first << "-" << edge.second << " twice";
            used.insert(corners[k]);
            ++facesAtVertex[corners[k]];
        }
    }
    for (int f = 0; f < faceCount; ++f)
    {
        const std::vector<int>& corners = faces[f].vertices;
        for (size_t k = 0; k < corners.size(); ++k)
        {
            const auto reverse = edgeFace.find(std::make_pair(corners[(k + 1) % corners.size()], corners[k]));
            if (reverse == edgeFace.end())
                return ::testing::AssertionFailure() << "face " << f << " edge " << k << " has no face across";
            if (reverse->second != faces[f].neighbours[k])
                return ::testing::AssertionFailure() << "face " << f << " edge " << k << " names face "
                                                     << faces[f].neighbours[k] << ", the face across is "
                                                     << reverse->second;
        }
    }
    const int edgeCount = static_cast<int>(edgeFace.size()) / 2;
    if (static_cast<int>(used.size()) - edgeCount + faceCount != 2)
        return ::testing::AssertionFailure() << "V - E + F = " << used.size() << " - " << edgeCount << " + "
                                             << faceCount;

    for (int f = 0; f < faceCount; ++f)
    {
        const std::vector<int>& corners = faces[f].vertices;
        const KQ::Vec3 area = AreaVector(vertices, corners);
        if (!(area.GetMagnitude() > 0.0f))
            return ::testing::AssertionFailure() << "face " << f << " has no area";
        const KQ::Vec3 normal = KQ::GetNormalised(area);
        const float d = KQ::Dot(normal, vertices[corners[0]]);
        for (size_t k = 0; k < corners.size(); ++k)
        {
            const KQ::Vec3& a = vertices[corners[k]];
            const KQ::Vec3& b = vertices[corners[(k + 1) % corners.size()]];
            const KQ::Vec3& c = vertices[corners[(k + 2) % corners.size()]];
            if (fabsf(KQ::Dot(normal, a) - d) > tolerance)
                return ::testing::AssertionFailure() << "face " << f << " is not planar at corner " << k;
            const float turn = KQ::Dot(KQ::Cross(b - a, c - b), normal);
            const bool allowed = (reflex != REFLEX_NONE && facesAtVertex[corners[(k + 1) % corners.size()]] == 2) ||
                                 (reflex == REFLEX_SHALLOW && turn >= -tolerance * (c - a).GetMagnitude());
            if (!allowed && turn < -tolerance * (b - a).GetMagnitude())
                return ::testing::AssertionFailure() << "face " << f << " turns clockwise at corner " << k + 1;
        }
        for (int v : used)
        {
            if (KQ::Dot(normal, vertices[v]) - d > tolerance)
                return ::testing::AssertionFailure() << "vertex " << v << " lies " << KQ::Dot(normal, vertices[v]) - d
                                                     << " outside face " << f;
        }
    }
    return ::testing::AssertionSuccess();
}

// How far the point lies outside the hull's faces (negative inside).
inline float HeightAboveHull(const KQ::ConvexHull& hull, const KQ::Vec3& point)
{
    const std::vector<HullFace> faces = FacesOf(hull);
    const std::vector<KQ::Vec3> vertices = VerticesOf(hull);
    float height = -1.0e30f;
    for (const HullFace& face : faces)
    {
        const KQ::Vec3 normal = KQ::GetNormalised(AreaVector(vertices, face.vertices));
        const float h = KQ::Dot(normal, point) - KQ::Dot(normal, vertices[face.vertices[0]]);
        height = h > height ? h : height;
    }
    return height;
}

// Clouds with a fixed seed.
inline std::vector<KQ::Vec3> PointsOnSphere(int count, float radius, unsigned seed)
{
    std::mt19937 random(seed);
    std::normal_distribution<float> normal(0.0f, 1.0f);
    std::vector<KQ::Vec3> points;
    while (static_cast<int>(points.size()) < count)
    {
        const KQ::Vec3 v(normal(random), normal(random), normal(random));
        if (v.GetMagnitude() > 0.001f)
            points.push_back(KQ::GetNormalised(v) * radius);
    }
    return points;
}

inline std::vector<KQ::Vec3> PointsInBox(int count, const KQ::Vec3& halfExtent, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    std::vector<KQ::Vec3> points;
    for (int i = 0; i < count; ++i)
        points.emplace_back(unit(random) * halfExtent.x, unit(random) * halfExtent.y, unit(random) * halfExtent.z);
    return points;
}

struct HullMeasure
{
    double dVolume;
    double dArea;
};

// The exact hull of points in general position, by brute force in double precision: a triple is a facet when every
// other point lies strictly on one side of its plane; each facet adds its area and its cone from the centroid.
inline HullMeasure ExactHullMeasure(const std::vector<KQ::Vec3>& points)
{
    struct Point
    {
        double x, y, z;
    };
    std::vector<Point> p;
    Point c = { 0.0, 0.0, 0.0 };
    for (const KQ::Vec3& v : points)
    {
        p.push_back({ static_cast<double>(v.x), static_cast<double>(v.y), static_cast<double>(v.z) });
        c = { c.x + p.back().x, c.y + p.back().y, c.z + p.back().z };
    }
    const size_t n = p.size();
    c = { c.x / static_cast<double>(n), c.y / static_cast<double>(n), c.z / static_cast<double>(n) };
    HullMeasure measure = { 0.0, 0.0 };
    for (size_t i = 0; i < n; ++i)
    {
        for (size_t j = i + 1; j < n; ++j)
        {
            for (size_t k = j + 1; k < n; ++k)
            {
                const Point u = { p[j].x - p[i].x, p[j].y - p[i].y, p[j].z - p[i].z };
                const Point v = { p[k].x - p[i].x, p[k].y - p[i].y, p[k].z - p[i].z };
                const Point normal = { u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x };
                bool above = false;
                bool below = false;
                for (size_t m = 0; m < n && !(above && below); ++m)
                {
                    if (m == i || m == j || m == k)
                        continue;
                    const double h = normal.x * (p[m].x - p[i].x) + normal.y * (p[m].y - p[i].y) +
                                     normal.z * (p[m].z - p[i].z);
                    above = above || h > 0.0;
                    below = below || h < 0.0;
                }
                if (above && below)
                    continue;
                measure.dVolume +=
                    fabs(normal.x * (p[i].x - c.x) + normal.y * (p[i].y - c.y) + normal.z * (p[i].z - c.z)) / 6.0;
                measure.dArea += sqrt(normal.x * normal.x + normal.y * normal.y + normal.z * normal.z) * 0.5;
            }
        }
    }
    return measure;
}
} // namespace KQTest
