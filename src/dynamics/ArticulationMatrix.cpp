// ArticulationMatrix.cpp
#include "kq/dynamics/PhysicsSolverArticulationMatrix.h"
#include "kq/dynamics/PhysicsSolverConstraintMgr.h"
#include "kq/dynamics/PhysicsSolverJacobian.h"
#include "dynamics/SolverBlock.h"
#include <math.h>
#include <string.h>

namespace KQ
{
// Solves a group's bodies and tree-edge constraints as one sparse symmetric system, stored as a
// forest in which body nodes alternate with edge nodes. The arrays sized by Initialise share one
// block, while the small matrices and vectors inside the nodes come from the caller's arena, which
// Clear empties. For each group BuildNodes makes the nodes, ScaleByInvMass scales the edges'
// blocks, and OrderAndFactorise factorises and solves for m_x, in that order. After that,
// ComputeRowResponse and ApplyImpulses reuse the factor with new right-hand sides. Every solve
// works in the nodes' own m_v, so each one overwrites the vectors of the last.
PhysicsSolver::ArticulationMatrix::ArticulationMatrix()
    : m_rhs(nullptr), m_x(nullptr), m_result(nullptr), m_nEdgeRows(0), m_nObjects(0), m_nCount(0), m_nCapacity(0),
      m_nNodeCount(0), m_nodes(nullptr), m_order(nullptr), m_reverseOrder(nullptr), m_scratchVector(),
      m_scratchMatrix(), m_edgeBlocks(nullptr), m_nEdgeCount(0), m_nMaxEdges(0), m_pArena(nullptr),
      m_impulseScratch(nullptr), m_walk(nullptr), m_walkChild(nullptr), m_pBlock(nullptr)
{
}

PhysicsSolver::ArticulationMatrix::~ArticulationMatrix()
{
    Finalise();
}

// A forest over B bodies has fewer than B edges, and a group has at most R tree-edge rows: B + R nodes.
void PhysicsSolver::ArticulationMatrix::PlaceArrays(SolverBlock& layout, int maxRows, int maxObjects)
{
    // The sum is widened to 64 bits so that it cannot overflow before Initialise compares it with
    // INT_MAX. With 10 rows and 4 bodies, each vector gets 10 + 24 = 34 floats, and there is room
    // for 14 nodes and 20 edge blocks, two for each edge.
    const int64_t length = maxRows + 6 * static_cast<int64_t>(maxObjects);
    const int64_t nodes = static_cast<int64_t>(maxRows) + maxObjects;
    m_rhs = layout.Place<float>(length);
    m_x = layout.Place<float>(length);
    m_result = layout.Place<float>(length);
    m_impulseScratch = layout.Place<float>(length);
    m_nodes = layout.Place<Node>(nodes);
    m_order = layout.Place<Node*>(nodes);
    m_reverseOrder = layout.Place<Node*>(nodes);
    m_walk = layout.Place<Node*>(nodes);
    m_walkChild = layout.Place<Node*>(nodes);
    m_edgeBlocks = layout.Place<EdgeBlock>(2 * static_cast<int64_t>(maxRows));
}

// Any earlier storage is released first, so on failure the object is left empty, with zero
// capacity and no arena. The arena is kept by pointer and must outlive its use here, since Clear
// and Finalise write to it.
bool PhysicsSolver::ArticulationMatrix::Initialise(int maxRows, int maxObjects, FloatArena* pArena)
{
    Finalise();
    const int64_t length = maxRows + 6 * static_cast<int64_t>(maxObjects);
    if (length > INT_MAX)
        return false;
    m_pBlock = SolverBlock::Carve([&](SolverBlock& layout) { PlaceArrays(layout, maxRows, maxObjects); });
    if (!m_pBlock)
        return false;
    m_nCapacity = static_cast<int>(length);
    m_nMaxEdges = maxRows;
    m_pArena = pArena;
    return true;
}

void PhysicsSolver::ArticulationMatrix::Finalise()
{
    // Clear has to come first: it walks m_nodes and m_edgeBlocks, which lie in the block released
    // next, and it needs m_pArena to reset the arena's use.
    Clear();
    SolverBlock::Release(m_pBlock, [this](SolverBlock& none) { PlaceArrays(none, 0, 0); });
    m_nCapacity = 0;
    m_nMaxEdges = 0;
    m_pArena = nullptr;
}

// Ends the use of the current group but keeps the arrays for the next one. The loops run on the
// counts, so before the first BuildNodes they touch nothing.
void PhysicsSolver::ArticulationMatrix::Clear()
{
    for (int i = 0; i < m_nNodeCount; ++i)
    {
        Node& node = m_nodes[i];
        node.m_D.Forget();
        node.m_Dinv.Forget();
        node.m_J.Forget();
        node.m_v.Forget();
    }
    for (int i = 0; i < 2 * m_nEdgeCount; ++i)
        m_edgeBlocks[i].m_block.Forget();
    m_scratchVector.Forget();
    m_scratchMatrix.Forget();
    m_nEdgeRows = 0;
    // BuildNodes reads the body count from here, so it must be set again after a Clear and before
    // the nodes are built.
    m_nObjects = 0;
    m_nCount = 0;
    m_nNodeCount = 0;
    m_nEdgeCount = 0;
    if (m_pArena)
        m_pArena->m_nUsed = 0;
}

// Per body: D, Dinv (36 each), v (6) and its coupling to a parent edge of at most 6 rows (36). Per edge row, with
// c <= 6 rows per edge so that c * c <= 6 c: D and Dinv (6 each), v (1), the coupling to its parent body (6) and
// the two copied body blocks (12). Then the scratch vector and matrix.
uint64_t PhysicsSolver::ArticulationMatrix::GetArenaFloats(int maxRows, int maxObjects)
{
    // A negative count is taken as zero, since converting it to unsigned would give a huge size.
    const uint64_t rows = maxRows < 0 ? 0 : static_cast<uint64_t>(maxRows);
    const uint64_t bodies = maxObjects < 0 ? 0 : static_cast<uint64_t>(maxObjects);
    // Two bodies and three rows need 228 + 93 + 42 = 363 floats. A single 3-row edge uses 9 + 9 +
    // 3 + 18 + 36 = 75 of its 93.
    return 114 * bodies + 31 * rows + 6 + 36;
}

// Nodes and edges are counted before their blocks are reserved, so that Clear forgets every block taken even when
// the arena refuses one.
bool PhysicsSolver::ArticulationMatrix::BuildNodes(ConstraintMgr* pConstraintMgr)
{
    FloatArena& arena = *m_pArena;
    m_nEdgeCount = 0;
    m_nEdgeRows = 0;
    m_nNodeCount = m_nObjects;
    for (int b = 0; b < m_nObjects; ++b)
    {
        Node& node = m_nodes[b];
        node.m_nKind = NODE_BODY;
        node.m_nIndex = b;
        if (!node.m_D.Reserve(6, 6, arena) || !node.m_Dinv.Reserve(6, 6, arena) || !node.m_v.Reserve(6, arena))
            return false;
    }
    ConstraintMgr::Constraint* constraints = pConstraintMgr->m_constraints;
    for (int c = 0; c < pConstraintMgr->m_nConstraintCount; ++c)
    {
        ConstraintMgr::Constraint& constraint = constraints[c];
        if (!(constraint.m_nFlags & SOLVER_FLAG_TREE_EDGE))
            continue;
        const int rows = constraint.m_nRows;
        // The first row counts edge rows only, while the node index continues after the bodies.
        // With 3 bodies and edges of 3 and 1 rows, the edges get first rows 0 and 3 and nodes 3
        // and 4, and m_nCount becomes 4 + 18 = 22.
        constraint.m_nFirstRow = m_nEdgeRows;
        constraint.m_nTreeNode = m_nObjects + m_nEdgeCount;
        m_nEdgeRows += rows;
        Node& node = m_nodes[m_nNodeCount++];
        node.m_nKind = NODE_TREE_EDGE;
        node.m_nIndex = constraint.m_nTreeNode;
        if (!node.m_D.Reserve(rows, rows, arena) || !node.m_Dinv.Reserve(rows, rows, arena) ||
            !node.m_v.Reserve(rows, arena))
            return false;
        const ConstraintMgr::BodyBlock* sources[2] = { &constraint.m_blockA, &constraint.m_blockB };
        const int edge = m_nEdgeCount++;
        for (int side = 0; side < 2; ++side)
        {
            EdgeBlock& block = m_edgeBlocks[2 * edge + side];
            block.m_nBody = sources[side]->m_nBody;
            if (!block.m_block.Reserve(rows, 6, arena))
                return false;
            // The blocks are copied because ScaleByInvMass changes them in place, and the
            // constraint manager's own blocks must keep their values.
            memcpy(block.m_block.m_pData, sources[side]->m_pData, 6 * static_cast<size_t>(rows) * sizeof(float));
        }
    }
    m_nCount = m_nEdgeRows + 6 * m_nObjects;
    // This wipes the right-hand side, so m_rhs has to be filled after BuildNodes and before
    // OrderAndFactorise solves with it.
    memset(m_rhs, 0, static_cast<size_t>(m_nCount) * sizeof(float));
    memset(m_x, 0, static_cast<size_t>(m_nCount) * sizeof(float));
    memset(m_result, 0, static_cast<size_t>(m_nCount) * sizeof(float));
    // The links of the constraint manager's forest, as node pointers.
    for (int b = 0; b < m_nObjects; ++b)
    {
        const ConstraintMgr::BodyRecord& record = pConstraintMgr->m_bodies[b];
        Node& node = m_nodes[b];
        // A body's parent and children are edges, but its siblings are bodies, as they hang from
        // the same edge; for an edge it is the other way round. These links use m_nTreeNode, so
        // they can be made only once the loop above has numbered every tree edge.
        node.m_pParent = record.m_pOwner ? &m_nodes[record.m_pOwner->m_nTreeNode] : nullptr;
        node.m_pFirstChild = record.m_pFirstChild ? &m_nodes[record.m_pFirstChild->m_nTreeNode] : nullptr;
        node.m_pNextSibling = record.m_pNextSibling ? &m_nodes[record.m_pNextSibling->m_nBody] : nullptr;
    }
    for (int c = 0; c < pConstraintMgr->m_nConstraintCount; ++c)
    {
        const ConstraintMgr::Constraint& constraint = constraints[c];
        if (!(constraint.m_nFlags & SOLVER_FLAG_TREE_EDGE))
            continue;
        Node& node = m_nodes[constraint.m_nTreeNode];
        node.m_pParent = constraint.m_pParent ? &m_nodes[constraint.m_pParent->m_nBody] : nullptr;
        node.m_pFirstChild = constraint.m_pFirstChild ? &m_nodes[constraint.m_pFirstChild->m_nBody] : nullptr;
        node.m_pNextSibling = constraint.m_pNextSibling ? &m_nodes[constraint.m_pNextSibling->m_nTreeNode] : nullptr;
    }
    return true;
}

// Factorise starts each body's diagonal as the identity, so a body's mass enters the factor only
// through this scaling. It must therefore run once after BuildNodes and before OrderAndFactorise;
// a second run would scale the blocks twice.
void PhysicsSolver::ArticulationMatrix::ScaleByInvMass(const InvMass* records, int)
{
    for (int i = 0; i < 2 * m_nEdgeCount; ++i)
    {
        Matrix& block = m_edgeBlocks[i].m_block;
        for (int r = 0; r < block.m_nRows; ++r)
            records[m_edgeBlocks[i].m_nBody].ScaleRow(&block.At(r, 0));
    }
}

// Post-order: every child's subtree in child-list order, then the node. Iterative, with one frame per level.
void PhysicsSolver::ArticulationMatrix::OrderSubtree(Node* pRoot, int& appended)
{
    int depth = 0;
    m_walk[depth] = pRoot;
    m_walkChild[depth++] = pRoot->m_pFirstChild;
    while (depth > 0)
    {
        Node* pChild = m_walkChild[depth - 1];
        if (pChild)
        {
            // The frame moves on to the next sibling before descending, so that it resumes there
            // when the child's subtree is done.
            m_walkChild[depth - 1] = pChild->m_pNextSibling;
            m_walk[depth] = pChild;
            m_walkChild[depth++] = pChild->m_pFirstChild;
            continue;
        }
        Node* pNode = m_walk[--depth];
        m_order[appended] = pNode;
        // Filled from the back, this order puts parents before children. For root body 0 with edge
        // 3 below it and body 1 below that, m_order is 1, 3, 0 and m_reverseOrder is 0, 3, 1.
        m_reverseOrder[m_nNodeCount - 1 - appended] = pNode;
        ++appended;
    }
}

// On failure m_x keeps the zeros BuildNodes gave it, because the solve comes only after a complete
// factorisation.
bool PhysicsSolver::ArticulationMatrix::OrderAndFactorise()
{
    if (!m_scratchVector.Reserve(6, *m_pArena) || !m_scratchMatrix.Reserve(6, 6, *m_pArena))
        return false;
    int appended = 0;
    for (int i = 0; i < m_nNodeCount; ++i)
    {
        // Walks start at roots only, so each tree is ordered once; a body without edges is a root
        // by itself. The running count appends the trees one after another.
        if (!m_nodes[i].m_pParent)
            OrderSubtree(&m_nodes[i], appended);
    }
    if (!Factorise())
        return false;
    Solve(m_rhs, m_x);
    return true;
}

const PhysicsSolver::ArticulationMatrix::EdgeBlock&
PhysicsSolver::ArticulationMatrix::BlockFor(const Node& edge, int body) const
{
    // Edge nodes are numbered after the bodies: with 3 bodies, node 4 is edge 1 and owns blocks 2
    // and 3. The body must be one of the edge's two, as anything else yields the second block.
    const EdgeBlock* pBlocks = m_edgeBlocks + 2 * (edge.m_nIndex - m_nObjects);
    return pBlocks[0].m_nBody == body ? pBlocks[0] : pBlocks[1];
}

// Block LDL^T from the leaves: each node's children are eliminated into it before it is inverted and eliminated
// into its parent. A tree edge whose rows are dependent has a singular Schur complement: its inverse is not finite,
// and the group is refused rather than solved with it.
bool PhysicsSolver::ArticulationMatrix::Factorise()
{
    for (int i = 0; i < m_nNodeCount; ++i)
    {
        Node& node = m_nodes[i];
        if (node.m_nKind == NODE_BODY)
            node.m_D.SetIdentity();
        else
            node.m_D.SetZero();
        if (!node.m_pParent)
            continue;
        // The coupling has the node's own size as rows and the parent's as columns: rows by 6 for
        // an edge under a body, 6 by rows for a body under an edge. Both come from the edge's
        // blocks.
        const bool taken = node.m_nKind == NODE_TREE_EDGE
                               ? GetNegatedBlock(node.m_J, node, node.m_pParent->m_nIndex)
                               : GetNegatedBlockTransposed(node.m_J, *node.m_pParent, node.m_nIndex);
        if (!taken)
            return false;
    }
    for (int k = 0; k < m_nNodeCount; ++k)
    {
        Node& node = *m_order[k];
        // A child's m_J already holds Dinv times its coupling, so the product with the child's m_D
        // amounts to J^T Dinv J of the original coupling. That is why m_D must survive the
        // inversion. For a one-row edge over a leaf body with a coupling whose only nonzero entry
        // is -2, D becomes 0 - 4 = -4 and Dinv -0.25.
        for (const Node* pChild = node.m_pFirstChild; pChild; pChild = pChild->m_pNextSibling)
            MultiplySubtract(node.m_D, pChild->m_D, pChild->m_J);
        if (!InvertDiagonal(node))
            return false;
        if (node.m_pParent)
            MultiplyInPlace(node.m_J, node.m_Dinv);
    }
    return true;
}

// The identity stays the identity; 3 by 3 (a socket's block) by cofactors; any other size column by column
// through an LDL^T factor in the scratch matrix, without pivoting: bodies' blocks are positive definite and
// edges' Schur complements negative definite while the edges' rows are independent.
bool PhysicsSolver::ArticulationMatrix::InvertDiagonal(Node& node)
{
    Matrix& D = node.m_D;
    Matrix& Dinv = node.m_Dinv;
    const int n = D.m_nRows;
    if (D.m_bIdentity)
    {
        Dinv.SetIdentity();
        return true;
    }
    Dinv.SetZero();
    if (n == 3)
    {
        const Mat33 m(Vec3(D.At(0, 0), D.At(0, 1), D.At(0, 2)), Vec3(D.At(1, 0), D.At(1, 1), D.At(1, 2)),
                      Vec3(D.At(2, 0), D.At(2, 1), D.At(2, 2)));
        const Mat33 inverse = m.GetInverse();
        for (int r = 0; r < 3; ++r)
        {
            for (int c = 0; c < 3; ++c)
                Dinv.At(r, c) = inverse[r][c];
        }
    }
    else
    {
        // The factor overwrites its input, so it is made in a copy. The scratch matrix and the two
        // local arrays limit n to 6.
        float* pFactor = m_scratchMatrix.m_pData;
        memcpy(pFactor, D.m_pData, static_cast<size_t>(n * n) * sizeof(float));
        LDLTDecomposition(n, n, pFactor);
        float unit[6];
        float column[6];
        for (int c = 0; c < n; ++c)
        {
            for (int r = 0; r < n; ++r)
                unit[r] = r == c ? 1.0f : 0.0f;
            // Solving for unit vector c gives column c of the inverse.
            LDLTSolve(n, n, pFactor, unit, column);
            for (int r = 0; r < n; ++r)
                Dinv.At(r, c) = column[r];
        }
    }
    for (int i = 0; i < n * n; ++i)
    {
        if (!isfinite(Dinv.m_pData[i]))
            return false;
    }
    return true;
}

// Node vectors follow the node index order, which is also the order of the vectors' segments: 6 per body, then
// each tree edge's rows.
void PhysicsSolver::ArticulationMatrix::LoadVectors(const float* src)
{
    for (int i = 0; i < m_nNodeCount; ++i)
    {
        Vector& v = m_nodes[i].m_v;
        v.m_bZero = true;
        for (int k = 0; k < v.m_nSize; ++k)
        {
            v.m_pData[k] = src[k];
            // The flag stays set only if the whole segment is zero, which lets SolveTree skip the
            // diagonal product.
            if (src[k] != 0.0f)
                v.m_bZero = false;
        }
        src += v.m_nSize;
    }
}

void PhysicsSolver::ArticulationMatrix::StoreVectors(float* dst) const
{
    for (int i = 0; i < m_nNodeCount; ++i)
    {
        const Vector& v = m_nodes[i].m_v;
        // A vector flagged zero may still hold old numbers, since ComputeRowResponse sets only the
        // flag, so its data must not be copied.
        if (v.m_bZero)
            memset(dst, 0, static_cast<size_t>(v.m_nSize) * sizeof(float));
        else
            memcpy(dst, v.m_pData, static_cast<size_t>(v.m_nSize) * sizeof(float));
        dst += v.m_nSize;
    }
}

// The source is read completely before anything is written, so src and dst may be the same array.
// The factor must already exist.
void PhysicsSolver::ArticulationMatrix::Solve(const float* src, float* dst)
{
    LoadVectors(src);
    SolveTree();
    StoreVectors(dst);
}

// Forward substitution from the leaves, the diagonal, then backward substitution from the roots.
void PhysicsSolver::ArticulationMatrix::SolveTree()
{
    for (int k = 0; k < m_nNodeCount; ++k)
    {
        Node& node = *m_order[k];
        for (const Node* pChild = node.m_pFirstChild; pChild; pChild = pChild->m_pNextSibling)
            SubtractTransposedMatVec(node.m_v, pChild->m_J, pChild->m_v);
    }
    for (int k = 0; k < m_nNodeCount; ++k)
    {
        Node& node = *m_reverseOrder[k];
        if (!node.m_Dinv.m_bIdentity && !node.m_v.m_bZero)
        {
            // The product goes through the scratch vector because each result entry needs all the
            // old entries of m_v.
            MatVec(m_scratchVector, node.m_Dinv, node.m_v);
            memcpy(node.m_v.m_pData, m_scratchVector.m_pData, static_cast<size_t>(node.m_v.m_nSize) * sizeof(float));
        }
        // The parent's value is final by now. This step must follow the diagonal one: m_J already
        // includes Dinv, so subtracting earlier would apply Dinv twice.
        if (node.m_pParent)
            SubtractMatVec(node.m_v, node.m_J, node.m_pParent->m_v);
    }
}

// Solves with one Jacobian row as the bodies' right-hand side and zero for the tree edges, writing
// m_nCount floats to out. m_x and m_result are left alone.
void PhysicsSolver::ArticulationMatrix::ComputeRowResponse(float* out, float*, const Jacobian* pJacobian, int row)
{
    for (int i = 0; i < m_nNodeCount; ++i)
        m_nodes[i].m_v.m_bZero = true;
    for (const Jacobian::Entry* pEntry = pJacobian->m_rowHead[row]; pEntry; pEntry = pEntry->m_pNextInRow)
    {
        Vector& v = m_nodes[pEntry->m_nBody].m_v;
        for (int k = 0; k < 3; ++k)
        {
            // Entries are assigned, not added, so a row is taken to have at most one entry per
            // body. All six numbers are written, which replaces any old data before the zero flag
            // is dropped.
            v.m_pData[k] = pEntry->m_linear[k];
            v.m_pData[3 + k] = pEntry->m_angular[k];
        }
        v.m_bZero = false;
    }
    SolveTree();
    StoreVectors(out);
}

// Uses the solution that OrderAndFactorise left in m_x, so it is meaningful only after that has
// succeeded.
float PhysicsSolver::ArticulationMatrix::RowContribution(const Jacobian* pJacobian, int row) const
{
    return pJacobian->RowDot(row, m_x);
}

// Solves for m_rhs plus the transposed Jacobian times f and puts the answer in m_result. The sum
// is built in the scratch array so that m_rhs stays unchanged and repeated calls do not
// accumulate.
void PhysicsSolver::ArticulationMatrix::ApplyImpulses(const Jacobian* pJacobian, const float* f)
{
    float* scratch = m_impulseScratch;
    memset(scratch, 0, static_cast<size_t>(m_nCount) * sizeof(float));
    for (int i = 0; i < pJacobian->m_nRowCount; ++i)
    {
        for (const Jacobian::Entry* pEntry = pJacobian->m_rowHead[i]; pEntry; pEntry = pEntry->m_pNextInRow)
        {
            float* pBody = scratch + 6 * pEntry->m_nBody;
            for (int k = 0; k < 3; ++k)
            {
                // Several rows may act on one body, so their impulses add up. An entry for body 2
                // with linear part (0, 1, 0) and f = 3 adds 3 to scratch[13].
                pBody[k] += pEntry->m_linear[k] * f[i];
                pBody[3 + k] += pEntry->m_angular[k] * f[i];
            }
        }
    }
    for (int k = 0; k < m_nCount; ++k)
        scratch[k] += m_rhs[k];
    Solve(scratch, m_result);
}
} // namespace KQ
