// The octree's own behaviour: its set-up per budget on this build, the level an object is filed at, SmallNodes
// turning into full Nodes and back, pruning, the rootless and root-only budgets, the arena's moving boundary and
// records that must never land outside the arena. Queries against brute force are in the conformance suite.
#include "spatial/IndexConformance.h"
#include "kq/spatial/CollisionOctree.h"
#include "kq/maths/MemoryMgr.h"
#include "support/KQTest.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <memory>
#include <random>
#include <set>

namespace
{
using KQ::AABB;
using KQ::CollisionOctree;
using KQ::Vec3;
using KQTest::TestObject;
typedef CollisionOctree::Record Record;

constexpr bool k_bWidePointers = sizeof(void*) == 8;
const AABB k_defaultWorld(Vec3(0, 0, 0), Vec3(1000, 1000, 1000));

// The record whose list holds the object, and its level (0 the finest); null when it is on no record's list.
const Record* FindRecord(const CollisionOctree& octree, const Record* pRecord, const KQ::SpaceDivisionObject& object,
                         int level, int& foundLevel)
{
    for (const KQ::SpaceDivisionObject* pObject = pRecord->m_pHead; pObject; pObject = pObject->m_pSpaceDivisionNext)
    {
        if (pObject == &object)
        {
            foundLevel = level;
            return pRecord;
        }
    }
    for (int octant = 0; octant < 8; ++octant)
    {
        const Record* pChild = nullptr;
        if (pRecord->m_nFlags & CollisionOctree::k_nFlagFullNode)
            pChild = static_cast<const CollisionOctree::Node*>(pRecord)->m_apChild[octant];
        else if (pRecord->m_nChildCount && pRecord->m_nChildOctant == octant)
            pChild = static_cast<const CollisionOctree::SmallNode*>(pRecord)->m_pChild;
        if (pChild)
        {
            if (const Record* pFound = FindRecord(octree, pChild, object, level - 1, foundLevel))
                return pFound;
        }
    }
    return nullptr;
}

int LevelOf(const CollisionOctree& octree, const KQ::SpaceDivisionObject& object)
{
    int level = -1;
    return octree.m_pRoot && FindRecord(octree, octree.m_pRoot, object, octree.m_nDepth, level) ? level : -1;
}

std::string Check(CollisionOctree& octree, const std::vector<TestObject*>& filed)
{
    return KQTest::CheckCollisionOctree(octree, std::vector<const KQ::SpaceDivisionObject*>(filed.begin(), filed.end()));
}

int Count(const CollisionOctree& octree, const AABB& box)
{
    KQTest::Reported reported;
    const_cast<CollisionOctree&>(octree).ForAllIntersections(box, KQTest::Reported::CallBack, &reported);
    return static_cast<int>(reported.candidates.size());
}

// Set-up by world, minimum size and budget. The carving counts follow from the record sizes of each build (Node 22
// and SmallNode 8 words with 8-byte pointers, 11 and 4 with 4-byte ones) and were worked out by hand from the
// alternation: the root, then a SmallNode from the top and a Node from the bottom for as long as both fit.
struct SetUpCase
{
    const char* pName;
    AABB worldBox;
    float fMinSize;
    int nMaxMemory;
    int nDepth;
    float fRootHalf;
    struct Carving { int nWords; bool bRoot; int nFreeNodes, nFreeSmallNodes, nBottom, nTop; } wide, narrow;
};
const SetUpCase k_setUpCases[] = {
    {"default world", k_defaultWorld, 1.0f, 262144, 11, 1000.0f,
     {65536, true, 2183, 2184, 48048, 17472}, {65536, true, 4368, 4369, 48059, 17476}},
    {"coarse cells", k_defaultWorld, 1000.0f, 262144, 2, 1000.0f,
     {65536, true, 2183, 2184, 48048, 17472}, {65536, true, 4368, 4369, 48059, 17476}},
    {"cells of 0.3", k_defaultWorld, 0.3f, 4096, 13, 1000.0f,
     {1024, true, 33, 34, 748, 272}, {1024, true, 67, 68, 748, 272}},
    {"minimum size 0", k_defaultWorld, 0.0f, 1000, 17, 1000.0f,
     {250, true, 7, 8, 176, 64}, {250, true, 15, 16, 176, 64}},
    {"cell size times depth exceeds the world", AABB(Vec3(5, 6, 7), Vec3(1, 2, 3)), 5.0f, 200, 2, 5.0f,
     {50, true, 0, 1, 22, 8}, {50, true, 2, 3, 33, 12}},
    {"100 bytes", k_defaultWorld, 1.0f, 100, 11, 1000.0f, {24, true, 0, 0, 22, 0}, {25, true, 0, 1, 11, 4}},
    {"92 bytes", k_defaultWorld, 1.0f, 92, 11, 1000.0f, {22, true, 0, 0, 22, 0}, {23, true, 0, 1, 11, 4}},
    {"88 bytes", k_defaultWorld, 1.0f, 88, 11, 1000.0f, {22, false, 0, 0, 0, 0}, {22, true, 0, 1, 11, 4}},
    {"44 bytes", k_defaultWorld, 1.0f, 44, 11, 1000.0f, {22, false, 0, 0, 0, 0}, {11, false, 0, 0, 0, 0}},
    {"no budget", k_defaultWorld, 1.0f, 0, 11, 1000.0f, {22, false, 0, 0, 0, 0}, {11, false, 0, 0, 0, 0}},
    {"negative budget", k_defaultWorld, 1.0f, -5, 11, 1000.0f, {22, false, 0, 0, 0, 0}, {11, false, 0, 0, 0, 0}},
    {"world and cells of no size", AABB(Vec3(1, 1, 1), Vec3(0, 0, 0)), 0.0f, 100, 17, 1.0f,
     {24, true, 0, 0, 22, 0}, {25, true, 0, 1, 11, 4}},
    {"world of no size", AABB(Vec3(1, 1, 1), Vec3(0, 0, 0)), 2.0f, 100, 1, 1.0f,
     {24, true, 0, 0, 22, 0}, {25, true, 0, 1, 11, 4}},
};

TEST(CollisionOctree, SetsUpDepthRootAndArenaForThisBuild)
{
    for (const SetUpCase& c : k_setUpCases)
    {
        SCOPED_TRACE(c.pName);
        CollisionOctree octree;
        ASSERT_TRUE(octree.Initialise(c.fMinSize, c.nMaxMemory, c.worldBox));
        const SetUpCase::Carving& carving = k_bWidePointers ? c.wide : c.narrow;
        EXPECT_EQ(c.nDepth, octree.m_nDepth);
        EXPECT_EQ(c.fRootHalf, octree.m_v3RootHalfSize.x);
        EXPECT_EQ(octree.m_v3RootHalfSize.x, octree.m_v3RootHalfSize.y);
        EXPECT_EQ(octree.m_v3RootHalfSize.x, octree.m_v3RootHalfSize.z);
        EXPECT_EQ(c.worldBox.m_v3Centre.x, octree.m_v3WorldCentre.x);
        EXPECT_EQ(carving.nWords, octree.m_arena.m_nCount);
        EXPECT_EQ(carving.bRoot, octree.m_pRoot != nullptr);
        EXPECT_EQ(carving.nFreeNodes, octree.m_nFreeNodeCount);
        EXPECT_EQ(carving.nFreeSmallNodes, octree.m_nFreeSmallNodeCount);
        EXPECT_EQ(carving.nBottom, octree.m_nBottomWordsUsed);
        EXPECT_EQ(carving.nTop, octree.m_nTopWordsUsed);
        EXPECT_EQ("", Check(octree, {}));
    }
}

// An object lies at the first level whose half size h satisfies h <= e < 2h, or at the finest level; objects larger
// than the world stay just below the root. Default world: depth 11, finest half size 1000/2048.
TEST(CollisionOctree, FilesAnObjectAtTheLevelOfItsSize)
{
    const struct { float fHalf; int nLevel; } cases[] = {
        {0.0f, 0}, {0.3f, 0}, {0.48f, 0}, {0.5f, 0}, {0.976f, 0}, {1.0f, 1}, {600.0f, 10}, {5000.0f, 10}, {NAN, 10},
    };
    CollisionOctree octree;
    ASSERT_TRUE(octree.Initialise(1.0f, 262144, k_defaultWorld));
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.fHalf);
        TestObject object(AABB(Vec3(3, -4, 5), Vec3(0.1f, c.fHalf, 0.2f)));
        octree.Add(object);
        EXPECT_EQ(c.nLevel, LevelOf(octree, object));
        octree.Remove(object);
    }
}

