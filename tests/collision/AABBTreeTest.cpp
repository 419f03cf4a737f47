// The box tree: every box and segment query against a brute-force scan of random items, the implicit layout
// (each node box the union of its leaves), the split rule, and the small cases: empty, one item, fewer items than
// declared, items added after a build, nested queries and refused memory.
#include "kq/collision/AABBTree.h"
#include "maths/AllocationRecorder.h"
#include "support/KQTest.h"
#include "support/Near.h"
#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace
{
// Items are the numbers 0 ... n - 1 carried in the opaque pointer, so a report names the box it was added with.
void* ItemFor(int i)
{
    return reinterpret_cast<void*>(static_cast<uintptr_t>(i) + 1u);
}

int IndexOf(const KQ::AABBTree::Item* pItem)
{
    return static_cast<int>(reinterpret_cast<uintptr_t>(pItem->pItem) - 1u);
}

void Collect(KQ::AABBTree::Item* pItem, void* pUser)
{
    static_cast<std::vector<int>*>(pUser)->push_back(IndexOf(pItem));
}

std::vector<int> BoxQuery(const KQ::AABBTree& tree, const KQ::AABB& box)
{
    std::vector<int> found;
    tree.ForAllItemsInBox(box, Collect, &found);
    std::sort(found.begin(), found.end());
    return found;
}

std::vector<int> SegmentQuery(const KQ::AABBTree& tree, const KQ::Vec3& start, const KQ::Vec3& direction,
                              float length)
{
    std::vector<int> found;
    tree.ForAllItemsAlongLine(start, direction, length, Collect, &found);
    std::sort(found.begin(), found.end());
    return found;
}

void BuildTree(KQ::AABBTree& tree, const std::vector<KQ::AABB>& boxes)
{
    tree.Initialise(static_cast<int>(boxes.size()));
    for (size_t i = 0; i < boxes.size(); ++i)
        tree.AddItem(ItemFor(static_cast<int>(i)), boxes[i]);
    tree.Build();
}

// Whether the segment from start along direction for length meets the box, by slabs in double precision.
bool SegmentMeetsBox(const KQ::Vec3& start, const KQ::Vec3& direction, float length, const KQ::AABB& box)
{
    double tMin = 0.0;
    double tMax = static_cast<double>(length);
    for (int i = 0; i < 3; ++i)
    {
        const double low = static_cast<double>(box.m_v3Centre[i]) - static_cast<double>(box.m_v3HalfExtent[i]);
        const double high = static_cast<double>(box.m_v3Centre[i]) + static_cast<double>(box.m_v3HalfExtent[i]);
        const double o = start[i];
        const double d = direction[i];
        if (d == 0.0)
        {
            if (o < low || o > high)
                return false;
            continue;
        }
        double t0 = (low - o) / d;
        double t1 = (high - o) / d;
        if (t0 > t1)
            std::swap(t0, t1);
        tMin = std::max(tMin, t0);
        tMax = std::min(tMax, t1);
        if (tMin > tMax)
            return false;
    }
    return true;
}

KQ::AABB SegmentBox(const KQ::Vec3& start, const KQ::Vec3& direction, float length)
{
    KQ::AABB box;
    box.InitialiseToFit2Points(start, start + direction * length);
    return box;
}

class RandomItems
{
public:
    explicit RandomItems(unsigned seed) : m_random(seed), m_unit(-1.0f, 1.0f) {}

    float Unit() { return m_unit(m_random); }
    int Below(int n) { return static_cast<int>(m_random() % static_cast<unsigned>(n)); }
    KQ::Vec3 Point(float scale) { return KQ::Vec3(Unit(), Unit(), Unit()) * scale; }

    // Boxes of every shape: most solid, some flat or a single point, some repeated exactly (equal sort keys).
    std::vector<KQ::AABB> Boxes(int count)
    {
        std::vector<KQ::AABB> boxes;
        for (int i = 0; i < count; ++i)
        {
            if (i > 0 && Below(8) == 0)
            {
                boxes.push_back(boxes[Below(i)]);
                continue;
            }
            KQ::Vec3 halfExtent(fabsf(Unit()) * 1.5f, fabsf(Unit()) * 1.5f, fabsf(Unit()) * 1.5f);
            if (Below(10) == 0)
                halfExtent[Below(3)] = 0.0f;
            if (Below(20) == 0)
                halfExtent = KQ::Vec3();
            boxes.push_back(KQ::AABB(Point(10.0f), halfExtent));
        }
        return boxes;
    }

    // Unit directions of three kinds: general, with one component below 0.01 (tested without division), and
    // within a few degrees of an axis (answered by the box query).
    KQ::Vec3 Direction(int kind)
    {
        KQ::Vec3 d = Point(1.0f);
        if (kind == 1)
            d[Below(3)] = Unit() * 0.005f;
        else if (kind == 2)
            d = KQ::Vec3(Below(2) ? 1.0f : -1.0f, Unit() * 0.03f, Unit() * 0.03f);
        if (d.GetMagnitudeSqrd() < 1.0e-4f)
            d = KQ::Vec3(0.3f, 0.5f, -0.8f);
        d.Normalise();
        if (kind == 2)
            std::rotate(&d.x, &d.x + Below(3), &d.x + 3);
        return d;
    }

private:
    std::mt19937 m_random;
    std::uniform_real_distribution<float> m_unit;
};

bool HasDuplicates(const std::vector<int>& sorted)
{
    return std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end();
}

const int k_treeSizes[] = { 1, 2, 3, 4, 5, 7, 8, 9, 16, 31, 33, 100, 257, 1000 };
} // namespace

