// Debug drawing: the twelve box edges in order through the line pointer, re-read before each edge, for both box
// forms.
#include "support/Near.h"
#include "support/KQTest.h"
#include "kq/maths/PhysicsRender.h"
#include <gtest/gtest.h>
#include <vector>

namespace
{
// Captures what the box drawing sends to the host's line function and compares it with edges
// worked out independently. The fixture points the line pointer at a recorder, which appends to a
// shared list, and the arrow and polygon pointers at functions that fail the test. Each test then
// draws a box and checks the list for number, order, direction and colour of the edges. The
// recorder can also clear the line pointer in mid-box to show that drawing stops.
struct Segment
{
    KQ::Vec3 v3From, v3To;
    float fR, fG, fB;
};

std::vector<Segment> s_segments;
size_t s_nStopAfter = 0;                     // 0: never clears the pointer

void RecordLine(const KQ::Vec3& from, const KQ::Vec3& to, float r, float g, float b)
{
    s_segments.push_back({ from, to, r, g, b });
    // Compared after the push, so the edge that clears the pointer is itself recorded: a limit of
    // 5 leaves 5 segments. The size is at least 1 here, so a limit of 0 never matches.
    if (s_segments.size() == s_nStopAfter)
        KQ::PhysicsRender::pRenderLineCallBack = nullptr;
}

void NeverCalled(const KQ::Vec3&, const KQ::Vec3&, float, float, float)
{
    ADD_FAILURE() << "the library called a pointer it offers only to the host";
}

void NeverCalledPolygon(const KQ::Vec3*, int, float, float, float)
{
    ADD_FAILURE() << "the library called a pointer it offers only to the host";
}

class PhysicsRenderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The list and the limit are statics that outlive a test, so segments from an earlier one
        // would spoil the count.
        s_segments.clear();
        s_nStopAfter = 0;
        KQ::PhysicsRender::pRenderLineCallBack = RecordLine;
        KQ::PhysicsRender::pRenderArrowCallBack = NeverCalled;
        KQ::PhysicsRender::pRenderPolygonCallBack = NeverCalledPolygon;
    }
};

// The corners of the box c +- e, numbered as the drawing numbers them: the +y face 0-3, the -y face 4-7 below them.
std::vector<KQ::Vec3> Corners(const KQ::Vec3& c, const KQ::Vec3& e)
{
    // Corner i + 4 lies straight below corner i. For centre (1, -2, 3) and half extent (0.5, 1.5,
    // 2), corner 0 is (1.5, -0.5, 5) and corner 6 is (0.5, -3.5, 1).
    return {
        KQ::Vec3(c.x + e.x, c.y + e.y, c.z + e.z), KQ::Vec3(c.x - e.x, c.y + e.y, c.z + e.z),
        KQ::Vec3(c.x - e.x, c.y + e.y, c.z - e.z), KQ::Vec3(c.x + e.x, c.y + e.y, c.z - e.z),
        KQ::Vec3(c.x + e.x, c.y - e.y, c.z + e.z), KQ::Vec3(c.x - e.x, c.y - e.y, c.z + e.z),
        KQ::Vec3(c.x - e.x, c.y - e.y, c.z - e.z), KQ::Vec3(c.x + e.x, c.y - e.y, c.z - e.z),
    };
}

// Round the +y face, down the four uprights and round the -y face, except that the first upright
// follows the closed top ring. Each pair is from, then to, so an edge drawn backwards fails as
// well.
const int k_edges[12][2] = { { 0, 1 }, { 1, 2 }, { 2, 3 }, { 3, 0 }, { 0, 4 }, { 1, 5 },
                             { 2, 6 }, { 3, 7 }, { 4, 5 }, { 5, 6 }, { 6, 7 }, { 7, 4 } };

void ExpectEdges(const std::vector<KQ::Vec3>& corners, float r, float g, float b, float tolerance)
{
    // Stops this helper before it indexes a list that is too short; the calling test itself
    // carries on.
    ASSERT_EQ(12u, s_segments.size());
    for (int i = 0; i < 12; ++i)
    {
        SCOPED_TRACE(i);
        const Segment& segment = s_segments[static_cast<size_t>(i)];
        EXPECT_TRUE(KQTest::Vec3Near(corners[static_cast<size_t>(k_edges[i][0])], segment.v3From, tolerance));
        EXPECT_TRUE(KQTest::Vec3Near(corners[static_cast<size_t>(k_edges[i][1])], segment.v3To, tolerance));
        EXPECT_EQ(0.0f, segment.v3From.w);
        EXPECT_EQ(0.0f, segment.v3To.w);
        EXPECT_EQ(r, segment.fR);
        EXPECT_EQ(g, segment.fG);
        EXPECT_EQ(b, segment.fB);
    }
}
} // namespace