// Two objects whose finest cells differ only in the lowest x bit share every record down to the last SmallNode,
// which must become a full Node with two children; removing one turns it back into a SmallNode.
TEST(CollisionOctree, SecondOctantPromotesASmallNodeAndRemovalDemotesIt)
{
    CollisionOctree octree;
    ASSERT_TRUE(octree.Initialise(1.0f, 262144, k_defaultWorld));
    // Cell x = (x + 1000) * 1.024: 1024.1 and 1025.1, the same cell at every level but the finest.
    TestObject a(AABB(Vec3(0.1f, 0.1f, 0.1f), Vec3(0.1f, 0.1f, 0.1f)));
    TestObject b(AABB(Vec3(1.07f, 0.1f, 0.1f), Vec3(0.1f, 0.1f, 0.1f)));
    octree.Add(a);
    const int smallInUse = octree.m_nFreeSmallNodeCount;
    octree.Add(b);
    ASSERT_EQ("", Check(octree, {&a, &b}));
    int level = 0;
    const Record* pA = FindRecord(octree, octree.m_pRoot, a, octree.m_nDepth, level);
    const Record* pB = FindRecord(octree, octree.m_pRoot, b, octree.m_nDepth, level);
    ASSERT_TRUE(pA && pB);
    EXPECT_EQ(pA->m_pParent, pB->m_pParent);
    EXPECT_EQ(CollisionOctree::k_nFlagFullNode, pA->m_pParent->m_nFlags);
    EXPECT_EQ(2, pA->m_pParent->m_nChildCount);
    EXPECT_EQ(4, pA->m_nIndex ^ pB->m_nIndex);          // they differ in x only
    EXPECT_EQ(smallInUse, octree.m_nFreeSmallNodeCount);   // the SmallNode went back, and came again for b

    octree.Remove(b);
    ASSERT_EQ("", Check(octree, {&a}));
    pA = FindRecord(octree, octree.m_pRoot, a, octree.m_nDepth, level);
    EXPECT_EQ(0, pA->m_pParent->m_nFlags);
    EXPECT_EQ(1, pA->m_pParent->m_nChildCount);
    EXPECT_EQ(pA, static_cast<const CollisionOctree::SmallNode*>(pA->m_pParent)->m_pChild);
    octree.Remove(a);
}

