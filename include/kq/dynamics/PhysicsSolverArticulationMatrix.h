// PhysicsSolverArticulationMatrix.h
//
// The part of a group whose joints form a forest, solved exactly in time linear in its bodies and joints. Bodies and
// tree edges are the nodes of the block-sparse symmetric system H = [I, -J^T; -J, 0] (mass-scaled coordinates),
// factorised block by block from the leaves to the roots, which makes no fill-in on a forest (Baraff, "Linear-Time
// Dynamics using Lagrange Multipliers", SIGGRAPH 1996). It serves the solver three times: the bodies' response to a
// dense row, the speeds the tree edges impose on the dense rows, and the tree edges' impulses once the dense
// impulses are known. Vectors hold 6 floats per body, then the rows of the tree edges.
#pragma once
#include "kq/dynamics/PhysicsSolverHelperClasses.h"

namespace KQ
{
class KQ_API PhysicsSolver::ArticulationMatrix
{
public:
    typedef PhysicsSolverHelperClasses::Matrix Matrix;
    typedef PhysicsSolverHelperClasses::Vector Vector;

    enum NodeKind
    {
        NODE_BODY = 0,
        NODE_TREE_EDGE = 1
    };

    struct Node
    {
        int m_nKind;
        int m_nIndex;                   // bodies 0 .. objects-1, then tree edges in constraint order
        Matrix m_D;                     // diagonal block, turned into its Schur complement by Factorise
        Matrix m_Dinv;
        Matrix m_J;                     // coupling to the parent: H's block, then Dinv times it
        Vector m_v;                     // the node's part of the right-hand side, then of the solution
        Node* m_pFirstChild;
        Node* m_pNextSibling;
        Node* m_pParent;
    };

    // A tree edge's rows over one of its bodies (c by 6), copied from its constraint and scaled by Solve.
    struct EdgeBlock
    {
        int m_nBody;
        Matrix m_block;
    };

    ArticulationMatrix();
    ~ArticulationMatrix();              // calls Finalise
    ArticulationMatrix(const ArticulationMatrix&) = delete;
    ArticulationMatrix& operator=(const ArticulationMatrix&) = delete;

    // Blocks for maxRows tree-edge rows and maxObjects bodies; false when the memory manager gives none.
    bool Initialise(int maxRows, int maxObjects, FloatArena* pArena);
    void Finalise();
    void Clear();
    // Floats that a group within the limits takes from the arena.
    static uint64_t GetArenaFloats(int maxRows, int maxObjects);

    void SetObjectCount(int objects) { m_nObjects = objects; }
    int GetCount() const { return m_nCount; }

    // Nodes, their blocks and links from the tree edges chosen by ConstraintMgr::BuildTrees; false when the arena
    // runs out.
    bool BuildNodes(ConstraintMgr* pConstraintMgr);
    void ScaleByInvMass(const InvMass* records, int objects);
    // Elimination order, factorisation, then rhs solved into x. False when a tree edge's block has no finite
    // inverse (dependent rows) or the arena runs out.
    bool OrderAndFactorise();
    // out = H^-1 applied to the dense row's coefficients (count floats); the body part is what RowDot reads.
    // The second buffer is not written.
    void ComputeRowResponse(float* out, float* pUnused, const Jacobian* pJacobian, int row);
    float RowContribution(const Jacobian* pJacobian, int row) const;     // the dense row dotted with x
    // result = H^-1 (rhs + J^T f) for the dense rows' impulses f.
    void ApplyImpulses(const Jacobian* pJacobian, const float* f);

    // Block routines; targets without floats take them from the arena.
    bool GetNegatedBlock(Matrix& M, const Node& edge, int body);             // M = -(block), c by 6
    bool GetNegatedBlockTransposed(Matrix& M, const Node& edge, int body);   // M = -(block)^T, 6 by c
    void MultiplySubtract(Matrix& D, const Matrix& M, const Matrix& J);      // D -= J^T M J
    void MultiplyInPlace(Matrix& J, const Matrix& M);                        // J = M J
    void MatVec(Vector& y, const Matrix& M, const Vector& x);                // y = M x; y is not x
    void SubtractTransposedMatVec(Vector& y, const Matrix& M, const Vector& x);   // y -= M^T x
    void SubtractMatVec(Vector& y, const Matrix& M, const Vector& x);        // y -= M x

    float* m_rhs;                       // the tree's right-hand side: 0 for the bodies, then the edge rows
    float* m_x;                         // solution for rhs
    float* m_result;                    // solution of the final solve
    int m_nEdgeRows;
    int m_nObjects;
    int m_nCount;                       // edge rows + 6 per body: the length of the three vectors
    int m_nCapacity;                    // R + 6B
    int m_nNodeCount;
    Node* m_nodes;                      // B + R: a body or a tree edge each
    Node** m_order;                     // elimination order: every child before its parent
    Node** m_reverseOrder;
    Vector m_scratchVector;             // 6 floats
    Matrix m_scratchMatrix;             // 6 by 6
    EdgeBlock* m_edgeBlocks;            // two per tree edge: body A's rows, then body B's
    int m_nEdgeCount;
    int m_nMaxEdges;

private:
    void PlaceArrays(SolverBlock& layout, int maxRows, int maxObjects);
    bool Factorise();
    bool InvertDiagonal(Node& node);
    void OrderSubtree(Node* pRoot, int& appended);
    void SolveTree();
    void Solve(const float* src, float* dst);
    void LoadVectors(const float* src);
    void StoreVectors(float* dst) const;
    const EdgeBlock& BlockFor(const Node& edge, int body) const;

    FloatArena* m_pArena;
    float* m_impulseScratch;            // R + 6B: right-hand side of the final solve
    Node** m_walk;                      // the post-order walk's stack
    Node** m_walkChild;
    void* m_pBlock;
};
} // namespace KQ
