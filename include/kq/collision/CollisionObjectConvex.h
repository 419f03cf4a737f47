// CollisionObjectConvex.h
//
// A closed convex polyhedron of at most 128 vertices, a part of a compound. Its geometry lives in one record laid
// out for the pair tests, which read it directly: the vertices, the polygons packed one after another as bytes
// (plane, then per corner the inward edge normal, the vertex and the polygon across the edge to the next corner),
// every edge once, and each vertex's neighbours. Builders make a box or copy a hull of points or of planes; each
// builds a whole new record and only then gives the old one back, so a refused or failed build leaves the shape as
// it was.
#pragma once
#include "kq/maths/Array.h"
#include "kq/collision/CollisionObjectSimple.h"
#include <cstddef>
#include <cstring>

namespace KQ
{
class ConvexHull;

class KQ_API CollisionObjectConvex : public CollisionObjectSimple
{
public:
    enum
    {
        CONVEX_FLAG_AXIS_ALIGNED_BOX = 0x1          // the eight box vertices in box order, faces on the axes
    };

    static constexpr int k_nMaxVertices = 128;      // the pair tests' scratch holds this many
    static constexpr int k_nMaxPolygonVertices = 31;

    // The edge from nVertex0 to nVertex1 as polygon nPolygon0 lists it, and the polygon nPolygon1 across it.
    struct Edge
    {
        int nVertex0;
        int nVertex1;
        int nPolygon0;
        int nPolygon1;
    };
    static_assert(sizeof(Edge) == 16, "Edge is four ints on both builds");

    // A polygon's plane as read out of the packed bytes: the unit outward normal and fD, with v3Normal·x = fD on
    // the plane.
    struct Polygon
    {
        Vec3 v3Normal;
        int nNumVertices;
        float fD;
    };

    // Corner k of a polygon: the edge from it to corner k + 1 (the last to the first) has the unit normal
    // v3EdgeNormal in the polygon's plane, pointing into the polygon, and polygon nNeighbour across it.
    struct PolygonVertex
    {
        Vec3 v3EdgeNormal;
        int nVertex;
        int nNeighbour;
    };

    struct KQ_API Data
    {
        // The packed polygon record: the normal's four floats, the corner count, the plane value, then per corner
        // the edge normal's four floats, the vertex and the neighbour. Offsets are byte positions; within a header
        // or a corner each field lies where Polygon or PolygonVertex has it.
        static constexpr int k_nPolygonHeaderSize = 24;
        static constexpr int k_nPolygonVertexSize = 24;
        static constexpr int k_nPolygonCountOffset = 16;
        static constexpr int k_nPolygonPlaneOffset = 20;
        static constexpr int k_nCornerVertexOffset = 16;
        static constexpr int k_nCornerNeighbourOffset = 20;
        static_assert(offsetof(Polygon, nNumVertices) == k_nPolygonCountOffset &&
                          offsetof(Polygon, fD) == k_nPolygonPlaneOffset &&
                          offsetof(PolygonVertex, nVertex) == k_nCornerVertexOffset &&
                          offsetof(PolygonVertex, nNeighbour) == k_nCornerNeighbourOffset,
                      "the packed fields lie where the reader structs have them");

        Data();

        unsigned int nFlags;
        Vec3 v3Centre;                  // the box's centre for an axis-aligned box, else the mean of the vertices
        AABB aabbVertices;              // the box of the vertices while CONVEX_FLAG_AXIS_ALIGNED_BOX is set, else 0
        Array<Vec3> av3Vertices;
        Array<int> anPolygonOffsets;    // per polygon the position of its record in acPolygons
        Array<unsigned char> acPolygons;
        Array<Edge> aEdges;
        Array<int> anVertexNeighbourOffsets;   // per vertex the position of its list in acVertexNeighbours
        Array<unsigned char> acVertexNeighbours;   // per vertex an int count, then that many vertex indices

        // Readers for the pair tests; indices are not checked.
        int GetNumVertices() const { return av3Vertices.GetCount(); }
        int GetNumPolygons() const { return anPolygonOffsets.GetCount(); }
        int GetNumEdges() const { return aEdges.GetCount(); }

        Polygon GetPolygon(int polygon) const
        {
            const unsigned char* pBytes = acPolygons.GetData() + anPolygonOffsets[polygon];
            Polygon record;
            std::memcpy(&record.v3Normal, pBytes, sizeof(Vec3));
            std::memcpy(&record.nNumVertices, pBytes + k_nPolygonCountOffset, sizeof(int));
            std::memcpy(&record.fD, pBytes + k_nPolygonPlaneOffset, sizeof(float));
            return record;
        }

        int GetPolygonVertexCount(int polygon) const
        {
            int count;
            std::memcpy(&count, acPolygons.GetData() + anPolygonOffsets[polygon] + k_nPolygonCountOffset, sizeof(int));
            return count;
        }