// A lone small object hangs at the end of a chain of SmallNodes; removing it frees the chain up to the first record
// that holds objects or more than one child.
TEST(CollisionOctree, RemovingTheLastObjectFreesItsChain)
{
    CollisionOctree octree;
    ASSERT_TRUE(octree.Initialise(1.0f, 262144, k_defaultWorld));
    const int freeSmall = octree.m_nFreeSmallNodeCount;
    TestObject deep(AABB(Vec3(100, 200, 300), Vec3(0.1f, 0.1f, 0.1f)));
    octree.Add(deep);
    EXPECT_EQ(freeSmall - octree.m_nDepth, octree.m_nFreeSmallNodeCount);   // one record per level below the root
    octree.Remove(deep);
    EXPECT_EQ(freeSmall, octree.m_nFreeSmallNodeCount);
    EXPECT_EQ(0, octree.m_pRoot->m_nChildCount);

    TestObject middle(AABB(Vec3(100, 200, 300), Vec3(20, 20, 20)));      // level 5: h = 31.25 > 20 >= 15.6
    octree.Add(middle);
    ASSERT_EQ(5, LevelOf(octree, middle));
    octree.Add(deep);
    const int withBoth = octree.m_nFreeSmallNodeCount;
    octree.Remove(deep);
    EXPECT_EQ(withBoth + 5, octree.m_nFreeSmallNodeCount);                 // levels 4 to 0 went; level 5 stays
    EXPECT_EQ(5, LevelOf(octree, middle));
    EXPECT_EQ("", Check(octree, {&middle}));
    octree.Remove(middle);
    EXPECT_EQ(freeSmall, octree.m_nFreeSmallNodeCount);
}

