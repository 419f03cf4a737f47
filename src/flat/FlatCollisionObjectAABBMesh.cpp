// FlatCollisionObjectAABBMesh.cpp
//
// The flat polygon mesh: its life, its geometry, and its user data.
#include "flat/FlatHandleRules.h"

using KQ::CollisionObjectAABBMesh;

namespace
{
// The surface attributes the world knows. No world exists to hold a table yet: the world (issue 18) supplies this.
int GetNumKnownSurfaceAttributes() { return 0; }
} // namespace

KQ::CollisionObjectAABBMesh* CollisionObjectAABBMeshCreateNew()
{
    return CollisionObjectAABBMesh::CreateNew();
}

// The host's reference given back like any other; a static object built on the mesh holds one of its own.
void CollisionObjectAABBMeshRelease(KQ::CollisionObjectAABBMesh** handle)
{
    KQ::Flat::ReleaseHandle(handle);
}

void CollisionObjectAABBMeshInitialise(KQ::CollisionObjectAABBMesh* mesh, int numVertices, int numPolygons,
                                       int numIndices)
{
    if (mesh != nullptr)
        mesh->Initialise(numVertices, numPolygons, numIndices);
}

void CollisionObjectAABBMeshAddVertex(KQ::CollisionObjectAABBMesh* mesh, float x, float y, float z)
{
    if (mesh != nullptr)
        mesh->AddVertex(KQ::Vec3(x, y, z));
}

void CollisionObjectAABBMeshV3AddVertex(KQ::CollisionObjectAABBMesh* mesh, const KQ::Vec3* v)
{
    if (mesh != nullptr)
        mesh->AddVertex(*v);
}

// An attribute the world does not know becomes 0, the default; the polygon is added all the same.
void CollisionObjectAABBMeshAddPolygon(KQ::CollisionObjectAABBMesh* mesh, int n, const int* indices, int attribute)
{
    if (mesh == nullptr)
        return;
    const bool known = attribute >= 0 && attribute < GetNumKnownSurfaceAttributes();
    mesh->AddPolygon(n, indices, known ? static_cast<unsigned int>(attribute) : 0u);
}

void CollisionObjectAABBMeshFinishedAddingGeometry(KQ::CollisionObjectAABBMesh* mesh)
{
    if (mesh != nullptr)
        mesh->FinishedAddingGeometry();
}

void CollisionObjectAABBMeshSetUserData(KQ::CollisionObjectAABBMesh* mesh, void* data)
{
    if (mesh != nullptr)
        mesh->pUserData = data;
}

void* CollisionObjectAABBMeshGetUserData(KQ::CollisionObjectAABBMesh* mesh)
{
    return KQ::Flat::ValueOf(mesh, &CollisionObjectAABBMesh::pUserData);
}

void CollisionObjectAABBMeshRender(KQ::CollisionObjectAABBMesh*)
{
}
