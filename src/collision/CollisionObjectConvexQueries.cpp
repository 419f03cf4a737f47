// CollisionObjectConvexQueries.cpp
//
// What the convex answers from its record: the line test, its box, its mass properties and the feature searches.
#include "kq/collision/CollisionObjectConvex.h"
#include "collision/ShapeMaths.h"
#include <math.h>

namespace KQ
{
namespace
{
typedef CollisionObjectConvex::Data Data;

constexpr int k_nMaxSearchRounds = 128;             // the polygon and vertex search has no proven end
constexpr float k_fDownhillMargin = 0.001f;         // a neighbour must be lower by this fraction of its value

// Eberly, Polyhedral Mass Properties (Revisited), after Mirtich: the sums of w0 + w1 + w2 and their higher powers
// that integrate 1, x, x^2, x^3 and the mixed terms over a triangle's projection.
struct Subexpressions
{
    float f1, f2, f3, g0, g1, g2;

    Subexpressions(float w0, float w1, float w2)
    {
        const float temp0 = w0 + w1;
        f1 = temp0 + w2;
        const float temp1 = w0 * w0;
        const float temp2 = temp1 + w1 * temp0;
        f2 = temp2 + w2 * f1;
        f3 = w0 * temp1 + w1 * temp2 + w2 * f2;
        g0 = f2 + w0 * (f1 + w0);
        g1 = f2 + w1 * (f1 + w1);
        g2 = f2 + w2 * (f1 + w2);
    }
};

// The integrals of 1, x, y, z, x^2, y^2, z^2, xy, yz, zx over the solid, from its counter-clockwise triangles.
void AccumulateTriangle(const Vec3& p0, const Vec3& p1, const Vec3& p2, float integrals[10])
{
    const Vec3 d = Cross(p1 - p0, p2 - p0);
    const Subexpressions x(p0.x, p1.x, p2.x);
    const Subexpressions y(p0.y, p1.y, p2.y);
    const Subexpressions z(p0.z, p1.z, p2.z);
    integrals[0] += d.x * x.f1;
    integrals[1] += d.x * x.f2;
    integrals[2] += d.y * y.f2;
    integrals[3] += d.z * z.f2;
    integrals[4] += d.x * x.f3;
    integrals[5] += d.y * y.f3;
    integrals[6] += d.z * z.f3;
    integrals[7] += d.x * (p0.y * x.g0 + p1.y * x.g1 + p2.y * x.g2);
    integrals[8] += d.y * (p0.z * y.g0 + p1.z * y.g1 + p2.z * y.g2);
    integrals[9] += d.z * (p0.x * z.g0 + p1.x * z.g1 + p2.x * z.g2);
}

float Height(const CollisionObjectConvex::Polygon& polygon, const Vec3& point)
{
    return Dot(polygon.v3Normal, point) - polygon.fD;
}
} // namespace

bool CollisionObjectConvex::TestLineForCollision(const Vec3& start, const Vec3& unitDirection, float length,
                                                 Collision& collision) const
{
    if (!pData)
        return false;
    for (int p = 0; p < pData->GetNumPolygons(); ++p)
    {
        const Polygon polygon = pData->GetPolygon(p);
        const float a = Height(polygon, start);
        if (!(a >= 0.0f))
            continue;                               // the start is behind the plane: the line leaves here
        const float b = a + Dot(polygon.v3Normal, unitDirection) * length;
        if (!(b < 0.0f))
            continue;
        const float f = a / (a - b);
        if (!(f < collision.fTime))
            continue;
        const Vec3 point = start + unitDirection * (length * f);
        bool inside = true;
        for (int k = 0; k < polygon.nNumVertices && inside; ++k)
        {
            const PolygonVertex corner = pData->GetPolygonVertex(p, k);
            inside = Dot(point - pData->av3Vertices[corner.nVertex], corner.v3EdgeNormal) >= 0.0f;
        }
        if (!inside)
            continue;
        // A mesh hit found earlier in the same query leaves its polygon's marks; this hit is no polygon's.
        collision.nFlags = (collision.nFlags | COLLISION_FLAG_OCCURRED) & ~static_cast<unsigned int>(COLLISION_FLAG_POLYGON_HIT);
        collision.nAttributeB = 0;
        collision.nPolygonIndex = 0;
        collision.v3Position = point;
        collision.v3Normal = polygon.v3Normal;
        collision.fTime = f;
        collision.fIntersectingDepth = length * f;
        collision.pCollisionObjectA = const_cast<CollisionObjectConvex*>(this);
        return true;
    }
    return false;
}

AABB CollisionObjectConvex::CalculateBoundingBox() const
{
    if (!pData || pData->GetNumVertices() == 0)
        return AABB();
    const Bounds bounds(pData->av3Vertices.GetData(), pData->GetNumVertices());
    AABB box;
    box.InitialiseToFit2Points(bounds.m_v3Low, bounds.m_v3High);
    return box;
}

// The volume V and first moments give the centre; the second moments, moved to the centre, the inertia. A shape
// without volume (no record, flat, or turned inside out) has no mass rather than a centre divided by zero.
void CollisionObjectConvex::CalculateMass(float density, float& mass, Vec3& centreOfMass, Mat33& inertia) const
{
    mass = 0.0f;
    centreOfMass = Vec3();
    inertia = Mat33();
    if (!pData)
        return;
    float integrals[10] = {};
    for (int p = 0; p < pData->GetNumPolygons(); ++p)
    {
        const int count = pData->GetPolygonVertexCount(p);
        if (count <= 2)
            continue;
        const Vec3& v0 = pData->av3Vertices[pData->GetPolygonVertex(p, 0).nVertex];
        for (int k = 1; k + 1 < count; ++k)
        {
            AccumulateTriangle(v0, pData->av3Vertices[pData->GetPolygonVertex(p, k).nVertex],
                               pData->av3Vertices[pData->GetPolygonVertex(p, k + 1).nVertex], integrals);
        }
    }
    const float scales[10] = { 0.16666667f, 0.041666668f, 0.041666668f, 0.041666668f, 0.016666668f,
                               0.016666668f, 0.016666668f, 0.008333334f, 0.008333334f, 0.008333334f };
    for (int i = 0; i < 10; ++i)
        integrals[i] *= scales[i];
    const float volume = integrals[0];
    if (!(volume > 0.0f) || !isfinite(volume))
        return;
    const Vec3 c(integrals[1] / volume, integrals[2] / volume, integrals[3] / volume);
    const float xy = volume * c.x * c.y - integrals[7];
    const float yz = volume * c.y * c.z - integrals[8];
    const float zx = volume * c.z * c.x - integrals[9];
    inertia = Mat33(Vec3(integrals[5] + integrals[6] - volume * (c.y * c.y + c.z * c.z), xy, zx),
                    Vec3(xy, integrals[6] + integrals[4] - volume * (c.z * c.z + c.x * c.x), yz),
                    Vec3(zx, yz, integrals[4] + integrals[5] - volume * (c.x * c.x + c.y * c.y)));
    for (int row = 0; row < 3; ++row)
        inertia[row] *= density;
    mass = density * volume;
    centreOfMass = c;
}

int CollisionObjectConvex::FindClosestVertexInDirection(const Vec3& direction) const
{
    if (!pData || pData->GetNumVertices() == 0)
        return -1;
    if (pData->nFlags & CONVEX_FLAG_AXIS_ALIGNED_BOX)
    {
        // The corner on the low side of every axis along which the direction is positive, in box vertex order.
        static const int s_anCorner[2][2][2] = { { { 0, 3 }, { 4, 7 } }, { { 1, 2 }, { 5, 6 } } };
        return s_anCorner[direction.x > 0.0f][direction.y > 0.0f][direction.z > 0.0f];
    }
    int best = 0;
    float bestValue = Dot(pData->av3Vertices[0], direction);
    for (int v = 1; v < pData->GetNumVertices(); ++v)
    {
        const float value = Dot(pData->av3Vertices[v], direction);
        if (value < bestValue)
        {
            bestValue = value;
            best = v;
        }
    }
    return best;
}

// Each move lowers the value strictly, so no vertex is visited twice and the walk ends.
int CollisionObjectConvex::UpdateClosestVertex(int vertex, const Vec3& direction) const
{
    if (!pData || vertex < 0 || vertex >= pData->GetNumVertices() ||
        pData->anVertexNeighbourOffsets.GetCount() != pData->GetNumVertices())
        return -1;
    float value = Dot(pData->av3Vertices[vertex], direction);
    bool moved = true;
    while (moved)
    {
        moved = false;
        const int from = vertex;
        for (int k = 0; k < pData->GetNumVertexNeighbours(from); ++k)
        {
            const int neighbour = pData->GetVertexNeighbour(from, k);
            const float other = Dot(pData->av3Vertices[neighbour], direction);
            if (value > other + k_fDownhillMargin * fabsf(other))
            {
                value = other;
                vertex = neighbour;
                moved = true;
            }
        }
    }
    return vertex;
}

void CollisionObjectConvex::UpdateClosestPolygonAndVertex(const Vec3* vertices, const CollisionObjectConvex& other,
                                                          int& polygon, int& vertex) const
{
    const Data* pOther = other.pData;
    if (!pData || !pOther || !vertices || polygon < 0 || polygon >= pData->GetNumPolygons() || vertex < 0 ||
        vertex >= pOther->GetNumVertices() || pOther->anVertexNeighbourOffsets.GetCount() != pOther->GetNumVertices())
        return;
    for (int round = 0; round < k_nMaxSearchRounds; ++round)
    {
        const Vec3 point = vertices[vertex];
        const int from = polygon;
        const Polygon current = pData->GetPolygon(from);
        Polygon plane = current;                    // the plane the point lies highest above so far
        float best = Height(current, point);
        for (int k = 0; k < current.nNumVertices; ++k)
        {
            const int neighbour = pData->GetPolygonVertex(from, k).nNeighbour;
            const Polygon across = pData->GetPolygon(neighbour);
            const float height = Height(across, point);
            if (height > best)
            {
                best = height;
                polygon = neighbour;
                plane = across;
            }
        }
        const int at = vertex;
        float lowest = Height(plane, vertices[at]);
        for (int k = 0; k < pOther->GetNumVertexNeighbours(at); ++k)
        {
            const int neighbour = pOther->GetVertexNeighbour(at, k);
            const float height = Height(plane, vertices[neighbour]);
            if (height < lowest)
            {
                lowest = height;
                vertex = neighbour;
            }
        }
        if (polygon == from)
            return;
    }
}
} // namespace KQ
