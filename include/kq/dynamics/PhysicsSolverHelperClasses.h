// PhysicsSolverHelperClasses.h
//
// The small dense blocks of the articulation matrix: matrices of at most 6 by 6 and vectors of at most 6 floats,
// whose floats come from the solver's arena. A matrix marked identity holds the identity in its floats as well,
// so the mark only lets products skip work; a vector marked zero may hold anything, and its floats count as 0.
#pragma once
#include "kq/dynamics/PhysicsSolver.h"

namespace KQ
{
namespace PhysicsSolverHelperClasses
{
class KQ_API Matrix
{
public:
    // Takes rows * cols floats the first time, and again only when a larger shape is asked for; false when the
    // arena has none left.
    bool Reserve(int rows, int cols, PhysicsSolver::FloatArena& arena);
    void Forget();                                  // back to no floats, as the arena is reset
    void SetIdentity();                             // square; sets the mark
    void SetZero();                                 // clears the mark

    float& At(int row, int col) { return m_pData[row * m_nCols + col]; }
    float At(int row, int col) const { return m_pData[row * m_nCols + col]; }

    int m_nRows;
    int m_nCols;
    int m_nCapacity;                                // floats held
    bool m_bIdentity;
    float* m_pData;                                 // row-major
};

class KQ_API Vector
{
public:
    bool Reserve(int size, PhysicsSolver::FloatArena& arena);   // as Matrix::Reserve
    void Forget();

    int m_nSize;
    int m_nCapacity;
    bool m_bZero;                                   // every entry counts as 0, whatever the floats hold
    float* m_pData;
};
} // namespace PhysicsSolverHelperClasses
} // namespace KQ