// Each box query reports exactly the items whose boxes overlap the query box, each once.
TEST(AABBTree, BoxQueriesMatchABruteForceScan)
{
    RandomItems random(11);
    int queries = 0;
    int hits = 0;
    for (int size : k_treeSizes)
    {
        SCOPED_TRACE(size);
        const std::vector<KQ::AABB> boxes = random.Boxes(size);
        KQ::AABBTree tree;
        BuildTree(tree, boxes);
        for (int trial = 0; trial < 300; ++trial)
        {
            const KQ::AABB query(random.Point(12.0f),
                                 KQ::Vec3(fabsf(random.Unit()), fabsf(random.Unit()), fabsf(random.Unit())) * 3.0f);
            std::vector<int> expected;
            for (int i = 0; i < size; ++i)
            {
                if (boxes[i].Intersects(query))
                    expected.push_back(i);
            }
            const std::vector<int> found = BoxQuery(tree, query);
            ASSERT_FALSE(HasDuplicates(found));
            ASSERT_EQ(expected, found) << "trial " << trial;
            ++queries;
            hits += expected.empty() ? 0 : 1;
        }
    }
    EXPECT_GT(hits, queries / 8);
    EXPECT_LT(hits, queries);
}

// A segment query never misses an item whose box the segment meets and never reports one whose box does not
// overlap the segment's own box. When no direction component is small (nothing is tested without division) and
// none is near 1 (no box query is run in its place), it reports exactly the boxes the segment meets.
TEST(AABBTree, SegmentQueriesMatchABruteForceScan)
{
    RandomItems random(23);
    int exactQueries = 0;
    int exactHits = 0;
    int extras = 0;
    for (int size : k_treeSizes)
    {
        SCOPED_TRACE(size);
        const std::vector<KQ::AABB> boxes = random.Boxes(size);
        KQ::AABBTree tree;
        BuildTree(tree, boxes);
        for (int trial = 0; trial < 600; ++trial)
        {
            const int kind = trial % 3;
            const KQ::Vec3 start = random.Point(12.0f);
            const KQ::Vec3 direction = random.Direction(kind);
            const float length = fabsf(random.Unit()) * 25.0f;
            const KQ::AABB segmentBox = SegmentBox(start, direction, length);
            std::vector<int> met;
            std::vector<int> overlapping;
            for (int i = 0; i < size; ++i)
            {
                if (SegmentMeetsBox(start, direction, length, boxes[i]))
                    met.push_back(i);
                if (boxes[i].Intersects(segmentBox))
                    overlapping.push_back(i);
            }
            const std::vector<int> found = SegmentQuery(tree, start, direction, length);
            ASSERT_FALSE(HasDuplicates(found));
            ASSERT_TRUE(std::includes(found.begin(), found.end(), met.begin(), met.end())) << "trial " << trial;
            ASSERT_TRUE(std::includes(overlapping.begin(), overlapping.end(), found.begin(), found.end()))
                << "trial " << trial;
            if (kind == 0 && fabsf(direction.x) > 0.01f && fabsf(direction.y) > 0.01f && fabsf(direction.z) > 0.01f)
            {
                ASSERT_EQ(met, found) << "trial " << trial;
                ++exactQueries;
                exactHits += met.empty() ? 0 : 1;
                extras += static_cast<int>(overlapping.size() - met.size());
            }
        }
    }
    EXPECT_GT(exactQueries, 2000);
    EXPECT_GT(exactHits, exactQueries / 20);
    EXPECT_GT(extras, exactQueries);               // the segment's box alone would have reported many more
}

