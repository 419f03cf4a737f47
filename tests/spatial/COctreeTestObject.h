// COctreeTestObject.h
//
// A stored object for the compressed octree's tests: a world box, a local box and the node memory it lends (one
// Leaf record and one spare Node) inside the object itself, so that AddressSanitizer sees any use of the memory
// after the object is gone. The checker walks the tree and the spare list and verifies every link, flag and count
// against the blocks of the objects it is given; the serialiser writes the tree's shape for scripted cases.
#pragma once
#include "kq/CollisionCOctree.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace KQTest
{
class COctreeTestObject : public KQ::SpaceDivisionObject
{
public:
    explicit COctreeTestObject(int id = 0, const KQ::AABB& worldBox = KQ::AABB()) : m_nId(id), m_worldBox(worldBox) {}

    KQ::Vec3 GetCollisionGridWorldPos() const override { return m_worldBox.m_v3Centre; }
    KQ::AABB GetCollisionGridWorldAABB() const override { return m_worldBox; }
    KQ::AABB GetCollisionGridGetLocalAABB() const override { return KQ::AABB(KQ::Vec3(), m_worldBox.m_v3HalfExtent); }
    void* GetSpaceDivisionNodeMemory() override { return m_bLendsMemory ? m_nodeMemory : nullptr; }
    int GetSpaceDivisionNodeMemorySize() override { return m_bLendsMemory ? static_cast<int>(sizeof(m_nodeMemory)) : 0; }

    KQ::CollisionCOctree::Leaf* GetLeaf() { return KQ::CollisionCOctree::GetLeaf(*this); }
    KQ::CollisionCOctree::Node* GetSpare() { return KQ::CollisionCOctree::GetSpareNode(*this); }

    int m_nId;
    KQ::AABB m_worldBox;
    bool m_bLendsMemory = true;

private:
    alignas(16) unsigned char m_nodeMemory[sizeof(KQ::CollisionCOctree::Leaf) + sizeof(KQ::CollisionCOctree::Node)];
};

// Every object that lent its memory to the index (initialised and not yet finalised), filed or not.
::testing::AssertionResult CheckCOctree(const KQ::CollisionCOctree& index,
                                        const std::vector<COctreeTestObject*>& lenders);

// The tree as text: a record is N (node) or L (leaf), the log2 of its half, its objects' ids in list order in
// braces, and its children as octant:record in brackets, e.g. "N20{}[0:L19{1} 4:L19{2}]". Empty tree: "-".
std::string DescribeCOctree(const KQ::CollisionCOctree& index);

// The ids reported by each query; a query reporting an object twice shows it twice.
std::vector<int> QueryBox(KQ::CollisionCOctree& index, const KQ::AABB& box);
std::vector<int> QuerySegment(KQ::CollisionCOctree& index, const KQ::Vec3& start, const KQ::Vec3& end);

// Exact references for the brute-force scans, boundaries included, in double precision.
bool BoxesMeet(const KQ::AABB& a, const KQ::AABB& b);
bool SegmentMeetsBox(const KQ::Vec3& start, const KQ::Vec3& end, const KQ::AABB& box);
} // namespace KQTest