TEST_F(PhysicsRenderTest, ABoxDrawsItsTwelveEdgesInOrder)
{
    const KQ::Vec3 centre(1.0f, -2.0f, 3.0f);
    const KQ::Vec3 halfExtent(0.5f, 1.5f, 2.0f);
    KQ::PhysicsRender::RenderBox(KQ::AABB(centre, halfExtent), 0.25f, 0.5f, 1.0f);
    // Zero tolerance is possible because these coordinates and their sums are exact in binary
    // floating point.
    ExpectEdges(Corners(centre, halfExtent), 0.25f, 0.5f, 1.0f, 0.0f);
}

// Turning a quarter about y maps a local (x, y, z) to (z, y, -x) before the translation.
TEST_F(PhysicsRenderTest, AFramedBoxCarriesEachCornerIntoWorldSpace)
{
    const KQ::MFrame frame(KQ::Mat33(KQ::Vec3(0, 0, -1), KQ::Vec3(0, 1, 0), KQ::Vec3(1, 0, 0)),
                           KQ::Vec3(10.0f, 20.0f, 30.0f));
    const KQ::Vec3 centre(1.0f, 2.0f, 3.0f);
    const KQ::Vec3 halfExtent(0.5f, 1.0f, 2.0f);
    std::vector<KQ::Vec3> corners = Corners(centre, halfExtent);
    // The expected corners are turned by hand, not by the library's own transform. Corner 0 is
    // (1.5, 3, 5) locally and becomes (5 + 10, 3 + 20, -1.5 + 30) = (15, 23, 28.5).
    for (KQ::Vec3& corner : corners)
        corner = KQ::Vec3(corner.z + 10.0f, corner.y + 20.0f, -corner.x + 30.0f);
    KQ::PhysicsRender::RenderBox(frame, centre, halfExtent, 1.0f, 0.0f, 0.0f);
    ExpectEdges(corners, 1.0f, 0.0f, 0.0f, 1.0e-5f);
}

TEST_F(PhysicsRenderTest, AZeroBoxDrawsTwelveZeroSegmentsAtItsCentre)
{
    const KQ::Vec3 centre(4.0f, 5.0f, 6.0f);
    KQ::PhysicsRender::RenderBox(KQ::AABB(centre, KQ::Vec3()), 1.0f, 1.0f, 1.0f);
    // All eight corners coincide, yet twelve segments are still expected: an empty box is not
    // skipped.
    ExpectEdges(std::vector<KQ::Vec3>(8, centre), 1.0f, 1.0f, 1.0f, 0.0f);
}

TEST_F(PhysicsRenderTest, NothingIsDrawnWithoutALinePointer)
{
    KQ::PhysicsRender::pRenderLineCallBack = nullptr;
    // With a null pointer both forms must return without calling through it; the arrow and polygon
    // pointers still hold the failing functions, so falling back to those would show.
    KQ::PhysicsRender::RenderBox(KQ::AABB(), 1.0f, 1.0f, 1.0f);
    KQ::PhysicsRender::RenderBox(KQ::MFrame(), KQ::Vec3(), KQ::Vec3(1, 1, 1), 1.0f, 1.0f, 1.0f);
    EXPECT_TRUE(s_segments.empty());
}

// A line function that clears the pointer ends the box after the edge it is drawing.
TEST_F(PhysicsRenderTest, ClearingTheLinePointerStopsTheBox)
{
    // Covers the first edge, one in the middle, the last but one and the last; at 12 the pointer
    // is cleared when no edge remains.
    for (size_t stopAfter : { size_t(1), size_t(5), size_t(11), size_t(12) })
    {
        SCOPED_TRACE(stopAfter);
        for (int form = 0; form < 2; ++form)
        {
            s_segments.clear();
            s_nStopAfter = stopAfter;
            // The previous pass cleared the pointer, so it is installed again for each form.
            KQ::PhysicsRender::pRenderLineCallBack = RecordLine;
            if (form == 0)
                KQ::PhysicsRender::RenderBox(KQ::AABB(KQ::Vec3(), KQ::Vec3(1, 1, 1)), 1.0f, 1.0f, 1.0f);
            else
                KQ::PhysicsRender::RenderBox(KQ::MFrame(), KQ::Vec3(), KQ::Vec3(1, 1, 1), 1.0f, 1.0f, 1.0f);
            EXPECT_EQ(stopAfter, s_segments.size());
        }
    }
}

TEST_F(PhysicsRenderTest, TheTestSupportClearsThePointersAfterEachTest)
{
    // SetUp made all three pointers non-null, so finding them null below shows that this call
    // cleared them.
    ASSERT_TRUE(KQTest::RestoreProcessState());
    EXPECT_EQ(nullptr, KQ::PhysicsRender::pRenderLineCallBack);
    EXPECT_EQ(nullptr, KQ::PhysicsRender::pRenderArrowCallBack);
    EXPECT_EQ(nullptr, KQ::PhysicsRender::pRenderPolygonCallBack);
}