// The layout read back independently: n leaf boxes that are the items' own (paired with their items), then n - 1
// node boxes in depth-first order, each exactly the union of its leaves.
namespace
{
void CheckNodes(const KQ::AABBTree& tree, int lo, int hi, int childBoxes, int& nodesSeen)
{
    const int mid = (lo + hi) >> 1;
    const bool leftIsNode = mid - lo >= 2;
    const bool rightIsNode = hi - mid >= 2;
    struct Child { bool bNode; int nLo, nHi, nBox, nChildBoxes; };
    const Child children[2] = {
        { leftIsNode, lo, mid, childBoxes, childBoxes + (leftIsNode ? 1 : 0) + (rightIsNode ? 1 : 0) },
        { rightIsNode, mid, hi, childBoxes + (leftIsNode ? 1 : 0), childBoxes + (mid - lo) },
    };
    for (const Child& child : children)
    {
        if (!child.bNode)
            continue;
        ++nodesSeen;
        KQ::Vec3 low(1e30f, 1e30f, 1e30f);
        KQ::Vec3 high(-1e30f, -1e30f, -1e30f);
        for (int leaf = child.nLo; leaf < child.nHi; ++leaf)
        {
            const KQ::AABB& box = tree.aabbBoxes[leaf];
            for (int i = 0; i < 3; ++i)
            {
                low[i] = std::min(low[i], box.m_v3Centre[i] - box.m_v3HalfExtent[i]);
                high[i] = std::max(high[i], box.m_v3Centre[i] + box.m_v3HalfExtent[i]);
            }
        }
        const KQ::AABB& node = tree.aabbBoxes[child.nBox];
        EXPECT_TRUE(KQTest::Vec3Near((high - low) * 0.5f, node.m_v3HalfExtent, 1.0e-5f));
        EXPECT_TRUE(KQTest::Vec3Near((high + low) * 0.5f, node.m_v3Centre, 1.0e-5f));
        CheckNodes(tree, child.nLo, child.nHi, child.nChildBoxes, nodesSeen);
    }
}
} // namespace

