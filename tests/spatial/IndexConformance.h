// IndexConformance.h
//
// Pieces of the conformance suite that every spatial index runs: a stored object for tests, the brute-force
// oracle the queries are checked against, the list walks the white-box checkers share, and the table of index
// factories. An index joins the suite by adding one row to the table, with a white-box checker of its own structure.
#pragma once
#include "kq/spatial/SpaceDivision.h"
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace KQTest
{
// A stored object with a world box set by the test. Its shape's own box is the world box's extents about the
// origin, scaled by the local scale: below 1 the object is "rotated", as a rotated shape's world box exceeds its own
// box. The node memory lies inside the object, so that AddressSanitizer sees a use of it after the object is gone.
class TestObject : public KQ::SpaceDivisionObject
{
public:
    TestObject() = default;
    explicit TestObject(const KQ::AABB& box) : m_worldBox(box) {}
    virtual ~TestObject() = default;

    void SetBox(const KQ::AABB& box, float localScale = 1.0f)
    {
        m_worldBox = box;
        m_fLocalScale = localScale;
    }

    KQ::Vec3 GetCollisionGridWorldPos() const override { return m_worldBox.m_v3Centre; }
    KQ::AABB GetCollisionGridWorldAABB() const override { return m_worldBox; }
    KQ::AABB GetCollisionGridGetLocalAABB() const override
    {
        return KQ::AABB(KQ::Vec3(), m_worldBox.m_v3HalfExtent * m_fLocalScale);
    }
    void* GetSpaceDivisionNodeMemory() override { return m_aNodeMemory; }
    int GetSpaceDivisionNodeMemorySize() override { return static_cast<int>(sizeof(m_aNodeMemory)); }

    KQ::AABB m_worldBox;
    float m_fLocalScale = 1.0f;
    alignas(16) unsigned char m_aNodeMemory[256] = {};   // room for any index's per-object records
};

// Exact tests in double: boxes that touch overlap; NaN never overlaps; a box with a negative half extent meets no
// segment.
bool BoxesOverlap(const KQ::AABB& a, const KQ::AABB& b);
bool SegmentMeetsBox(const KQ::Vec3& start, const KQ::Vec3& end, const KQ::AABB& box);

// What a query reported: each candidate with the number of times it came.
struct Reported
{
    std::vector<const KQ::SpaceDivisionObject*> candidates;
    static void CallBack(KQ::SpaceDivisionObject& candidate, void* pUserData);
};

// What a white-box checker met in an index's lists: each object with the number of times it was met.
typedef std::map<const KQ::SpaceDivisionObject*, int> ObjectCounts;

// Walks one object list of an index: every previous-slot link points at the slot before the object and every marker
// is 0 (faults are written to error, naming pWhere). Each object met is counted; the walk stops at the first object
// met twice, a loop or a double filing that CheckMetTheFiledOnce reports.
void CheckObjectList(KQ::SpaceDivisionObject* const* ppHead, const char* pWhere, ObjectCounts& met,
                     std::ostream& error);

// Every filed object was met exactly once, and no other object was met.
void CheckMetTheFiledOnce(const ObjectCounts& met, const std::vector<const KQ::SpaceDivisionObject*>& filed,
                          std::ostream& error);

typedef std::string (*IndexCheck)(KQ::SpaceDivision& index, const std::vector<const KQ::SpaceDivisionObject*>& filed);

struct IndexFactory
{
    const char* pName;
    KQ::SpaceDivision* (*pCreate)(const KQ::AABB& worldBox, float minCellSize, int maxMemory);
    void (*pDestroy)(KQ::SpaceDivision* pIndex);
    // The index's own structure and the objects it holds against the set that should be filed; empty when sound.
    IndexCheck pCheck;
};

const std::vector<IndexFactory>& GetIndexFactories();
inline void PrintTo(const IndexFactory& factory, std::ostream* pStream)
{
    *pStream << factory.pName;
}

// White-box checkers of the indexes in the table.
std::string CheckCollisionOctree(KQ::SpaceDivision& index, const std::vector<const KQ::SpaceDivisionObject*>& filed);
std::string CheckCollisionCOctree(KQ::SpaceDivision& index, const std::vector<const KQ::SpaceDivisionObject*>& filed);
std::string CheckCollisionGrid(KQ::SpaceDivision& index, const std::vector<const KQ::SpaceDivisionObject*>& filed);
} // namespace KQTest
