// CollisionObjectAABBMesh.h
//
// Static polygon geometry: a vertex list and polygons of up to k_nMaxPolygonVertices corners, each with a 28-bit
// surface attribute, indexed by a box tree over the polygons that are not degenerate. Bodies never test against
// it directly: the narrow phase has it copy the polygons near a body into the world's polygon cache. Polygons run
// clockwise seen from their front, the side their normal points to.
#pragma once
#include "kq/collision/AABBTree.h"
#include "kq/collision/CollisionObjectComplex.h"

namespace KQ
{
class KQ_API CollisionObjectAABBMesh : public CollisionObjectComplex
{
public:
    // A polygon record: 6 + nNumVertices ints in Data::anPolygonData, the next record following at once. The
    // normal is three floats kept as their bits; the accessors copy them in and out.
    struct Polygon
    {
        static constexpr int k_nNormal = 0;             // three floats: the unit normal; 0, 0, 0 when degenerate
        static constexpr int k_nPolygonIndex = 3;       // the number in the order added, degenerate ones counted
        static constexpr int k_nAttribute = 4;          // the attribute's low 28 bits, and MESH_POLYGON_DEGENERATE
        static constexpr int k_nNumVertices = 5;
        static constexpr int k_nVertexIndices = 6;      // nNumVertices indices into Data::av3Vertices

        static Vec3 GetNormal(const int* pRecord);
        static void SetNormal(int* pRecord, const Vec3& normal);
        static unsigned int GetAttribute(const int* pRecord);
        static int GetSize(const int* pRecord) { return k_nVertexIndices + pRecord[k_nNumVertices]; }
    };

    static constexpr unsigned int MESH_POLYGON_DEGENERATE = 0x80000000u;
    static constexpr unsigned int k_nAttributeMask = 0x0FFFFFFFu;
    static constexpr int k_nMaxPolygonVertices = 31;

    struct Data
    {
        Array<int> anPolygonData;       // the polygon records one after another
        Array<Vec3> av3Vertices;
        int nNumPolygons;               // polygons added, degenerate ones included
        AABBTree polygonTree;           // items: the offset of a record in anPolygonData
    };

    static CollisionObjectAABBMesh* CreateNew();    // null when the memory manager has no block
    CollisionObjectAABBMesh();
    ~CollisionObjectAABBMesh() override;            // calls Finalise

    // Starts a new mesh (finalising the old one) with room reserved for the given counts; the counts are only a
    // hint. Without a block from the memory manager the mesh stays without data and acts as empty.
    void Initialise(int numVertices, int numPolygons, int numIndices);
    void AddVertex(const Vec3& v);

    // Appends a polygon over the first min(n, 31) indices, which must name vertices already added, and returns
    // the length of its unnormalised normal (twice its area when planar). The polygon is marked degenerate when
    // that length is tiny beside its size, or not finite. Nothing is added, and 0 returned, when n is below 3, the
    // indices are null or name no vertex, or the memory manager has no room.
    float AddPolygon(int n, const int* indices, unsigned int attribute);

    // Rebuilds the tree over every polygon added so far that is not degenerate. Polygons added afterwards are
    // stored but not in the tree until the next call.
    void FinishedAddingGeometry();
    void Finalise();                                // frees the tree, the vertices, the polygons and the record

    using CollisionObject::Render;
    void Render();                                  // draws nothing

    // The tree's root box; the zero box without polygons in the tree.
    const AABB& GetAABB() const override;
    // The nearest polygon in the tree that the segment crosses from its front to its back; a start on the plane
    // does not count. An equally near hit replaces the record's too. Sets COLLISION_FLAG_OCCURRED and
    // COLLISION_FLAG_POLYGON_HIT, the polygon's attribute in nAttributeB and its number in nPolygonIndex.
    bool TestLineForCollision(const Vec3& start, const Vec3& unitDirection, float length,
                              Collision& collision) const override;
    // Appends to the cache every polygon of the tree whose box meets box, in the order the tree reports them,
    // each with its edge normals; a polygon that does not fit is dropped. user is not looked at.
    void CachedLocalPolygons(CollisionObjectCachedPolyData& cache, const AABB& box, void* user) const override;

    Data* pData;                                    // null before Initialise and after Finalise

private:
    void AddPolygonToAABBTree(int offset);
};
} // namespace KQ