TEST(AABBTree, NodeBoxesAreTheUnionsOfTheirLeavesInDepthFirstOrder)
{
    RandomItems random(5);
    for (int size : { 2, 3, 6, 13, 64, 200 })
    {
        SCOPED_TRACE(size);
        const std::vector<KQ::AABB> boxes = random.Boxes(size);
        KQ::AABBTree tree;
        BuildTree(tree, boxes);
        ASSERT_EQ(size, tree.nRoot);
        ASSERT_EQ(size, tree.nNumItems);
        ASSERT_EQ(2 * size - 1, tree.aabbBoxes.GetCount());
        std::vector<bool> seen(size, false);
        for (int leaf = 0; leaf < size; ++leaf)
        {
            const int item = IndexOf(&tree.apItems[leaf]);
            ASSERT_FALSE(seen[item]);
            seen[item] = true;
            EXPECT_TRUE(KQTest::Vec3Near(boxes[item].m_v3Centre, tree.aabbBoxes[leaf].m_v3Centre, 0.0f));
            EXPECT_TRUE(KQTest::Vec3Near(boxes[item].m_v3HalfExtent, tree.aabbBoxes[leaf].m_v3HalfExtent, 0.0f));
        }
        int nodesSeen = 1;
        CheckNodes(tree, 0, size, size + 1, nodesSeen);
        EXPECT_EQ(size - 1, nodesSeen);
        const KQ::AABB& root = tree.GetAABB();
        for (const KQ::AABB& box : boxes)
        {
            for (int i = 0; i < 3; ++i)
            {
                EXPECT_LE(root.m_v3Centre[i] - root.m_v3HalfExtent[i], box.m_v3Centre[i] - box.m_v3HalfExtent[i]);
                EXPECT_GE(root.m_v3Centre[i] + root.m_v3HalfExtent[i], box.m_v3Centre[i] + box.m_v3HalfExtent[i]);
            }
        }
    }
}

// The split takes the axis whose two halves have the smallest sum of squared half extents. Four points in two
// tight pairs along one axis, spread along the others so that any other axis order pairs them differently (and
// at a higher cost): the root's children are the two tight pairs, for each axis in turn.
TEST(AABBTree, SplitsAlongTheAxisOfTheCheapestHalves)
{
    const float coordinates[4][3] = { { 0, 0, 0 }, { 1, 3, 1.5f }, { 10, 1, 3 }, { 11, 2, -2 } };
    for (int axis = 0; axis < 3; ++axis)
    {
        SCOPED_TRACE(axis);
        std::vector<KQ::AABB> boxes;
        for (const float* p : coordinates)
        {
            KQ::Vec3 centre;
            for (int i = 0; i < 3; ++i)
                centre[(i + axis) % 3] = p[i];
            boxes.push_back(KQ::AABB(centre, KQ::Vec3(0.1f, 0.1f, 0.1f)));
        }
        KQ::AABBTree tree;
        BuildTree(tree, { boxes[2], boxes[0], boxes[3], boxes[1] });    // items 1 and 3 pair, and 0 and 2
        const int first = IndexOf(&tree.apItems[0]);
        const int second = IndexOf(&tree.apItems[1]);
        EXPECT_EQ(2, first > second ? first - second : second - first) << first << " with " << second;
        EXPECT_EQ(first % 2, second % 2);
    }
}

TEST(AABBTree, DeclaredEmptyIgnoresItemsAndAnswersNothing)
{
    KQ::AABBTree tree;
    tree.Initialise(0);
    tree.AddItem(ItemFor(0), KQ::AABB(KQ::Vec3(), KQ::Vec3(1, 1, 1)));
    tree.Build();
    EXPECT_EQ(-1, tree.nRoot);
    EXPECT_EQ(0, tree.apItems.GetCount());
    EXPECT_TRUE(KQTest::Vec3Near(KQ::k_v3Zero, tree.GetAABB().m_v3Centre, 0.0f));
    EXPECT_TRUE(KQTest::Vec3Near(KQ::k_v3Zero, tree.GetAABB().m_v3HalfExtent, 0.0f));
    EXPECT_TRUE(BoxQuery(tree, KQ::AABB(KQ::Vec3(), KQ::Vec3(100, 100, 100))).empty());
    EXPECT_TRUE(SegmentQuery(tree, KQ::Vec3(-5, -4, -3), GetNormalised(KQ::Vec3(1, 1, 1)), 20.0f).empty());
    EXPECT_TRUE(SegmentQuery(tree, KQ::Vec3(-5, 0, 0), KQ::k_v3UnitX, 20.0f).empty());

    KQ::AABBTree neverInitialised;
    neverInitialised.AddItem(ItemFor(0), KQ::AABB());
    neverInitialised.Build();
    EXPECT_TRUE(BoxQuery(neverInitialised, KQ::AABB(KQ::Vec3(), KQ::Vec3(1, 1, 1))).empty());
}

