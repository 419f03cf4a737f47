// PhysicsSolverConstraintMgr.h
//
// The constraints of the group loaded into the solver, as given: per constraint its rows over body A and body B,
// and per body the list of its blocks. Build walks this graph to choose the tree edges: a spanning forest of the
// joints flagged as tree candidates, where the first edge to reach a body owns it and a joint that closes a loop
// stays dense.
#pragma once
#include "kq/dynamics/PhysicsSolver.h"

namespace KQ
{
class KQ_API PhysicsSolver::ConstraintMgr
{
public:
    struct Constraint;

    // A constraint's rows over one body: per row 3 linear then 3 angular coefficients, from the arena.
    struct BodyBlock
    {
        int m_nRows;
        int m_nStride;                  // 6
        float* m_pData;
        BodyBlock* m_pNext;             // next block of the same body
        int m_nBody;
        int m_nConstraint;
    };

    // The tree links of a body: where it hangs (the tree edge that reached it) and the edges it reaches.
    struct BodyRecord
    {
        BodyRecord* m_pNextSibling;     // in the child list of the owning constraint
        Constraint* m_pFirstChild;
        Constraint* m_pOwner;           // null: reached by no tree edge
        int m_nBody;
    };

    struct Constraint
    {
        unsigned m_nFlags;
        int m_nFirstRow;                // among the dense rows, or among the tree-edge rows for a tree edge
        int m_nRows;
        int m_nTreeNode;                // articulation-matrix node of a tree edge, else -1
        BodyBlock m_blockA;
        BodyBlock m_blockB;             // m_nBody -1: no second body
        Constraint* m_pNextSibling;     // in the child list of its parent body
        BodyRecord* m_pFirstChild;
        BodyRecord* m_pParent;          // null for the root edge of a tree
    };

    ConstraintMgr();
    ~ConstraintMgr();                   // calls Finalise
    ConstraintMgr(const ConstraintMgr&) = delete;
    ConstraintMgr& operator=(const ConstraintMgr&) = delete;

    // Blocks for maxConstraints constraints and maxObjects bodies; false when the memory manager gives none.
    bool Initialise(int maxConstraints, int maxObjects, FloatArena* pArena);
    void Finalise();
    void Clear();
    // Floats that the constraints of a group of at most maxRows rows take from the arena.
    static uint64_t GetArenaFloats(int maxRows);

    bool AddObject();                   // false when the body limit is reached
    // Returns the index, or -1 when the limits, the body indices or the arena refuse it. Rows start at 0. Keeps
    // only the bilateral and tree-candidate flags, and the latter only for two bodies and at most
    // k_nMaxTreeEdgeRows rows.
    int AddConstraint(int nRows, int objectA, int objectB, unsigned flags);
    // Build's walk: marks every tree edge and links the forest of tree edges and their bodies.
    void BuildTrees();

    BodyBlock** m_blockHead;            // per body
    BodyBlock** m_blockTail;
    Constraint* m_constraints;
    BodyRecord* m_bodies;
    int m_nConstraintCount;
    int m_nMaxConstraints;
    int m_nObjectCount;
    int m_nMaxObjects;

private:
    struct WalkFrame
    {
        BodyRecord* m_pBody;
        BodyBlock* m_pNextBlock;
    };

    void PlaceArrays(SolverBlock& layout, int maxConstraints, int maxObjects);
    void LinkBody(BodyRecord& body, Constraint& parent, int& depth);
    void BuildTree(BodyRecord& body, Constraint& parent);
    void LinkBlock(BodyBlock& block);

    FloatArena* m_pArena;
    WalkFrame* m_walk;                  // the depth-first walk's stack: one frame per body at most
    void* m_pBlock;
};
} // namespace KQ
