// PhysicsSolver.h
//
// The matrix constraint solver: the impulses of all constraint rows of one collision group together. Contact rows
// are unilateral (impulse >= 0, residual >= 0, one of them 0), joint and rigid-friction rows bilateral (residual 0),
// where the residual of the rows is a = A f + b with A = J M^-1 J^T. The dense rows are driven to complementarity
// one at a time by principal pivoting on an LDL^T factor of the clamped rows, grown and shrunk by one row per pivot;
// joints that link bodies in a forest are taken out of the dense problem and solved exactly by the articulation
// matrix, through which the dense rows see the joints. Returns impulses per row and never touches a body.
//
// Every block is taken by Initialise and sized from its limits; a group is loaded, built and solved without
// allocating. Calls for one group: Clear; AddObject per body; per constraint AddConstraint and SetJacobianRow per
// row; Build; SetVelocity per row; Solve; GetImpulse per row; optionally new SetVelocity values, ReuseSolution and
// GetImpulse again. A load call the limits cannot take, or one out of this order, is refused and makes Solve of
// that group return false, so that the caller falls back to impulses; so does a solver whose blocks could not be
// allocated.
#pragma once
#include "kq/maths/Mat33.h"
#include <stddef.h>
#include <stdint.h>

namespace KQ
{
class SolverBlock;

class KQ_API PhysicsSolver
{
public:
    // Flags of a constraint; rows of the dense problem carry their constraint's flags plus the dropped mark.
    enum ConstraintFlags : unsigned
    {
        SOLVER_FLAG_BILATERAL = 0x1,        // the rows are equalities
        SOLVER_FLAG_DROPPED = 0x2,          // row flags only: kept out of the clamped set, keeps its impulse
        SOLVER_FLAG_TREE_CANDIDATE = 0x4,   // a joint between two bodies that may become a tree edge
        SOLVER_FLAG_TREE_EDGE = 0x8,        // chosen by Build
        SOLVER_FLAG_VISITED = 0x10          // seen by Build's walk of the joint graph
    };

    // A tree edge's rows form one diagonal block of the articulation matrix: at most this many.
    static constexpr int k_nMaxTreeEdgeRows = 6;

    // One body in mass-scaled coordinates: s = sqrt(inverse mass) and the lower Cholesky factor L of the world
    // inverse inertia (I^-1 = L L^T). A row's linear part times s and its angular part times L (a row vector, a L)
    // make the body's inverse mass the identity.
    struct InvMass
    {
        float m_fSqrtInvMass;
        float m_fL00, m_fL10, m_fL11, m_fL20, m_fL21, m_fL22;

        void ScaleRow(float* linearThenAngular) const;  // one row's 6 coefficients of this body, in place
    };

    // Floats for the per-group blocks of the constraint manager and the articulation matrix: handed out in order
    // and taken back all at once by Clear. Each solver has its own, sized by Initialise for its limits.
    struct FloatArena
    {
        size_t m_nCapacity;
        size_t m_nUsed;
        float* m_pData;

        float* Take(size_t count);          // null when the arena cannot give count more floats
    };

    class Jacobian;
    class ConstraintMgr;
    class ArticulationMatrix;

    PhysicsSolver();
    ~PhysicsSolver();                                   // calls Finalise
    PhysicsSolver(const PhysicsSolver&) = delete;       // owns its blocks
    PhysicsSolver& operator=(const PhysicsSolver&) = delete;

    // Finalises, then takes every block for groups of at most maxRows rows (and constraints) and maxObjects
    // bodies. Negative limits, limits whose blocks exceed what the memory manager can hand out, or a block it
    // does not give leave the solver without blocks: every group's Solve then returns false.
    void Initialise(int maxRows, int maxObjects);
    void Finalise();                                    // Clear, then gives every block back
    void Clear();                                       // empties the group and resets the arena

    // The body's index is the number of earlier calls since Clear. The inverse inertia is read from its lower
    // triangle and must be positive definite.
    void AddObject(float invMass, const Mat33& worldInvInertia);
    // objectB -1: no second body. Returns the constraint's index, or -1 when refused (beyond the limits, a body
    // not added, no row, both bodies the same). Only the bilateral and tree-candidate flags are taken; a
    // candidate without a second body or with more than k_nMaxTreeEdgeRows rows stays dense.
    int AddConstraint(int nRows, int objectA, int objectB, unsigned flags);
    void SetJacobianRow(int constraint, int row, const Vec3& linear, const Vec3& angular);   // body A's part
    void SetJacobianRow(int constraint, int row, const Vec3& linearA, const Vec3& angularA, const Vec3& linearB,
                        const Vec3& angularB);
    // Chooses the tree edges and forms the dense Jacobian and the articulation matrix.
    void Build();