TEST(AABBTree, BuildsOverTheItemsActuallyAdded)
{
    KQ::AABBTree tree;
    tree.Initialise(5);
    for (int i = 0; i < 3; ++i)
        tree.AddItem(ItemFor(i), KQ::AABB(KQ::Vec3(3.0f * static_cast<float>(i), 0, 0), KQ::Vec3(1, 1, 1)));
    tree.Build();
    EXPECT_EQ(3, tree.nNumItems);
    EXPECT_EQ(3, tree.nRoot);
    EXPECT_EQ(5, tree.aabbBoxes.GetCount());
    EXPECT_EQ((std::vector<int>{ 0, 1, 2 }), BoxQuery(tree, KQ::AABB(KQ::Vec3(3, 0, 0), KQ::Vec3(3, 1, 1))));

    KQ::AABBTree more;                              // more items than declared: the arrays grow
    more.Initialise(2);
    for (int i = 0; i < 9; ++i)
        more.AddItem(ItemFor(i), KQ::AABB(KQ::Vec3(0, 3.0f * static_cast<float>(i), 0), KQ::Vec3(1, 1, 1)));
    more.Build();
    EXPECT_EQ(9, more.nNumItems);
    EXPECT_EQ(17, more.aabbBoxes.GetCount());
    EXPECT_EQ((std::vector<int>{ 7, 8 }), BoxQuery(more, KQ::AABB(KQ::Vec3(0, 22.5f, 0), KQ::Vec3(1, 1, 1))));
}

// One item is the root: a box query reports it once when the boxes overlap, a segment when its clip passes.
TEST(AABBTree, OneItemIsReportedOnceOrNever)
{
    KQ::AABBTree tree;
    tree.Initialise(1);
    const KQ::AABB box(KQ::Vec3(1, 2, 3), KQ::Vec3(0.5f, 0.5f, 0.5f));
    tree.AddItem(ItemFor(0), box);
    tree.Build();
    EXPECT_EQ(0, tree.nRoot);
    EXPECT_TRUE(KQTest::Vec3Near(box.m_v3Centre, tree.GetAABB().m_v3Centre, 0.0f));
    const std::vector<int> once{ 0 };
    EXPECT_EQ(once, BoxQuery(tree, KQ::AABB(KQ::Vec3(2, 2, 3), KQ::Vec3(0.5f, 0.1f, 0.1f))));   // touching
    EXPECT_TRUE(BoxQuery(tree, KQ::AABB(KQ::Vec3(2.1f, 2, 3), KQ::Vec3(0.5f, 0.1f, 0.1f))).empty());
    const KQ::Vec3 diagonal = GetNormalised(KQ::Vec3(1, 1, 1));
    EXPECT_EQ(once, SegmentQuery(tree, KQ::Vec3(0, 1, 2), diagonal, 2.0f));
    EXPECT_TRUE(SegmentQuery(tree, KQ::Vec3(0, 1, 2), diagonal, 0.5f).empty());        // stops short
    EXPECT_TRUE(SegmentQuery(tree, KQ::Vec3(0, 1, 2), -diagonal, 5.0f).empty());       // heads away
    EXPECT_EQ(once, SegmentQuery(tree, KQ::Vec3(1, 2, -5), KQ::k_v3UnitZ, 10.0f));     // through the box query
}

TEST(AABBTree, IdenticalBoxesAreBothReported)
{
    KQ::AABBTree tree;
    const KQ::AABB box(KQ::Vec3(4, 4, 4), KQ::Vec3(1, 1, 1));
    BuildTree(tree, { box, box });
    EXPECT_EQ((std::vector<int>{ 0, 1 }), BoxQuery(tree, KQ::AABB(KQ::Vec3(5, 5, 5), KQ::Vec3())));
    EXPECT_EQ((std::vector<int>{ 0, 1 }), SegmentQuery(tree, KQ::Vec3(), GetNormalised(KQ::Vec3(1, 1, 1)), 10.0f));
}

