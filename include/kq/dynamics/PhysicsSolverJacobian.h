// PhysicsSolverJacobian.h
//
// The dense rows after Build, stored sparsely: one entry per body of a row (the lower body index first), threaded
// both through its row and through its body. Solve scales the entries into the solver's mass-scaled coordinates,
// where every body's inverse mass is the identity and A = J J^T.
#pragma once
#include "kq/dynamics/PhysicsSolver.h"

namespace KQ
{
class KQ_API PhysicsSolver::Jacobian
{
public:
    struct Entry
    {
        float m_linear[3];
        float m_angular[3];
        Entry* m_pNextInRow;
        Entry* m_pNextInBody;
        int m_nRow;
        int m_nBody;
    };

    Jacobian();
    ~Jacobian();                        // calls Finalise
    Jacobian(const Jacobian&) = delete;
    Jacobian& operator=(const Jacobian&) = delete;

    bool Initialise(int maxRows, int maxObjects);   // false when the memory manager gives no block
    void Finalise();
    void Clear();
    void Begin(int objects);            // empty row and body lists for a group of that many bodies

    // Appends a row over one or two bodies (body B -1: none), coefficients 6 per body; returns its index.
    int AddRow(int bodyA, const float* coefficientsA, int bodyB, const float* coefficientsB);
    void ScaleByInvMass(const InvMass* records);
    // The row's entries dotted with a vector of 6 floats per body (linear then angular).
    float RowDot(int row, const float* vector) const;

    Entry** m_rowHead;
    Entry** m_bodyHead;
    Entry** m_bodyTail;
    Entry* m_entries;                   // pool of 2R: a row has one or two entries
    int m_nEntriesUsed;
    int m_nObjectCount;
    int m_nRowCount;

private:
    void PlaceArrays(SolverBlock& layout, int maxRows, int maxObjects);
    void AddEntry(Entry**& ppRowLink, int row, int body, const float* coefficients);

    void* m_pBlock;
};
} // namespace KQ
