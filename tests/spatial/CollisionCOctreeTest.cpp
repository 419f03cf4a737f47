// The compressed octree case by case: the cell an object gets, the shape of the tree after each insertion and
// removal case, the hand-over of leaf records, the spare nodes lent by the objects, and the queries' edges.
#include "spatial/COctreeTestObject.h"
#include "support/Near.h"
#include <algorithm>
#include <functional>
#include <map>
#include <memory>

namespace
{
using KQ::AABB;
using KQ::Vec3;
using KQTest::COctreeTestObject;

// The last argument is the half extent, so 0.5 gives a cube with edges of 1 and 0 gives a single
// point.
AABB Cube(float x, float y, float z, float half)
{
    return AABB(Vec3(x, y, z), Vec3(half, half, half));
}

// The argument is a mask with exactly one of its eight bits set, and the result is the position of
// that bit: 32 gives 5. The corruption test below relies on this to turn one bit of a node's child
// mask into an index into its child pointers.
TEST(CollisionCOctree, Log2Of8BitMaskIsTheIndexOfItsBit)
{
    for (unsigned bit = 0; bit < 8; ++bit)
        EXPECT_EQ(bit, KQ::CollisionCOctree::Log2_8Bit(1u << bit));
}

// The scale is 2^30 integer units over the edge: 1073741824 / 2000 = 536870.9. The offset is half
// the edge minus the centre, here 1000 on each axis, and moves the lower corner of the cube to
// integer 0.
TEST(CollisionCOctree, InitialiseMapsTheCubeOntoThirtyBits)
{
    KQ::CollisionCOctree index;
    EXPECT_TRUE(index.Initialise(Vec3(), 2000.0f));
    EXPECT_FLOAT_EQ(536870.9f, index.m_fScale);
    EXPECT_TRUE(KQTest::Vec3Near(Vec3(1000, 1000, 1000), index.m_v3Offset, 0.0f));
    EXPECT_EQ(nullptr, index.m_pRoot);
}

// The cube is the world's: its centre maps to the middle of the integer range.
TEST(CollisionCOctree, InitialiseCentresTheCubeOnTheWorld)
{
    KQ::CollisionCOctree index;
    EXPECT_TRUE(index.Initialise(Vec3(10, -20, 30), 128.0f));
    // Half the edge is 64, so the offsets are 64 - 10 = 54, 64 + 20 = 84 and 64 - 30 = 34.
    EXPECT_TRUE(KQTest::Vec3Near(Vec3(54, 84, 34), index.m_v3Offset, 0.0f));
    COctreeTestObject object(1, Cube(10, -20, 30, 0.0f));
    index.InitialiseSpaceDivisionObject(object);
    index.Add(object);
    // The point lies 64 world units from the lower corner, which is 64 * 2^30 / 128 = 2^29 integer
    // units. Its cell has half 1, so it spans 2^29 to 2^29 + 2 and its centre is one unit above
    // the point.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ((1u << 29) + 1u, object.GetLeaf()->m_nCentre[i]) << "axis " << i;
    // The object lives on the stack and is destroyed before the index, so it has to leave the tree
    // and take its node back while both still exist.
    index.Remove(object);
    index.FinaliseSpaceDivisionObject(object);
}

// Sizes and centres that give no cube: every object lands in one cell, which every query reports.
struct DegenerateCase { const char* pName; Vec3 v3Centre; float fSize; };
// Each row spoils the scale or the offset in its own way. For 1.0e-35 the edge is positive and
// finite, but 2^30 / 1.0e-35 is about 1e44, which is more than a float can hold.
const DegenerateCase k_degenerateCases[] =
{
    { "size 0",                 Vec3(0, 0, 0), 0.0f },
    { "negative size",          Vec3(0, 0, 0), -50.0f },
    { "size not a number",      Vec3(0, 0, 0), __builtin_nanf("") },
    { "infinite size",          Vec3(0, 0, 0), __builtin_inff() },
    { "size too small to scale", Vec3(0, 0, 0), 1.0e-35f },
    { "centre not a number",    Vec3(0, __builtin_nanf(""), 0), 100.0f },
    { "infinite centre",        Vec3(-__builtin_inff(), 0, 0), 100.0f },
};

TEST(CollisionCOctree, WithoutACubeEveryQueryReportsEveryObject)
{
    for (const DegenerateCase& c : k_degenerateCases)
    {
        SCOPED_TRACE(c.pName);
        KQ::CollisionCOctree index;
        // False means only that there is no usable cube. The index must still accept objects and
        // answer queries afterwards, which the rest of the loop body checks.
        EXPECT_FALSE(index.Initialise(c.v3Centre, c.fSize));
        KQTest::COctreePopulation population(index);
        for (int i = 0; i < 5; ++i)
            population.Add(Cube(100.0f * i - 200.0f, 3.0f * i, 1.0e6f * i, 0.5f * i));
        // An infinite half extent brings the count to six and has to be filed like the others,
        // even though no finite cell could hold it.
        population.Add(AABB(Vec3(1, 2, 3), Vec3(__builtin_inff(), 1, 1)));
        ASSERT_TRUE(KQTest::CheckCOctree(index, population.m_all));
        // Neither this box nor the segment below really meets one of the six objects. Without a
        // cube nothing can be ruled out by position, so an answer of fewer than six would mean
        // that the index had trusted a meaningless cell.
        EXPECT_EQ(6u, KQTest::QueryBox(index, Cube(-7, 8, 9, 0.001f)).size());
        EXPECT_EQ(6u, KQTest::QuerySegment(index, Vec3(5, 5, 5), Vec3(5, 6, 5)).size());
    }
}

// Objects smaller than one integer unit (here 2^-20 world units), points too, keep cells of their own.
TEST(CollisionCOctree, ObjectsSmallerThanOneUnitGetCellsOfHalfOneWhereTheyAre)
{
    KQ::CollisionCOctree index;
    ASSERT_TRUE(index.Initialise(Vec3(), 1024.0f));
    KQTest::COctreePopulation population(index);
    // Even ids get a half extent of 1.0e-7, about a tenth of the integer unit of 2^-20 (9.5e-7),
    // and odd ids are points. Both must be rounded up to half 1, because half 0 is the sign of an
    // object that fits no cell.
    for (int i = 0; i < 20; ++i)
        population.Add(Cube(0.37f * i - 3.0f, 0.5f, -0.25f * i, i % 2 ? 0.0f : 1.0e-7f));
    ASSERT_TRUE(KQTest::CheckCOctree(index, population.m_all));
    for (COctreeTestObject* pObject : population.m_all)
    {
        EXPECT_EQ(1u, pObject->GetLeaf()->m_nHalf);
        // Neighbours are 0.37 apart along x, so a box reaching 0.1 from one centre stays clear of
        // the next object. A second id in the answer would mean that tiny objects had been merged
        // into a cell that is too large.
        const AABB around(pObject->m_worldBox.m_v3Centre, Vec3(0.1f, 0.1f, 0.1f));
        const std::vector<int> near = KQTest::QueryBox(index, around);
        EXPECT_EQ(std::vector<int>{ pObject->m_nId }, near) << "only the object itself lies within 0.1";
    }
}

// A query with a coordinate that is not a number cannot rule anything out; infinite ends are limited.
TEST(CollisionCOctree, QueriesWithNonFiniteCoordinatesReportWhatTheyCannotRuleOut)
{
    KQ::CollisionCOctree index;
    ASSERT_TRUE(index.Initialise(Vec3(), 100.0f));
    KQTest::COctreePopulation population(index);
    // Eight cubes in a row along x, centred from -40 to 30, at y -20 and z 30. The queries below
    // either run along this row or carry a coordinate that is not a number.
    for (int i = 0; i < 8; ++i)
        population.Add(Cube(10.0f * i - 40.0f, -20.0f, 30.0f, 1.0f));
    const float nan = __builtin_nanf(""), infinity = __builtin_inff();
    EXPECT_EQ(8u, KQTest::QueryBox(index, AABB(Vec3(nan, 0, 0), Vec3(1, 100, 100))).size());
    EXPECT_EQ(8u, KQTest::QueryBox(index, AABB(Vec3(0, -20, 30), Vec3(nan, 1, 1))).size());
    EXPECT_EQ(8u, KQTest::QueryBox(index, AABB(Vec3(0, -20, 30), Vec3(infinity, 1, 1))).size());
    // The segment covers z 0 to 1 while the cubes lie at z 29 to 31, yet all eight are expected:
    // one coordinate that is not a number is enough to stop the query from ruling objects out on
    // the other axes too.
    EXPECT_EQ(8u, KQTest::QuerySegment(index, Vec3(0, nan, 0), Vec3(1, 1, 1)).size());
    EXPECT_EQ(8u, KQTest::QuerySegment(index, Vec3(-infinity, -20, 30), Vec3(infinity, -20, 30)).size());
    // Ends at 1.0e30 are finite but far outside the thirty-bit range once scaled, so they too must
    // be limited before they become integers.
    EXPECT_EQ(8u, KQTest::QuerySegment(index, Vec3(-1.0e30f, -20, 30), Vec3(1.0e30f, -20, 30)).size());
    // Limiting the ends must not turn a long segment into one that reports everything. It passes
    // through the x range of every cube but stays at y 20, and must still be told apart from the
    // row.
    EXPECT_TRUE(KQTest::QuerySegment(index, Vec3(-1.0e4f, 20, 30), Vec3(1.0e4f, 20, 30)).empty())
        << "a long segment 40 units away from every object";
}

// A world of edge 1024 has 2^20 integer units per world unit, so cells fall on exact world coordinates.
class COctreeScript : public ::testing::Test
{
protected:
    // One world unit is 2^30 / 1024 = 2^20 integer units, a power of two, so the catalogue's boxes
    // scale without rounding trouble. A failed assertion here keeps the test body from running.
    void SetUp() override { ASSERT_TRUE(m_index.Initialise(Vec3(), 1024.0f)); }