// Close to an axis the segment is answered by a box query on its own box, which also takes a box that sits in a
// corner of that box away from the segment; a little further from the axis the segment is clipped and misses it.
// Each segment starts so that its box reaches x = 1 at y = 0, where the item sits.
TEST(AABBTree, NearlyAxisAlignedSegmentsUseTheirBox)
{
    KQ::AABBTree tree;
    BuildTree(tree, { KQ::AABB(KQ::Vec3(1, 0, 0), KQ::Vec3(0.1f, 0.1f, 0.1f)),
                      KQ::AABB(KQ::Vec3(-50, 0, 0), KQ::Vec3(1, 1, 1)) });
    struct Case { const char* pName; KQ::Vec3 v3Direction; bool bReported; };
    const Case cases[] = {
        { "along y, through the item",   KQ::Vec3(0.0f, 1.0f, 0.0f),       true },
        { "0.9995 on y: the box query",  KQ::Vec3(0.0316f, 0.9995f, 0.0f), true },
        { "0.99 on y: clipped, missed",  KQ::Vec3(0.141f, 0.99f, 0.0f),    false },
    };
    const float length = 10.0f;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pName);
        const KQ::Vec3 direction = GetNormalised(c.v3Direction);
        const KQ::Vec3 start(1.0f - direction.x * length, 0.0f, 0.0f);
        EXPECT_EQ(c.bReported ? std::vector<int>{ 0 } : std::vector<int>{},
                  SegmentQuery(tree, start, direction, length));
    }
}

// A callback that starts queries of its own, on another tree and on the same one: each inner query sees only its
// own results, and the outer query carries on to report everything it would have without them.
namespace
{
struct Nested
{
    const KQ::AABBTree* pOther;
    const KQ::AABBTree* pSame;
    std::vector<int> outer;
    std::vector<std::vector<int>> inner;
};

void CollectAndQueryAgain(KQ::AABBTree::Item* pItem, void* pUser)
{
    Nested& nested = *static_cast<Nested*>(pUser);
    nested.outer.push_back(IndexOf(pItem));
    nested.inner.push_back(BoxQuery(*nested.pOther, KQ::AABB(KQ::Vec3(), KQ::Vec3(1, 1, 1))));
    nested.inner.push_back(SegmentQuery(*nested.pSame, KQ::Vec3(-100, 0.5f, 0.5f), KQ::k_v3UnitX, 1.0f));
    nested.inner.push_back(SegmentQuery(*nested.pSame, KQ::Vec3(-1, 1, 1), GetNormalised(KQ::Vec3(1, 2, 3)), 0.1f));
}
} // namespace

TEST(AABBTree, QueriesMayNestInsideCallbacks)
{
    RandomItems random(3);
    const std::vector<KQ::AABB> boxes = random.Boxes(400);
    KQ::AABBTree tree;
    BuildTree(tree, boxes);
    KQ::AABBTree other;
    BuildTree(other, { KQ::AABB(KQ::Vec3(0, 0, 0.5f), KQ::Vec3(0.1f, 0.1f, 0.1f)) });
    const KQ::AABB box(KQ::Vec3(1, 0, 0), KQ::Vec3(6, 6, 6));
    const KQ::Vec3 start(-12, -11, -10);
    const KQ::Vec3 direction = GetNormalised(KQ::Vec3(1, 1, 1.05f));
    const std::vector<int> expectedBox = BoxQuery(tree, box);
    const std::vector<int> expectedSegment = SegmentQuery(tree, start, direction, 30.0f);
    ASSERT_GT(expectedBox.size(), 3u);
    ASSERT_GT(expectedSegment.size(), 3u);

    for (int query = 0; query < 2; ++query)
    {
        Nested nested{ &other, &tree, {}, {} };
        if (query == 0)
            tree.ForAllItemsInBox(box, CollectAndQueryAgain, &nested);
        else
            tree.ForAllItemsAlongLine(start, direction, 30.0f, CollectAndQueryAgain, &nested);
        std::sort(nested.outer.begin(), nested.outer.end());
        EXPECT_EQ(query == 0 ? expectedBox : expectedSegment, nested.outer);
        for (size_t i = 0; i < nested.inner.size(); i += 3)
        {
            EXPECT_EQ(std::vector<int>{ 0 }, nested.inner[i]);
            EXPECT_TRUE(nested.inner[i + 1].empty());
            EXPECT_TRUE(nested.inner[i + 2].empty());
        }
    }
}

