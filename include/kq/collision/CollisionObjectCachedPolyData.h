// CollisionObjectCachedPolyData.h
//
// The world's scratch copy of the mesh polygons near one body, in the mesh's space and in the form the polygon
// pair tests read: each polygon with its normal, attribute and, per corner, the position and the inward normal of
// the edge that starts there. Polygons are packed one after another in a fixed buffer of k_nPolygonBufferSize
// bytes, which never grows: a polygon that does not fit is not cached.
#pragma once
#include "kq/maths/Array.h"
#include "kq/collision/CollisionObject.h"

namespace KQ
{
class CollisionObjectAABBMesh;

class KQ_API CollisionObjectCachedPolyData : public CollisionObject
{
public:
    // One corner of a cached polygon.
    struct Vertex
    {
        Vec3 v3Position;
        Vec3 v3EdgeNormal;      // unit, in the polygon's plane, pointing into it from the edge to the next corner
    };

    // A cached polygon: this header, then nNumVertices corners, 32 + 32·n bytes in all. Mesh polygons run
    // clockwise seen from the front, the side v3Normal points to; the last corner's edge leads to corner 0.
    struct Polygon
    {
        Vec3 v3Normal;                  // the mesh polygon's unit normal, fourth float 0
        unsigned int nAttribute;        // the mesh polygon's attribute word
        int nNumVertices;
        int nMeshPolygonIndex;          // the mesh polygon's number in the order it was added
        int nPadding;                   // keeps the corners 16-aligned; always 0

        Vertex* GetVertices();
        const Vertex* GetVertices() const;
        int GetSize() const { return GetSize(nNumVertices); }
        static int GetSize(int numVertices) { return static_cast<int>(sizeof(Polygon) + sizeof(Vertex) * numVertices); }

        // Edge k gets normalise(v3Normal × (v_k - v_(k+1))) from the positions and the normal. An edge of zero
        // length gets the zero vector, which puts every point on its inner side.
        void GenerateEdgeNormals();
    };

    static constexpr int k_nPolygonBufferSize = 8192;

    static CollisionObjectCachedPolyData* CreateNew();     // null when the memory manager has no block
    CollisionObjectCachedPolyData();
    ~CollisionObjectCachedPolyData() override;             // calls Finalise

    // A new empty buffer of k_nPolygonBufferSize bytes (the old one is freed) and no source mesh. Without a block
    // from the memory manager the cache has no buffer, and no polygon fits.
    void Initialise();
    void Finalise();                                        // frees the buffer; no bytes, no source mesh

    // Reserves room for a polygon of n corners at the end of the used bytes and returns it, zeroed but for
    // nNumVertices, which is n; null, with nothing changed, when it does not fit in the buffer or when n is below 1.
    Polygon* GetNewPolygon(int n);

    // The cached polygons in order: the first (null when none), and the one after a given one (null after the
    // last).
    const Polygon* GetFirstPolygon() const;
    const Polygon* GetNextPolygon(const Polygon* pPolygon) const;

    // Always false: the cache is never hit by lines, and the record is left alone.
    bool TestLineForCollision(const Vec3& start, const Vec3& unitDirection, float length,
                              Collision& collision) const override;

    Array<unsigned char> acPolygonBuffer;           // count: the bytes used by cached polygons
    CollisionObjectAABBMesh* pSourceMesh;           // the mesh last copied from; set by the narrow phase
};

static_assert(sizeof(CollisionObjectCachedPolyData::Polygon) == 32, "cached polygon header layout");
static_assert(sizeof(CollisionObjectCachedPolyData::Vertex) == 32, "cached polygon corner layout");
} // namespace KQ
