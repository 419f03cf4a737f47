// PhysicsSetup.cpp
//
// The world's set-up: what changed since the last one is dropped, what is missing is built (solver, index,
// moving-list pool, group manager, in that order), and the settings are kept as the snapshot the next set-up
// compares with. A part that cannot be built stays missing and is tried again at the next set-up.
#include "kq/dynamics/Physics.h"
#include "dynamics/PhysicsParts.h"
#include "kq/dynamics/CollisionGroupMgr.h"
#include "kq/dynamics/DynamicObject.h"
#include "kq/dynamics/Globals.h"
#include "kq/dynamics/PhysicsSolver.h"
#include "maths/Construct.h"
#include "spatial/SpaceDivisionSelect.h"
#include "dynamics/PoolLinks.h"

namespace KQ
{
namespace
{
constexpr unsigned int k_nRestFlags =
    DynamicObject::DYNAMIC_OBJECT_FLAG_REST_REQUESTED | DynamicObject::DYNAMIC_OBJECT_FLAG_REST_CANDIDATE;

// Not-a-number counts as a change: != is true for it.
bool BoxDiffers(const AABB& a, const AABB& b)
{
    for (int i = 0; i < 3; ++i)
    {
        if (a.m_v3Centre[i] != b.m_v3Centre[i] || a.m_v3HalfExtent[i] != b.m_v3HalfExtent[i])
            return true;
    }
    return false;
}
} // namespace

void Physics::SetupSimulation()
{
    if (IsBusy())
        return;
    EnterBusy();
    RunSetupSimulation();
    LeaveBusy();
}

void Physics::RunSetupSimulation()
{
    if (!(m_nFlags & PHYSICS_FLAG_SETUP_CHANGED))
        return;
    m_nFlags = (m_nFlags & ~PHYSICS_FLAG_SETUP_CHANGED) | PHYSICS_FLAG_SET_UP;
    if (!m_pGlobals)
        return;                 // a world that lost its globals is finalised: there is nothing to build on
    DropChangedParts();
    if (!m_pSolver)
        BuildSolver();
    if (!m_pSpaceDivision)
        BuildSpaceDivision();
    if (m_movingListPool.GetBlockSize() == 0)
        BuildMovingListPool();
    if (!m_pCollisionGroupMgr)
        BuildGroupManager();
    m_setupSnapshot.m_worldDimensions = m_worldDimensions;
    m_setupSnapshot.m_nMaxNumMovingObjects = m_nMaxNumMovingObjects;
    m_setupSnapshot.m_nMaxNumCollisions = m_nMaxNumCollisions;
    m_setupSnapshot.m_nSlowSolverMaxNumObjects = m_nSlowSolverMaxNumObjects;
    m_setupSnapshot.m_nSlowSolverMaxNumCollisions = m_nSlowSolverMaxNumCollisions;
    m_setupSnapshot.m_nMaxNumObjectPairs = m_nMaxNumObjectPairs;
    m_setupSnapshot.m_nSpacialDivisionType = m_nSpacialDivisionType;
    m_setupSnapshot.m_fSpacialDivisionMinSize = m_fSpacialDivisionMinSize;
    m_setupSnapshot.m_nSpacialDivisionMaxMemory = m_nSpacialDivisionMaxMemory;
    CallRestingCallbacksDue();
}

void Physics::DropChangedParts()
{
    const SetupSnapshot& last = m_setupSnapshot;
    if (m_pSolver && (m_nSlowSolverMaxNumObjects != last.m_nSlowSolverMaxNumObjects ||
                      m_nSlowSolverMaxNumCollisions != last.m_nSlowSolverMaxNumCollisions))
    {
        DestroyAndFree(m_pSolver);
        m_pSolver = nullptr;
    }
    if (m_pSpaceDivision && (m_nSpacialDivisionType != last.m_nSpacialDivisionType ||
                             BoxDiffers(m_worldDimensions, last.m_worldDimensions) ||
                             m_fSpacialDivisionMinSize != last.m_fSpacialDivisionMinSize ||
                             m_nSpacialDivisionMaxMemory != last.m_nSpacialDivisionMaxMemory))
        DropSpaceDivision();
    // The pair limit alone rebuilds nothing: it takes effect with the manager's next build.
    if (m_pCollisionGroupMgr && m_nMaxNumCollisions != last.m_nMaxNumCollisions)
        DropGroupManager();
    if (m_movingListPool.GetBlockSize() != 0 && m_nMaxNumMovingObjects != last.m_nMaxNumMovingObjects)
        DropMovingListPool();
}

void Physics::BuildSolver()
{
    m_pGlobals->m_nSlowSolverMaxNumCollisions = m_nSlowSolverMaxNumCollisions;
    m_pGlobals->m_nSlowSolverMaxNumObjects = m_nSlowSolverMaxNumObjects;
    m_pSolver = ConstructNew<PhysicsSolver>();
    if (m_pSolver)
        m_pSolver->Initialise(m_nSlowSolverMaxNumCollisions, m_nSlowSolverMaxNumObjects);
}

// A type outside 0 to 4, a refused block, or a box that gives the compressed octree no cube leaves the world
// without an index: nothing is filed and nothing found until a later set-up builds one and files every body.
void Physics::BuildSpaceDivision()
{
    m_nFlags &= ~(PHYSICS_FLAG_GRID_Y | PHYSICS_FLAG_GRID_Z);
    m_pSpaceDivision = CreateSpaceDivision(m_nSpacialDivisionType, m_worldDimensions, m_fSpacialDivisionMinSize,
                                           m_nSpacialDivisionMaxMemory);
    if (!m_pSpaceDivision)
        return;
    const SpacialDivisionType type = m_nSpacialDivisionType;
    m_nSpaceDivisionTypeBuilt = type;
    if (type == SPACIAL_DIVISION_TYPE_GRID_XY || type == SPACIAL_DIVISION_TYPE_GRID_YZ)
        m_nFlags |= PHYSICS_FLAG_GRID_Y;
    if (type == SPACIAL_DIVISION_TYPE_GRID_XZ || type == SPACIAL_DIVISION_TYPE_GRID_YZ)
        m_nFlags |= PHYSICS_FLAG_GRID_Z;
    for (DynamicObjectNode* pNode = m_dynamicObjectList.m_pHead; pNode; pNode = pNode->m_pNext)
        FileBody(*pNode->m_pObject);
}

void Physics::DropSpaceDivision()
{
    if (!m_pSpaceDivision)
        return;
    for (DynamicObjectNode* pNode = m_dynamicObjectList.m_pHead; pNode; pNode = pNode->m_pNext)
        UnfileBody(*pNode->m_pObject);
    DestroySpaceDivision(m_pSpaceDivision);
    m_pSpaceDivision = nullptr;
    m_nSpaceDivisionTypeBuilt = -1;
}

// Every moving body keeps DYNAMIC_OBJECT_FLAG_IN_MOVING_LIST for the rebuild, but no longer a node of the old
// block: the rebuild reads the flag alone.
void Physics::DropMovingListPool()
{
    for (MovingListNode* pNode = m_movingList.m_pHead; pNode; pNode = pNode->m_pNext)
        pNode->m_data->m_pMovingListNode = nullptr;
    m_movingList.m_pHead = nullptr;
    m_movingList.m_pTail = nullptr;
    m_movingListPool.Finalise();
}

// Moving bodies take nodes in body-list order while they last; those left over, and every body that was resting,
// are at rest afterwards, each called back once the set-up has ended.
void Physics::BuildMovingListPool()
{
    m_pGlobals->m_nMaxNumMovingObjects = m_nMaxNumMovingObjects;
    m_movingListPool.Initialise(m_nMaxNumMovingObjects);
    for (DynamicObjectNode* pNode = m_dynamicObjectList.m_pHead; pNode; pNode = pNode->m_pNext)
    {
        DynamicObject& body = *pNode->m_pObject;
        if (body.m_nFlags & DynamicObject::DYNAMIC_OBJECT_FLAG_IN_MOVING_LIST)
        {
            MovingListNode* pMovingNode = m_movingListPool.Alloc();
            if (pMovingNode)
            {
                pMovingNode->m_data = &body;
                QueuePushBack(m_movingList, pMovingNode);
                body.m_pMovingListNode = pMovingNode;
                body.m_nFlags &= ~k_nRestFlags;
                continue;
            }
            PutBodyAtRest(body);        // a moving body for which no node is left
        }
        else
        {
            body.m_nFlags |= k_nRestFlags;
        }
        pNode->m_bRestingCallbackDue = 1;
        m_bRestingCallbacksDue = 1;
    }
}

void Physics::BuildGroupManager()
{
    m_pGlobals->m_nMaxNumCollisions = m_nMaxNumCollisions;
    m_pGlobals->m_nMaxNumObjectPairs = m_nMaxNumObjectPairs;
    m_pCollisionGroupMgr = ConstructNew<CollisionGroupMgr>();
    if (!m_pCollisionGroupMgr)
        return;
    m_pCollisionGroupMgr->Initialise(m_pGlobals, m_nMaxNumCollisions);
    // The step cannot resolve groups without its scratch: a manager without it is left out too.
    if (!BuildStepScratch())
        DropGroupManager();
}

// Destroying the manager gives back every pair and contact, each pair's bodies told; the step's scratch goes with it.
void Physics::DropGroupManager()
{
    DropStepScratch();
    DestroyAndFree(m_pCollisionGroupMgr);
    m_pCollisionGroupMgr = nullptr;
}

// The world is still busy here: the callbacks cannot change the body list under the walk.
void Physics::CallRestingCallbacksDue()
{
    if (!m_bRestingCallbacksDue)
        return;
    m_bRestingCallbacksDue = 0;
    for (DynamicObjectNode* pNode = m_dynamicObjectList.m_pHead; pNode; pNode = pNode->m_pNext)
    {
        if (!pNode->m_bRestingCallbackDue)
            continue;
        pNode->m_bRestingCallbackDue = 0;
        CallRestingCallback(*pNode->m_pObject);
    }
}

bool Physics::CheckThatParametersAreUpdated() const
{
    // The globals hold the limits the solver was built with.
    return m_pSolver && m_pGlobals && m_movingListPool.GetBlockSize() != 0 &&
           m_pGlobals->m_nMaxNumCollisions == m_nMaxNumCollisions &&
           m_pGlobals->m_nMaxNumMovingObjects == m_nMaxNumMovingObjects &&
           m_pGlobals->m_nSlowSolverMaxNumCollisions == m_nSlowSolverMaxNumCollisions &&
           m_pGlobals->m_nSlowSolverMaxNumObjects == m_nSlowSolverMaxNumObjects &&
           m_movingListPool.GetBlockSize() == m_nMaxNumMovingObjects;
}
} // namespace KQ
