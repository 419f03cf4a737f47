// FlatPhysicsStaticObjects.cpp
//
// Static objects in the flat world: adding and removing the host's own, and the square ground that
// PhysicsAddStaticGround builds on a mesh of its own. The ground is whole or not at all: when any block it needs is
// refused, every reference it took is given back and the world is left as it was.
#include "flat/FlatWorldAccess.h"
#include "kq/collision/CollisionObjectAABBMesh.h"
#include "kq/dynamics/DynamicObject.h"
#include "kq/dynamics/StaticObject.h"

using KQ::CollisionObjectAABBMesh;
using KQ::Flat::CurrentWorld;
using KQ::Physics;
using KQ::StaticObject;
using KQ::Vec3;

namespace
{
// A square of half side s at height 0 around the origin, its one polygon facing up (clockwise seen from above), with
// surface attribute 0.
void BuildGroundMesh(CollisionObjectAABBMesh& mesh, float s)
{
    static const int k_anSquare[4] = { 0, 1, 2, 3 };
    mesh.Initialise(4, 1, 4);
    mesh.AddVertex(Vec3(s, 0.0f, s));
    mesh.AddVertex(Vec3(-s, 0.0f, s));
    mesh.AddVertex(Vec3(-s, 0.0f, -s));
    mesh.AddVertex(Vec3(s, 0.0f, -s));
    mesh.AddPolygon(4, k_anSquare, 0u);
    mesh.FinishedAddingGeometry();
}

// The mesh got every block: its record, the four vertices, the polygon and, unless the square has no area (a side
// of 0 or NaN makes it degenerate, which is no failure), the built tree holding it.
bool GroundMeshIsWhole(const CollisionObjectAABBMesh& mesh)
{
    const CollisionObjectAABBMesh::Data* pData = mesh.pData;
    if (pData == nullptr || pData->av3Vertices.GetCount() != 4 || pData->nNumPolygons != 1)
        return false;
    const unsigned int attribute = CollisionObjectAABBMesh::Polygon::GetAttribute(pData->anPolygonData.GetData());
    if (attribute & CollisionObjectAABBMesh::MESH_POLYGON_DEGENERATE)
        return true;
    return pData->polygonTree.apItems.GetCount() == 1 && pData->polygonTree.nRoot == 0;
}

// A static object on a whole ground mesh, holding its own reference on the mesh; null when a block is refused.
// The mesh passes through pCollisionObjectAABBMesh while it is built, and the reference taken here is given back.
StaticObject* CreateGround(float s)
{
    StaticObject* pObject = StaticObject::CreateNew();
    pCollisionObjectAABBMesh = CollisionObjectAABBMesh::CreateNew();
    CollisionObjectAABBMesh* pMesh = pCollisionObjectAABBMesh;
    if (pObject != nullptr && pMesh != nullptr)
    {
        BuildGroundMesh(*pMesh, s);
        if (GroundMeshIsWhole(*pMesh))
            pObject->Initialise(pMesh);
    }
    if (pMesh != nullptr)
        pMesh->Release();
    pCollisionObjectAABBMesh = nullptr;
    if (pObject != nullptr && pObject->m_pDynamicObject == nullptr)
    {
        pObject->Release();
        pObject = nullptr;
    }
    return pObject;
}
} // namespace

void PhysicsAddStaticObject(KQ::StaticObject* object)
{
    if (Physics* pWorld = CurrentWorld())
        pWorld->AddStaticObject(object);
}

void PhysicsRemoveStaticObject(KQ::StaticObject* object)
{
    if (Physics* pWorld = CurrentWorld())
        pWorld->RemoveStaticObject(object);
}

// Only a negative side reads the world box; its centre and its y extent play no part, and a NaN side is kept.
KQ::StaticObject* PhysicsAddStaticGround(float s)
{
    Physics* pWorld = CurrentWorld();
    if (pWorld == nullptr)
        return nullptr;
    if (s < 0.0f)
    {
        gAABB = pWorld->GetWorldDimensions();
        const Vec3& halfExtent = gAABB.m_v3HalfExtent;
        s = halfExtent.x > halfExtent.z ? halfExtent.x : halfExtent.z;
    }
    StaticObject* pGround = CreateGround(s);
    if (pGround == nullptr)
        return nullptr;
    // The world takes the object whole or not at all (its proxy joins later when the world is busy, as from a
    // callback): a refused list node leaves it outside, and the ground goes with the host's reference.
    pWorld->AddStaticObject(pGround);
    if (!pGround->m_bInWorld)
    {
        pGround->Release();
        return nullptr;
    }
    return pGround;
}
