// The flat line list and polygon mesh: each function against the class call it stands for, a polygon's surface
// attribute while there is no world, and the mesh's user data.
#include "flat/FlatShapeChecks.h"
#include "kq/kqflat.h"
#include <limits.h>
#include <vector>

namespace
{
using FlatTest::Marked;
using FlatTest::SameBits;
using KQ::Vec3;
typedef KQ::CollisionObjectLineList LineList;
typedef KQ::CollisionObjectAABBMesh Mesh;

::testing::AssertionResult SameLines(const LineList& expected, const LineList& actual)
{
    if (!FlatTest::SameArray(expected.aLines, actual.aLines))
        return ::testing::AssertionFailure() << "the lines differ";
    if (!SameBits(expected.aabbBase, actual.aabbBase))
        return ::testing::AssertionFailure() << "the boxes differ";
    return ::testing::AssertionSuccess();
}
} // namespace

// Two lists take the same steps, one through the flat functions and one through the class, and are
// compared after the changes. The rejected calls near the end go to the flat list alone, which
// leaves the other as the record of its earlier state.
TEST(FlatLineList, EachFunctionIsTheClassCall)
{
    const float values[12] = { 0, 1, 0, 0, -1, 0, 2, 1, 3, 2, -1, 3 };
    const Vec3 points[4] = { Marked(0, 1, 0), Marked(0, -1, 0), Marked(2, 1, 3), Marked(2, -1, 3) };
    LineList flat, expected;
    CollisionObjectLineListInitialise(&flat, values, 2);
    expected.Initialise(values, 2);
    EXPECT_TRUE(SameLines(expected, flat));
    EXPECT_EQ(2, CollisionObjectLineListGetNumLines(&flat));

    CollisionObjectLineListV3Initialise(&flat, points, 2);
    expected.Initialise(points, 2);
    EXPECT_TRUE(SameLines(expected, flat));

    CollisionObjectLineListSetLine(&flat, 1, 5, 6, 7, 8, 9, 10);
    expected.SetLine(1, 5, 6, 7, 8, 9, 10);
    EXPECT_TRUE(SameLines(expected, flat));
    CollisionObjectLineListV3SetLine(&flat, 0, &points[3], &points[2]);
    expected.SetLine(0, points[3], points[2]);
    EXPECT_TRUE(SameLines(expected, flat));

    // An index outside the list, a negative count, a null array with lines: nothing changes.
    CollisionObjectLineListSetLine(&flat, 2, 1, 1, 1, 1, 1, 1);
    CollisionObjectLineListV3SetLine(&flat, -1, &points[0], &points[1]);
    CollisionObjectLineListInitialise(&flat, values, -1);
    CollisionObjectLineListV3Initialise(&flat, nullptr, 3);
    EXPECT_TRUE(SameLines(expected, flat));
    // Zero is a valid count, unlike the negative one above, and empties the list.
    CollisionObjectLineListInitialise(&flat, values, 0);
    EXPECT_EQ(0, CollisionObjectLineListGetNumLines(&flat));
}

namespace
{
// The surface attribute of each polygon added, in order.
std::vector<unsigned> Attributes(const Mesh& mesh)
{
    std::vector<unsigned> attributes;
    const KQ::Array<int>& records = mesh.pData->anPolygonData;
    // Records have no fixed size: each tells its own length in ints, and the next one starts that
    // far on.
    for (int offset = 0; offset < records.GetCount(); offset += Mesh::Polygon::GetSize(&records[offset]))
        attributes.push_back(Mesh::Polygon::GetAttribute(&records[offset]) & Mesh::k_nAttributeMask);
    return attributes;
}

// Indices into the vertices in the order the polygon tests below add them: a square of side 2 in
// the plane y = 0.
const int k_anSquare[4] = { 0, 1, 2, 3 };
} // namespace

