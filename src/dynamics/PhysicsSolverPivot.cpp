// PhysicsSolverPivot.cpp
//
// The solver's principal pivoting: each dense row in turn is driven to complementarity while every earlier row
// keeps its own (clamped rows at residual 0, unclamped rows at impulse fixed), moving rows between the two sets as
// they reach their bounds. The clamped set's matrix is kept as an LDL^T factor updated one row and column at a
// time. The thresholds are absolute, in the mass-scaled units of the group. A solve ends with every row held to the
// bounds that the clamped rows are held to while it runs.
#include "kq/dynamics/PhysicsSolver.h"
#include <float.h>
#include <math.h>

namespace KQ
{
namespace
{
constexpr float k_fUnilateralDone = -0.01f;          // a contact whose residual is above this needs no impulse
constexpr float k_fClampedResidualFloor = -0.1f;     // fail bounds: of the clamped rows while rows are driven,
                                                     // of every row once they all are
constexpr float k_fClampedImpulseFloor = -2.0f;
constexpr float k_fBilateralResidualBound = 1.0f;
constexpr float k_fStalledResponse = 0.005f;         // a row whose residual hardly moves with its impulse is dropped
constexpr float k_fUnilateralStalled = 0.001f;
constexpr float k_fBilateralNearTarget = 0.5f;       // a joint row this close to its target is left alone
constexpr float k_fBilateralStalled = 0.05f;
constexpr float k_fImpulseTolerance = 0.001f;        // relative: an impulse this close to 0 counts as reaching it
constexpr float k_fApproachingRow = -0.1f;           // an unclamped row closing faster than this can stop the step
constexpr float k_fDriveRowPreference = 0.1f;        // the driven row wins ties within this step

int FindIn(const int* list, int count, int row)
{
    for (int i = 0; i < count; ++i)
    {
        if (list[i] == row)
            return i;
    }
    return -1;
}

void RemoveAt(int* list, int& count, int position)
{
    for (int i = position + 1; i < count; ++i)
        list[i - 1] = list[i];
    --count;
}
} // namespace

// A contact may not approach faster than its floor nor pull harder than its impulse floor; a joint row may not miss
// its target by more than its bound. Not a number is outside every bound.
bool PhysicsSolver::RowWithinBounds(int row) const
{
    if (IsBilateral(row))
        return fabsf(m_a[row]) <= k_fBilateralResidualBound;
    return m_a[row] >= k_fClampedResidualFloor && m_f[row] >= k_fClampedImpulseFloor;
}

bool PhysicsSolver::DriveRow(int d)
{
    m_a[d] = RowResidual(d, d);
    for (int p = 0; p < m_nClampedCount; ++p)
    {
        if (!RowWithinBounds(m_clamped[p]))
            return false;
    }
    const bool unilateral = !IsBilateral(d);
    for (int pivot = 0; pivot < 2 * (d + 1); ++pivot)
    {
        if (unilateral && m_a[d] > k_fUnilateralDone)
        {
            m_unclamped[m_nUnclampedCount++] = d;
            return true;
        }
        ComputeForceDirection(d);
        int nonZeroCount = 0;
        for (int k = 0; k <= d; ++k)
        {
            if (m_df[k] != 0.0f)
                m_nonZero[nonZeroCount++] = k;
        }
        ComputeResidualChanges(d, nonZeroCount);
        float step = 0.0f;
        int j = -1;
        MaxStep(d, step, j);
        if (j == -1)
        {
            m_unclamped[m_nUnclampedCount++] = d;
            return true;
        }
        for (int k = 0; k <= d; ++k)
        {
            m_f[k] += step * m_df[k];
            m_a[k] += step * m_da[k];
        }
        const int clampedAt = FindIn(m_clamped, m_nClampedCount, j);
        if (clampedAt >= 0)
        {
            LDLTRemoveRowCol(m_nClampedCount, m_nRows, m_L, clampedAt);
            RemoveAt(m_clamped, m_nClampedCount, clampedAt);
            m_unclamped[m_nUnclampedCount++] = j;
            continue;
        }
        const int unclampedAt = FindIn(m_unclamped, m_nUnclampedCount, j);
        if (unclampedAt >= 0)
        {
            if (LDLTAddRowCol(m_nClampedCount, m_nRows, m_L, m_A, j))
            {
                RemoveAt(m_unclamped, m_nUnclampedCount, unclampedAt);
                m_clamped[m_nClampedCount++] = j;
            }
            else
                m_rowFlags[j] |= SOLVER_FLAG_DROPPED;
            continue;
        }
        // j is d, reaching its own bound.
        if (LDLTAddRowCol(m_nClampedCount, m_nRows, m_L, m_A, j))
            m_clamped[m_nClampedCount++] = j;
        else
        {
            m_unclamped[m_nUnclampedCount++] = j;
            m_rowFlags[j] |= SOLVER_FLAG_DROPPED;
        }
        return true;
    }
    return false;
}

// da = A df over the rows up to d. Bilateral and dropped rows other than d are not followed: a clamped joint row's
// residual stays at 0 along df, and nothing reads a dropped row's. Their da is 0 rather than left from an earlier
// pivot, which would carry a joint row's residual away from 0 by that stale rate at every step, out to the fail
// bound. Each da sums its terms in the order of m_nonZero, whichever way it is formed.
void PhysicsSolver::ComputeResidualChanges(int d, int nonZeroCount)
{
    const unsigned unfollowed = SOLVER_FLAG_BILATERAL | SOLVER_FLAG_DROPPED;
    bool finite = true;
    long listed = 0;
    for (int n = 0; n < nonZeroCount; ++n)
    {
        finite = finite && isfinite(m_df[m_nonZero[n]]);
        listed += m_columnCount[m_nonZero[n]];
    }
    // Where the tree spreads the responses, the lists hold most rows and the plain sums cost less.
    if (!finite || 4 * listed >= static_cast<long>(d + 1) * nonZeroCount)
    {
        int followed = 0;
        for (int k = 0; k <= d; ++k)
        {
            m_da[k] = 0.0f;
            if (k == d || !(m_rowFlags[k] & unfollowed))
                m_rowStamp[followed++] = k;         // the stamps are done with once A is formed
        }
        SumResidualChanges(m_rowStamp, followed, nonZeroCount);
        return;
    }
    // With a finite df the terms of A's +0 entries are +-0 and leave a sum begun at +0 as it is, so walking only the
    // listed rows of each column gives the same bits as the full sums.
    for (int k = 0; k <= d; ++k)
        m_da[k] = 0.0f;
    for (int n = 0; n < nonZeroCount; ++n)
    {
        const int column = m_nonZero[n];
        const float step = m_df[column];
        const int* rows = m_columnRows + static_cast<size_t>(column) * m_nRows;
        for (int r = 0; r < m_columnCount[column]; ++r)
        {
            const int k = rows[r];
            if (k > d || (k != d && (m_rowFlags[k] & unfollowed)))
                continue;
            m_da[k] += MatrixA(k, column) * step;
        }
    }
}

// The full sums for the listed rows. Each row's sum is a chain of dependent additions, so four rows are summed side
// by side, each in its own order of terms; m_solScratch holds df's non-zero entries packed.
void PhysicsSolver::SumResidualChanges(const int* rows, int count, int nonZeroCount)
{
    float* packed = m_solScratch;
    for (int n = 0; n < nonZeroCount; ++n)
        packed[n] = m_df[m_nonZero[n]];
    const int* columns = m_nonZero;
    int r = 0;
    for (; r + 4 <= count; r += 4)
    {
        const float* a0 = &MatrixA(rows[r], 0);
        const float* a1 = &MatrixA(rows[r + 1], 0);
        const float* a2 = &MatrixA(rows[r + 2], 0);
        const float* a3 = &MatrixA(rows[r + 3], 0);
        float c0 = 0.0f, c1 = 0.0f, c2 = 0.0f, c3 = 0.0f;
        for (int n = 0; n < nonZeroCount; ++n)
        {
            const int column = columns[n];
            const float step = packed[n];
            c0 += a0[column] * step;
            c1 += a1[column] * step;
            c2 += a2[column] * step;
            c3 += a3[column] * step;
        }
        m_da[rows[r]] = c0;
        m_da[rows[r + 1]] = c1;
        m_da[rows[r + 2]] = c2;
        m_da[rows[r + 3]] = c3;
    }
    for (; r < count; ++r)
    {
        const float* a = &MatrixA(rows[r], 0);
        float change = 0.0f;
        for (int n = 0; n < nonZeroCount; ++n)
            change += a[columns[n]] * packed[n];
        m_da[rows[r]] = change;
    }
}

// Sum over k <= last of A[row][k] f[k], plus b[row]: the row's residual with the impulses of rows 0 to last.
float PhysicsSolver::RowResidual(int row, int last)
{
    float sum = 0.0f;
    for (int k = 0; k <= last; ++k)
        sum += MatrixA(row, k) * m_f[k];
    return sum + m_b[row];
}

// The pivoting watches the clamped rows only, and follows neither joint rows nor dropped rows outside them, so a
// row left unclamped or dropped can end far from where it was left: a contact driven to approach, a joint row
// pushed off its target by the rows after it. Once every row is driven, each row's residual is formed afresh from
// the final impulses and held to the bounds of the clamped rows; a joint row dropped near its target counts too.
// Four rows' residuals are summed side by side, each a chain in its own order, and then checked in row order.
bool PhysicsSolver::AllRowsWithinBounds()
{
    const int n = m_nRows;
    int i = 0;
    for (; i + 4 <= n; i += 4)
    {
        const float* a0 = &MatrixA(i, 0);
        const float* a1 = &MatrixA(i + 1, 0);
        const float* a2 = &MatrixA(i + 2, 0);
        const float* a3 = &MatrixA(i + 3, 0);
        float sums[4] = { 0.0f, 0.0f, 0.0f, 0.0f };
        for (int k = 0; k < n; ++k)
        {
            const float f = m_f[k];
            sums[0] += a0[k] * f;
            sums[1] += a1[k] * f;
            sums[2] += a2[k] * f;
            sums[3] += a3[k] * f;
        }
        for (int r = 0; r < 4; ++r)
        {
            m_a[i + r] = sums[r] + m_b[i + r];
            if (!RowWithinBounds(i + r))
                return false;
        }
    }
    for (; i < n; ++i)
    {
        m_a[i] = RowResidual(i, n - 1);
        if (!RowWithinBounds(i))
            return false;
    }
    return true;
}

// The impulse direction that moves d's impulse by 1 while every clamped row keeps its residual: df_d = 1 and
// A_cc df_c = -A_cd.
void PhysicsSolver::ComputeForceDirection(int d)
{
    for (int k = 0; k < m_nClampedCount; ++k)
        m_rhsScratch[k] = -MatrixA(m_clamped[k], d);
    LDLTSolve(m_nClampedCount, m_nRows, m_L, m_rhsScratch, m_solScratch);
    for (int k = 0; k <= d; ++k)
        m_df[k] = 0.0f;
    m_df[d] = 1.0f;
    for (int k = 0; k < m_nClampedCount; ++k)
        m_df[m_factorRow[k]] = m_solScratch[k];
}

// The largest step along df before a row reaches a bound: d its target, a clamped contact impulse 0, an unclamped
// contact residual 0. The step has the sign of d's own (negative when a joint row must pull back), so each ratio
// is compared by its magnitude along that direction: dir * t against dir * step.
void PhysicsSolver::MaxStep(int d, float& step, int& limitingRow)
{
    step = FLT_MAX;
    limitingRow = -1;
    if (m_da[d] < k_fStalledResponse)
    {
        m_rowFlags[d] |= SOLVER_FLAG_DROPPED;
        step = 0.0f;
        return;
    }
    if (!IsBilateral(d))
    {
        if (m_a[d] >= k_fUnilateralDone || m_da[d] <= k_fUnilateralStalled)
        {
            step = 0.0f;
            return;
        }
    }
    else if (fabsf(m_a[d]) <= k_fBilateralNearTarget || m_da[d] <= k_fBilateralStalled)
    {
        m_rowFlags[d] |= SOLVER_FLAG_DROPPED;
        step = 0.0f;
        return;
    }
    limitingRow = d;
    step = -m_a[d] / m_da[d];
    const float dir = signbit(step) ? -1.0f : 1.0f;
    bool found = false;
    for (int p = 0; p < m_nClampedCount; ++p)
    {
        const int i = m_clamped[p];
        if (m_rowFlags[i] & SOLVER_FLAG_DROPPED)
            continue;
        if (IsBilateral(i))
        {
            if (fabsf(m_df[i] * step + m_f[i]) < k_fImpulseTolerance * fabsf(m_f[i]))
            {
                step = 0.0f;
                limitingRow = i;
                found = true;
                m_rowFlags[i] |= SOLVER_FLAG_DROPPED;
            }
        }
        else if (dir * m_df[i] < 0.0f && fabsf(m_df[i]) > fabsf(k_fImpulseTolerance * m_f[i]))
        {
            const float t = -m_f[i] / m_df[i];
            if (dir * step > dir * t)
            {
                step = t;
                limitingRow = i;
                found = true;
            }
        }
    }
    for (int p = 0; p < m_nUnclampedCount; ++p)
    {
        const int i = m_unclamped[p];
        if (m_rowFlags[i] & (SOLVER_FLAG_BILATERAL | SOLVER_FLAG_DROPPED))
            continue;
        if (dir * m_da[i] < k_fApproachingRow)
        {
            const float t = -m_a[i] / m_da[i];
            const float limit = dir * step - (limitingRow == d ? k_fDriveRowPreference : 0.0f);
            if (dir * t < limit)
            {
                step = t;
                limitingRow = i;
                found = false;
            }
        }
    }
    if (found && m_f[limitingRow] < 0.0f && !IsBilateral(limitingRow))
        m_rowFlags[limitingRow] |= SOLVER_FLAG_DROPPED;
}
} // namespace KQ
