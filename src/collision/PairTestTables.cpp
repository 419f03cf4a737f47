// PairTestTables.cpp
//
// The two constant tables of the narrow phase, and the moving test's scale. Each family of pair tests fills its own
// cells here; a cell whose test is not written yet holds null, already with its flag, and tests nothing.
#include "kq/collision/PairTest.h"

namespace KQ
{
float g_fSolverScale = 1.0f;

namespace
{
constexpr PairTestEntry Direct(PairTestFunction pfnTest)
{
    return PairTestEntry{pfnTest, 0};
}

constexpr PairTestEntry Swapped(PairTestFunction pfnTest)
{
    return PairTestEntry{pfnTest, PAIR_TEST_FLAG_SWAP};
}
} // namespace

// Rows: the first compound's part; columns: the second's. A swapped cell runs a test whose name gives the shapes in
// the other order.
const PairTestEntry g_simplePairTestTable[k_nNumSimpleTypes * k_nNumSimpleTypes] =
{
    // convex first: convex, line list, capsule, sphere, cylinder
    Direct(nullptr),    Swapped(nullptr),   Swapped(nullptr),   Swapped(nullptr),   Swapped(nullptr),
    // line list first: two line lists are never tested
    Direct(nullptr),    Direct(nullptr),    Swapped(nullptr),   Swapped(nullptr),   Swapped(nullptr),
    // capsule first
    Direct(nullptr),    Direct(nullptr),    Direct(nullptr),    Swapped(nullptr),   Direct(nullptr),
    // sphere first
    Direct(nullptr),    Direct(nullptr),    Direct(nullptr),    Direct(nullptr),    Direct(nullptr),
    // cylinder first
    Direct(nullptr),    Direct(nullptr),    Swapped(nullptr),   Swapped(nullptr),   Direct(nullptr),
};

// convex, line list, capsule, sphere, cylinder against the cached polygons.
const PairTestFunction g_simpleVsPolygonsTestTable[k_nNumSimpleTypes] =
{
    nullptr, nullptr, nullptr, nullptr, nullptr,
};
} // namespace KQ
