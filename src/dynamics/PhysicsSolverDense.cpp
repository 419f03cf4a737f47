// PhysicsSolverDense.cpp
//
// The solver's dense routines on row-major float matrices with a stride, and the clamped-set factor's one-row
// updates. Nothing pivots but Gaussian elimination: the LDL^T and Cholesky routines expect a symmetric positive
// definite matrix (LDL^T also a negative definite one).
#include "kq/dynamics/PhysicsSolver.h"
#include <math.h>

namespace KQ
{
namespace
{
constexpr float k_fMinimumPivot = 0.005f;       // a clamped-set pivot at or below this makes the row dependent

// Element (row, column) of a row-major matrix, computed in size_t so that no stride overflows an int.
inline size_t Element(int row, int stride, int column)
{
    return static_cast<size_t>(row) * static_cast<size_t>(stride) + static_cast<size_t>(column);
}

// Rows first to first + 3, for the routines that sum four rows side by side.
inline void RowsFrom(const float* M, int stride, int first, const float* rows[4])
{
    for (int k = 0; k < 4; ++k)
        rows[k] = M + Element(first + k, stride, 0);
}
} // namespace

void PhysicsSolver::LDLTDecomposition(int n, int stride, float* M)
{
    for (int j = 0; j < n; ++j)
    {
        float pivot = M[Element(j, stride, j)];
        for (int k = 0; k < j; ++k)
        {
            const float l = M[Element(j, stride, k)];
            pivot -= l * l * M[Element(k, stride, k)];
        }
        M[Element(j, stride, j)] = pivot;
        for (int i = j + 1; i < n; ++i)
        {
            float value = M[Element(i, stride, j)];
            for (int k = 0; k < j; ++k)
                value -= M[Element(i, stride, k)] * M[Element(j, stride, k)] * M[Element(k, stride, k)];
            M[Element(i, stride, j)] = value / pivot;
        }
    }
}

// The forward substitution takes four rows at a time: their terms before the first of them are independent
// chains, summed side by side, and each row then takes its terms within the four, every row in its own order.
void PhysicsSolver::LDLTSolve(int n, int stride, const float* LD, const float* b, float* x)
{
    int i = 0;
    for (; i + 4 <= n; i += 4)
    {
        const float* r[4];
        RowsFrom(LD, stride, i, r);
        float v0 = b[i], v1 = b[i + 1], v2 = b[i + 2], v3 = b[i + 3];
        for (int k = 0; k < i; ++k)
        {
            const float xk = x[k];
            v0 -= r[0][k] * xk;
            v1 -= r[1][k] * xk;
            v2 -= r[2][k] * xk;
            v3 -= r[3][k] * xk;
        }
        x[i] = v0;
        v1 -= r[1][i] * x[i];
        x[i + 1] = v1;
        v2 -= r[2][i] * x[i];
        v2 -= r[2][i + 1] * x[i + 1];
        x[i + 2] = v2;
        v3 -= r[3][i] * x[i];
        v3 -= r[3][i + 1] * x[i + 1];
        v3 -= r[3][i + 2] * x[i + 2];
        x[i + 3] = v3;
    }
    for (; i < n; ++i)
    {
        float value = b[i];
        for (int k = 0; k < i; ++k)
            value -= LD[Element(i, stride, k)] * x[k];
        x[i] = value;
    }
    for (int i = 0; i < n; ++i)
        x[i] /= LD[Element(i, stride, i)];
    for (int i = n - 1; i >= 0; --i)
    {
        float value = x[i];
        for (int k = i + 1; k < n; ++k)
            value -= LD[Element(k, stride, i)] * x[k];
        x[i] = value;
    }
}

void PhysicsSolver::LDLTDecomposition(int n, int stride, float* M, const float* b, float* x)
{
    LDLTDecomposition(n, stride, M);
    LDLTSolve(n, stride, M, b, x);
}

// Row m of the factor from A's row: L_mi D_i = A_row,i - sum_k L_mk L_ik D_k, then the pivot D_m. Like the
// forward substitution, four entries at a time sum their terms before the first of them side by side, then each
// its terms within the four, every entry in its own order.
bool PhysicsSolver::LDLTAddRowCol(int m, int stride, float* LD, const float* A, int row)
{
    m_factorRow[m] = row;
    float* pNew = LD + Element(m, stride, 0);
    const float* pA = A + Element(row, stride, 0);
    int i = 0;
    for (; i + 4 <= m; i += 4)
    {
        const float* r[4];
        RowsFrom(LD, stride, i, r);
        float e0 = pA[m_factorRow[i]], e1 = pA[m_factorRow[i + 1]], e2 = pA[m_factorRow[i + 2]],
              e3 = pA[m_factorRow[i + 3]];
        for (int k = 0; k < i; ++k)
        {
            const float l = pNew[k];
            const float d = LD[Element(k, stride, k)];
            e0 -= l * r[0][k] * d;
            e1 -= l * r[1][k] * d;
            e2 -= l * r[2][k] * d;
            e3 -= l * r[3][k] * d;
        }
        pNew[i] = e0 / r[0][i];
        e1 -= pNew[i] * r[1][i] * LD[Element(i, stride, i)];
        pNew[i + 1] = e1 / r[1][i + 1];
        e2 -= pNew[i] * r[2][i] * LD[Element(i, stride, i)];
        e2 -= pNew[i + 1] * r[2][i + 1] * LD[Element(i + 1, stride, i + 1)];
        pNew[i + 2] = e2 / r[2][i + 2];
        e3 -= pNew[i] * r[3][i] * LD[Element(i, stride, i)];
        e3 -= pNew[i + 1] * r[3][i + 1] * LD[Element(i + 1, stride, i + 1)];
        e3 -= pNew[i + 2] * r[3][i + 2] * LD[Element(i + 2, stride, i + 2)];
        pNew[i + 3] = e3 / r[3][i + 3];
    }
    for (; i <= m; ++i)
    {
        float e = pA[m_factorRow[i]];
        const float* pRow = LD + Element(i, stride, 0);
        for (int k = 0; k < i; ++k)
            e -= pNew[k] * pRow[k] * LD[Element(k, stride, k)];
        if (i < m)
        {
            pNew[i] = e / pRow[i];
            continue;
        }
        if (e <= k_fMinimumPivot)
            return false;
        pNew[m] = e;
    }
    return true;
}

// Without position p, the trailing block's matrix gains D_p w w^T, w the factor's column p below p: a rank-one
// update of the trailing factor (Gill, Golub, Murray and Saunders, "Methods for modifying matrix factorizations",
// Math. Comp. 1974, method C1), after which rows and columns after p move up by one.
void PhysicsSolver::LDLTRemoveRowCol(int m, int stride, float* LD, int position)
{
    const int p = position;
    float alpha = LD[Element(p, stride, p)];
    for (int q = p + 1; q < m; ++q)
    {
        const float w = LD[Element(q, stride, p)];
        const float d = LD[Element(q, stride, q)];
        const float updated = d + alpha * w * w;
        const float beta = w * alpha / updated;
        alpha = d * alpha / updated;
        LD[Element(q, stride, q)] = updated;
        for (int r = q + 1; r < m; ++r)
        {
            float& wr = LD[Element(r, stride, p)];
            float& lrq = LD[Element(r, stride, q)];
            wr -= w * lrq;
            lrq += beta * wr;
        }
    }
    for (int i = p + 1; i < m; ++i)
    {
        const float* pFrom = LD + Element(i, stride, 0);
        float* pTo = LD + Element(i - 1, stride, 0);
        for (int k = 0; k < p; ++k)
            pTo[k] = pFrom[k];
        for (int k = p + 1; k <= i; ++k)
            pTo[k - 1] = pFrom[k];
        m_factorRow[i - 1] = m_factorRow[i];
    }
}

void PhysicsSolver::GuassianElimination(int n, float* M, float* b, float* x)
{
    for (int c = 0; c < n; ++c)
    {
        int pivotRow = c;
        for (int r = c + 1; r < n; ++r)
        {
            if (fabsf(M[Element(r, n, c)]) > fabsf(M[Element(pivotRow, n, c)]))
                pivotRow = r;
        }
        if (pivotRow != c)
        {
            for (int k = 0; k < n; ++k)
            {
                const float swap = M[Element(c, n, k)];
                M[Element(c, n, k)] = M[Element(pivotRow, n, k)];
                M[Element(pivotRow, n, k)] = swap;
            }
            const float swap = b[c];
            b[c] = b[pivotRow];
            b[pivotRow] = swap;
        }
        for (int r = c + 1; r < n; ++r)
        {
            const float factor = M[Element(r, n, c)] / M[Element(c, n, c)];
            for (int k = c; k < n; ++k)
                M[Element(r, n, k)] -= factor * M[Element(c, n, k)];
            b[r] -= factor * b[c];
        }
    }
    for (int i = n - 1; i >= 0; --i)
    {
        float value = b[i];
        for (int k = i + 1; k < n; ++k)
            value -= M[Element(i, n, k)] * x[k];
        x[i] = value / M[Element(i, n, i)];
    }
}

void PhysicsSolver::CholeskyDecomposition(int n, float* M, const float* b, float* x)
{
    for (int j = 0; j < n; ++j)
    {
        float diagonal = M[Element(j, n, j)];
        for (int k = 0; k < j; ++k)
            diagonal -= M[Element(j, n, k)] * M[Element(j, n, k)];
        const float l = sqrtf(diagonal);
        M[Element(j, n, j)] = l;
        for (int i = j + 1; i < n; ++i)
        {
            float value = M[Element(i, n, j)];
            for (int k = 0; k < j; ++k)
                value -= M[Element(i, n, k)] * M[Element(j, n, k)];
            M[Element(i, n, j)] = value / l;
        }
    }
    for (int i = 0; i < n; ++i)
    {
        float value = b[i];
        for (int k = 0; k < i; ++k)
            value -= M[Element(i, n, k)] * x[k];
        x[i] = value / M[Element(i, n, i)];
    }
    for (int i = n - 1; i >= 0; --i)
    {
        float value = x[i];
        for (int k = i + 1; k < n; ++k)
            value -= M[Element(k, n, i)] * x[k];
        x[i] = value / M[Element(i, n, i)];
    }
}

void PhysicsSolver::MatVec(int n, int stride, const float* M, const float* x, float* y)
{
    for (int i = 0; i < n; ++i)
    {
        float sum = 0.0f;
        for (int k = 0; k < n; ++k)
            sum += M[Element(i, stride, k)] * x[k];
        y[i] = sum;
    }
}
} // namespace KQ
