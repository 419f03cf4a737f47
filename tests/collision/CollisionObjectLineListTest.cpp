// The line list: its two set-ups, SetLine, the box of its points, no mass, no line hits, and drawing through the
// debug line pointer.
#include "kq/collision/CollisionObjectLineList.h"
#include "kq/maths/PhysicsRender.h"
#include "support/RefusedBlocks.h"
#include "collision/ShapeChecks.h"
#include "support/KQTest.h"
#include "support/Near.h"
#include <gtest/gtest.h>
#include <vector>

namespace
{
using KQ::Vec3;

// One call of the line callback: end points and colour together, so that a test can check both
// after Render has returned.
struct DrawnLine
{
    Vec3 v3From, v3To;
    float fR, fG, fB;
};

// The line pointer takes a plain function with no user data, so its record has to live at file
// scope. It outlasts a single test, which is why SetUp empties it.
std::vector<DrawnLine> s_drawn;
int s_nStopAfter = -1;                              // the recorder clears the pointer after this many lines

// The size is compared after the push, so s_nStopAfter = 1 clears the pointer during the first
// call. A size is never -1, so that value leaves the pointer in place.
void RecordLine(const Vec3& from, const Vec3& to, float r, float g, float b)
{
    s_drawn.push_back({ from, to, r, g, b });
    if (static_cast<int>(s_drawn.size()) == s_nStopAfter)
        KQ::PhysicsRender::pRenderLineCallBack = nullptr;
}

class LineListTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        s_drawn.clear();
        s_nStopAfter = -1;
    }
    // The pointer is global to the process: left set, it would still be there for the next test,
    // and the one that expects no drawing without a pointer would fail.
    void TearDown() override { KQ::PhysicsRender::pRenderLineCallBack = nullptr; }

    void ExpectLine(int i, const Vec3& start, const Vec3& end)
    {
        // An ASSERT leaves only this helper, not the calling test, but that is enough to keep the
        // two reads below inside the array.
        ASSERT_LT(i, m_list.aLines.GetCount());
        EXPECT_TRUE(KQTest::Vec3Near(start, m_list.aLines[i].v3Start, 0.0f)) << "line " << i;
        EXPECT_TRUE(KQTest::Vec3Near(end, m_list.aLines[i].v3End, 0.0f)) << "line " << i;
    }

    KQ::CollisionObjectLineList m_list;
};

// Taken in pairs: line i runs from k_points[2i] to k_points[2i + 1].
const Vec3 k_points[6] = { Vec3(0, 0, 0), Vec3(0, -1, 0), Vec3(1, 2, 3), Vec3(1, 0, 3), Vec3(-2, 5, 1),
                           Vec3(-2, 4, -1) };
// The same six points as bare floats, six to a line. The two tables must be changed together,
// since the first test compares both set-ups against k_points.
const float k_values[18] = { 0, 0, 0, 0, -1, 0, 1, 2, 3, 1, 0, 3, -2, 5, 1, -2, 4, -1 };
} // namespace

TEST_F(LineListTest, BothSetUpsGiveTheSameLines)
{
    // The count is in lines, not points: 3 reads six points here and eighteen floats in the other
    // overload.
    m_list.Initialise(k_points, 3);
    ASSERT_EQ(3, m_list.aLines.GetCount());
    for (int i = 0; i < 3; ++i)
        ExpectLine(i, k_points[2 * i], k_points[2 * i + 1]);
    KQ::CollisionObjectLineList other;
    other.Initialise(k_values, 3);
    ASSERT_EQ(3, other.aLines.GetCount());
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_TRUE(KQTest::Vec3Near(k_points[2 * i], other.aLines[i].v3Start, 0.0f));
        EXPECT_TRUE(KQTest::Vec3Near(k_points[2 * i + 1], other.aLines[i].v3End, 0.0f));
        // The floats carry no fourth component, so the set-up has to supply the zero itself.
        EXPECT_EQ(0.0f, other.aLines[i].v3End.w);
    }
    EXPECT_EQ(KQ::COLLISION_OBJECT_TYPE_LINE_LIST, other.nCollisionObjectType);
    m_list.Initialise(k_values, 1);                 // a second set-up replaces the lines
    EXPECT_EQ(1, m_list.aLines.GetCount());
}