    void SetVelocity(int constraint, int row, float value);      // the row's right-hand side b
    // False when pivoting fails (a clamped row leaves its bounds, or a row needs more than 2 (d + 1) pivots), when
    // any row, clamped or not, ends outside those bounds (a contact approaching faster than 0.1 or pulling with
    // more than 2, a joint row more than 1 from its target), when a tree edge's rows are dependent, when the
    // result is not finite, or when the group was refused; the impulses are then meaningless. Once per Build.
    bool Solve();
    float GetImpulse(int constraint, int row) const;             // 0 for a row the group does not hold
    // Re-solves with the clamped set of the last successful Solve, after new SetVelocity values for every row;
    // the tree is not solved again for its new values before the dense rows read it.
    void ReuseSolution();

    // Dense routines on row-major matrices with the given stride.
    // M = L D L^T in place: D on the diagonal, the unit lower factor below it; only the lower triangle is read.
    static void LDLTDecomposition(int n, int stride, float* M);
    // Solves L D L^T x = b with a factor from LDLTDecomposition; x may be b.
    static void LDLTSolve(int n, int stride, const float* LD, const float* b, float* x);
    static void LDLTDecomposition(int n, int stride, float* M, const float* b, float* x);
    // Appends A's row `row` (A with the same stride) as position m of the clamped-set factor. False, with the
    // factor's positions below m unchanged, when the new pivot would be 0.005 or less.
    bool LDLTAddRowCol(int m, int stride, float* LD, const float* A, int row);
    // Removes a position from an m-position factor: the result is the factor without that row and column.
    void LDLTRemoveRowCol(int m, int stride, float* LD, int position);
    // Partial pivoting by the largest magnitude in the column, then back substitution; M (n by n, stride n) and
    // b are overwritten. A singular M gives a non-finite x.
    static void GuassianElimination(int n, float* M, float* b, float* x);
    // M = L L^T in place (stride n, lower triangle read), then L L^T x = b; x may be b.
    static void CholeskyDecomposition(int n, float* M, const float* b, float* x);
    static void MatVec(int n, int stride, const float* M, const float* x, float* y);   // y = M x; y is not x

protected:
    enum Phase
    {
        PHASE_UNUSABLE,     // no blocks
        PHASE_LOADING,      // between Clear and Build
        PHASE_BUILT,        // between Build and Solve
        PHASE_SOLVED,       // after a successful Solve: impulses, factor and clamped set are valid
        PHASE_FAILED        // a refused load call or a failed Solve: nothing to read until Clear
    };

    void PlaceArrays(SolverBlock& layout, int maxRows, int maxObjects, uint64_t arenaFloats);
    bool DriveRow(int d);
    float RowResidual(int row, int last);
    bool RowWithinBounds(int row) const;
    bool AllRowsWithinBounds();
    void ComputeForceDirection(int d);
    void MaxStep(int d, float& step, int& limitingRow);
    void AddTreeSpeeds();
    bool AllFinite() const;
    bool JacobianFinite() const;
    void FormColumn(int column, bool everyRow);
    void ComputeResidualChanges(int d, int nonZeroCount);
    void SumResidualChanges(const int* rows, int count, int nonZeroCount);
    void Refuse();
    bool IsLoading() const { return m_nPhase == PHASE_LOADING; }
    bool IsBilateral(int row) const { return (m_rowFlags[row] & SOLVER_FLAG_BILATERAL) != 0; }
    float& MatrixA(int row, int column) { return m_A[static_cast<size_t>(row) * m_nRows + column]; }
    int RowIndex(int constraint, int row, bool& isTreeRow) const;   // -1 when the group holds no such row

    int m_nRows;                    // rows of the dense problem
    int m_nMaxRows;
    int m_nObjects;
    int m_nMaxObjects;
    int m_nAllRows;                 // rows of every constraint, dense or tree edge
    Phase m_nPhase;

    float* m_a;                     // residual: relative speed along the row plus its target term
    float* m_da;                    // change of a per unit step of the current pivot
    float* m_b;                     // right-hand side from SetVelocity
    float* m_f;                     // impulses
    float* m_df;                    // impulse direction of the current pivot
    unsigned* m_rowFlags;
    float* m_A;                     // dense matrix, row-major, stride m_nRows
    float* m_L;                     // factor of A on the clamped set, stride m_nRows
    int* m_factorRow;               // row held at each factor position
    int* m_nonZero;                 // rows with a non-zero df
    InvMass* m_invMass;

    Jacobian* m_pJacobian;          // the three parts are owned
    ArticulationMatrix* m_pArticulationMatrix;
    ConstraintMgr* m_pConstraintMgr;

    int m_nUnclampedCount;
    int* m_unclamped;               // rows whose impulse is held while their residual may be positive
    int m_nClampedCount;
    int* m_clamped;                 // rows whose residual is held at 0, in factor order

    float* m_rhsScratch;            // R + 6B floats each: LDL^T solves on the clamped set and the row responses
    float* m_solScratch;

    // A's sparsity, found while its columns are formed: column c may be non-zero only in the rows of
    // m_columnRows[c * R ...] (m_columnCount[c] of them, in no order); every other entry of the column is +0.
    int* m_columnRows;
    int* m_columnCount;
    int* m_rowStamp;                // the last column that listed the row while columns are formed; then scratch

    FloatArena m_arena;
    void* m_pBlock;                 // the one block behind every array above and the arena
};
} // namespace KQ