TEST(FlatAABBMesh, EachFunctionIsTheClassCall)
{
    const Vec3 corner = Marked(-1.0f, 0.0f, -1.0f);
    Mesh flat, expected;
    // The sizes fit what follows: 4 vertices, 1 polygon and its 4 corners. The five squares of the
    // next test ask for 4, 5 and 20.
    CollisionObjectAABBMeshInitialise(&flat, 4, 1, 4);
    expected.Initialise(4, 1, 4);
    CollisionObjectAABBMeshAddVertex(&flat, 1, 0, 1);
    CollisionObjectAABBMeshAddVertex(&flat, -1, 0, 1);
    CollisionObjectAABBMeshV3AddVertex(&flat, &corner);
    CollisionObjectAABBMeshAddVertex(&flat, 1, 0, -1);
    expected.AddVertex(Vec3(1, 0, 1));
    expected.AddVertex(Vec3(-1, 0, 1));
    expected.AddVertex(corner);
    expected.AddVertex(Vec3(1, 0, -1));
    CollisionObjectAABBMeshAddPolygon(&flat, 4, k_anSquare, 0);
    expected.AddPolygon(4, k_anSquare, 0);
    CollisionObjectAABBMeshFinishedAddingGeometry(&flat);
    expected.FinishedAddingGeometry();
    ASSERT_NE(nullptr, flat.pData);
    EXPECT_TRUE(FlatTest::SameArray(expected.pData->av3Vertices, flat.pData->av3Vertices));
    EXPECT_TRUE(FlatTest::SameArray(expected.pData->anPolygonData, flat.pData->anPolygonData));
    EXPECT_TRUE(SameBits(expected.GetAABB(), flat.GetAABB()));

    // The tree is built: a downward segment through the square hits it.
    KQ::Collision hit;
    // The record starts as a miss over the segment's whole length: time 1 and depth 10. The
    // segment runs from y = 5 to y = -5 and meets the square halfway.
    hit.fTime = 1.0f;
    hit.fIntersectingDepth = 10.0f;
    EXPECT_TRUE(flat.TestLineForCollision(Vec3(0.5f, 5.0f, 0.5f), Vec3(0, -1, 0), 10.0f, hit));
}

// With no world there is no surface attribute to name: every polygon takes attribute 0, and is added all the same.
TEST(FlatAABBMesh, WithoutAWorldEveryPolygonTakesAttributeZero)
{
    Mesh mesh;
    CollisionObjectAABBMeshInitialise(&mesh, 4, 5, 20);
    for (const Vec3& v : { Vec3(1, 0, 1), Vec3(-1, 0, 1), Vec3(-1, 0, -1), Vec3(1, 0, -1) })
        CollisionObjectAABBMeshV3AddVertex(&mesh, &v);
    // The five polygons share the same four vertices. The mesh is not finished afterwards, as the
    // count and the records are read without the tree.
    for (int attribute : { 0, 5, -1, INT_MAX, INT_MIN })
        CollisionObjectAABBMeshAddPolygon(&mesh, 4, k_anSquare, attribute);
    ASSERT_NE(nullptr, mesh.pData);
    EXPECT_EQ(5, mesh.pData->nNumPolygons);
    EXPECT_EQ(std::vector<unsigned>(5, 0u), Attributes(mesh));
}

TEST(FlatAABBMesh, UserDataIsTheShapesAndRenderDrawsNothing)
{
    Mesh mesh;
    int data = 0;
    EXPECT_EQ(nullptr, CollisionObjectAABBMeshGetUserData(&mesh));
    CollisionObjectAABBMeshSetUserData(&mesh, &data);
    // Reading the member directly shows where the setter stores the pointer; the getter alone
    // could agree with a setter that used some other place.
    EXPECT_EQ(&data, mesh.pUserData);
    EXPECT_EQ(&data, CollisionObjectAABBMeshGetUserData(&mesh));
    const FlatTest::Registers before = FlatTest::Registers::Mark();
    CollisionObjectAABBMeshRender(&mesh);
    EXPECT_TRUE(FlatTest::SameRegisters(before, FlatTest::Registers::Now()));
}