TEST_F(LineListTest, TheBoxHoldsEveryEndPoint)
{
    m_list.Initialise(k_points, 1);
    KQ::AABB box = m_list.CalculateBoundingBox();
    // The only line runs from y = 0 to y = -1, which gives centre -0.5 and half extent 0.5.
    EXPECT_TRUE(KQTest::Vec3Near(Vec3(0, -0.5f, 0), box.m_v3Centre, 0.0f));
    EXPECT_TRUE(KQTest::Vec3Near(Vec3(0, 0.5f, 0), box.m_v3HalfExtent, 0.0f));
    m_list.Initialise(k_points, 3);
    box = m_list.CalculateBoundingBox();
    // The six points span x -2 to 1, y -1 to 5 and z -1 to 3, so the centre is (-0.5, 2, 1) and
    // the half extent (1.5, 3, 2).
    EXPECT_TRUE(KQTest::Vec3Near(Vec3(-0.5f, 2.0f, 1.0f), box.m_v3Centre, 0.0f));
    EXPECT_TRUE(KQTest::Vec3Near(Vec3(1.5f, 3.0f, 2.0f), box.m_v3HalfExtent, 0.0f));
    EXPECT_TRUE(KQTest::Vec3Near(box.m_v3Centre, m_list.GetAABB().m_v3Centre, 0.0f));
    EXPECT_TRUE(KQTest::Vec3Near(box.m_v3HalfExtent, m_list.GetAABB().m_v3HalfExtent, 0.0f));
}

TEST_F(LineListTest, AnEmptyListHasTheZeroBoxAndDrawsNothing)
{
    // With the recorder in place, an empty s_drawn shows that Render made no call, not merely that
    // it had no pointer.
    KQ::PhysicsRender::pRenderLineCallBack = RecordLine;
    for (int pass = 0; pass < 2; ++pass)
    {
        SCOPED_TRACE(pass == 0 ? "never set up" : "set up with no lines");
        KQTest::ExpectZeroBox(m_list.CalculateBoundingBox());
        KQTest::ExpectZeroBox(m_list.GetAABB());
        m_list.Render(KQ::MFrame(KQ::k_m33Identity, Vec3(1, 2, 3)));
        EXPECT_TRUE(s_drawn.empty());
        // Prepares the second pass; the first one has to see the list before any Initialise.
        m_list.Initialise(k_points, 0);
    }
}

TEST_F(LineListTest, SetLineReplacesALineInsideTheListOnly)
{
    m_list.Initialise(k_points, 2);
    m_list.SetLine(1, Vec3(5, 5, 5), Vec3(6, 6, 6));
    ExpectLine(1, Vec3(5, 5, 5), Vec3(6, 6, 6));
    m_list.SetLine(0, 1, 2, 3, 4, 5, 6);
    ExpectLine(0, Vec3(1, 2, 3), Vec3(4, 5, 6));
    // The points now span (1, 2, 3) to (6, 6, 6). The test never calls CalculateBoundingBox here,
    // so GetAABB has to follow SetLine by itself.
    EXPECT_TRUE(KQTest::Vec3Near(Vec3(3.5f, 4.0f, 4.5f), m_list.GetAABB().m_v3Centre, 0.0f));
    // One below the range, the first index past the end (the count is 2), and one far outside.
    for (int index : { -1, 2, 1000 })
    {
        m_list.SetLine(index, Vec3(9, 9, 9), Vec3(9, 9, 9));
        m_list.SetLine(index, 9, 9, 9, 9, 9, 9);
    }
    EXPECT_EQ(2, m_list.aLines.GetCount());
    ExpectLine(0, Vec3(1, 2, 3), Vec3(4, 5, 6));
    ExpectLine(1, Vec3(5, 5, 5), Vec3(6, 6, 6));
    // Had a (9, 9, 9) slipped into the box, the half extent would be (4, 3.5, 3).
    EXPECT_TRUE(KQTest::Vec3Near(Vec3(2.5f, 2.0f, 1.5f), m_list.GetAABB().m_v3HalfExtent, 0.0f));
}

TEST_F(LineListTest, UnusableInputChangesNothing)
{
    m_list.Initialise(k_points, 2);
    m_list.Initialise(k_points, -1);
    m_list.Initialise(k_values, -5);
    // The cast picks the overload; a bare nullptr would fit both pointer types and not compile.
    m_list.Initialise(static_cast<const Vec3*>(nullptr), 3);
    m_list.Initialise(static_cast<const float*>(nullptr), 3);
    ASSERT_EQ(2, m_list.aLines.GetCount());
    ExpectLine(1, k_points[2], k_points[3]);
    m_list.Initialise(static_cast<const Vec3*>(nullptr), 0);     // no lines asked for: nothing to read
    EXPECT_EQ(0, m_list.aLines.GetCount());
}

