// PairTestTables.cpp
//
// The two constant tables of the narrow phase, and the moving test's scale. Each family of pair tests fills its own
// cells here; a cell whose test is not written yet holds null, already with its flag, and tests nothing.
#include "kq/collision/PairTest.h"
#include "kq/collision/ConvexPairTests.h"
#include "kq/collision/CylinderFaceTests.h"
#include "kq/collision/CylinderPairTests.h"
#include "kq/collision/LineListPairTests.h"
#include "kq/collision/SphereCapsuleFaceTests.h"
#include "kq/collision/SphereCapsulePairTests.h"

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
// the other order. Two line lists are never tested. One cell to a line, each under its own comment, so that each
// family of tests fills its cells without touching its neighbours'.
const PairTestEntry g_simplePairTestTable[k_nNumSimpleTypes * k_nNumSimpleTypes] =
{
    // convex, convex
    Direct(TestConvexAgainstConvex),
    // convex, line list
    Swapped(TestLineListAgainstConvex),
    // convex, capsule
    Swapped(TestCapsuleAgainstConvex),
    // convex, sphere
    Swapped(TestSphereAgainstConvex),
    // convex, cylinder
    Swapped(TestCylinderAgainstConvex),
    // line list, convex
    Direct(TestLineListAgainstConvex),
    // line list, line list
    Direct(nullptr),
    // line list, capsule
    Swapped(TestCapsuleAgainstLineList),
    // line list, sphere
    Swapped(TestSphereAgainstLineList),
    // line list, cylinder
    Swapped(TestCylinderAgainstLineList),
    // capsule, convex
    Direct(TestCapsuleAgainstConvex),
    // capsule, line list
    Direct(TestCapsuleAgainstLineList),
    // capsule, capsule
    Direct(TestCapsuleAgainstCapsule),
    // capsule, sphere
    Swapped(TestSphereAgainstCapsule),
    // capsule, cylinder
    Direct(TestCapsuleAgainstCylinder),
    // sphere, convex
    Direct(TestSphereAgainstConvex),
    // sphere, line list
    Direct(TestSphereAgainstLineList),
    // sphere, capsule
    Direct(TestSphereAgainstCapsule),
    // sphere, sphere
    Direct(TestSphereAgainstSphere),
    // sphere, cylinder
    Direct(TestSphereAgainstCylinder),
    // cylinder, convex
    Direct(TestCylinderAgainstConvex),
    // cylinder, line list
    Direct(TestCylinderAgainstLineList),
    // cylinder, capsule
    Swapped(TestCapsuleAgainstCylinder),
    // cylinder, sphere
    Swapped(TestSphereAgainstCylinder),
    // cylinder, cylinder
    Direct(TestCylinderAgainstCylinder),
};

// Each part's type against the cached polygons (object B), one entry under its comment as above.
const PairTestFunction g_simpleVsPolygonsTestTable[k_nNumSimpleTypes] =
{
    // convex
    TestConvexAgainstPolygons,
    // line list
    TestLineListAgainstPolygons,
    // capsule
    TestCapsuleAgainstPolygons,
    // sphere
    TestSphereAgainstPolygons,
    // cylinder
    TestCylinderAgainstPolygons,
};
} // namespace KQ
