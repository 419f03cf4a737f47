// COctreeTestObject.h
//
// The compressed octree's test object: the suite's stored object with an id and the choice of lending no node
// memory. The checker walks the tree and the spare list and verifies every link, flag and count against the blocks
// of the objects it is given; the serialiser writes the tree's shape for scripted cases.
#pragma once
#include "kq/spatial/CollisionCOctree.h"
#include "spatial/IndexConformance.h"      // the stored object and the exact box and segment references
#include <gtest/gtest.h>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace KQTest
{
static_assert(sizeof(TestObject::m_aNodeMemory) >= sizeof(KQ::CollisionCOctree::Leaf) +
                                                       sizeof(KQ::CollisionCOctree::Node),
              "a test object lends a Leaf and a Node");

class COctreeTestObject : public TestObject
{
public:
    explicit COctreeTestObject(int id = 0, const KQ::AABB& worldBox = KQ::AABB()) : TestObject(worldBox), m_nId(id) {}

    void* GetSpaceDivisionNodeMemory() override
    {
        return m_bLendsMemory ? TestObject::GetSpaceDivisionNodeMemory() : nullptr;
    }
    int GetSpaceDivisionNodeMemorySize() override
    {
        return m_bLendsMemory ? TestObject::GetSpaceDivisionNodeMemorySize() : 0;
    }

    KQ::CollisionCOctree::Leaf* GetLeaf() { return KQ::CollisionCOctree::GetLeaf(*this); }
    KQ::CollisionCOctree::Node* GetSpare() { return KQ::CollisionCOctree::GetSpareNode(*this); }

    int m_nId;
    bool m_bLendsMemory = true;
};

// Objects filed in one index for a test, each in a block of its own; Clear (or the destructor) removes and
// finalises them all.
class COctreePopulation
{
public:
    explicit COctreePopulation(KQ::CollisionCOctree& index) : m_index(index) {}
    ~COctreePopulation() { Clear(); }

    COctreeTestObject& Add(const KQ::AABB& worldBox);   // initialised and filed, with the next id
    void Clear();

    KQ::CollisionCOctree& m_index;
    std::vector<std::unique_ptr<COctreeTestObject>> m_objects;
    std::vector<COctreeTestObject*> m_all;
};

// Every object that lent its memory to the index (initialised and not yet finalised), filed or not.
::testing::AssertionResult CheckCOctree(const KQ::CollisionCOctree& index,
                                        const std::vector<COctreeTestObject*>& lenders);
// Objects of any class. Without every lender (`everyLender` false, e.g. the filed objects only), node records and
// free nodes are taken on trust: the objects they belong to are unknown.
::testing::AssertionResult CheckCOctree(const KQ::CollisionCOctree& index,
                                        const std::vector<KQ::SpaceDivisionObject*>& objects, bool everyLender);

// The tree as text: a record is N (node) or L (leaf), the log2 of its half, its objects' ids in list order in
// braces, and its children as octant:record in brackets, e.g. "N20{}[0:L19{1} 4:L19{2}]". Empty tree: "-". The
// large list follows when it holds objects, e.g. "L19{1} large{3 2}".
std::string DescribeCOctree(const KQ::CollisionCOctree& index);

// The ids reported by each query; a query reporting an object twice shows it twice.
std::vector<int> QueryBox(KQ::CollisionCOctree& index, const KQ::AABB& box);
std::vector<int> QuerySegment(KQ::CollisionCOctree& index, const KQ::Vec3& start, const KQ::Vec3& end);

// The ids of the objects whose world boxes meet the box or the segment, by the exact references.
std::vector<int> MeetingBox(const std::vector<COctreeTestObject*>& objects, const KQ::AABB& box);
std::vector<int> MeetingSegment(const std::vector<COctreeTestObject*>& objects, const KQ::Vec3& start,
                                const KQ::Vec3& end);

std::vector<int> Sorted(std::vector<int> ids);

// Every object the query truly meets is reported, and nothing is reported twice.
::testing::AssertionResult ReportsEveryOverlapOnce(const std::vector<int>& reported, const std::vector<int>& meeting);

// Counts, over many queries, the true overlaps, those the index missed and the objects it reported twice.
struct MissTally
{
    void Box(KQ::CollisionCOctree& index, const std::vector<COctreeTestObject*>& objects, const KQ::AABB& box);
    void Segment(KQ::CollisionCOctree& index, const std::vector<COctreeTestObject*>& objects,
                 const KQ::Vec3& start, const KQ::Vec3& end);
    void Tally(const std::vector<int>& reported, const std::vector<int>& meeting);
    std::string Rate() const;           // "misses / overlaps (percent)", for the test's output

    int m_nOverlaps = 0;
    int m_nMisses = 0;
    int m_nDuplicates = 0;
};

struct COctreeWorld { const char* pName; KQ::Vec3 v3Centre; float fSize; };

// Draws boxes, points and segments in units of the world's size around its centre.
class COctreeSampler
{
public:
    COctreeSampler(const COctreeWorld& world, unsigned seed) : m_world(world), m_random(seed) {}

    float Uniform(float low, float high) { return std::uniform_real_distribution<float>(low, high)(m_random); }
    float LogUniform(float low, float high) { return low * powf(high / low, Uniform(0.0f, 1.0f)); }
    bool Chance(float p) { return Uniform(0.0f, 1.0f) < p; }

    // A point within `reach` world sizes of the centre on every axis.
    KQ::Vec3 Point(float reach);
    // Half extents between `smallest` and `largest` world sizes, log-uniform; half of them cubes.
    KQ::AABB Box(float reach, float smallest, float largest);
    // Random directions and lengths up to 1.5 world sizes; some along an axis and some of no length.
    void Segment(float reach, KQ::Vec3& start, KQ::Vec3& end);

    const COctreeWorld& m_world;
    std::mt19937 m_random;
};
} // namespace KQTest
