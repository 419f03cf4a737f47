// PhysicsSolverConstraintMgr.cpp
#include "kq/dynamics/PhysicsSolverConstraintMgr.h"
#include "dynamics/SolverBlock.h"
#include <string.h>

namespace KQ
{
PhysicsSolver::ConstraintMgr::ConstraintMgr()
    : m_blockHead(nullptr), m_blockTail(nullptr), m_constraints(nullptr), m_bodies(nullptr), m_nConstraintCount(0),
      m_nMaxConstraints(0), m_nObjectCount(0), m_nMaxObjects(0), m_pArena(nullptr), m_walk(nullptr), m_pBlock(nullptr)
{
}

PhysicsSolver::ConstraintMgr::~ConstraintMgr()
{
    Finalise();
}

void PhysicsSolver::ConstraintMgr::PlaceArrays(SolverBlock& layout, int maxConstraints, int maxObjects)
{
    m_blockHead = layout.Place<BodyBlock*>(maxObjects);
    m_blockTail = layout.Place<BodyBlock*>(maxObjects);
    m_constraints = layout.Place<Constraint>(maxConstraints);
    m_bodies = layout.Place<BodyRecord>(maxObjects);
    m_walk = layout.Place<WalkFrame>(maxObjects);
}

bool PhysicsSolver::ConstraintMgr::Initialise(int maxConstraints, int maxObjects, FloatArena* pArena)
{
    Finalise();
    m_pBlock = SolverBlock::Carve([&](SolverBlock& layout) { PlaceArrays(layout, maxConstraints, maxObjects); });
    if (!m_pBlock)
        return false;
    m_nMaxConstraints = maxConstraints;
    m_nMaxObjects = maxObjects;
    m_pArena = pArena;
    return true;
}

void PhysicsSolver::ConstraintMgr::Finalise()
{
    Clear();
    SolverBlock::Release(m_pBlock, [this](SolverBlock& none) { PlaceArrays(none, 0, 0); });
    m_nMaxConstraints = 0;
    m_nMaxObjects = 0;
    m_pArena = nullptr;
}

void PhysicsSolver::ConstraintMgr::Clear()
{
    m_nConstraintCount = 0;
    m_nObjectCount = 0;
}

// Each row holds 6 coefficients for body A and 6 for body B.
uint64_t PhysicsSolver::ConstraintMgr::GetArenaFloats(int maxRows)
{
    return maxRows < 0 ? 0 : 12 * static_cast<uint64_t>(maxRows);
}

bool PhysicsSolver::ConstraintMgr::AddObject()
{
    if (m_nObjectCount >= m_nMaxObjects)
        return false;
    const int body = m_nObjectCount++;
    m_bodies[body] = BodyRecord{ nullptr, nullptr, nullptr, body };
    m_blockHead[body] = nullptr;
    m_blockTail[body] = nullptr;
    return true;
}

void PhysicsSolver::ConstraintMgr::LinkBlock(BodyBlock& block)
{
    if (m_blockTail[block.m_nBody])
        m_blockTail[block.m_nBody]->m_pNext = &block;
    else
        m_blockHead[block.m_nBody] = &block;
    m_blockTail[block.m_nBody] = &block;
}

// Both blocks are taken before either is linked, so that a refusal leaves the body lists as they were. The tree
// walk reads both bodies of a candidate, and a tree edge's rows must fit one block of the articulation matrix: any
// other candidate stays dense.
int PhysicsSolver::ConstraintMgr::AddConstraint(int nRows, int objectA, int objectB, unsigned flags)
{
    if (m_nConstraintCount >= m_nMaxConstraints || nRows < 1 || objectA < 0 || objectA >= m_nObjectCount ||
        objectB < -1 || objectB >= m_nObjectCount || objectB == objectA)
        return -1;
    flags &= SOLVER_FLAG_BILATERAL | SOLVER_FLAG_TREE_CANDIDATE;
    if (objectB < 0 || nRows > k_nMaxTreeEdgeRows)
        flags &= ~static_cast<unsigned>(SOLVER_FLAG_TREE_CANDIDATE);
    const size_t floats = 6 * static_cast<size_t>(nRows);
    float* pDataA = m_pArena->Take(floats);
    float* pDataB = objectB >= 0 ? m_pArena->Take(floats) : nullptr;
    if (!pDataA || (objectB >= 0 && !pDataB))
        return -1;
    const int index = m_nConstraintCount++;
    Constraint& c = m_constraints[index];
    c.m_nFlags = flags;
    c.m_nFirstRow = -1;
    c.m_nRows = nRows;
    c.m_nTreeNode = -1;
    c.m_blockA = BodyBlock{ nRows, 6, pDataA, nullptr, objectA, index };
    c.m_blockB = BodyBlock{ objectB >= 0 ? nRows : 0, 6, pDataB, nullptr, objectB, index };
    c.m_pNextSibling = nullptr;
    c.m_pFirstChild = nullptr;
    c.m_pParent = nullptr;
    memset(pDataA, 0, floats * sizeof(float));
    LinkBlock(c.m_blockA);
    if (pDataB)
    {
        memset(pDataB, 0, floats * sizeof(float));
        LinkBlock(c.m_blockB);
    }
    return index;
}

// A tree candidate not yet visited starts a tree when neither body hangs in one already; a walk outward from both
// bodies then takes every candidate it reaches, so one tree per connected set of candidates.
void PhysicsSolver::ConstraintMgr::BuildTrees()
{
    for (int i = 0; i < m_nConstraintCount; ++i)
    {
        Constraint& c = m_constraints[i];
        if (!(c.m_nFlags & SOLVER_FLAG_TREE_CANDIDATE) || (c.m_nFlags & SOLVER_FLAG_VISITED))
            continue;
        c.m_nFlags |= SOLVER_FLAG_VISITED;
        BodyRecord& bodyA = m_bodies[c.m_blockA.m_nBody];
        BodyRecord& bodyB = m_bodies[c.m_blockB.m_nBody];
        if (bodyA.m_pOwner || bodyB.m_pOwner)
            continue;                               // a body already hangs in a tree: the joint stays dense
        c.m_nFlags |= SOLVER_FLAG_TREE_EDGE;
        bodyA.m_pOwner = &c;
        bodyB.m_pOwner = &c;
        BuildTree(bodyA, c);
        BuildTree(bodyB, c);
    }
}

void PhysicsSolver::ConstraintMgr::LinkBody(BodyRecord& body, Constraint& parent, int& depth)
{
    body.m_pNextSibling = parent.m_pFirstChild;
    parent.m_pFirstChild = &body;
    m_walk[depth++] = WalkFrame{ &body, m_blockHead[body.m_nBody] };
}

// Depth first through the bodies' block lists, in list order. The walk keeps its own stack (a body is entered once,
// after it has an owner), so a chain as long as the body limit cannot exhaust the thread's stack. A candidate is
// visited once, so that the links of one that closes a loop keep the null values AddConstraint gave them.
void PhysicsSolver::ConstraintMgr::BuildTree(BodyRecord& root, Constraint& parent)
{
    int depth = 0;
    LinkBody(root, parent, depth);
    while (depth > 0)
    {
        WalkFrame& frame = m_walk[depth - 1];
        BodyBlock* pBlock = frame.m_pNextBlock;
        if (!pBlock)
        {
            --depth;
            continue;
        }
        frame.m_pNextBlock = pBlock->m_pNext;
        Constraint& c = m_constraints[pBlock->m_nConstraint];
        if (!(c.m_nFlags & SOLVER_FLAG_TREE_CANDIDATE) || (c.m_nFlags & SOLVER_FLAG_VISITED))
            continue;
        c.m_nFlags |= SOLVER_FLAG_VISITED;
        BodyRecord& body = *frame.m_pBody;
        const int other = c.m_blockA.m_nBody == body.m_nBody ? c.m_blockB.m_nBody : c.m_blockA.m_nBody;
        BodyRecord& otherBody = m_bodies[other];
        if (otherBody.m_pOwner)
            continue;                               // the joint closes a loop: it stays dense
        c.m_nFlags |= SOLVER_FLAG_TREE_EDGE;
        c.m_pParent = &body;
        c.m_pNextSibling = body.m_pFirstChild;
        body.m_pFirstChild = &c;
        otherBody.m_pOwner = &c;
        LinkBody(otherBody, c, depth);
    }
}
} // namespace KQ
