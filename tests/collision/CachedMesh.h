// CachedMesh.h
//
// A real polygon mesh built polygon by polygon and a polygon cache filled from it the way the compound-against-mesh
// dispatch fills the world's cache (CachedLocalPolygons, then the mesh named as the source), so that the pair tests
// against polygons and the polygon contact filter run on it directly, without a world. The cache's order is the box
// tree's; GetPolygon finds a polygon by its number in the mesh.
#pragma once
#include "kq/collision/CollisionObjectAABBMesh.h"
#include "kq/collision/CollisionObjectCachedPolyData.h"
#include <gtest/gtest.h>
#include <initializer_list>

namespace KQTest
{
class CachedMesh
{
public:
    using Polygon = KQ::CollisionObjectCachedPolyData::Polygon;

    CachedMesh() = default;
    CachedMesh(const CachedMesh&) = delete;
    CachedMesh& operator=(const CachedMesh&) = delete;
    ~CachedMesh() { Finalise(); }

    // An empty mesh and an empty cache; every test that uses them asserts on m_pMesh->pData and the cache buffer.
    void Initialise()
    {
        Finalise();
        m_pMesh = KQ::CollisionObjectAABBMesh::CreateNew();
        m_pCache = KQ::CollisionObjectCachedPolyData::CreateNew();
        ASSERT_NE(nullptr, m_pMesh);
        ASSERT_NE(nullptr, m_pCache);
        m_pMesh->Initialise(16, 8, 32);
        m_pCache->Initialise();
        ASSERT_NE(nullptr, m_pMesh->pData);
        ASSERT_NE(nullptr, m_pCache->acPolygonBuffer.GetData());
    }

    void Finalise()
    {
        if (m_pMesh != nullptr)
            m_pMesh->Release();
        if (m_pCache != nullptr)
            m_pCache->Release();
        m_pMesh = nullptr;
        m_pCache = nullptr;
    }

    // The new vertex's index.
    int AddVertex(const KQ::Vec3& v)
    {
        m_pMesh->AddVertex(v);
        return m_pMesh->pData->av3Vertices.GetCount() - 1;
    }

    // Corners clockwise seen from the front; the polygon must not be degenerate.
    void AddPolygon(std::initializer_list<int> indices, unsigned int attribute)
    {
        ASSERT_GT(m_pMesh->AddPolygon(static_cast<int>(indices.size()), indices.begin(), attribute), 0.0f);
    }

    // A polygon of new vertices, returning nothing: for meshes written out corner by corner.
    void AddPolygon(std::initializer_list<KQ::Vec3> corners, unsigned int attribute)
    {
        int indices[32];
        int n = 0;
        for (const KQ::Vec3& corner : corners)
            indices[n++] = AddVertex(corner);
        ASSERT_GT(m_pMesh->AddPolygon(n, indices, attribute), 0.0f);
    }

    // A triangle facing up in the plane y = corner.y, its right-angled corner at `corner` and legs of `size`
    // along +x and +z.
    void AddRightTriangle(const KQ::Vec3& corner, float size, unsigned int attribute)
    {
        AddPolygon({ corner, corner + KQ::Vec3(size, 0, 0), corner + KQ::Vec3(0, 0, size) }, attribute);
    }

    // A square from −half to half in x and z at y = 0, facing up, of two triangles that share the diagonal from
    // (half, 0, −half) to (−half, 0, half).
    void AddSquare(float half, unsigned int attribute)
    {
        const int a = AddVertex(KQ::Vec3(-half, 0, -half));
        const int b = AddVertex(KQ::Vec3(half, 0, -half));
        const int c = AddVertex(KQ::Vec3(half, 0, half));
        const int d = AddVertex(KQ::Vec3(-half, 0, half));
        AddPolygon({ a, b, d }, attribute);
        AddPolygon({ b, c, d }, attribute);
    }

    // Builds the mesh's box tree and leaves the cache empty, for the dispatch to fill.
    void Finish()
    {
        m_pMesh->FinishedAddingGeometry();
        m_pCache->acPolygonBuffer.m_nCount = 0;
    }

    // Empties the cache, finishes the mesh and caches the polygons whose tree boxes meet the box (by default
    // everything within 1000 of the origin), naming the mesh as their source.
    void Cache(const KQ::AABB& box = KQ::AABB(KQ::Vec3(), KQ::Vec3(1000, 1000, 1000)))
    {
        Finish();
        m_pMesh->CachedLocalPolygons(*m_pCache, box, nullptr);
        m_pCache->pSourceMesh = m_pMesh;
    }

    int GetNumCached() const
    {
        int count = 0;
        for (const Polygon* p = m_pCache->GetFirstPolygon(); p != nullptr; p = m_pCache->GetNextPolygon(p))
            ++count;
        return count;
    }

    // The cached copy of mesh polygon `index`; null when it is not cached.
    const Polygon* GetPolygon(int index) const
    {
        for (const Polygon* p = m_pCache->GetFirstPolygon(); p != nullptr; p = m_pCache->GetNextPolygon(p))
        {
            if (p->nMeshPolygonIndex == index)
                return p;
        }
        return nullptr;
    }

    KQ::CollisionObjectAABBMesh* m_pMesh = nullptr;
    KQ::CollisionObjectCachedPolyData* m_pCache = nullptr;
};
} // namespace KQTest
