// PhysicsQueries.cpp
//
// The world's line and box queries through its index, which reports candidates, and the refiling of bodies that
// moved. The index is never changed under its own query: a body whose frame is set while a query walks the index
// is refiled when the outermost walk ends.
#include "kq/dynamics/Physics.h"
#include "dynamics/PhysicsParts.h"
#include "kq/collision/CollisionObject.h"
#include "kq/dynamics/DynamicObject.h"
#include "kq/dynamics/Globals.h"
#include "kq/spatial/SpaceDivision.h"
#include "collision/ShapeMaths.h"
#include <math.h>

namespace KQ
{
namespace
{
constexpr float k_fSmallestNormal = 1.1754944e-38f;    // a segment no longer than this has no direction

bool IsFiniteBox(const AABB& box)
{
    return IsFinite(box.m_v3Centre) && IsFinite(box.m_v3HalfExtent);
}
} // namespace

// ---- Line queries ---------------------------------------------------------------------------------------------

void Physics::TestLineForCollision(const Vec3& start, const Vec3& unitDirection, float length, Collision& result,
                                   unsigned int flags)
{
    // The record is first filled as a miss at the far end of the segment: time 1, depth equal to
    // the full length, normal facing back along the line. A caller whose line hits nothing reads
    // exactly this.
    result.Clear();
    result.fTime = 1.0f;
    result.fIntersectingDepth = length;
    result.v3Position = start + unitDirection * length;
    result.v3Normal = -unitDirection;
    // The miss record is already written, so non-finite input returns it without walking the
    // index.
    if (!IsFinite(start) || !IsFinite(unitDirection) || !std::isfinite(length))
        return;
    LineQuery query;
    query.m_fLength = length;
    query.m_nFlags = flags;
    query.m_v3Start = start;
    query.m_v3Direction = unitDirection;
    query.m_pCollision = &result;
    WalkIndexWithLineSegment(start, result.v3Position, OnPotentialLineObjectCollision, &query);
}

// Reduces two end points to a direction and a length: from (0, 0, 0) to (0, 3, 4) the length is 5
// and the direction (0, 0.6, 0.8).
void Physics::TestLineForCollision(const Vec3& start, const Vec3& end, Collision& result, unsigned int flags)
{
    const Vec3 d = end - start;
    const float length = d.GetMagnitude();
    // Equal ends would divide by zero, so they get the Y axis; with length 0 the end still falls
    // on the start. A NaN length also fails this comparison, and the overload called next then
    // turns it away.
    const Vec3 direction = length > k_fSmallestNormal ? d * (1.0f / length) : k_v3UnitY;
    TestLineForCollision(start, direction, length, result, flags);
}

Collision Physics::TestLineForCollision(const Vec3& start, const Vec3& unitDirection, float length,
                                        unsigned int flags)
{
    Collision result;
    TestLineForCollision(start, unitDirection, length, result, flags);
    return result;
}

Collision Physics::TestLineForCollision(const Vec3& start, const Vec3& end, unsigned int flags)
{
    Collision result;
    TestLineForCollision(start, end, result, flags);
    return result;
}

// Every shape's test replaces the record only with a strictly nearer hit, so the walk ends on the nearest one.
void Physics::OnPotentialLineObjectCollision(SpaceDivisionObject& candidate, void* pQuery)
{
    const DynamicObject& body = BodyOf(candidate);
    const LineQuery& query = *static_cast<const LineQuery*>(pQuery);
    const unsigned int bodyFlags = body.m_nFlags;
    if (bodyFlags & DynamicObject::DYNAMIC_OBJECT_FLAG_COLLISION_DISABLED)
        return;
    if ((bodyFlags & DynamicObject::DYNAMIC_OBJECT_FLAG_GHOST) && !(query.m_nFlags & PHYSICS_TEST_FLAG_GHOST_OBJECTS))
        return;
    if (!body.m_pCollisionObject)
        return;
    // Meshes need the static flag and combos the dynamic one, while a body of another type passes
    // whatever these two flags say. With flags 0, ghosts, meshes and combos are all skipped.
    const int type = body.m_pCollisionObject->nCollisionObjectType;
    if (type == COLLISION_OBJECT_TYPE_AABB_MESH && !(query.m_nFlags & PHYSICS_TEST_FLAG_STATIC_OBJECTS))
        return;
    if (type == COLLISION_OBJECT_TYPE_COMBO && !(query.m_nFlags & PHYSICS_TEST_FLAG_DYNAMIC_OBJECTS))
        return;
    body.TestLineForCollision(query.m_v3Start, query.m_v3Direction, query.m_fLength, *query.m_pCollision);
}

// ---- Box queries ------------------------------------------------------------------------------------------------

void Physics::AddIntersectingObjectToList(SpaceDivisionObject& candidate, void* pListHead)
{
    DynamicObject& body = BodyOf(candidate);
    DynamicObject*& pHead = *static_cast<DynamicObject**>(pListHead);
    // Pushes at the head, so bodies are visited in the reverse of the order reported. The index
    // must report a body at most once per walk: a second report would overwrite its link and
    // corrupt the list.
    body.m_pNextInList = pHead;
    pHead = &body;
    ++body.m_nRefCount;
}

namespace
{
// Carries the host's callback and its data through the single void pointer of VisitBodiesInBox,
// since a lambda passed as a plain function pointer cannot capture them.
struct HostCall
{
    Physics::IntersectingObjectCallBack pCallBack;
    void* pUserData;
};
} // namespace

void Physics::ForAllIntersectingObjects(const AABB& box, IntersectingObjectCallBack callback, void* pUserData)
{
    if (!callback)
        return;
    HostCall call = { callback, pUserData };
    VisitBodiesInBox(box,
                     [](Physics&, DynamicObject& body, void* pCall) {
                         const HostCall& host = *static_cast<const HostCall*>(pCall);
                         host.pCallBack(body, host.pUserData);
                     },
                     &call);
}

// The list is threaded through m_pNextInList, so a second box query is refused until this one ends; the list's
// references keep every body alive until it has been visited, whatever the visit removes.
void Physics::VisitBodiesInBox(const AABB& box, void (*visit)(Physics&, DynamicObject&, void*), void* pData)
{
    // A refused query visits nothing and reports nothing. The test stands before the flag is set,
    // so a nested call cannot clear the flag of the query around it.
    if (!m_pGlobals || m_pGlobals->m_nPass != -1 || m_bBoxQueryUnderWay || !m_pSpaceDivision || !IsFiniteBox(box))
        return;
    // SetupSimulation returns at once while the world is busy, so a visit cannot have the index
    // rebuilt through it.
    EnterBusy();
    m_bBoxQueryUnderWay = 1;
    DynamicObject* pList = nullptr;
    // Bodies are only collected during the walk and visited after it, so a visit that moves a body
    // does not do so under this walk.
    WalkIndex(box, AddIntersectingObjectToList, &pList);
    while (pList)
    {
        // The link is read before the visit and the release, because the body may be gone after
        // them.
        DynamicObject* pNext = pList->m_pNextInList;
        visit(*this, *pList, pData);
        // Gives back the reference that AddIntersectingObjectToList took.
        pList->Release();
        pList = pNext;
    }
    m_bBoxQueryUnderWay = 0;
    LeaveBusy();
}

// ---- The index and its walks ------------------------------------------------------------------------------------

void Physics::WalkIndex(const AABB& box, void (*callback)(SpaceDivisionObject&, void*), void* pUserData)
{
    if (!m_pSpaceDivision)
        return;
    // A count and not a flag, because a callback may start another query: the depth goes 1, 2, 1,
    // 0, and only the return to 0 lets the refiling run.
    ++m_nIndexWalkDepth;
    m_pSpaceDivision->ForAllIntersections(box, callback, pUserData);
    EndIndexWalk();
}

void Physics::WalkIndexWithLineSegment(const Vec3& start, const Vec3& end,
                                       void (*callback)(SpaceDivisionObject&, void*), void* pUserData)
{
    if (!m_pSpaceDivision)
        return;
    ++m_nIndexWalkDepth;
    m_pSpaceDivision->ForAllIntersectionsWithLineSegment(start, end, callback, pUserData);
    EndIndexWalk();
}

// Each walk must end here exactly once. The body list is searched only when some refile is due,
// and a body moved several times during the walk is refiled once.
void Physics::EndIndexWalk()
{
    if (--m_nIndexWalkDepth > 0 || !m_bRefilesDue)
        return;
    m_bRefilesDue = 0;
    for (DynamicObjectNode* pNode = m_dynamicObjectList.m_pHead; pNode; pNode = pNode->m_pNext)
    {
        if (!pNode->m_bRefileDue)
            continue;
        pNode->m_bRefileDue = 0;
        // The mark is cleared even when there is no index left to refile in.
        if (m_pSpaceDivision)
        {
            m_pSpaceDivision->Remove(*pNode->m_pObject);
            m_pSpaceDivision->Add(*pNode->m_pObject);
        }
    }
}

// Call after a body's frame has changed. Bodies of another world, and a world without an index,
// are ignored.
void Physics::UpdateCollisionGridLocation(DynamicObject* pBody)
{
    if (!pBody || !IsInThisWorld(*pBody) || !m_pSpaceDivision)
        return;
    if (m_nIndexWalkDepth > 0)
    {
        // The mark sits on the body's list node, where EndIndexWalk looks for it; m_bRefilesDue
        // tells it that the search is worth making.
        if (DynamicObjectNode* pNode = FindNode(pBody))
        {
            pNode->m_bRefileDue = 1;
            m_bRefilesDue = 1;
        }
        return;
    }
    m_pSpaceDivision->Remove(*pBody);
    m_pSpaceDivision->Add(*pBody);
}
} // namespace KQ
