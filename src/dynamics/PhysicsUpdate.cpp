// PhysicsUpdate.cpp
//
// The world step: the road every step takes, and the choice of path for each collision group of a pass. The world
// is busy for the whole step, so that whatever the host asks for from its callbacks waits for the end processing.
#include "kq/dynamics/Physics.h"
#include "dynamics/HeapSort.h"
#include "kq/dynamics/CollisionGroup.h"
#include "kq/dynamics/CollisionGroupMgr.h"
#include "kq/dynamics/Globals.h"
#include "dynamics/StepTimers.h"

namespace KQ
{
namespace
{
constexpr int k_nSortedCollisionIterations = 4;
constexpr int k_nSortedPropagatedIterations = 3;

// The rooms the step gives a group's layer lists, within the scratch.
int RoomFor(int needed, int scratchRoom)
{
    return needed < scratchRoom ? needed : scratchRoom;
}
} // namespace

void Physics::Update(float dt)
{
    if (IsBusy())
        return;                 // asked for from a callback of a busy world
    if (++m_nFrameCounter == 0)
        OnFrameCounterWrap();
    // A step that is not a positive number within the longest step only counts: an infinite, NaN or vast step
    // would make every moving body's frame NaN for good.
    if (!(dt > 0.0f) || !(dt <= DynamicObject::k_fLongestStep) || !m_pGlobals)
        return;
    const StepPhaseTimer timer(STEP_PHASE_OTHER);
    EnterBusy();
    m_pGlobals->m_nPass = -1;
    RunSetupSimulation();
    if (m_pCollisionGroupMgr)
    {
        m_pGlobals->m_fDt = dt;
        PreUpdateObjects(dt);
        m_pGlobals->m_nPass = 0;
        m_pCollisionGroupMgr->Clear(true);
        RunCollisionPass(dt, 0);
        RunCollisionPass(dt, 1);
        m_pGlobals->m_nPass = -1;
        PostProcessCollisions();
    }
    LeaveBusy();
}

void Physics::OnFrameCounterWrap()
{
}

// The second pass makes the next frames current.
void Physics::RunCollisionPass(float dt, int pass)
{
    m_pGlobals->m_nPass = pass;
    FindCollisions(dt, pass);
    for (CollisionGroupRecord* pRecord = m_pCollisionGroupMgr->m_pActiveGroupList; pRecord; pRecord = pRecord->m_pNext)
        ResolveGroup(dt, pRecord->m_data, pass);
    PostUpdateUnGroupedObjects(dt, pass == 1);
}

// A group that fails on the matrix path, in the solve or by gaining energy, is solved again iteratively in the same
// pass; a world without a solver fails every solve.
void Physics::ResolveGroup(float dt, CollisionGroup& group, int pass)
{
    if (group.IsTooLargeForSlowSolver())
    {
        ++m_solverPathCounts.m_nFast;
    }
    else if (ResolveGroupWithMatrix(dt, group, pass))
    {
        ++m_solverPathCounts.m_nMatrix;
        return;
    }
    else
    {
        ++m_solverPathCounts.m_nFallback;
    }
    group.m_bUseFastSolver = 1;
    ResolveGroupIteratively(dt, group, pass);
}

bool Physics::ResolveGroupWithMatrix(float dt, CollisionGroup& group, int pass)
{
    const StepPhaseTimer timer(STEP_PHASE_MATRIX_PATH);
    BuildMatrix(group);
    CalculateSeparatingSpeeds(dt, group, pass);
    if (!SolveMatrix() || !ApplySeparatingImpulses(group))
        return false;
    if (pass == 0)
    {
        FudgeFriction(group);
        PostUpdateGroupedObjects(dt, false, group);
        return true;
    }
    int bodyCount = 0;
    int contactCount = 0;
    BuildLayerLists(group, bodyCount, contactCount);
    PropagateLayeredImpulsesAfterSolve(group, m_ppLayerBodies, bodyCount, m_ppLayerContacts, contactCount);
    CheckRestConditions(dt, group);
    PostUpdateGroupedObjects(dt, true, group);
    return true;
}

// Rooms of 2 × members + 2 bodies and 2 × contact points + 2 contacts, which the lists never fill.
void Physics::BuildLayerLists(CollisionGroup& group, int& bodyCount, int& contactCount)
{
    CreatePropagationLists(group, m_ppLayerBodies, bodyCount, RoomFor(2 * group.m_nNumObjects + 2, m_nLayerBodyRoom),
                           m_ppLayerContacts, contactCount,
                           RoomFor(2 * group.m_nNumCollisions + 2, m_nLayerContactRoom));
}

void Physics::ResolveGroupIteratively(float dt, CollisionGroup& group, int pass)
{
    const StepPhaseTimer timer(STEP_PHASE_ITERATIVE_PATH);
    if (pass == 0)
    {
        int bodyCount = 0;
        int contactCount = 0;
        BuildLayerLists(group, bodyCount, contactCount);
        PropagateCollisionsUsingPropagationList(m_ppLayerBodies, bodyCount, m_ppLayerContacts, contactCount);
        PropagateLayeredImpulses(group, m_ppLayerBodies, bodyCount, m_ppLayerContacts, contactCount);
        PostUpdateGroupedObjects(dt, false, group);
        return;
    }
    const int count = RoomFor(group.m_nNumCollisions, m_nSortItemRoom);
    InitialiseSortedList(group, m_pSortItems, count);
    HeapSort(m_pSortItems, count);
    ApplySortedCollisionImpulses(m_pSortItems, count, k_nSortedCollisionIterations, m_v3Gravity);
    ApplySortedPropagatedImpulses(m_pSortItems, count, k_nSortedPropagatedIterations, m_v3Gravity);
    CheckRestConditions(dt, group);
    PostUpdateGroupedObjects(dt, true, group);
}
} // namespace KQ
