// PhysicsSolver.cpp
#include "kq/dynamics/PhysicsSolver.h"
#include "kq/dynamics/PhysicsSolverArticulationMatrix.h"
#include "kq/dynamics/PhysicsSolverConstraintMgr.h"
#include "kq/dynamics/PhysicsSolverJacobian.h"
#include "dynamics/SolverBlock.h"
#include "maths/Construct.h"
#include <math.h>
#include <string.h>

namespace KQ
{
namespace
{
template <class T>
void Destroy(T*& pPart)
{
    DestroyAndFree(pPart);
    pPart = nullptr;
}

// The constraint that holds the row, or null when the group has no such constraint or it no such row.
const PhysicsSolver::ConstraintMgr::Constraint* FindRow(const PhysicsSolver::ConstraintMgr& constraints,
                                                        int constraint, int row)
{
    if (constraint < 0 || constraint >= constraints.m_nConstraintCount)
        return nullptr;
    const PhysicsSolver::ConstraintMgr::Constraint& c = constraints.m_constraints[constraint];
    return row >= 0 && row < c.m_nRows ? &c : nullptr;
}

// One row of a body block: 3 linear, then 3 angular coefficients.
void WriteRow(float* pRow, const Vec3& linear, const Vec3& angular)
{
    for (int i = 0; i < 3; ++i)
    {
        pRow[i] = linear[i];
        pRow[3 + i] = angular[i];
    }
}
} // namespace

float* PhysicsSolver::FloatArena::Take(size_t count)
{
    if (!m_pData || count > m_nCapacity - m_nUsed)
        return nullptr;
    float* pFloats = m_pData + m_nUsed;
    m_nUsed += count;
    return pFloats;
}

void PhysicsSolver::InvMass::ScaleRow(float* row) const
{
    row[0] *= m_fSqrtInvMass;
    row[1] *= m_fSqrtInvMass;
    row[2] *= m_fSqrtInvMass;
    const float a0 = row[3];
    const float a1 = row[4];
    const float a2 = row[5];
    row[3] = a0 * m_fL00 + a1 * m_fL10 + a2 * m_fL20;
    row[4] = a1 * m_fL11 + a2 * m_fL21;
    row[5] = a2 * m_fL22;
}

PhysicsSolver::PhysicsSolver()
    : m_nRows(0), m_nMaxRows(0), m_nObjects(0), m_nMaxObjects(0), m_nAllRows(0), m_nPhase(PHASE_UNUSABLE),
      m_a(nullptr), m_da(nullptr), m_b(nullptr), m_f(nullptr), m_df(nullptr), m_rowFlags(nullptr), m_A(nullptr),
      m_L(nullptr), m_factorRow(nullptr), m_nonZero(nullptr), m_invMass(nullptr), m_pJacobian(nullptr),
      m_pArticulationMatrix(nullptr), m_pConstraintMgr(nullptr), m_nUnclampedCount(0), m_unclamped(nullptr),
      m_nClampedCount(0), m_clamped(nullptr), m_rhsScratch(nullptr), m_solScratch(nullptr), m_columnRows(nullptr),
      m_columnCount(nullptr), m_rowStamp(nullptr), m_arena{ 0, 0, nullptr },
      m_pBlock(nullptr)
{
}

PhysicsSolver::~PhysicsSolver()
{
    Finalise();
}

// Every per-row array is R long, the dense matrix and its factor R by R (a group's dense rows are at most R), the
// tree-sized scratch R + 6B: 6 per body and the rows of the tree edges, the length of the articulation matrix's
// vectors. The arena follows.
void PhysicsSolver::PlaceArrays(SolverBlock& layout, int maxRows, int maxObjects, uint64_t arenaFloats)
{
    const int64_t rows = maxRows;
    const int64_t treeLength = rows + 6 * static_cast<int64_t>(maxObjects);
    m_a = layout.Place<float>(rows);
    m_da = layout.Place<float>(rows);
    m_b = layout.Place<float>(rows);
    m_f = layout.Place<float>(rows);
    m_df = layout.Place<float>(rows);
    m_rowFlags = layout.Place<unsigned>(rows);
    m_A = layout.Place<float>(rows * rows);
    m_L = layout.Place<float>(rows * rows);
    m_factorRow = layout.Place<int>(rows);
    m_nonZero = layout.Place<int>(rows);
    m_invMass = layout.Place<InvMass>(maxObjects);
    m_unclamped = layout.Place<int>(rows);
    m_clamped = layout.Place<int>(rows);
    m_rhsScratch = layout.Place<float>(treeLength);
    m_solScratch = layout.Place<float>(treeLength);
    m_columnRows = layout.Place<int>(rows * rows);
    m_columnCount = layout.Place<int>(rows);
    m_rowStamp = layout.Place<int>(rows);
    m_arena.m_pData = arenaFloats > INT64_MAX ? nullptr : layout.Place<float>(static_cast<int64_t>(arenaFloats));
}

void PhysicsSolver::Initialise(int maxRows, int maxObjects)
{
    Finalise();
    if (maxRows < 0 || maxObjects < 0)
        return;
    const uint64_t arenaFloats =
        ConstraintMgr::GetArenaFloats(maxRows) + ArticulationMatrix::GetArenaFloats(maxRows, maxObjects);
    m_pBlock = SolverBlock::Carve(
        [&](SolverBlock& layout) { PlaceArrays(layout, maxRows, maxObjects, arenaFloats); });
    if (!m_pBlock)
        return;
    m_arena.m_nCapacity = static_cast<size_t>(arenaFloats);
    m_arena.m_nUsed = 0;
    // The first allocation refused ends the attempt: nothing more is asked of the memory manager.
    const bool whole = (m_pJacobian = ConstructNew<Jacobian>()) && m_pJacobian->Initialise(maxRows, maxObjects) &&
                       (m_pConstraintMgr = ConstructNew<ConstraintMgr>()) &&
                       m_pConstraintMgr->Initialise(maxRows, maxObjects, &m_arena) &&
                       (m_pArticulationMatrix = ConstructNew<ArticulationMatrix>()) &&
                       m_pArticulationMatrix->Initialise(maxRows, maxObjects, &m_arena);
    if (!whole)
    {
        Finalise();
        return;
    }
    m_nMaxRows = maxRows;
    m_nMaxObjects = maxObjects;
    m_nPhase = PHASE_LOADING;
    Clear();
}

void PhysicsSolver::Finalise()
{
    Clear();
    Destroy(m_pJacobian);
    Destroy(m_pConstraintMgr);
    Destroy(m_pArticulationMatrix);
    SolverBlock::Release(m_pBlock, [this](SolverBlock& none) { PlaceArrays(none, 0, 0, 0); });
    m_arena = FloatArena{ 0, 0, nullptr };
    m_nMaxRows = 0;
    m_nMaxObjects = 0;
    m_nPhase = PHASE_UNUSABLE;
}

void PhysicsSolver::Clear()
{
    m_nRows = 0;
    m_nObjects = 0;
    m_nAllRows = 0;
    m_nUnclampedCount = 0;
    m_nClampedCount = 0;
    if (m_nPhase == PHASE_UNUSABLE)
        return;
    m_pJacobian->Clear();
    m_pConstraintMgr->Clear();
    m_pArticulationMatrix->Clear();         // resets the arena too
    m_nPhase = PHASE_LOADING;
}

// A solver without blocks stays so; any other group is spoiled until the next Clear.
void PhysicsSolver::Refuse()
{
    if (m_nPhase != PHASE_UNUSABLE)
        m_nPhase = PHASE_FAILED;
}

// The lower Cholesky factor of the inverse inertia, I^-1 = L L^T, from its lower triangle (I10, I20, I21).
void PhysicsSolver::AddObject(float invMass, const Mat33& worldInvInertia)
{
    if (!IsLoading() || m_nObjects >= m_nMaxObjects || !m_pConstraintMgr->AddObject())
    {
        Refuse();
        return;
    }
    const Mat33& I = worldInvInertia;
    InvMass& record = m_invMass[m_nObjects++];
    record.m_fSqrtInvMass = sqrtf(invMass);
    record.m_fL00 = sqrtf(I[0].x);
    record.m_fL10 = I[1].x / record.m_fL00;
    record.m_fL20 = I[2].x / record.m_fL00;
    record.m_fL11 = sqrtf(I[1].y - record.m_fL10 * record.m_fL10);
    record.m_fL21 = (I[2].y - record.m_fL10 * record.m_fL20) / record.m_fL11;
    record.m_fL22 = sqrtf(I[2].z - record.m_fL20 * record.m_fL20 - record.m_fL21 * record.m_fL21);
}

// The constraint manager checks the rest: the constraint limit, the bodies and the rows' count.
int PhysicsSolver::AddConstraint(int nRows, int objectA, int objectB, unsigned flags)
{
    const int index = IsLoading() && nRows <= m_nMaxRows - m_nAllRows
                          ? m_pConstraintMgr->AddConstraint(nRows, objectA, objectB, flags)
                          : -1;
    if (index < 0)
    {
        Refuse();
        return -1;
    }
    m_nAllRows += nRows;
    return index;
}

void PhysicsSolver::SetJacobianRow(int constraint, int row, const Vec3& linear, const Vec3& angular)
{
    const ConstraintMgr::Constraint* pConstraint = IsLoading() ? FindRow(*m_pConstraintMgr, constraint, row) : nullptr;
    if (!pConstraint)
    {
        Refuse();
        return;
    }
    WriteRow(pConstraint->m_blockA.m_pData + 6 * row, linear, angular);
}

void PhysicsSolver::SetJacobianRow(int constraint, int row, const Vec3& linearA, const Vec3& angularA,
                                   const Vec3& linearB, const Vec3& angularB)
{
    const ConstraintMgr::Constraint* pConstraint = IsLoading() ? FindRow(*m_pConstraintMgr, constraint, row) : nullptr;
    if (!pConstraint || pConstraint->m_blockB.m_nBody < 0)
    {
        Refuse();                                   // a row not loading, or body B's part of a row without body B
        return;
    }
    WriteRow(pConstraint->m_blockA.m_pData + 6 * row, linearA, angularA);
    WriteRow(pConstraint->m_blockB.m_pData + 6 * row, linearB, angularB);
}

void PhysicsSolver::Build()
{
    if (!IsLoading())
    {
        Refuse();
        return;
    }
    m_pConstraintMgr->BuildTrees();
    m_pJacobian->Begin(m_nObjects);
    m_pArticulationMatrix->SetObjectCount(m_nObjects);
    // Every constraint that is not a tree edge becomes dense rows, in constraint order.
    for (int c = 0; c < m_pConstraintMgr->m_nConstraintCount; ++c)
    {
        ConstraintMgr::Constraint& constraint = m_pConstraintMgr->m_constraints[c];
        if (constraint.m_nFlags & SOLVER_FLAG_TREE_EDGE)
            continue;
        constraint.m_nFirstRow = m_nRows;
        for (int r = 0; r < constraint.m_nRows; ++r)
        {
            m_rowFlags[m_nRows] = constraint.m_nFlags;
            m_b[m_nRows] = 0.0f;
            m_f[m_nRows] = 0.0f;
            const float* pB = constraint.m_blockB.m_nBody >= 0 ? constraint.m_blockB.m_pData + 6 * r : nullptr;
            m_pJacobian->AddRow(constraint.m_blockA.m_nBody, constraint.m_blockA.m_pData + 6 * r,
                                constraint.m_blockB.m_nBody, pB);
            ++m_nRows;
        }
    }
    if (!m_pArticulationMatrix->BuildNodes(m_pConstraintMgr))
    {
        Refuse();                                   // cannot happen within the limits: the arena is sized for them
        return;
    }
    m_nPhase = PHASE_BUILT;
}

int PhysicsSolver::RowIndex(int constraint, int row, bool& isTreeRow) const
{
    isTreeRow = false;
    const bool built = m_nPhase == PHASE_BUILT || m_nPhase == PHASE_SOLVED;
    const ConstraintMgr::Constraint* pConstraint = built ? FindRow(*m_pConstraintMgr, constraint, row) : nullptr;
    if (!pConstraint)
        return -1;
    isTreeRow = (pConstraint->m_nFlags & SOLVER_FLAG_TREE_EDGE) != 0;
    return (isTreeRow ? 6 * m_nObjects : 0) + pConstraint->m_nFirstRow + row;
}

void PhysicsSolver::SetVelocity(int constraint, int row, float value)
{
    bool isTreeRow = false;
    const int index = RowIndex(constraint, row, isTreeRow);
    if (index < 0)
        return;
    if (isTreeRow)
        m_pArticulationMatrix->m_rhs[index] = value;
    else
        m_b[index] = value;
}

float PhysicsSolver::GetImpulse(int constraint, int row) const
{
    bool isTreeRow = false;
    const int index = RowIndex(constraint, row, isTreeRow);
    if (index < 0 || m_nPhase != PHASE_SOLVED)
        return 0.0f;
    return isTreeRow ? m_pArticulationMatrix->m_result[index] : m_f[index];
}

bool PhysicsSolver::Solve()
{
    if (m_nPhase != PHASE_BUILT)
    {
        Refuse();
        return false;
    }
    m_nPhase = PHASE_FAILED;                        // until the solve succeeds
    // Mass-scaled coordinates: M^-1 becomes the identity and A = J J^T through the tree.
    m_pArticulationMatrix->ScaleByInvMass(m_invMass, m_nObjects);
    if (!m_pArticulationMatrix->OrderAndFactorise())
        return false;
    m_pJacobian->ScaleByInvMass(m_invMass);
    // A column by column: the dense rows against the tree's response to row i.
    const bool everyRow = !JacobianFinite();
    if (!everyRow)
    {
        memset(m_A, 0, static_cast<size_t>(m_nRows) * static_cast<size_t>(m_nRows) * sizeof(float));
        for (int k = 0; k < m_nRows; ++k)
            m_rowStamp[k] = -1;
    }
    for (int i = 0; i < m_nRows; ++i)
        FormColumn(i, everyRow);
    AddTreeSpeeds();
    m_nClampedCount = 0;
    m_nUnclampedCount = 0;
    for (int d = 0; d < m_nRows; ++d)
    {
        if (!DriveRow(d))
            return false;
    }
    if (!AllRowsWithinBounds())
        return false;
    m_pArticulationMatrix->ApplyImpulses(m_pJacobian, m_f);
    if (!AllFinite())
        return false;
    m_nPhase = PHASE_SOLVED;
    return true;
}

void PhysicsSolver::ReuseSolution()
{
    if (m_nPhase != PHASE_SOLVED)
        return;
    AddTreeSpeeds();
    for (int k = 0; k < m_nClampedCount; ++k)
        m_rhsScratch[k] = m_b[m_clamped[k]];
    LDLTSolve(m_nClampedCount, m_nRows, m_L, m_rhsScratch, m_solScratch);
    for (int k = 0; k < m_nClampedCount; ++k)
        m_f[m_factorRow[k]] = -m_solScratch[k];
    m_pArticulationMatrix->ApplyImpulses(m_pJacobian, m_f);
}

// The dense rows start from impulse 0 and see the speeds that the tree edges already impose: each right-hand side
// gains the row's speed in the tree's solution for its own right-hand side.
void PhysicsSolver::AddTreeSpeeds()
{
    for (int i = 0; i < m_nRows; ++i)
    {
        m_f[i] = 0.0f;
        m_b[i] += m_pArticulationMatrix->RowContribution(m_pJacobian, i);
    }
}

bool PhysicsSolver::JacobianFinite() const
{
    for (int e = 0; e < m_pJacobian->m_nEntriesUsed; ++e)
    {
        const Jacobian::Entry& entry = m_pJacobian->m_entries[e];
        for (int k = 0; k < 3; ++k)
        {
            if (!isfinite(entry.m_linear[k]) || !isfinite(entry.m_angular[k]))
                return false;
        }
    }
    return true;
}

// A(k, column) is row k dotted with the tree's response to the column's row. A body whose node the response leaves
// flagged zero holds exact zeros, and finite coefficients dotted with zeros sum to +0: so only the rows with an
// entry on a reached body are dotted, each in full as before, and the rest of the column is +0, bit for bit what
// dotting every row gives (Solve has cleared A and the stamps). Non-finite coefficients (everyRow) would make NaN
// of those zeros: every row is dotted.
void PhysicsSolver::FormColumn(int column, bool everyRow)
{
    m_pArticulationMatrix->ComputeRowResponse(m_rhsScratch, m_solScratch, m_pJacobian, column);
    int* rows = m_columnRows + static_cast<size_t>(column) * m_nRows;
    int& count = m_columnCount[column];
    count = 0;
    if (everyRow)
    {
        for (int k = 0; k < m_nRows; ++k)
        {
            MatrixA(k, column) = m_pJacobian->RowDot(k, m_rhsScratch);
            rows[count++] = k;
        }
        return;
    }
    for (int b = 0; b < m_nObjects; ++b)
    {
        if (m_pArticulationMatrix->m_nodes[b].m_v.m_bZero)
            continue;
        for (const Jacobian::Entry* pEntry = m_pJacobian->m_bodyHead[b]; pEntry; pEntry = pEntry->m_pNextInBody)
        {
            const int k = pEntry->m_nRow;
            if (m_rowStamp[k] == column)
                continue;
            m_rowStamp[k] = column;
            MatrixA(k, column) = m_pJacobian->RowDot(k, m_rhsScratch);
            rows[count++] = k;
        }
    }
}

// Non-finite input (a NaN speed, a singular inertia) must not come back as impulses.
bool PhysicsSolver::AllFinite() const
{
    for (int i = 0; i < m_nRows; ++i)
    {
        if (!isfinite(m_f[i]))
            return false;
    }
    const float* pResult = m_pArticulationMatrix->m_result;
    for (int i = 6 * m_nObjects; i < m_pArticulationMatrix->GetCount(); ++i)
    {
        if (!isfinite(pResult[i]))
            return false;
    }
    return true;
}
} // namespace KQ
