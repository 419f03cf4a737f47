// FlatCollisionObjectAABBMesh.cpp
//
// The flat polygon mesh: its life, its geometry, and its user data.
#include "flat/FlatHandleRules.h"
#include "flat/FlatWorldAccess.h"

using KQ::CollisionObjectAABBMesh;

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
    if (mesh != nullptr && !KQ::Flat::WorldIsBusy())
        mesh->Initialise(numVertices, numPolygons, numIndices);
}

void CollisionObjectAABBMeshAddVertex(KQ::CollisionObjectAABBMesh* mesh, float x, float y, float z)
{
    if (mesh != nullptr && !KQ::Flat::WorldIsBusy())
        mesh->AddVertex(KQ::Vec3(x, y, z));
}

void CollisionObjectAABBMeshV3AddVertex(KQ::CollisionObjectAABBMesh* mesh, const KQ::Vec3* v)
{
    if (mesh != nullptr && !KQ::Flat::WorldIsBusy())
        mesh->AddVertex(*v);
}

// An attribute the world does not know becomes 0, and so does every attribute without a world; the polygon is
// added all the same.
void CollisionObjectAABBMeshAddPolygon(KQ::CollisionObjectAABBMesh* mesh, int n, const int* indices, int attribute)
{
    if (mesh == nullptr || KQ::Flat::WorldIsBusy())
        return;
    const bool known = attribute >= 0 && attribute < KQ::Flat::CountSurfaceAttributes();
    mesh->AddPolygon(n, indices, known ? static_cast<unsigned int>(attribute) : 0u);
}

void CollisionObjectAABBMeshFinishedAddingGeometry(KQ::CollisionObjectAABBMesh* mesh)
{
    if (mesh != nullptr && !KQ::Flat::WorldIsBusy())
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