// Objects of one cell share its list; removing any of them leaves the others findable.
TEST(CollisionOctree, ObjectsOfOneCellShareItsList)
{
    CollisionOctree octree;
    ASSERT_TRUE(octree.Initialise(1.0f, 262144, k_defaultWorld));
    std::vector<std::unique_ptr<TestObject>> objects;
    std::vector<TestObject*> filed;
    for (int i = 0; i < 4; ++i)
    {
        objects.emplace_back(new TestObject(AABB(Vec3(7, 7, 7), Vec3(0.2f, 0.2f, 0.2f))));
        octree.Add(*objects.back());
        filed.push_back(objects.back().get());
    }
    for (int remove : {1, 3, 0, 2})
    {
        octree.Remove(*objects[static_cast<size_t>(remove)]);
        filed.erase(std::find(filed.begin(), filed.end(), objects[static_cast<size_t>(remove)].get()));
        ASSERT_EQ("", Check(octree, filed));
        EXPECT_EQ(static_cast<int>(filed.size()), Count(octree, AABB(Vec3(7, 7, 7), Vec3())));
    }
    EXPECT_EQ(0, octree.m_pRoot->m_nChildCount);
}

// Budgets without a root, with a root only, and an arena that could not be allocated: every object is filed where
// every query finds it.
TEST(CollisionOctree, SmallBudgetsFileEverythingWhereEveryQueryFindsIt)
{
    const struct { const char* pName; int nMaxMemory; bool bFailAllocation; bool bRoot; } cases[] = {
        {"no room for a root", CollisionOctree::k_nNodeWords * 4, false, false},
        {"a root and nothing else", (CollisionOctree::k_nNodeWords + 1) * 4, false, true},
        {"arena not allocated", 262144, true, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pName);
        CollisionOctree octree;
        if (c.bFailAllocation)
            KQTest::FailAllocationsAfter(0);
        EXPECT_EQ(!c.bFailAllocation, octree.Initialise(1.0f, c.nMaxMemory, k_defaultWorld));
        KQTest::StopFailingAllocations();
        if (c.bFailAllocation)
            KQ::MemoryMgr::Free(nullptr);           // the failed call still counts: square it for the leak check
        EXPECT_EQ(c.bRoot, octree.m_pRoot != nullptr);
        EXPECT_EQ(0, octree.m_nFreeNodeCount + octree.m_nFreeSmallNodeCount);

        TestObject near(AABB(Vec3(1, 1, 1), Vec3(0.1f, 0.1f, 0.1f)));
        TestObject far(AABB(Vec3(-900, 900, -900), Vec3(3, 3, 3)));
        octree.Add(near);
        octree.Add(far);
        ASSERT_EQ("", Check(octree, {&near, &far}));
        EXPECT_EQ(c.bRoot ? octree.m_nDepth : -1, LevelOf(octree, near));
        EXPECT_EQ(2, Count(octree, AABB(Vec3(500, 500, 500), Vec3(1, 1, 1))));
        KQTest::Reported reported;
        octree.ForAllIntersectionsWithLineSegment(Vec3(0, 0, 0), Vec3(0, 0, 1), KQTest::Reported::CallBack, &reported);
        EXPECT_EQ(2u, reported.candidates.size());
        octree.Remove(near);
        octree.Remove(far);
        EXPECT_EQ("", Check(octree, {}));
    }
}

