// The flat convex polyhedron beyond its box forms: the hull of packed triples and of vectors, a count without
// points, a temporary copy that cannot be had (refused, or larger than one block can hold), and the transform in
// radians and in degrees.
#include "flat/FlatConvert.h"
#include "flat/FlatShapeChecks.h"
#include "kq/kqflat.h"
#include "kq/maths/MemoryMgr.h"
#include "support/KQTest.h"
#include "support/RefusedBlocks.h"
#include <limits.h>
#include <vector>

namespace
{
using FlatTest::Marked;
using FlatTest::Registers;
using KQ::Vec3;
typedef KQ::CollisionObjectConvex Convex;

// Twelve points of a squashed icosahedron, plus a point inside: a hull of twelve vertices.
std::vector<float> Triples()
{
    const float g = 1.618034f;
    const float points[][3] = { { -1, g, 0 }, { 1, g, 0 },  { -1, -g, 0 }, { 1, -g, 0 }, { 0, -1, g },
                                { 0, 1, g },  { 0, -1, -g }, { 0, 1, -g }, { g, 0, -1 }, { g, 0, 1 },
                                { -g, 0, -1 }, { -g, 0, 1 }, { 0.1f, 0.2f, 0.3f } };
    std::vector<float> triples;
    for (const auto& p : points)
        triples.insert(triples.end(), { p[0] * 2.0f, p[1], p[2] * 0.5f });
    return triples;
}

std::vector<Vec3> Vectors(const std::vector<float>& triples)
{
    std::vector<Vec3> vectors;
    for (size_t i = 0; i + 2 < triples.size(); i += 3)
        vectors.push_back(Vec3(triples[i], triples[i + 1], triples[i + 2]));
    return vectors;
}

// The convex as a box of its own, to see that a refused call left it alone.
void MakeReferenceBox(Convex& convex)
{
    convex.InitialiseAsABox(KQ::AABB(Vec3(5, 6, 7), Vec3(1, 2, 3)));
}
} // namespace

// The packed triples, the vectors and the class call on the vectors give one hull, bit for bit.
TEST(FlatConvex, PlainAndV3PointListsGiveOneHull)
{
    const std::vector<float> triples = Triples();
    const std::vector<Vec3> vectors = Vectors(triples);
    const int n = static_cast<int>(vectors.size());
    Convex plain, v3, expected;
    CollisionObjectConvexInitialiseFromPointList(&plain, triples.data(), n);
    CollisionObjectConvexV3InitialiseFromPointList(&v3, vectors.data(), n);
    ASSERT_TRUE(expected.InitialiseFromPointList(vectors.data(), n));
    ASSERT_NE(nullptr, plain.pData);
    EXPECT_EQ(12, plain.pData->GetNumVertices());
    EXPECT_TRUE(FlatTest::SameConvex(expected, plain));
    EXPECT_TRUE(FlatTest::SameConvex(expected, v3));

    // Four points of a tetrahedron, the smallest hull.
    const float tetrahedron[12] = { 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1 };
    const std::vector<Vec3> corners = Vectors(std::vector<float>(tetrahedron, tetrahedron + 12));
    CollisionObjectConvexInitialiseFromPointList(&plain, tetrahedron, 4);
    CollisionObjectConvexV3InitialiseFromPointList(&v3, corners.data(), 4);
    ASSERT_NE(nullptr, plain.pData);
    EXPECT_EQ(4, plain.pData->GetNumVertices());
    EXPECT_TRUE(FlatTest::SameConvex(v3, plain));
}

// A count without points reaches the shape unchanged, which becomes its default box; no copy is made.
TEST(FlatConvex, ACountWithoutPointsGoesToTheShapeUnchanged)
{
    for (int n : { 0, -1, INT_MIN })
    {
        SCOPED_TRACE(n);
        Convex flat, expected;
        MakeReferenceBox(flat);
        const int before = KQTest::GetAllocCount();
        CollisionObjectConvexInitialiseFromPointList(&flat, nullptr, n);
        const int byFlat = KQTest::GetAllocCount() - before;
        expected.InitialiseFromPointList(nullptr, n);
        EXPECT_EQ(byFlat, KQTest::GetAllocCount() - before - byFlat);   // no block of its own
        EXPECT_TRUE(FlatTest::SameConvex(expected, flat));
    }
}

namespace
{
// A memory hook that records every size asked for and refuses anything above a megabyte.
std::vector<unsigned>& AskedSizes()
{
    static std::vector<unsigned> s_sizes;
    return s_sizes;
}

void* RefusingLargeAlloc(unsigned size, unsigned align)
{
    AskedSizes().push_back(size);
    return size > (1u << 20) ? nullptr : KQTest::CountingAlloc(size, align);
}
} // namespace