TEST_F(LineListTest, WithoutABlockForTheLinesTheListIsEmpty)
{
    m_list.Initialise(k_points, 2);
    {
        // The braces end the life of refused before the checks, so it covers this one set-up only.
        // Unlike a call with unusable input, this failed set-up does not keep the earlier two
        // lines.
        const KQTest::RefusedBlocks refused(0);
        m_list.Initialise(k_points, 3);
    }
    EXPECT_EQ(0, m_list.aLines.GetCount());
    EXPECT_TRUE(KQTest::Vec3Near(Vec3(), m_list.GetAABB().m_v3HalfExtent, 0.0f));
    // Index 0 is already out of range in an empty list.
    m_list.SetLine(0, Vec3(1, 1, 1), Vec3(2, 2, 2));
    EXPECT_EQ(0, m_list.aLines.GetCount());
}

TEST_F(LineListTest, FinaliseEmptiesTheList)
{
    m_list.Initialise(k_points, 3);
    m_list.Finalise();
    EXPECT_EQ(0, m_list.aLines.GetCount());
    KQTest::ExpectZeroBox(m_list.GetAABB());
    m_list.Initialise(k_points, 1);                 // ready for reuse
    EXPECT_EQ(1, m_list.aLines.GetCount());
}

TEST_F(LineListTest, ItHasNoMassAndIsNeverHit)
{
    m_list.Initialise(k_points, 3);
    KQTest::ExpectNoMass(m_list);
    // A segment straight along the first line.
    KQ::Collision record = KQTest::PresetMiss(4.0f);
    // A copy of the whole record, so that a miss that returns false but still writes a field is
    // caught too.
    const KQ::Collision before = record;
    EXPECT_FALSE(m_list.TestLineForCollision(Vec3(0, 1, 0), Vec3(0, -1, 0), 4.0f, record));
    EXPECT_TRUE(KQTest::SameCollision(before, record));
}

TEST_F(LineListTest, RenderDrawsEveryLinePlacedByTheFrameInYellow)
{
    m_list.Initialise(k_points, 3);
    KQ::PhysicsRender::pRenderLineCallBack = RecordLine;
    m_list.Render(KQ::MFrame(KQ::k_m33Identity, Vec3(1, 2, 3)));
    ASSERT_EQ(3u, s_drawn.size());
    EXPECT_TRUE(KQTest::Vec3Near(Vec3(1, 2, 3), s_drawn[0].v3From, 0.0f));
    EXPECT_TRUE(KQTest::Vec3Near(Vec3(1, 1, 3), s_drawn[0].v3To, 0.0f));
    for (const DrawnLine& line : s_drawn)
    {
        EXPECT_EQ(1.0f, line.fR);
        EXPECT_EQ(1.0f, line.fG);
        EXPECT_EQ(0.0f, line.fB);
    }

    // A quarter turn about z (rows are the turned axes: x goes to y) and a shift: p·R + t.
    s_drawn.clear();
    // Worked for the point (1, 2, 3): 1·(0, 1, 0) + 2·(-1, 0, 0) + 3·(0, 0, 1) = (-2, 1, 3), and
    // the shift makes it (8, 1, 3).
    const KQ::MFrame frame(KQ::Mat33(Vec3(0, 1, 0), Vec3(-1, 0, 0), Vec3(0, 0, 1)), Vec3(10, 0, 0));
    m_list.Render(frame);
    ASSERT_EQ(3u, s_drawn.size());
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_TRUE(KQTest::Vec3Near(k_points[2 * i] * frame, s_drawn[i].v3From, 0.0f));
        EXPECT_TRUE(KQTest::Vec3Near(k_points[2 * i + 1] * frame, s_drawn[i].v3To, 0.0f));
    }
    // The loop above relies on the library's own product for its expected values; this literal
    // checks the result independently of it.
    EXPECT_TRUE(KQTest::Vec3Near(Vec3(8, 1, 3), s_drawn[1].v3From, 0.0f));
}

TEST_F(LineListTest, RenderDrawsNothingWithoutAPointerAndStopsWhenTheHostClearsIt)
{
    m_list.Initialise(k_points, 3);
    m_list.Render(KQ::MFrame(KQ::k_m33Identity, Vec3()));
    EXPECT_TRUE(s_drawn.empty());
    KQ::PhysicsRender::pRenderLineCallBack = RecordLine;
    // The list has three lines, but the recorder clears the pointer during the first. Render must
    // therefore look at the pointer again before each line; a copy taken once at the start would
    // record three.
    s_nStopAfter = 1;
    m_list.Render(KQ::MFrame(KQ::k_m33Identity, Vec3()));
    EXPECT_EQ(1u, s_drawn.size());
}