    // Runs after each test and is also called by hand between script cases. It may meet objects
    // that a script has already removed, so it depends on Remove doing nothing for an object that
    // is not filed.
    void TearDown() override
    {
        for (auto& entry : m_objects)
        {
            m_index.Remove(*entry.second);
            m_index.FinaliseSpaceDivisionObject(*entry.second);
        }
        // The list can be empty only when every object has taken its spare node back; a node left
        // here would point into an object about to be freed.
        EXPECT_EQ(nullptr, m_index.m_pSpareList);
    }

    // Creates the object on first use and hands its memory to the index exactly once; later calls
    // return the same object. A test that finalises the objects must also clear the map, or this
    // would return one that the index no longer knows.
    COctreeTestObject& Object(int id)
    {
        std::unique_ptr<COctreeTestObject>& pObject = m_objects[id];
        if (!pObject)
        {
            pObject.reset(new COctreeTestObject(id, Catalogue(id)));
            m_index.InitialiseSpaceDivisionObject(*pObject);
        }
        return *pObject;
    }

    // The half extents are chosen by how they round. For id 3, 0.4 * 2^20 = 419430 rounds up to
    // 2^19, the half of id 1, so both share a cell. Ids 9 and 10 exceed 512, half the cube's edge.
    // An unlisted id gives a point at the origin.
    static AABB Catalogue(int id)
    {
        switch (id)
        {
        case 1: return Cube(0.5f, 0.5f, 0.5f, 0.5f);        // a cell of half 2^19 at corner 512 (world units + 512)
        case 2: return Cube(1.5f, 0.5f, 0.5f, 0.5f);        // its neighbour along x
        case 3: return Cube(0.5f, 0.5f, 0.5f, 0.4f);        // the cell of 1
        case 4: return Cube(0.25f, 0.25f, 0.25f, 0.25f);    // half 2^18, in octant 0 of the cell of 1
        case 5: return Cube(1.0f, 1.0f, 1.0f, 1.0f);        // half 2^20, holding the cells of 1, 2 and 4
        case 6: return Cube(0.75f, 0.25f, 0.25f, 0.25f);    // half 2^18, in octant 4 of the cell of 1
        case 7: return Cube(-100.5f, 0.5f, 0.5f, 0.5f);     // half 2^19, far from 1 along x
        case 8: return Cube(0.5f, 0.5f, 0.5f, 0.3f);        // the cell of 1
        case 9: return Cube(0, 0, 0, 600.0f);               // larger than the cube: no cell
        case 10: return Cube(700.0f, 0, 0, 513.0f);         // larger than the cube, centred beyond a face
        default: return Cube(0, 0, 0, 0);
        }
    }