// n triples take 16n bytes as vectors, which a 32-bit size holds up to n = 268,435,455. Above it the size would
// wrap (16 × 268,435,456 is 2^32, asked for as 0 bytes, into which the copy would write 4 GiB): such a count is
// refused without asking, and the shape stays as it was, as when the block is refused.
TEST(FlatConvex, APointListNoBlockCanHoldIsRefused)
{
    const float triple[3] = { 1, 2, 3 };
    Convex flat, expected;
    MakeReferenceBox(flat);
    MakeReferenceBox(expected);
    AskedSizes().clear();
    ASSERT_TRUE(KQ::MemoryMgr::SetAlloc(RefusingLargeAlloc));

    // The largest count a block can hold is asked for whole; the hook refuses it.
    CollisionObjectConvexInitialiseFromPointList(&flat, triple, 268435455);
    ASSERT_EQ(1u, AskedSizes().size());
    EXPECT_EQ(4294967280u, AskedSizes()[0]);
    KQ::MemoryMgr::Free(nullptr);                               // squares the refused block's count
    EXPECT_TRUE(FlatTest::SameConvex(expected, flat));

    for (int n : { 268435456, 300000000, INT_MAX })
    {
        SCOPED_TRACE(n);
        CollisionObjectConvexInitialiseFromPointList(&flat, triple, n);
        EXPECT_EQ(1u, AskedSizes().size());                     // nothing asked for
        EXPECT_TRUE(FlatTest::SameConvex(expected, flat));
    }
}

TEST(FlatConvex, ARefusedCopyLeavesTheShape)
{
    const std::vector<float> triples = Triples();
    Convex flat, expected;
    MakeReferenceBox(flat);
    MakeReferenceBox(expected);
    const int failedBefore = KQTest::GetFailedAllocCount();
    {
        KQTest::RefusedBlocks refused(0);
        CollisionObjectConvexInitialiseFromPointList(&flat, triples.data(), 13);
        EXPECT_EQ(failedBefore + 1, KQTest::GetFailedAllocCount());   // the copy asked for, then nothing more
    }
    EXPECT_TRUE(FlatTest::SameConvex(expected, flat));
}

namespace
{
struct TransformCase
{
    const char* pName;
    void (*pFlat)(Convex*);
    Vec3 v3Position;                    // the frame's translation, whole
    KQ::EulerAngles angles;             // in radians
};

const Vec3 k_v3Position = Marked(1.0f, -2.0f, 3.0f);

// The D forms' radians are formed here as the library promises, product first: (degrees × 3.1415925) / 180.
float Radians(float degrees)
{
    volatile float product = degrees * 3.1415925f;
    return product / 180.0f;
}

const TransformCase k_transformCases[] =
{
    { "plain", [](Convex* c) { CollisionObjectConvexTransform(c, 1.0f, -2.0f, 3.0f, 0.3f, -1.2f, 2.5f); },
      Vec3(1.0f, -2.0f, 3.0f), KQ::EulerAngles(0.3f, -1.2f, 2.5f) },
    { "V3", [](Convex* c) { CollisionObjectV3ConvexTransform(c, &k_v3Position, 0.3f, -1.2f, 2.5f); },
      k_v3Position, KQ::EulerAngles(0.3f, -1.2f, 2.5f) },
    { "plain, degrees", [](Convex* c) { CollisionObjectConvexTransformD(c, 1.0f, -2.0f, 3.0f, 0.0f, 90.0f, 0.0f); },
      Vec3(1.0f, -2.0f, 3.0f), KQ::EulerAngles(0.0f, Radians(90.0f), 0.0f) },
    { "V3, degrees", [](Convex* c) { CollisionObjectV3ConvexTransformD(c, &k_v3Position, 33.3f, -7.0f, 12345.678f); },
      k_v3Position, KQ::EulerAngles(Radians(33.3f), Radians(-7.0f), Radians(12345.678f)) },
};
} // namespace

// Each transform equals the class's Transform by its own frame, bit for bit; the D forms therefore equal the
// radians forms on the converted angles. The frame is the function's own: the registers stay as they were.
TEST(FlatConvex, TransformsMapByTheirOwnFrame)
{
    for (const TransformCase& c : k_transformCases)
    {
        SCOPED_TRACE(c.pName);
        Convex flat, expected;
        flat.InitialiseAsABox(KQ::AABB(Vec3(0.5f, 0, 0), Vec3(1, 2, 3)));
        expected.InitialiseAsABox(KQ::AABB(Vec3(0.5f, 0, 0), Vec3(1, 2, 3)));
        const Registers before = Registers::Mark();
        c.pFlat(&flat);
        EXPECT_TRUE(FlatTest::SameRegisters(before, Registers::Now()));
        KQ::MFrame frame;
        frame.m_m33Rotation.Initialise(c.angles);
        frame.m_v3Translation = c.v3Position;
        expected.Transform(frame);
        EXPECT_TRUE(FlatTest::SameConvex(expected, flat));
    }
}

// Checked against the geometry: a quarter turn about y in degrees carries the box's x extent onto z.
TEST(FlatConvex, AQuarterTurnInDegreesSwapsTheExtents)
{
    Convex convex;
    CollisionObjectConvexInitialiseAsABox(&convex, 0, 0, 0, 2, 4, 6);
    CollisionObjectConvexTransformD(&convex, 0, 0, 0, 0, 90, 0);
    const KQ::AABB bounds = convex.CalculateBoundingBox();
    EXPECT_TRUE(KQTest::Vec3Near(Vec3(3, 2, 1), bounds.m_v3HalfExtent, 1e-5f));
}