// Taking Nodes until none is left: each new one is carved at the end of the bottom region by moving SmallNodes
// aside, never past the arena's end, and the last allocation fails once the top region is used up.
TEST(CollisionOctree, NodesAreNeverCarvedPastTheArenaEnd)
{
    for (int budget : {200, 1000, 4096})
    {
        SCOPED_TRACE(budget);
        CollisionOctree octree;
        ASSERT_TRUE(octree.Initialise(1.0f, budget, k_defaultWorld));
        const int words = octree.m_arena.m_nCount;
        const unsigned char* pEnd = reinterpret_cast<const unsigned char*>(octree.m_arena.m_pWords) + words * 4;
        std::set<const Record*> taken;
        int nodes = 0;
        while (Record* pNode = octree.AllocNode(nullptr))
        {
            EXPECT_LE(reinterpret_cast<const unsigned char*>(pNode) + sizeof(CollisionOctree::Node), pEnd);
            EXPECT_TRUE(taken.insert(pNode).second);
            EXPECT_LE(octree.m_nBottomWordsUsed + octree.m_nTopWordsUsed, words);
            ASSERT_LT(++nodes, 10000);
        }
        // Everything went to Nodes but less than one Node's worth of words and the SmallNodes that had no room.
        EXPECT_EQ(0, octree.m_nFreeNodeCount);
        EXPECT_GT(octree.m_nBottomWordsUsed + CollisionOctree::k_nNodeWords, words - octree.m_nTopWordsUsed);
        EXPECT_EQ(octree.m_nTopWordsUsed / CollisionOctree::k_nSmallNodeWords, octree.m_nFreeSmallNodeCount);
    }
}

// The same from the other side: SmallNodes are carved below the top region by moving the last Node, which is
// refused while the bottom region holds four Nodes or fewer, so the root never moves.
TEST(CollisionOctree, SmallNodesMoveTheBoundaryDownButNeverTheRoot)
{
    CollisionOctree octree;
    ASSERT_TRUE(octree.Initialise(1.0f, 4096, k_defaultWorld));
    const Record* pRoot = octree.m_pRoot;
    const int initialBottom = octree.m_nBottomWordsUsed;
    int smallNodes = 0;
    while (Record* pSmall = octree.AllocSmallNode(nullptr))
    {
        EXPECT_GE(reinterpret_cast<const unsigned char*>(pSmall),
                  reinterpret_cast<const unsigned char*>(octree.m_arena.m_pWords) + octree.m_nBottomWordsUsed * 4);
        ASSERT_LT(++smallNodes, 10000);
    }
    EXPECT_LT(octree.m_nBottomWordsUsed, initialBottom);
    EXPECT_EQ(pRoot, octree.m_pRoot);
    EXPECT_EQ(octree.GetRecordAt(0), octree.m_pRoot);
    // Stopped either at four Nodes besides nothing free, or with no free Node left to move the last one into.
    EXPECT_TRUE(octree.m_nBottomWordsUsed / CollisionOctree::k_nNodeWords <= 4 || octree.m_nFreeNodeCount == 0);
}

