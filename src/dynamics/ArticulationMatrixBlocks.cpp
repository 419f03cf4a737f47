// ArticulationMatrixBlocks.cpp
//
// The helper matrix and vector, and the articulation matrix's block routines on them.
#include "kq/dynamics/PhysicsSolverArticulationMatrix.h"
#include <string.h>

namespace KQ
{
namespace
{
// A block keeps its floats from one use to the next within a group; it takes new ones only when it has none or
// too few.
bool TakeFloats(float*& pData, int& capacity, int floats, PhysicsSolver::FloatArena& arena)
{
    // The old floats are kept as they are, so a reused block starts with stale values: one that
    // took 36 floats and now needs 18 keeps its memory and its capacity of 36.
    if (pData && floats <= capacity)
        return true;
    // Growing takes a fresh run and copies nothing across. On failure the pointer is null and the
    // capacity 0, so the next call asks the arena again.
    pData = arena.Take(static_cast<size_t>(floats));
    capacity = pData ? floats : 0;
    return pData != nullptr;
}

// A vector about to be written that counts as zero must first hold its zeros.
void Materialise(PhysicsSolverHelperClasses::Vector& y)
{
    // While the flag is set the floats may be stale, so adding to or subtracting from them would
    // give garbage.
    if (!y.m_bZero)
        return;
    memset(y.m_pData, 0, static_cast<size_t>(y.m_nSize) * sizeof(float));
    y.m_bZero = false;
}
} // namespace

namespace PhysicsSolverHelperClasses
{
// The elements are left unset; the caller fills them or calls SetZero or SetIdentity. On failure
// the old dimensions remain beside a null pointer, so the result must be checked.
bool Matrix::Reserve(int rows, int cols, PhysicsSolver::FloatArena& arena)
{
    if (!TakeFloats(m_pData, m_nCapacity, rows * cols, arena))
        return false;
    m_nRows = rows;
    m_nCols = cols;
    m_bIdentity = false;
    return true;
}

// Nothing is handed back to the arena here. With no pointer and no capacity, the next Reserve has
// to take new floats.
void Matrix::Forget()
{
    m_nRows = 0;
    m_nCols = 0;
    m_nCapacity = 0;
    m_bIdentity = false;
    m_pData = nullptr;
}

void Matrix::SetIdentity()
{
    SetZero();
    for (int i = 0; i < m_nRows; ++i)
        At(i, i) = 1.0f;
    // Set last, because SetZero clears it. The ones are stored as well, so routines that ignore
    // the flag still read a correct matrix.
    m_bIdentity = true;
}

void Matrix::SetZero()
{
    memset(m_pData, 0, static_cast<size_t>(m_nRows * m_nCols) * sizeof(float));
    m_bIdentity = false;
}

bool Vector::Reserve(int size, PhysicsSolver::FloatArena& arena)
{
    if (!TakeFloats(m_pData, m_nCapacity, size, arena))
        return false;
    m_nSize = size;
    // Marking the vector as zero spares clearing it; the floats themselves are still unset.
    m_bZero = true;
    return true;
}

void Vector::Forget()
{
    m_nSize = 0;
    m_nCapacity = 0;
    m_bZero = true;
    m_pData = nullptr;
}
} // namespace PhysicsSolverHelperClasses

bool PhysicsSolver::ArticulationMatrix::GetNegatedBlock(Matrix& M, const Node& edge, int body)
{
    const Matrix& block = BlockFor(edge, body).m_block;
    if (!M.Reserve(block.m_nRows, 6, *m_pArena))
        return false;
    // One flat loop is enough because both matrices have the same shape, with six columns.
    for (int i = 0; i < block.m_nRows * 6; ++i)
        M.m_pData[i] = -block.m_pData[i];
    return true;
}

bool PhysicsSolver::ArticulationMatrix::GetNegatedBlockTransposed(Matrix& M, const Node& edge, int body)
{
    const Matrix& block = BlockFor(edge, body).m_block;
    if (!M.Reserve(6, block.m_nRows, *m_pArena))
        return false;
    for (int r = 0; r < block.m_nRows; ++r)
    {
        // Row r of the block becomes column r of M, so a 3 by 6 block gives a 6 by 3 result.
        for (int c = 0; c < 6; ++c)
            M.At(c, r) = -block.At(r, c);
    }
    return true;
}

// D -= J^T M J, with M J formed in the scratch matrix (J is at most 6 by 6).
void PhysicsSolver::ArticulationMatrix::MultiplySubtract(Matrix& D, const Matrix& M, const Matrix& J)
{
    // M must be inner by inner and D outer by outer: a 3 by 6 J needs a 3 by 3 M and updates a 6
    // by 6 D, using 18 scratch floats.
    const int inner = J.m_nRows;
    const int outer = J.m_nCols;
    const float* product = J.m_pData;
    if (!M.m_bIdentity)
    {
        float* pScratch = m_scratchMatrix.m_pData;
        for (int r = 0; r < inner; ++r)
        {
            for (int c = 0; c < outer; ++c)
            {
                float sum = 0.0f;
                for (int k = 0; k < inner; ++k)
                    sum += M.At(r, k) * J.At(k, c);
                pScratch[r * outer + c] = sum;
            }
        }
        product = pScratch;
    }
    for (int r = 0; r < outer; ++r)
    {
        for (int c = 0; c < outer; ++c)
        {
            float sum = 0.0f;
            for (int k = 0; k < inner; ++k)
                sum += J.At(k, r) * product[k * outer + c];
            D.At(r, c) -= sum;
        }
    }
    // A stale identity flag would make later products skip D's real values.
    D.m_bIdentity = false;
}

// J = M J one column at a time, through the scratch vector.
void PhysicsSolver::ArticulationMatrix::MultiplyInPlace(Matrix& J, const Matrix& M)
{
    // Dropped even when M is the identity, which costs at most a shortcut later.
    J.m_bIdentity = false;
    if (M.m_bIdentity)
        return;
    float* column = m_scratchVector.m_pData;
    for (int c = 0; c < J.m_nCols; ++c)
    {
        // Each new element needs the whole old column, so it is saved before the first one is
        // overwritten.
        for (int r = 0; r < J.m_nRows; ++r)
            column[r] = J.At(r, c);
        for (int r = 0; r < J.m_nRows; ++r)
        {
            float sum = 0.0f;
            for (int k = 0; k < J.m_nRows; ++k)
                sum += M.At(r, k) * column[k];
            J.At(r, c) = sum;
        }
    }
}

// y must already have room for M.m_nRows floats, as only its size is set here, and it must not be
// x, whose elements are still read while y is written.
void PhysicsSolver::ArticulationMatrix::MatVec(Vector& y, const Matrix& M, const Vector& x)
{
    y.m_nSize = M.m_nRows;
    y.m_bZero = x.m_bZero;
    // Only the flag carries the zero result; y's floats stay stale until Materialise clears them.
    if (x.m_bZero)
        return;
    if (M.m_bIdentity)
    {
        memcpy(y.m_pData, x.m_pData, static_cast<size_t>(x.m_nSize) * sizeof(float));
        return;
    }
    for (int r = 0; r < M.m_nRows; ++r)
    {
        float sum = 0.0f;
        for (int k = 0; k < M.m_nCols; ++k)
            sum += M.At(r, k) * x.m_pData[k];
        y.m_pData[r] = sum;
    }
}

void PhysicsSolver::ArticulationMatrix::SubtractTransposedMatVec(Vector& y, const Matrix& M, const Vector& x)
{
    // Leaving before Materialise lets a zero y stay merely flagged.
    if (x.m_bZero)
        return;
    Materialise(y);
    // With a 3 by 6 M, x has 3 elements and y has 6. y's size must be right beforehand, since
    // Materialise clears by it.
    for (int c = 0; c < M.m_nCols; ++c)
    {
        float sum = 0.0f;
        for (int k = 0; k < M.m_nRows; ++k)
            sum += M.At(k, c) * x.m_pData[k];
        y.m_pData[c] -= sum;
    }
}

void PhysicsSolver::ArticulationMatrix::SubtractMatVec(Vector& y, const Matrix& M, const Vector& x)
{
    if (x.m_bZero)
        return;
    // Needed because the loop below subtracts from what y already holds, unlike MatVec, which
    // overwrites each element.
    Materialise(y);
    for (int r = 0; r < M.m_nRows; ++r)
    {
        float sum = 0.0f;
        for (int k = 0; k < M.m_nCols; ++k)
            sum += M.At(r, k) * x.m_pData[k];
        y.m_pData[r] -= sum;
    }
}
} // namespace KQ