        PolygonVertex GetPolygonVertex(int polygon, int k) const
        {
            const unsigned char* pBytes =
                acPolygons.GetData() + anPolygonOffsets[polygon] + k_nPolygonHeaderSize + k * k_nPolygonVertexSize;
            PolygonVertex record;
            std::memcpy(&record.v3EdgeNormal, pBytes, sizeof(Vec3));
            std::memcpy(&record.nVertex, pBytes + k_nCornerVertexOffset, sizeof(int));
            std::memcpy(&record.nNeighbour, pBytes + k_nCornerNeighbourOffset, sizeof(int));
            return record;
        }

        int GetNumVertexNeighbours(int vertex) const { return ReadInt(anVertexNeighbourOffsets[vertex]); }
        int GetVertexNeighbour(int vertex, int k) const
        {
            return ReadInt(anVertexNeighbourOffsets[vertex] + static_cast<int>(sizeof(int)) * (1 + k));
        }

    private:
        int ReadInt(int offset) const
        {
            int value;
            std::memcpy(&value, acVertexNeighbours.GetData() + offset, sizeof(int));
            return value;
        }
    };

    static CollisionObjectConvex* CreateNew();      // null when the memory manager has no block
    CollisionObjectConvex();
    ~CollisionObjectConvex() override;              // calls Finalise

    // The box, its eight vertices mapped by the frame when there is one; axis-aligned when there is no frame or its
    // rotation is within 0.00001 of the identity in every element. A half extent that is not positive, or a value
    // that is not finite, is refused and the shape keeps what it had.
    void InitialiseAsABoxInternal(const AABB& box, const MFrame* frame);
    void InitialiseAsABox(const AABB& box);
    void InitialiseAsABox(float width, float height, float depth);     // about the origin
    void InitialiseAsAnOrientedBox(const AABB& box, const MFrame& frame);
    void Initialise();                              // the unit box about the origin

    // The hull of the points, at most 31 corners a face. When the hull cannot be built, or is not one the shape
    // can hold (more than 128 vertices, more than 31 corners on a face), the shape becomes the box of the points
    // with each half extent at least 0.04 (the box of half extent 0.5 about the origin when there are no points or
    // one is not finite) and the result is false.
    bool InitialiseFromPointList(const Vec3* points, int count);
    // The hull of the region normals[i]·x <= normals[i]·points[i]; a region that gives no hull, or none the shape
    // can hold, leaves the shape as it was.
    void InitialiseFromPlaneList(const Vec3* normals, const Vec3* points, int count);
    // Copies a hull; a hull the shape cannot hold (see above), or whose faces name vertices or faces it does not
    // have, leaves the shape as it was.
    void InitialiseFromConvexHull(ConvexHull& hull);
    void Finalise();                                // gives the record back; pData becomes null

    // Maps every vertex and the centre by p·R + t and recomputes the planes and edge normals; no longer an
    // axis-aligned box, and the vertex box is zero. Edges and neighbours stay. A frame that is not finite changes
    // nothing.
    void Transform(const MFrame& frame);

    // The builders' steps, on the current record (nothing without one): the centre; every polygon's normal, plane
    // and edge normals; the vertices' neighbour lists from the edges (left empty when no block comes back).
    void CalculateCenter();
    void CalculateNormals();
    void InitialiseCommon();

    // Feature searches offered to the host. The vertex with the smallest v·direction (-1 without vertices); for an
    // axis-aligned box the corner is chosen directly and may differ on ties.
    int FindClosestVertexInDirection(const Vec3& direction) const;
    // From the vertex, downhill in v·direction over the neighbour lists; -1 for a vertex the shape does not have.
    int UpdateClosestVertex(int vertex, const Vec3& direction) const;
    // vertices: other's vertices in this shape's space. Alternately moves polygon to the neighbouring polygon
    // above which vertices[vertex] lies highest, and vertex to the neighbour lying lowest above that polygon, until
    // the polygon stays, at most 128 rounds. Indices the shapes do not have leave both unchanged.
    void UpdateClosestPolygonAndVertex(const Vec3* vertices, const CollisionObjectConvex& other, int& polygon,
                                       int& vertex) const;

    // The first polygon, in order, that the segment enters from outside strictly before the record's fTime.
    bool TestLineForCollision(const Vec3& start, const Vec3& unitDirection, float length,
                              Collision& collision) const override;
    AABB CalculateBoundingBox() const override;     // the box of the vertices; the zero box without any
    // By the volume integrals over the polygons' fan triangles; a shape of no volume has no mass.
    void CalculateMass(float density, float& mass, Vec3& centreOfMass, Mat33& inertia) const override;

    Data* pData;                                    // owned; null before a builder and after Finalise

private:
    void Install(Data* pNew);                       // gives the old record back, takes the new one
};
} // namespace KQ
