// PhysicsSolverJacobian.cpp
#include "kq/dynamics/PhysicsSolverJacobian.h"
#include "dynamics/SolverBlock.h"

namespace KQ
{
PhysicsSolver::Jacobian::Jacobian()
    : m_rowHead(nullptr), m_bodyHead(nullptr), m_bodyTail(nullptr), m_entries(nullptr), m_nEntriesUsed(0),
      m_nObjectCount(0), m_nRowCount(0), m_pBlock(nullptr)
{
}

PhysicsSolver::Jacobian::~Jacobian()
{
    Finalise();
}

// Shared by Initialise and Finalise, so the arrays laid out and the arrays reset on release are
// the same set. With both counts 0 it places every array with no elements.
void PhysicsSolver::Jacobian::PlaceArrays(SolverBlock& layout, int maxRows, int maxObjects)
{
    m_rowHead = layout.Place<Entry*>(maxRows);
    m_bodyHead = layout.Place<Entry*>(maxObjects);
    m_bodyTail = layout.Place<Entry*>(maxObjects);
    // Two entries per row, one for each body. The count is widened before doubling so that a large
    // maxRows cannot overflow an int.
    m_entries = layout.Place<Entry>(2 * static_cast<int64_t>(maxRows));
}

bool PhysicsSolver::Jacobian::Initialise(int maxRows, int maxObjects)
{
    // Releases the block of an earlier call first, so a Jacobian can be initialised again with
    // other limits.
    Finalise();
    m_pBlock = SolverBlock::Carve([&](SolverBlock& layout) { PlaceArrays(layout, maxRows, maxObjects); });
    return m_pBlock != nullptr;
}

void PhysicsSolver::Jacobian::Finalise()
{
    Clear();
    SolverBlock::Release(m_pBlock, [this](SolverBlock& none) { PlaceArrays(none, 0, 0); });
}

// Resets the counts only. Old entries and list heads stay in memory until Begin nulls the body
// lists and AddRow restarts each row's list.
void PhysicsSolver::Jacobian::Clear()
{
    m_nEntriesUsed = 0;
    m_nObjectCount = 0;
    m_nRowCount = 0;
}

// Must run before the first AddRow of a build: AddEntry reads the body tails to decide between
// appending and starting a list. objects may not exceed the maxObjects given to Initialise.
void PhysicsSolver::Jacobian::Begin(int objects)
{
    Clear();
    m_nObjectCount = objects;
    for (int b = 0; b < objects; ++b)
    {
        m_bodyHead[b] = nullptr;
        m_bodyTail[b] = nullptr;
    }
}

void PhysicsSolver::Jacobian::AddEntry(Entry**& ppRowLink, int row, int body, const float* coefficients)
{
    Entry& entry = m_entries[m_nEntriesUsed++];
    for (int i = 0; i < 3; ++i)
    {
        entry.m_linear[i] = coefficients[i];
        entry.m_angular[i] = coefficients[3 + i];
    }
    entry.m_pNextInRow = nullptr;
    entry.m_pNextInBody = nullptr;
    entry.m_nRow = row;
    entry.m_nBody = body;
    *ppRowLink = &entry;
    // The caller's link moves on to this entry's own next pointer, so a second call for the same
    // row appends without a search.
    ppRowLink = &entry.m_pNextInRow;
    if (m_bodyTail[body])
        m_bodyTail[body]->m_pNextInBody = &entry;
    else
        m_bodyHead[body] = &entry;
    // Appending at the tail keeps each body's list in ascending row order.
    m_bodyTail[body] = &entry;
}

// The solver adds at most R rows of at most two entries: the pool cannot run out.
int PhysicsSolver::Jacobian::AddRow(int bodyA, const float* coefficientsA, int bodyB, const float* coefficientsB)
{
    const int row = m_nRowCount++;
    Entry** ppLink = &m_rowHead[row];
    *ppLink = nullptr;
    // The lower body index goes first in the row's list: bodies 5 and 2 are stored as 2, then 5. A
    // negative bodyB gives a row of one entry.
    if (bodyB >= 0 && bodyB < bodyA)
    {
        AddEntry(ppLink, row, bodyB, coefficientsB);
        AddEntry(ppLink, row, bodyA, coefficientsA);
        return row;
    }
    AddEntry(ppLink, row, bodyA, coefficientsA);
    if (bodyB >= 0)
        AddEntry(ppLink, row, bodyB, coefficientsB);
    return row;
}

// Overwrites the coefficients in place, so a second call would scale them again. It walks the
// pool, which meets each entry once.
void PhysicsSolver::Jacobian::ScaleByInvMass(const InvMass* records)
{
    for (int e = 0; e < m_nEntriesUsed; ++e)
    {
        Entry& entry = m_entries[e];
        float row[6] = { entry.m_linear[0],  entry.m_linear[1],  entry.m_linear[2],
                         entry.m_angular[0], entry.m_angular[1], entry.m_angular[2] };
        records[entry.m_nBody].ScaleRow(row);
        for (int i = 0; i < 3; ++i)
        {
            entry.m_linear[i] = row[i];
            entry.m_angular[i] = row[3 + i];
        }
    }
}

float PhysicsSolver::Jacobian::RowDot(int row, const float* vector) const
{
    float sum = 0.0f;
    for (const Entry* pEntry = m_rowHead[row]; pEntry; pEntry = pEntry->m_pNextInRow)
    {
        // The vector holds six floats per body, linear then angular: body 3 starts at 18.
        const float* v = vector + 6 * pEntry->m_nBody;
        sum += pEntry->m_linear[0] * v[0] + pEntry->m_linear[1] * v[1] + pEntry->m_linear[2] * v[2] +
               pEntry->m_angular[0] * v[3] + pEntry->m_angular[1] * v[4] + pEntry->m_angular[2] * v[5];
    }
    return sum;
}
} // namespace KQ