// Items added after a build leave the tree unbuilt (nothing is reported) until the next build, which covers them
// all; building twice in a row changes no answer.
TEST(AABBTree, BuildingAgainCoversEveryItem)
{
    RandomItems random(17);
    const std::vector<KQ::AABB> boxes = random.Boxes(40);
    KQ::AABBTree tree;
    tree.Initialise(30);
    for (int i = 0; i < 30; ++i)
        tree.AddItem(ItemFor(i), boxes[i]);
    tree.Build();
    const KQ::AABB everything(KQ::Vec3(), KQ::Vec3(20, 20, 20));
    ASSERT_EQ(30u, BoxQuery(tree, everything).size());
    tree.Build();
    ASSERT_EQ(30u, BoxQuery(tree, everything).size());

    for (int i = 30; i < 40; ++i)
        tree.AddItem(ItemFor(i), boxes[i]);
    EXPECT_EQ(-1, tree.nRoot);
    EXPECT_TRUE(BoxQuery(tree, everything).empty());
    tree.Build();
    EXPECT_EQ(79, tree.aabbBoxes.GetCount());
    for (int trial = 0; trial < 200; ++trial)
    {
        const KQ::AABB query(random.Point(10.0f), KQ::Vec3(2, 2, 2));
        std::vector<int> expected;
        for (int i = 0; i < 40; ++i)
        {
            if (boxes[i].Intersects(query))
                expected.push_back(i);
        }
        ASSERT_EQ(expected, BoxQuery(tree, query));
    }
}

// Refused memory: an item whose box or entry finds no room is not added; a build whose scratch finds no room
// leaves the tree unbuilt, and a later build succeeds. Nothing leaks (the test listener checks).
TEST(AABBTree, RefusedMemoryLeavesAConsistentTree)
{
    std::vector<KQ::AABB> boxes;
    for (int i = 0; i < 6; ++i)
        boxes.push_back(KQ::AABB(KQ::Vec3(2.0f * static_cast<float>(i), 0, 0), KQ::Vec3(0.5f, 0.5f, 0.5f)));
    const int failedBefore = KQTest::GetFailedAllocCount();
    KQ::AABBTree tree;
    tree.Initialise(1);                             // room for one box and one item
    tree.AddItem(ItemFor(0), boxes[0]);
    KQTest::FailAllocationsAfter(0);
    tree.AddItem(ItemFor(1), boxes[1]);             // the box array cannot grow
    KQTest::FailAllocationsAfter(1);
    tree.AddItem(ItemFor(2), boxes[2]);             // the box array grows, the item array cannot
    KQTest::StopFailingAllocations();
    EXPECT_EQ(1, tree.apItems.GetCount());
    EXPECT_EQ(1, tree.aabbBoxes.GetCount());
    for (int i = 3; i < 6; ++i)
        tree.AddItem(ItemFor(i), boxes[i]);

    int refusedBuilds = 0;
    for (int successes = 0; successes < 8; ++successes)
    {
        KQTest::FailAllocationsAfter(successes);
        tree.Build();
        KQTest::StopFailingAllocations();
        if (tree.nRoot == -1)
        {
            ++refusedBuilds;
            EXPECT_TRUE(BoxQuery(tree, KQ::AABB(KQ::Vec3(), KQ::Vec3(50, 50, 50))).empty());
            EXPECT_EQ(4, tree.aabbBoxes.GetCount());
        }
    }
    EXPECT_GT(refusedBuilds, 2);
    EXPECT_GT(KQTest::GetFailedAllocCount(), failedBefore + 2);
    KQTest::SquareRefusedAllocations(failedBefore);
    tree.Build();
    EXPECT_EQ((std::vector<int>{ 0, 3, 4, 5 }), BoxQuery(tree, KQ::AABB(KQ::Vec3(), KQ::Vec3(50, 50, 50))));
}