// Churn in a budget too small for the objects: relocations in both directions under the checker, and every object
// still found. Small objects spread over the world hang at the ends of long SmallNode chains; objects of half size
// 70 stop four levels below the root, where the tree branches into full Nodes.
TEST(CollisionOctree, ExhaustionUnderChurnMovesTheBoundaryBothWays)
{
    for (int budget : {1000, 4096})
    {
        SCOPED_TRACE(budget);
        CollisionOctree octree;
        ASSERT_TRUE(octree.Initialise(1.0f, budget, k_defaultWorld));
        const int initialBottom = octree.m_nBottomWordsUsed;
        int previousBottom = initialBottom, downs = 0, ups = 0;
        std::mt19937 random(5);
        std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
        std::vector<std::unique_ptr<TestObject>> objects;
        std::vector<TestObject*> filed;
        for (int step = 0; step < 2400; ++step)
        {
            const bool chains = (step / 600) % 2 == 0;
            const float half = chains ? 0.2f : 70.0f;
            const AABB box(Vec3(unit(random), unit(random), unit(random)) * 990.0f, Vec3(half, half, half));
            if (filed.size() < 100 && unit(random) < 0.2f)
            {
                objects.emplace_back(new TestObject(box));
                filed.push_back(objects.back().get());
                octree.Add(*filed.back());
            }
            else if (!filed.empty())
            {
                const size_t pick = static_cast<size_t>((unit(random) + 1.0f) * 0.4999f * static_cast<float>(filed.size()));
                if (unit(random) < 0.0f)
                {
                    octree.Remove(*filed[pick]);
                    filed[pick]->SetBox(box);
                    octree.Add(*filed[pick]);
                }
                else
                {
                    octree.Remove(*filed[pick]);
                    filed.erase(filed.begin() + static_cast<std::ptrdiff_t>(pick));
                }
            }
            ASSERT_EQ("", Check(octree, filed)) << "step " << step;
            downs += octree.m_nBottomWordsUsed < previousBottom;
            ups += octree.m_nBottomWordsUsed > previousBottom;
            previousBottom = octree.m_nBottomWordsUsed;
            for (TestObject* pObject : filed)
            {
                KQTest::Reported reported;
                octree.ForAllIntersections(pObject->m_worldBox, KQTest::Reported::CallBack, &reported);
                ASSERT_NE(reported.candidates.end(),
                          std::find(reported.candidates.begin(), reported.candidates.end(), pObject));
            }
        }
        EXPECT_GT(downs, 2);                        // SmallNodes took Nodes' room...
        EXPECT_GT(ups, 2);                          // ...and Nodes took it back
        for (TestObject* pObject : filed)
            octree.Remove(*pObject);
        EXPECT_EQ("", Check(octree, {}));
    }
}

TEST(CollisionOctree, DiagnosticsFindRecordsInTheTreeAndOnTheFreeLists)
{
    CollisionOctree octree;
    ASSERT_TRUE(octree.Initialise(1.0f, 4096, k_defaultWorld));
    TestObject object(AABB(Vec3(1, 2, 3), Vec3(0.1f, 0.1f, 0.1f)));
    octree.Add(object);
    int level = 0;
    const Record* pRecord = FindRecord(octree, octree.m_pRoot, object, octree.m_nDepth, level);
    EXPECT_TRUE(octree.CheckRecursive(octree.m_pRoot));
    EXPECT_TRUE(octree.CheckNodeIsInTree(octree.m_pRoot, pRecord));
    EXPECT_FALSE(octree.CheckNodeIsInTree(octree.m_pRoot, octree.m_pFreeNodes));
    EXPECT_TRUE(octree.CheckNodeIsInFreeList(octree.m_pFreeSmallNodes, octree.m_pFreeSmallNodes->m_pNextFree));
    EXPECT_FALSE(octree.CheckNodeIsInFreeList(octree.m_pFreeSmallNodes, pRecord));
    octree.CheckNodeIsValid();
    octree.Remove(object);
}

// Initialise again replaces the arena; Finalise returns the octree to its constructed state.
TEST(CollisionOctree, InitialiseAgainAndFinaliseLeaveNothingBehind)
{
    CollisionOctree octree;
    ASSERT_TRUE(octree.Initialise(1.0f, 4096, k_defaultWorld));
    const int blocks = KQ::MemoryMgr::GetNumAllocationsUnFreed();
    ASSERT_TRUE(octree.Initialise(2.0f, 262144, k_defaultWorld));
    EXPECT_EQ(blocks, KQ::MemoryMgr::GetNumAllocationsUnFreed());
    octree.Finalise();
    EXPECT_EQ(nullptr, octree.m_pRoot);
    EXPECT_EQ(nullptr, octree.m_arena.m_pWords);
    EXPECT_EQ(0, octree.m_nDepth);
    EXPECT_EQ(0, octree.m_nBottomWordsUsed + octree.m_nTopWordsUsed + octree.m_nFreeNodeCount);
}
} // namespace
