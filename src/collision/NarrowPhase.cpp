// NarrowPhase.cpp
//
// The dispatch of one pair of shapes over one step: compound against compound part by part through the simple-pair
// table, compound against polygon geometry through the polygon cache and the polygon table.
#include "kq/collision/NarrowPhase.h"
#include "kq/collision/CollisionObjectAABBMesh.h"
#include "kq/collision/CollisionObjectCachedPolyData.h"
#include "kq/collision/CollisionObjectCombo.h"
#include "collision/PairTestRecords.h"
#include "collision/ShapeMaths.h"

namespace KQ
{
namespace
{
// A part's type is 0 to 4 by construction; anything else has no cell.
bool IsSimpleType(int type)
{
    return static_cast<unsigned int>(type) < static_cast<unsigned int>(k_nNumSimpleTypes);
}

// The compound's box carried by the start frame, joined by its box at the end frame when the pair moves.
AABB GetQueryBox(const CollisionObjectCombo& compound, const MFrame& start, const MFrame& end, bool moving)
{
    const AABB& local = compound.GetAABB();
    const AABB startBox = local * start;
    if (!moving)
        return startBox;
    Bounds bounds(startBox);
    bounds.Add(local * end);
    return bounds.GetBox();
}

// Only the polygon mesh is polygon geometry in the library; another kind has no mesh to name in the contacts.
CollisionObjectAABBMesh* AsMesh(CollisionObjectComplex& complex)
{
    return complex.nCollisionObjectType == COLLISION_OBJECT_TYPE_AABB_MESH
               ? static_cast<CollisionObjectAABBMesh*>(&complex)
               : nullptr;
}
} // namespace

void TestMovementForCollision(Globals&, CollisionObjectCombo& a, const MFrame& start, const MFrame& end,
                              CollisionObjectCombo& b, TemporalCollisionData* temporal,
                              NewCollisionCallBack callBack, void* userData)
{
    TestMovementForCollisionScaled(g_fSolverScale, a, start, end, b, temporal, callBack, userData);
}

void TestMovementForCollisionScaled(CollisionObjectCachedPolyData* cache, float scale, CollisionObject& a,
                                    const MFrame& start, const MFrame& end, CollisionObject& b,
                                    TemporalCollisionData* temporal, NewCollisionCallBack callBack, void* userData)
{
    const int typeA = a.nCollisionObjectType;
    const int typeB = b.nCollisionObjectType;
    if (typeA == COLLISION_OBJECT_TYPE_COMBO && typeB == COLLISION_OBJECT_TYPE_COMBO)
    {
        TestMovementForCollisionScaled(scale, static_cast<CollisionObjectCombo&>(a), start, end,
                                       static_cast<CollisionObjectCombo&>(b), temporal, callBack, userData);
    }
    else if (typeA == COLLISION_OBJECT_TYPE_COMBO && typeB == COLLISION_OBJECT_TYPE_AABB_MESH)
    {
        TestMovementForCollisionScaled(cache, scale, static_cast<CollisionObjectCombo&>(a), start, end,
                                       static_cast<CollisionObjectComplex&>(b), callBack, userData, nullptr, false);
    }
    else if (typeA == COLLISION_OBJECT_TYPE_AABB_MESH && typeB == COLLISION_OBJECT_TYPE_COMBO)
    {
        // The compound is tested in the mesh's space; the swapped hand-off brings its contacts back.
        TestMovementForCollisionScaled(cache, scale, static_cast<CollisionObjectCombo&>(b), start.GetInverse(),
                                       end.GetInverse(), static_cast<CollisionObjectComplex&>(a), callBack,
                                       userData, nullptr, true);
    }
}

void TestMovementForCollisionScaled(float scale, CollisionObjectCombo& a, const MFrame& start, const MFrame& end,
                                    CollisionObjectCombo& b, TemporalCollisionData*, NewCollisionCallBack callBack,
                                    void* userData)
{
    const int numPartsA = a.GetNumCollisionObjects();
    const int numPartsB = b.GetNumCollisionObjects();
    if (callBack == nullptr || numPartsA == 0 || numPartsB == 0)
        return;
    CollisionCallData callData = MakeCallData(callBack, userData, CollisionShared_IsMoving(start, end, scale), false);
    // A swapped test places b's part in a's part's space: the inverse frames; its contacts go back by start.
    callData.m_frame = start;
    const MFrame inverseStart = start.GetInverse();
    const MFrame inverseEnd = end.GetInverse();
    for (int i = 0; i < numPartsA; ++i)
    {
        CollisionObjectSimple* pPartA = a.GetCollisionObject(i);
        if (pPartA == nullptr || !IsSimpleType(pPartA->nCollisionObjectType))
            continue;
        for (int j = 0; j < numPartsB; ++j)
        {
            CollisionObjectSimple* pPartB = b.GetCollisionObject(j);
            if (pPartB == nullptr || !IsSimpleType(pPartB->nCollisionObjectType))
                continue;
            const PairTestEntry& cell =
                g_simplePairTestTable[pPartA->nCollisionObjectType * k_nNumSimpleTypes + pPartB->nCollisionObjectType];
            if (cell.pfnTest == nullptr)
                continue;
            callData.m_nReserved = 0;
            if ((cell.nFlags & PAIR_TEST_FLAG_SWAP) == 0)
            {
                callData.m_pCollisionObjectA = pPartA;
                callData.m_pCollisionObjectB = pPartB;
                cell.pfnTest(start, end, &callData);
            }
            else
            {
                callData.m_pCollisionObjectA = pPartB;
                callData.m_pCollisionObjectB = pPartA;
                callData.m_bSwapped = true;
                cell.pfnTest(inverseStart, inverseEnd, &callData);
                callData.m_bSwapped = false;
            }
        }
    }
}

void TestMovementForCollisionScaled(CollisionObjectCachedPolyData* cache, float scale, CollisionObjectCombo& a,
                                    const MFrame& start, const MFrame& end, CollisionObjectComplex& mesh,
                                    NewCollisionCallBack callBack, void* userData, void* query, bool swapped)
{
    // A world whose cache could not be made has no polygons to lend: the compound meets nothing.
    if (cache == nullptr || callBack == nullptr)
        return;
    const bool moving = CollisionShared_IsMoving(start, end, scale);
    mesh.CachedLocalPolygons(*cache, GetQueryBox(a, start, end, moving), query);
    if (cache->acPolygonBuffer.GetCount() == 0)
        return;
    cache->pSourceMesh = AsMesh(mesh);
    CollisionCallData callData = MakeCallData(callBack, userData, moving, swapped);
    callData.m_pCollisionObjectB = cache;
    if (swapped)
        callData.m_frame = start.GetInverse();
    const int numParts = a.GetNumCollisionObjects();
    for (int i = 0; i < numParts; ++i)
    {
        CollisionObjectSimple* pPart = a.GetCollisionObject(i);
        if (pPart == nullptr || !IsSimpleType(pPart->nCollisionObjectType))
            continue;
        const PairTestFunction pfnTest = g_simpleVsPolygonsTestTable[pPart->nCollisionObjectType];
        if (pfnTest == nullptr)
            continue;
        callData.m_pCollisionObjectA = pPart;
        pfnTest(start, end, &callData);
    }
    cache->acPolygonBuffer.m_nCount = 0;
}
} // namespace KQ