    // Steps are "+id" (file), "-id" (remove) and "=id" (file again with the same box).
    ::testing::AssertionResult Run(const std::vector<const char*>& steps)
    {
        std::vector<COctreeTestObject*> lenders;
        for (const char* pStep : steps)
        {
            // The number starts after the sign, so "+10" is object 10. Only '-' is tested below:
            // "=id" goes through Add just like "+id" and differs only for the reader, because the
            // object is filed already.
            COctreeTestObject& object = Object(atoi(pStep + 1));
            if (pStep[0] == '-')
                m_index.Remove(object);
            else
                m_index.Add(object);
            // The list is built anew after each step because a step can create an object. Removed
            // objects stay in it: they still lend their spare node until they are finalised, and
            // the checker has to account for that node.
            lenders.clear();
            for (auto& entry : m_objects)
                lenders.push_back(entry.second.get());
            ::testing::AssertionResult valid = KQTest::CheckCOctree(m_index, lenders);
            // Stops at the first step that breaks the structure, so the message names the step
            // that caused the damage and not a later one that suffered from it.
            if (!valid)
                return valid << " after step " << pStep;
        }
        return ::testing::AssertionSuccess();
    }

    KQ::CollisionCOctree m_index;
    // The tree links to the objects themselves, so each one is held by pointer and keeps its
    // address for as long as it is in the map.
    std::map<int, std::unique_ptr<COctreeTestObject>> m_objects;
};

// In pTree, L is a leaf and N a node, followed by the power of two of its half. Braces hold the
// ids of its own list, newest first, and brackets hold the children by octant. "-" is an empty
// tree, and "large" lists the objects that fit no cell.
struct ScriptCase { const char* pName; std::vector<const char*> steps; const char* pTree; };
// Ids 1 and 2 start at 512 and 513 along x. The smallest cell holding both spans 512 to 514, half
// 2^20, and x has weight 4 in the octant, hence children 0 and 4. Id 7 lies at 411.5, on the other
// side of 512, so only the whole cube, half 2^29, holds it together with id 1. A node without
// objects needs at least two children; with fewer it is replaced by its child.
const ScriptCase k_scriptCases[] =
{
    { "a lone object is the root leaf",                { "+1" },                  "L19{1}" },
    { "neighbours get a parent of twice their half",   { "+1", "+2" },            "N20{}[0:L19{1} 4:L19{2}]" },
    { "a second object of the cell joins its list",    { "+1", "+3" },            "L19{3 1}" },
    { "a smaller object turns a leaf into a node",     { "+1", "+4" },            "N19{1}[0:L18{4}]" },
    { "a larger object goes above a leaf",             { "+4", "+1" },            "N19{1}[0:L18{4}]" },
    { "the walk goes down a used slot",                { "+5", "+1", "+4" },      "N20{5}[0:N19{1}[0:L18{4}]]" },
    { "a split below a node",                          { "+5", "+4", "+6" },      "N20{5}[0:N19{}[0:L18{4} 4:L18{6}]]" },
    { "far objects part near the top",                 { "+1", "+7" },            "N29{}[3:L19{7} 7:L19{1}]" },
    { "an object joins a split node of its cell",      { "+1", "+2", "+5" },      "N20{5}[0:L19{1} 4:L19{2}]" },
    { "filing again in the same cell changes nothing", { "+1", "+3", "=1" },      "L19{3 1}" },
    { "removing the only object empties the tree",     { "+1", "-1" },            "-" },
    { "removing the leaf's owner hands the leaf on",   { "+1", "+3", "-1" },      "L19{3}" },
    { "removing the head of a leaf's list",            { "+1", "+3", "-3" },      "L19{1}" },
    { "removing the middle of a list",                 { "+1", "+3", "+8", "-3" }, "L19{8 1}" },
    { "a node with one child and no objects goes",      { "+4", "+1", "-1" },      "L18{4}" },
    { "a node left with objects only becomes a leaf",  { "+4", "+1", "-4" },      "L19{1}" },
    { "one of two split children goes",                { "+1", "+2", "-1" },      "L19{2}" },
    { "a node with objects keeps its last child",      { "+5", "+1", "+2", "-1" }, "N20{5}[4:L19{2}]" },
    { "a split node keeps its two children",           { "+1", "+2", "+5", "-5" }, "N20{}[0:L19{1} 4:L19{2}]" },
    { "an object above a leaf leaves",                 { "+4", "+5", "-5" },      "L18{4}" },
    { "a node's list loses its head",                  { "+1", "+4", "+3", "-3" }, "N19{1}[0:L18{4}]" },
    { "a node's list loses its tail",                  { "+1", "+4", "+3", "-1" }, "N19{3}[0:L18{4}]" },
    { "a node of two objects becomes the first's leaf",{ "+1", "+4", "+3", "-4" }, "L19{3 1}" },
    { "removal collapses a chain upward",              { "+1", "+2", "+4", "-1", "-4" }, "L19{2}" },
    { "an object larger than the cube is listed apart", { "+9" },                 "- large{9}" },
    { "large objects stay out of the tree",            { "+1", "+9", "+10", "+2" },
      "N20{}[0:L19{1} 4:L19{2}] large{10 9}" },
    { "filing a large object again changes nothing",   { "+9", "+10", "=9" },     "- large{10 9}" },
    { "removing the head of the large list",           { "+1", "+9", "+10", "-10" }, "L19{1} large{9}" },
    { "removing the tail of the large list",           { "+1", "+9", "+10", "-9" }, "L19{1} large{10}" },
};

TEST_F(COctreeScript, EveryInsertionAndRemovalCaseLeavesTheExpectedTree)
{
    for (const ScriptCase& c : k_scriptCases)
    {
        SCOPED_TRACE(c.pName);
        ASSERT_TRUE(Run(c.steps));
        // The comparison covers the order inside the lists too, so a change that files new objects
        // at the tail would fail here although queries still found everything.
        EXPECT_EQ(c.pTree, KQTest::DescribeCOctree(m_index));
        // Each case needs an empty index, and the framework would tear down only after the last
        // one. The second call at the end of the test finds an empty map and has nothing to undo.
        TearDown();
        // Clearing must come after the objects have been finalised, since it frees them, and
        // before the next case, so that Object creates and initialises new ones.
        m_objects.clear();
    }
}

TEST_F(COctreeScript, RemovingTheFirstOfACellHandsItsLeafToTheSecond)
{
    ASSERT_TRUE(Run({ "+1", "+3" }));
    // The first object of a cell provides the leaf record, even though object 3 is now at the head
    // of the list.
    EXPECT_EQ(Object(1).GetLeaf(), m_index.m_pRoot);
    ASSERT_TRUE(Run({ "-1" }));
    // With object 1 gone its record may not stay in the tree, so the record of object 3 takes over
    // as root while the cell stays the same.
    EXPECT_EQ(Object(3).GetLeaf(), m_index.m_pRoot);
    EXPECT_EQ(std::vector<int>{ 3 }, KQTest::QueryBox(m_index, Catalogue(1)));
}

// The cell of one object in the world of edge 1024: half and centre in units of 2^20 (one world unit) plus the
// offset of the cube's corner, 512 world units.
struct CellCase { const char* pName; AABB box; unsigned nHalf; unsigned nCentre[3]; };
// Integer units per world unit in a cube of edge 1024: 2^30 / 2^10.
constexpr unsigned k_nUnit = 1u << 20;
// For 0.5001 the half extent is about 524393 units, just over 2^19, so the half becomes 2^20. The
// centre 512.5 then falls into the cell from 512 to 514, whose centre is 513. Centres outside the
// cube are limited to its faces: 600 becomes 2^30 and gets the cell just past the upper face,
// while -600 becomes 0 and gets the first cell inside.
const CellCase k_cellCases[] =
{
    { "a unit cube fills its cell",          Cube(0.5f, 0.5f, 0.5f, 0.5f),  k_nUnit / 2,
      { 512 * k_nUnit + k_nUnit / 2, 512 * k_nUnit + k_nUnit / 2, 512 * k_nUnit + k_nUnit / 2 } },
    { "a smaller one rounds up",             Cube(0.5f, 0.5f, 0.5f, 0.3f),  k_nUnit / 2,
      { 512 * k_nUnit + k_nUnit / 2, 512 * k_nUnit + k_nUnit / 2, 512 * k_nUnit + k_nUnit / 2 } },
    { "just over a power of two doubles",    Cube(0.5f, 0.5f, 0.5f, 0.5001f), k_nUnit,
      { 513 * k_nUnit, 513 * k_nUnit, 513 * k_nUnit } },
    { "the largest half extent counts",      AABB(Vec3(0.5f, 0.5f, 0.5f), Vec3(0.1f, 0.6f, 0.2f)), k_nUnit,
      { 513 * k_nUnit, 513 * k_nUnit, 513 * k_nUnit } },
    { "a cell of the whole cube",            Cube(0, 0, 0, 300.0f),         1u << 29,
      { 1u << 29, 1u << 29, 1u << 29 } },
    { "larger ones fit no cell: half 0",     Cube(0, 0, 0, 600.0f),         0u, { 0u, 0u, 0u } },
    { "so do larger ones beyond a face",     Cube(900.0f, 0, 0, 520.0f),    0u, { 0u, 0u, 0u } },
    { "beyond the upper face",               Cube(600.0f, 0.5f, -600.0f, 0.5f), k_nUnit / 2,
      { (1u << 30) + k_nUnit / 2, 512 * k_nUnit + k_nUnit / 2, k_nUnit / 2 } },
    { "on the upper face",                   Cube(512.0f, -512.0f, 0.5f, 0.5f), k_nUnit / 2,
      { (1u << 30) + k_nUnit / 2, k_nUnit / 2, 512 * k_nUnit + k_nUnit / 2 } },
};

TEST(CollisionCOctree, AnObjectGetsThePowerOfTwoCellThatFitsItsLargestHalfExtent)
{
    KQ::CollisionCOctree index;
    ASSERT_TRUE(index.Initialise(Vec3(), 1024.0f));
    for (const CellCase& c : k_cellCases)
    {
        SCOPED_TRACE(c.pName);
        COctreeTestObject object(1, c.box);
        index.InitialiseSpaceDivisionObject(object);
        index.Add(object);
        // A half of 0 is how a leaf says that its object fits no cell. The record can be read in
        // that case as well, though the object is then listed apart from the tree.
        EXPECT_EQ(c.nHalf, object.GetLeaf()->m_nHalf);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(c.nCentre[i], object.GetLeaf()->m_nCentre[i]) << "axis " << i;
        // The object must be found by its own box even where its cell was limited to a face or
        // where it has none, so queries have to allow for both.
        EXPECT_EQ(std::vector<int>{ 1 }, KQTest::QueryBox(index, c.box));
        index.Remove(object);
        index.FinaliseSpaceDivisionObject(object);
    }
}

// Objects larger than the cube of the default world (edge 2000) wherever their centres lie: a box and a segment
// near the far end of each object's reach, inside the cube or beyond it, find it.
struct LargeCase { const char* pName; AABB object; Vec3 v3Probe; Vec3 v3Across; };
// The first cube reaches from 1500 - 1600 = -100 to 3100, and the probe at -50 lies just inside
// that end. With half 2600 the reach starts at -1100, so a probe at -1050 meets it beyond the
// lower face at -1000. Probes near the end of the reach would miss if the object were treated as
// lying only around its limited centre.
const LargeCase k_largeCases[] =
{
    { "centred beyond the upper x face, probed inside", Cube(1500, 0, 0, 1600), Vec3(-50, 0, 0), Vec3(0, 5, 0) },
    { "centred beyond the upper x face, probed beyond the lower", Cube(1500, 0, 0, 2600), Vec3(-1050, 0, 0),
      Vec3(0, 5, 0) },
    { "centred beyond the lower x face, probed inside", Cube(-1500, 0, 0, 1600), Vec3(50, 0, 0), Vec3(0, 5, 0) },
    { "centred beyond the lower x face, probed beyond the upper", Cube(-1500, 0, 0, 2600), Vec3(1050, 0, 0),
      Vec3(0, 5, 0) },
    { "centred beyond the upper y face", Cube(0, 1500, 0, 1600), Vec3(0, -50, 0), Vec3(5, 0, 0) },
    { "centred beyond the upper z face", Cube(0, 0, 1500, 1600), Vec3(0, 0, -50), Vec3(5, 0, 0) },
    { "centred on the upper x face", Cube(1000, 0, 0, 1600), Vec3(-550, 0, 0), Vec3(0, 0, 5) },
    { "centred on the lower x face", Cube(-1000, 0, 0, 1600), Vec3(550, 0, 0), Vec3(0, 0, 5) },
    { "centred inside, probed far beyond the upper face", Cube(900, 0, 0, 5000), Vec3(3500, 0, 0), Vec3(0, 5, 0) },
    { "centred inside, probed far beyond the lower face", Cube(-900, 0, 0, 5000), Vec3(-3500, 0, 0),
      Vec3(0, 5, 0) },
    { "centred far beyond the upper faces", Cube(4000, 4000, 4000, 4500), Vec3(-300, -300, -300), Vec3(5, 0, 0) },
};

TEST(CollisionCOctree, ObjectsLargerThanTheCubeAreFoundAllAlongTheirReach)
{
    KQ::CollisionCOctree index;
    ASSERT_TRUE(index.Initialise(Vec3(), 2000.0f));
    for (const LargeCase& c : k_largeCases)
    {
        SCOPED_TRACE(c.pName);
        KQTest::COctreePopulation population(index);
        population.Add(Cube(-20, 30, 40, 1.0f));        // an ordinary object first, so that the tree is not empty
        population.Add(c.object);
        ASSERT_TRUE(KQTest::CheckCOctree(index, population.m_all));
        // Id 1 is the second object added, the large one. The small cube at (-20, 30, 40) meets
        // none of the probes.
        const std::vector<int> meeting = { 1 };
        EXPECT_TRUE(KQTest::ReportsEveryOverlapOnce(
            KQTest::QueryBox(index, Cube(c.v3Probe.x, c.v3Probe.y, c.v3Probe.z, 1)), meeting)) << "box";
        // The segment runs through the probe point, from one side to the other along v3Across, so
        // it is 10 long and still lies within the reach of the object.
        EXPECT_TRUE(KQTest::ReportsEveryOverlapOnce(
            KQTest::QuerySegment(index, c.v3Probe - c.v3Across, c.v3Probe + c.v3Across), meeting)) << "segment";
    }
}

// The half extent is 0.5 * 536870.9 = 268435 units, just over 2^18 = 262144, so it rounds up to
// 2^19. Here the scale is not a power of two, unlike in the world of edge 1024.
TEST(CollisionCOctree, AnObjectOfHalfExtentOneHalfInTheDefaultWorldGetsHalfTwoToTheNineteen)
{
    KQ::CollisionCOctree index;
    ASSERT_TRUE(index.Initialise(Vec3(), 2000.0f));
    COctreeTestObject object(1, Cube(3.0f, -7.0f, 11.0f, 0.5f));
    index.InitialiseSpaceDivisionObject(object);
    index.Add(object);
    EXPECT_EQ(524288u, object.GetLeaf()->m_nHalf);
    index.Remove(object);
    index.FinaliseSpaceDivisionObject(object);
}

TEST(CollisionCOctree, KeepsTheContractOfEveryIndex)
{
    KQ::CollisionCOctree index;
    ASSERT_TRUE(index.Initialise(Vec3(), 100.0f));
    COctreeTestObject a(1, Cube(1, 2, 3, 0.5f)), b(2, Cube(-20, 5, 5, 2.0f));
    index.InitialiseSpaceDivisionObject(a);
    index.InitialiseSpaceDivisionObject(b);
    const AABB everything = Cube(0, 0, 0, 60.0f);
    EXPECT_TRUE(KQTest::QueryBox(index, everything).empty()) << "an empty index reports nothing";
    EXPECT_TRUE(KQTest::QuerySegment(index, Vec3(-50, -50, -50), Vec3(50, 50, 50)).empty());

    // Remove must accept an object that has been initialised but not filed; the teardown of the
    // script tests depends on it.
    index.Remove(a);
    EXPECT_FALSE(a.IsFiled()) << "removing an object never filed changes nothing";
    EXPECT_EQ(nullptr, index.m_pRoot);

    index.Add(a);
    index.Add(b);
    // The box changes while the object is still filed. Add must therefore find the old place
    // through the object's links and record, since the box no longer tells where that was. The
    // second Add, with the same box, must not file it twice.
    a.m_worldBox = Cube(30, -30, 10, 1.0f);
    index.Add(a);
    index.Add(a);
    // The order of the answer depends on how the tree is walked, so it is sorted before the
    // comparison.
    std::vector<int> all = KQTest::QueryBox(index, everything);
    std::sort(all.begin(), all.end());
    EXPECT_EQ((std::vector<int>{ 1, 2 }), all) << "filing an object again leaves it filed once";
    EXPECT_TRUE(KQTest::CheckCOctree(index, { &a, &b }));

    index.Remove(b);
    // Both links must be null after a removal, or a later Remove or Add could follow them into a
    // list the object has left.
    EXPECT_EQ(nullptr, b.m_ppSpaceDivisionPrevious);
    EXPECT_EQ(nullptr, b.m_pSpaceDivisionNext);
    EXPECT_EQ(std::vector<int>{ 1 }, KQTest::QueryBox(index, everything));
    index.Remove(a);
    EXPECT_EQ(nullptr, index.m_pRoot);
    index.FinaliseSpaceDivisionObject(a);
    index.FinaliseSpaceDivisionObject(b);
    // Removing the objects is not enough for this: their spare nodes stay with the index until
    // each object is finalised.
    EXPECT_EQ(nullptr, index.m_pSpareList);
}

TEST(CollisionCOctree, AnObjectWithoutNodeMemoryIsNeverFiled)
{
    KQ::CollisionCOctree index;
    ASSERT_TRUE(index.Initialise(Vec3(), 100.0f));
    COctreeTestObject bare(1, Cube(0, 0, 0, 1.0f)), lender(2, Cube(0, 0, 0, 1.0f));
    // Set before Initialise, which is where the index asks for the memory. Both objects have the
    // same box, so only the missing memory can explain why one is reported and the other is not.
    bare.m_bLendsMemory = false;
    index.InitialiseSpaceDivisionObject(bare);
    index.InitialiseSpaceDivisionObject(lender);
    index.Add(bare);
    index.Add(lender);
    EXPECT_FALSE(bare.IsFiled());
    EXPECT_EQ(std::vector<int>{ 2 }, KQTest::QueryBox(index, Cube(0, 0, 0, 1.0f)));
    EXPECT_TRUE(KQTest::CheckCOctree(index, { &bare, &lender }));
    index.Remove(bare);
    index.FinaliseSpaceDivisionObject(bare);
    index.Remove(lender);
    index.FinaliseSpaceDivisionObject(lender);
    EXPECT_EQ(nullptr, index.m_pSpareList);
}

// Each object's memory goes away right after its Finalise: AddressSanitizer fails the test if the tree still uses
// a spare node that an object took back.
TEST(CollisionCOctree, FinalisingAnObjectMovesItsSpareNodeOutOfTheTree)
{
    KQ::CollisionCOctree index;
    ASSERT_TRUE(index.Initialise(Vec3(), 1024.0f));
    std::vector<std::unique_ptr<COctreeTestObject>> objects;
    std::vector<COctreeTestObject*> lenders;
    for (int id = 0; id < 12; ++id)
    {
        // The cubes are 83 apart along x, so each has a cell of its own and the tree needs split
        // nodes to hold them. Those nodes come from the spares that the objects lend.
        objects.emplace_back(new COctreeTestObject(id, Cube(-500.0f + 83.0f * id, 7.0f * (id % 3), 0.5f, 0.5f)));
        lenders.push_back(objects.back().get());
        index.InitialiseSpaceDivisionObject(*lenders.back());
        index.Add(*lenders.back());
    }
    ASSERT_TRUE(KQTest::CheckCOctree(index, lenders));
    int moved = 0;
    while (!lenders.empty())
    {
        // Take first the objects whose spare the tree is using.
        auto inUse = std::find_if(lenders.begin(), lenders.end(), [](COctreeTestObject* p)
                                  { return !(p->GetSpare()->m_nFlags & KQ::CollisionCOctree::k_nFlagOutOfTree); });
        moved += inUse != lenders.end();
        auto leaving = inUse != lenders.end() ? inUse : lenders.begin();
        // Kept in a local because the object is destroyed before the id is used in the message
        // below.
        const int id = (*leaving)->m_nId;
        // Each node without objects has at least two children, so n filed objects need at most n -
        // 1 nodes. With one spare from each, a free one is left to take over from the spare being
        // withdrawn.
        index.Remove(**leaving);
        index.FinaliseSpaceDivisionObject(**leaving);
        for (auto& pObject : objects)
        {
            // Slots of objects that left earlier are null and have to be skipped before the id is
            // read.
            if (pObject && pObject->m_nId == id)
                pObject.reset();
        }
        // Until this line the list holds a pointer to freed memory. It must go before the checker
        // walks the list.
        lenders.erase(leaving);
        ASSERT_TRUE(KQTest::CheckCOctree(index, lenders)) << "after object " << id << " left";
        EXPECT_EQ(lenders.size(), KQTest::QueryBox(index, Cube(0, 0, 0, 600.0f)).size());
    }
    // Without this count the test could pass although no node had ever needed moving, which is the
    // case it is about.
    EXPECT_GE(moved, 4) << "too few spare nodes were in use when their objects left";
    EXPECT_EQ(nullptr, index.m_pRoot);
    EXPECT_EQ(nullptr, index.m_pSpareList);
}

TEST(CollisionCOctree, FinalisingAFiledObjectRemovesItFirstAndASecondFinaliseDoesNothing)
{
    KQ::CollisionCOctree index;
    ASSERT_TRUE(index.Initialise(Vec3(), 1024.0f));
    COctreeTestObject a(1, Cube(0.5f, 0.5f, 0.5f, 0.5f)), b(2, Cube(1.5f, 0.5f, 0.5f, 0.5f));
    index.InitialiseSpaceDivisionObject(a);
    index.InitialiseSpaceDivisionObject(b);
    index.Add(a);
    index.Add(b);
    // Objects 1 and 2 are neighbours under a split node, so this one call has to unlink b,
    // collapse the node above it and take back its spare. The checker then gets only a as a
    // lender, so a node still borrowed from b would show up.
    index.FinaliseSpaceDivisionObject(b);
    EXPECT_FALSE(b.IsFiled());
    index.FinaliseSpaceDivisionObject(b);
    EXPECT_TRUE(KQTest::CheckCOctree(index, { &a }));
    EXPECT_EQ(std::vector<int>{ 1 }, KQTest::QueryBox(index, Cube(0, 0, 0, 600.0f)));
    // Object a is still filed here too, and as the last one it must leave both the tree and the
    // spare list empty.
    index.FinaliseSpaceDivisionObject(a);
    EXPECT_EQ(nullptr, index.m_pRoot);
    EXPECT_EQ(nullptr, index.m_pSpareList);
}

TEST(CollisionCOctree, AQueryReportsEachObjectOfAVisitedRecordOnce)
{
    KQ::CollisionCOctree index;
    ASSERT_TRUE(index.Initialise(Vec3(), 1024.0f));
    std::vector<std::unique_ptr<COctreeTestObject>> objects;
    for (int id = 1; id <= 4; ++id)
    {
        // The half extents run from 0.3 to 0.45. All are above 0.25 and at most 0.5, so they round
        // to the same half and the four objects share one leaf.
        objects.emplace_back(new COctreeTestObject(id, Cube(0.5f, 0.5f, 0.5f, 0.25f + 0.05f * id)));
        index.InitialiseSpaceDivisionObject(*objects.back());
        index.Add(*objects.back());
    }
    EXPECT_EQ("L19{4 3 2 1}", KQTest::DescribeCOctree(index));
    // The queries reach the same leaf along x, along z, along the diagonal and as a small box at
    // the centre. Each one meets all four objects, so a repeated or lost id comes from the walk
    // over the list and not from the geometry.
    for (const auto& ids : { KQTest::QuerySegment(index, Vec3(-3, 0.5f, 0.5f), Vec3(3, 0.5f, 0.5f)),
                             KQTest::QuerySegment(index, Vec3(0.5f, 0.5f, -3), Vec3(0.5f, 0.5f, 3)),
                             KQTest::QuerySegment(index, Vec3(0, 0, 0), Vec3(1, 1, 1)),
                             KQTest::QueryBox(index, Cube(0.5f, 0.5f, 0.5f, 0.01f)) })
        EXPECT_EQ((std::vector<int>{ 4, 3, 2, 1 }), ids) << "list order, each once";
    for (auto& pObject : objects)
    {
        index.Remove(*pObject);
        index.FinaliseSpaceDivisionObject(*pObject);
    }
}
// The checker has teeth: each corruption of one field is caught, and the tree is sound again once it is undone.
TEST(CollisionCOctree, TheStructureCheckerCatchesEachCorruption)
{
    // The objects are chosen so that each kind of structure exists to be damaged: a split root, a
    // list of two in one cell, a large object and a free spare node.
    KQ::CollisionCOctree index;
    ASSERT_TRUE(index.Initialise(Vec3(), 1024.0f));
    KQTest::COctreePopulation population(index);
    population.Add(Cube(0.5f, 0.5f, 0.5f, 0.5f));
    population.Add(Cube(1.5f, 0.5f, 0.5f, 0.5f));
    population.Add(Cube(0.5f, 0.5f, 0.5f, 0.4f));
    population.Add(Cube(-100.5f, 3.5f, 0.5f, 0.5f));
    KQ::SpaceDivisionObject& large = population.Add(Cube(0, 0, 0, 600.0f));
    // Taken right after the large object was added, while it is still the last in m_all.
    KQ::CollisionCOctree::Leaf& largeLeaf = *population.m_all.back()->GetLeaf();
    index.Remove(population.Add(Cube(7, 7, 7, 1)));     // its spare node stays free
    ASSERT_TRUE(KQTest::CheckCOctree(index, population.m_all));
    ASSERT_TRUE(index.m_pRoot->m_nFlags & KQ::CollisionCOctree::k_nFlagNode);
    KQ::CollisionCOctree::Node* pRoot = static_cast<KQ::CollisionCOctree::Node*>(index.m_pRoot);
    // A value combined with its negative keeps only the lowest set bit. The far cube is in octant
    // 3 and the others are in octant 7, so the mask 0x88 gives 0x08 and the child is the leaf of
    // the far cube.
    const unsigned firstMask = pRoot->m_nChildMask & (0u - pRoot->m_nChildMask);
    KQ::CollisionCOctree::Leaf* pChild = pRoot->m_pChild[KQ::CollisionCOctree::Log2_8Bit(firstMask)];
    KQ::SpaceDivisionObject* pListed = nullptr;
    for (COctreeTestObject* pObject : population.m_all)
    {
        // Finds an object that is second in a list, because its back link points into another
        // object and not at the head of a list. Only the two cubes of the shared cell form such a
        // pair.
        if (pObject->IsFiled() && pObject->m_pSpaceDivisionNext)
            pListed = pObject->m_pSpaceDivisionNext;
    }
    ASSERT_NE(nullptr, pListed);
    ASSERT_NE(nullptr, index.m_pSpareList);

    // All cases work on the same tree, so undo must reverse apply exactly; anything left over
    // would make the next case fail for the wrong reason.
    struct Corruption { const char* pName; std::function<void()> apply, undo; };
    // Each entry breaks one rule by as little as possible. The centre moves by twice the half, one
    // whole cell, so it still lies on the grid of its size and only the wrong place can give it
    // away. The marker has to be 0 while no query runs, and a large object's leaf must keep half 0
    // and its out-of-tree flag.
    const Corruption corruptions[] =
    {
        { "a child's parent", [&] { pChild->m_pParent = nullptr; }, [&] { pChild->m_pParent = pRoot; } },
        { "a child count", [&] { ++pRoot->m_nChildCount; }, [&] { --pRoot->m_nChildCount; } },
        { "a mask bit", [&] { pRoot->m_nChildMask ^= 0x80; }, [&] { pRoot->m_nChildMask ^= 0x80; } },
        { "a child's index", [&] { pChild->m_nIndex ^= 1; }, [&] { pChild->m_nIndex ^= 1; } },
        { "a half", [&] { pChild->m_nHalf += 1; }, [&] { pChild->m_nHalf -= 1; } },
        { "a centre", [&] { pChild->m_nCentre[1] += 2 * pChild->m_nHalf; },
          [&] { pChild->m_nCentre[1] -= 2 * pChild->m_nHalf; } },
        { "a back link", [&] { pListed->m_ppSpaceDivisionPrevious += 1; },
          [&] { pListed->m_ppSpaceDivisionPrevious -= 1; } },
        { "a marker", [&] { pListed->m_nSpaceDivisionMarker = 1; }, [&] { pListed->m_nSpaceDivisionMarker = 0; } },
        { "a free node's flags", [&] { index.m_pSpareList->m_nFlags = 1; },
          [&] { index.m_pSpareList->m_nFlags = 5; } },
        { "a lost free node", [&] { index.m_pSpareList = nullptr; }, [] {} },
        { "a lost large object", [&] { index.m_pLargeList = nullptr; }, [&] { index.m_pLargeList = &large; } },
        { "a large object's back link", [&] { large.m_ppSpaceDivisionPrevious = nullptr; },
          [&] { large.m_ppSpaceDivisionPrevious = &index.m_pLargeList; } },
        { "a large object's leaf with a cell", [&] { largeLeaf.m_nHalf = 1u << 29; }, [&] { largeLeaf.m_nHalf = 0; } },
        { "a large object's leaf in the tree", [&] { largeLeaf.m_nFlags = KQ::CollisionCOctree::k_nFlagLeaf; },
          [&] { largeLeaf.m_nFlags = KQ::CollisionCOctree::k_nFlagLeaf | KQ::CollisionCOctree::k_nFlagOutOfTree; } },
    };
    // Saved before the first corruption, because the entry that loses the free nodes clears the
    // only pointer to them.
    KQ::CollisionCOctree::Node* const pFirstFree = index.m_pSpareList;
    for (const Corruption& c : corruptions)
    {
        SCOPED_TRACE(c.pName);
        c.apply();
        EXPECT_FALSE(KQTest::CheckCOctree(index, population.m_all));
        c.undo();
        // Restores the list for the lost free node, whose undo is empty. For the other entries it
        // writes back the same value.
        index.m_pSpareList = pFirstFree;
        // Checked after each undo, so that a failure in the next round can only come from that
        // round's own corruption.
        EXPECT_TRUE(KQTest::CheckCOctree(index, population.m_all));
    }
}
} // namespace
