// COctreeTestObject.cpp
#include "spatial/COctreeTestObject.h"
#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <sstream>

namespace KQTest
{
namespace
{
typedef KQ::CollisionCOctree COctree;

const unsigned char k_nNodeFlags = COctree::k_nFlagNode;
const unsigned char k_nLeafFlags = COctree::k_nFlagLeaf;
// A node on the spare list carries both flags; one in use in the tree carries the node flag alone.
const unsigned char k_nFreeNodeFlags = COctree::k_nFlagNode | COctree::k_nFlagOutOfTree;
const double k_dCubeHalf = 536870912.0;     // 2^29 integer units: the half of the cube's own cell

// Floats are widened before any arithmetic, so the checks add and multiply in double and do not
// bring in float rounding of their own.
double Wide(float value)
{
    return static_cast<double>(value);
}

// The id of a test object, or the address of any other.
std::string Name(const KQ::SpaceDivisionObject* pObject)
{
    std::ostringstream text;
    // The pointer form of dynamic_cast gives null for an object of another class, so such objects
    // can share the index and still be named in a message.
    if (const COctreeTestObject* pTest = dynamic_cast<const COctreeTestObject*>(pObject))
        text << pTest->m_nId;
    else
        text << static_cast<const void*>(pObject);
    return text.str();
}

// Walks the tree once, recording every record and object it meets; the first fault found ends the walk. Knowing
// every lender, it accounts for every node; knowing the filed objects only, it takes any node record on trust.
class TreeWalker
{
public:
    TreeWalker(const COctree& index, const std::vector<KQ::SpaceDivisionObject*>& objects, bool everyLender)
        : m_index(index), m_bEveryLender(everyLender)
    {
        for (KQ::SpaceDivisionObject* pObject : objects)
        {
            // An object that has lent no memory has no leaf or spare node to look up, so it stays
            // out of both maps.
            if (!COctree::GetLeaf(*pObject))
                continue;
            // The maps lead from a record's address to its lender. With every lender known, Walk
            // can therefore turn away a stray pointer before reading through it.
            m_leafOwner[COctree::GetLeaf(*pObject)] = pObject;
            m_spareOwner[COctree::GetSpareNode(*pObject)] = pObject;
        }
    }

    // Checks one record, its object list and then its children by recursion. The record's
    // identity, cell and list are settled before its children are followed. A null parent means
    // the root. On false, m_error holds the reason.
    bool Walk(const COctree::Leaf* pRecord, const COctree::Node* pParent, unsigned slot)
    {
        const bool isLeaf = m_leafOwner.count(pRecord) != 0;
        // A node's lender need not be among the objects given, so without every lender an unknown
        // record passes as a node on its flags alone.
        const bool isSpare = m_spareOwner.count(pRecord) != 0 ||
                             (!m_bEveryLender && !isLeaf && pRecord->m_nFlags == k_nNodeFlags);
        if (!isLeaf && !isSpare)
            return Fail(pRecord, "is not a record lent by any object");
        // The record is noted before the recursion below, so a child slot that leads back to an
        // ancestor ends the walk instead of recursing for ever.
        if (!m_records.insert(pRecord).second)
            return Fail(pRecord, "is reached twice");
        if (pRecord->m_nFlags != (isLeaf ? k_nLeafFlags : k_nNodeFlags))
            return Fail(pRecord, "has flags " + std::to_string(pRecord->m_nFlags));
        if (isSpare)
            ++m_nNodesInTree;
        if (pRecord->m_pParent != pParent)
            return Fail(pRecord, "has the wrong parent");
        if (pRecord->m_nIndex != (pParent ? slot : 0u))
            return Fail(pRecord, "has index " + std::to_string(pRecord->m_nIndex));
        const unsigned half = pRecord->m_nHalf;
        // A power of two shares no bit with the number below it: 8 & 7 is 0, while 12 & 11 is 8
        // and is refused. Zero would pass that test, so it is ruled out first.
        if (half == 0 || (half & (half - 1)) != 0)
            return Fail(pRecord, "has half " + std::to_string(half) + ", not a power of two");
        for (int i = 0; i < 3; ++i)
        {
            // Cells of half h are 2h wide and start at multiples of 2h. For half 4 the centres are
            // 4, 12, 20 and so on: 12 & 7 is 4 and passes, 8 & 7 is 0 and fails.
            if ((pRecord->m_nCentre[i] & (2 * static_cast<unsigned long long>(half) - 1)) != half)
                return Fail(pRecord, "has a centre that is not an odd multiple of its half");
        }
        if (pParent && !InsideParent(*pRecord, *pParent, slot))
            return false;
        int objects = 0;
        // The list is walked before the shape checks because both the leaf test and the node test
        // below need the number of objects in it.
        if (!WalkList(*pRecord, isLeaf, objects))
            return false;
        if (isLeaf)
        {
            if (pRecord->m_nChildCount != 0 || pRecord->m_nChildMask != 0 || objects == 0)
                return Fail(pRecord, "is a leaf with children or without objects");
            return true;
        }
        // The cast holds because leaves have returned above and the flags were found to be those
        // of a node.
        const COctree::Node* pNode = static_cast<const COctree::Node*>(pRecord);
        int children = 0;
        for (unsigned octant = 0; octant < 8; ++octant)
        {
            // Bit n of the mask must be set exactly when slot n holds a child: a mask of 0x05
            // needs slots 0 and 2 filled and the other six null.
            const bool used = (pNode->m_nChildMask >> octant) & 1u;
            if (used != (pNode->m_pChild[octant] != nullptr))
                return Fail(pRecord, "has a mask that disagrees with its slots");
            if (used)
                ++children;
        }
        if (children != pNode->m_nChildCount)
            return Fail(pRecord, "counts " + std::to_string(pNode->m_nChildCount) + " children of " +
                                     std::to_string(children));
        // A node must separate at least two things: two children, or one child and objects of its
        // own. With one child and no objects the child could stand in its place, and with no
        // children a leaf would do.
        if (children < 2 && !(children == 1 && objects > 0))
            return Fail(pRecord, "is a node that parts no branches");
        for (unsigned octant = 0; octant < 8; ++octant)
        {
            if (pNode->m_pChild[octant] && !Walk(pNode->m_pChild[octant], pNode, octant))
                return false;
        }
        return true;
    }

    bool InsideParent(const COctree::Leaf& record, const COctree::Node& parent, unsigned slot)
    {
        // Halves shrink strictly on the way down, which also limits how deep the tree can go.
        if (record.m_nHalf >= parent.m_nHalf)
            return Fail(&record, "is not smaller than its parent");
        unsigned octant = 0;
        for (int i = 0; i < 3; ++i)
        {
            // The difference is taken in long long so that a centre below the parent's gives a
            // negative offset and does not wrap.
            const long long offset = static_cast<long long>(record.m_nCentre[i]) - parent.m_nCentre[i];
            if (std::llabs(offset) + record.m_nHalf > parent.m_nHalf)
                return Fail(&record, "sticks out of its parent's cell");
            // The x axis sets bit 4, y bit 2 and z bit 1, so offsets of signs (+, -, +) give
            // octant 5. An offset of 0 cannot get here, since a centre shared with a larger cell
            // fails the odd-multiple test in Walk.
            if (offset >= 0)
                octant |= 4u >> i;
        }
        if (octant != slot)
            return Fail(&record, "sits in slot " + std::to_string(slot) + " of octant " + std::to_string(octant));
        return true;
    }

    // Follows the objects filed at one record and counts them into objects. The same rules serve
    // leaves and nodes, except that a leaf must also list the object that lent it.
    bool WalkList(const COctree::Leaf& record, bool isLeaf, int& objects)
    {
        // The address of the pointer that should lead to the current object: the record's head at
        // first, then the next link of the object before. Each back link must equal it.
        KQ::SpaceDivisionObject* const* ppExpected = &record.m_pHead;
        bool ownerFound = false;
        for (KQ::SpaceDivisionObject* pBase = record.m_pHead; pBase; pBase = pBase->m_pSpaceDivisionNext)
        {
            KQ::SpaceDivisionObject* pObject = pBase;
            const COctree::Leaf* pOwn = COctree::GetLeaf(*pObject);
            // The count comes first because operator[] on a missing key would add an entry, and
            // the unknown leaf would then pass as a known one later.
            if (!m_leafOwner.count(pOwn) || m_leafOwner[pOwn] != pObject)
                return Fail(&record, "lists an object that lent no memory or is not filed");
            // The set covers all records, so this finds an object filed in two places and also
            // stops a list that runs in a circle.
            if (!m_objects.insert(pObject).second)
                return Fail(&record, "lists object " + Name(pObject) + " met before");
            if (pObject->m_ppSpaceDivisionPrevious != ppExpected)
                return Fail(&record, "lists object " + Name(pObject) + " with a wrong back link");
            if (pObject->m_nSpaceDivisionMarker != 0)
                return Fail(&record, "lists an object whose marker is not 0");
            // Objects in one list share exactly one cell. Each keeps that cell in its own leaf as
            // well, even while that leaf is not the record in the tree.
            if (pOwn->m_nHalf != record.m_nHalf || pOwn->m_nCentre[0] != record.m_nCentre[0] ||
                pOwn->m_nCentre[1] != record.m_nCentre[1] || pOwn->m_nCentre[2] != record.m_nCentre[2])
                return Fail(&record, "lists object " + Name(pObject) + " of another cell");
            // One leaf stands in the tree for all the objects of its cell, and the others' leaves
            // are marked out of the tree. In a node's list every object's leaf must be so marked.
            if (pOwn == &record)
                ownerFound = true;
            else if (!(pOwn->m_nFlags & COctree::k_nFlagOutOfTree))
                return Fail(&record, "lists an object whose own leaf is marked as in the tree elsewhere");
            if (!WithinReach(*pObject, record))
                return false;
            ppExpected = &pObject->m_pSpaceDivisionNext;
            ++objects;
        }
        // The leaf is memory lent by one of the objects, so it may not stay in the tree once that
        // object has left the list.
        if (isLeaf && !ownerFound)
            return Fail(&record, "is a leaf whose object is not in its list");
        return true;
    }

    // The largest half extent of an object's box in integer units; infinite when it is not a finite number.
    double MappedHalf(const KQ::SpaceDivisionObject& object) const
    {
        const KQ::AABB box = object.GetCollisionGridWorldAABB();
        double e = 0.0;
        for (int i = 0; i < 3; ++i)
        {
            // An extent is a size, so it is scaled without the offset, and its sign is dropped.
            const double extent = std::fabs(Wide(box.m_v3HalfExtent[i])) * Wide(m_index.m_fScale);
            // Not-a-number is turned into infinity here because std::max(e, extent) would keep e
            // and so lose it without a trace.
            if (!std::isfinite(extent))
                return HUGE_VAL;
            e = std::max(e, extent);
        }
        return e;
    }

    // An object in the tree fits a cell: its mapped box stays within two halves of its cell's centre on every axis
    // where its centre maps inside the cube, which is what lets the queries rule records out at three halves.
    bool WithinReach(const KQ::SpaceDivisionObject& object, const COctree::Leaf& record)
    {
        const KQ::AABB box = object.GetCollisionGridWorldAABB();
        const double scale = Wide(m_index.m_fScale);
        const double e = MappedHalf(object);
        // The millionth of slack lets an object of almost exactly the cube's size fall on either
        // side after rounding. WalkLargeList allows the same slack downwards.
        if (e > k_dCubeHalf * (1.0 + 1.0e-6))
            return Fail(&record, "holds object " + Name(&object) + ", larger than the cube");
        for (int i = 0; i < 3; ++i)
        {
            const double v = (Wide(box.m_v3Centre[i]) + Wide(m_index.m_v3Offset[i])) * scale;
            // The cube spans 0 to 2^30 in integer units. The negated form also skips a coordinate
            // that is not a number.
            if (!(v >= 0.0 && v <= 1073741824.0))
                continue;
            // Two units plus a millionth of the coordinate: about 539 units in the middle of the
            // cube, where v is 2^29.
            const double tolerance = 2.0 + v * 1.0e-6;
            const double reach = 2.0 * record.m_nHalf + tolerance;
            // For a cell of half 8 centred at 24, the box must lie between 8 and 40, give or take
            // the tolerance.
            if (v - e < record.m_nCentre[i] - reach || v + e > record.m_nCentre[i] + reach)
                return Fail(&record, "holds object " + Name(&object) + " that reaches beyond it");
        }
        return true;
    }

    // The large list holds objects that lent memory and are larger than the cube, each with a leaf out of the
    // tree of half 0, met nowhere else.
    bool WalkLargeList()
    {
        KQ::SpaceDivisionObject* const* ppExpected = &m_index.m_pLargeList;
        for (KQ::SpaceDivisionObject* pObject = m_index.m_pLargeList; pObject; pObject = pObject->m_pSpaceDivisionNext)
        {
            const COctree::Leaf* pOwn = COctree::GetLeaf(*pObject);
            if (!m_leafOwner.count(pOwn) || m_leafOwner[pOwn] != pObject)
                return Fail(&m_index, "large list holds an object that lent no memory or is not filed");
            // m_objects also holds what Walk met in the tree, so an object filed in both places is
            // refused. m_large lets CheckCOctree take these objects out of the tree's count.
            if (!m_objects.insert(pObject).second || !m_large.insert(pObject).second)
                return Fail(&m_index, "large list holds object " + Name(pObject) + " met before");
            if (pObject->m_ppSpaceDivisionPrevious != ppExpected)
                return Fail(&m_index, "large list holds object " + Name(pObject) + " with a wrong back link");
            if (pObject->m_nSpaceDivisionMarker != 0)
                return Fail(&m_index, "large list holds an object whose marker is not 0");
            if (pOwn->m_nHalf != 0 || pOwn->m_nFlags != (k_nLeafFlags | COctree::k_nFlagOutOfTree))
                return Fail(&m_index, "large list holds object " + Name(pObject) + " whose leaf has a cell");
            // An infinite extent passes this test, so objects whose extents are not finite belong
            // on this list.
            if (!(MappedHalf(*pObject) >= k_dCubeHalf * (1.0 - 1.0e-6)))
                return Fail(&m_index, "large list holds object " + Name(pObject) + ", which fits a cell");
            ppExpected = &pObject->m_pSpaceDivisionNext;
        }
        return true;
    }

    // Returns false in all cases, so a check can record its message and leave in one statement.
    bool Fail(const void* pRecord, const std::string& what)
    {
        std::ostringstream text;
        text << "record " << pRecord << " " << what;
        m_error = text.str();
        return false;
    }

    const COctree& m_index;
    const bool m_bEveryLender;
    std::map<const void*, KQ::SpaceDivisionObject*> m_leafOwner, m_spareOwner;
    std::set<const void*> m_records;
    std::set<const KQ::SpaceDivisionObject*> m_objects;     // in the tree or on the large list
    std::set<const KQ::SpaceDivisionObject*> m_large;
    int m_nNodesInTree = 0;
    std::string m_error;
};

// Writes N or L, the power of two of the half, the objects in braces and a node's children in
// brackets by octant, as in N3{}[0:L1{0 1} 7:L2{2}]. The half must not be 0, for which
// __builtin_ctz is undefined.
void Describe(const COctree::Leaf* pRecord, std::ostringstream& text)
{
    text << ((pRecord->m_nFlags & COctree::k_nFlagNode) ? 'N' : 'L') << __builtin_ctz(pRecord->m_nHalf) << '{';
    for (const KQ::SpaceDivisionObject* pObject = pRecord->m_pHead; pObject; pObject = pObject->m_pSpaceDivisionNext)
        text << (pObject == pRecord->m_pHead ? "" : " ") << Name(pObject);
    text << '}';
    if (!(pRecord->m_nFlags & COctree::k_nFlagNode))
        return;
    const COctree::Node* pNode = static_cast<const COctree::Node*>(pRecord);
    text << '[';
    bool first = true;
    for (unsigned octant = 0; octant < 8; ++octant)
    {
        if (!pNode->m_pChild[octant])
            continue;
        text << (first ? "" : " ") << octant << ':';
        Describe(pNode->m_pChild[octant], text);
        first = false;
    }
    text << ']';
}

// Both casts are unchecked: the user data must be a std::vector<int>, and the index queried may
// hold nothing but COctreeTestObject.
void CollectId(KQ::SpaceDivisionObject& candidate, void* pUserData)
{
    static_cast<std::vector<int>*>(pUserData)->push_back(static_cast<COctreeTestObject&>(candidate).m_nId);
}
} // namespace

COctreeTestObject& COctreePopulation::Add(const KQ::AABB& worldBox)
{
    // The size is read before the object is added, so ids start at 0 and match positions. Objects
    // are held by pointer, so a growing vector does not move what the index links to.
    m_objects.emplace_back(new COctreeTestObject(static_cast<int>(m_objects.size()), worldBox));
    m_all.push_back(m_objects.back().get());
    // The object must be set up for the index before it is filed, since filing uses the leaf and
    // spare node it lends.
    m_index.InitialiseSpaceDivisionObject(*m_all.back());
    m_index.Add(*m_all.back());
    return *m_all.back();
}

void COctreePopulation::Clear()
{
    for (COctreeTestObject* pObject : m_all)
    {
        // Clear undoes Add in reverse: out of the index, then its memory taken back, and only
        // after the loop are the objects destroyed. Destroying them earlier would leave the index
        // linked to dead objects.
        m_index.Remove(*pObject);
        m_index.FinaliseSpaceDivisionObject(*pObject);
    }
    m_all.clear();
    m_objects.clear();
}

::testing::AssertionResult CheckCOctree(const COctree& index, const std::vector<KQ::SpaceDivisionObject*>& objects,
                                        bool everyLender)
{
    TreeWalker walker(index, objects, everyLender);
    std::set<const void*> free;
    const COctree::Node* pPrevious = nullptr;
    // A free node has no parent, so m_pParent serves as the link to the next free one and
    // m_pPreviousFree as the link back.
    for (const COctree::Node* pNode = index.m_pSpareList; pNode; pNode = pNode->m_pParent)
    {
        if (everyLender && !walker.m_spareOwner.count(pNode))
            return ::testing::AssertionFailure() << "the spare list holds a node that no object lent";
        // A node met twice means a loop; the size limit ends the walk of a list that wanders on
        // without repeating.
        if (!free.insert(pNode).second || free.size() > (1u << 24))
            return ::testing::AssertionFailure() << "the spare list runs in a loop";
        if (pNode->m_nFlags != k_nFreeNodeFlags)
            return ::testing::AssertionFailure() << "a free node has flags " << int(pNode->m_nFlags);
        if (pNode->m_pPreviousFree != pPrevious)
            return ::testing::AssertionFailure() << "a free node has a wrong back link";
        pPrevious = pNode;
    }
    // The tree comes before the large list and the objects after both, because the loop below
    // compares each object with the sets these walks fill.
    if (index.m_pRoot && !walker.Walk(index.m_pRoot, nullptr, 0))
        return ::testing::AssertionFailure() << walker.m_error << "\n" << DescribeCOctree(index);
    if (!walker.WalkLargeList())
        return ::testing::AssertionFailure() << walker.m_error << "\n" << DescribeCOctree(index);
    int filed = 0;
    for (KQ::SpaceDivisionObject* pObject : objects)
    {
        if (!COctree::GetLeaf(*pObject))
        {
            if (pObject->IsFiled())
                return ::testing::AssertionFailure() << "object " << Name(pObject) << " without memory is filed";
            continue;
        }
        const COctree::Node* pSpare = COctree::GetSpareNode(*pObject);
        const bool inTree = walker.m_records.count(pSpare) != 0;
        // A spare node is either in use in the tree or waiting on the spare list. Being in both
        // would let it be handed out while it still holds children.
        if (inTree && free.count(pSpare))
            return ::testing::AssertionFailure() << "the spare node of object " << Name(pObject)
                                                 << " is both in the tree and free";
        if (everyLender && !inTree && !free.count(pSpare))
            return ::testing::AssertionFailure() << "the spare node of object " << Name(pObject) << " is lost";
        if (pObject->IsFiled())
        {
            ++filed;
            if (!walker.m_objects.count(pObject))
                return ::testing::AssertionFailure() << "filed object " << Name(pObject)
                                                     << " is neither in the tree nor on the large list";
        }
        else if (pObject->m_pSpaceDivisionNext || walker.m_objects.count(pObject))
        {
            return ::testing::AssertionFailure() << "object " << Name(pObject) << " is listed but not filed";
        }
    }
    // The walks keep sets while filed is a plain count, so the objects passed in must not contain
    // repeats.
    if (walker.m_objects.size() != static_cast<size_t>(filed))
        return ::testing::AssertionFailure() << "the tree and the large list hold " << walker.m_objects.size()
                                             << " objects, not " << filed;
    const int inTree = filed - static_cast<int>(walker.m_large.size());
    // Each node parts at least two branches, so n objects need at most n - 1 nodes: three objects
    // in separate cells need two at most. One spare node from each object is therefore enough.
    if (walker.m_nNodesInTree > std::max(0, inTree - 1))
        return ::testing::AssertionFailure() << walker.m_nNodesInTree << " nodes for " << inTree << " objects";
    // Objects on the large list do not need a root, so an index holding nothing else must have
    // none.
    if ((index.m_pRoot == nullptr) != (inTree == 0))
        return ::testing::AssertionFailure() << "the root does not match the " << inTree << " objects in the tree";
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult CheckCOctree(const COctree& index, const std::vector<COctreeTestObject*>& lenders)
{
    return CheckCOctree(index, std::vector<KQ::SpaceDivisionObject*>(lenders.begin(), lenders.end()), true);
}

// An empty tree is written as a dash and the large list follows when it has objects: "- large{4
// 9}" is an index with two large objects and no tree.
std::string DescribeCOctree(const COctree& index)
{
    std::ostringstream text;
    if (index.m_pRoot)
        Describe(index.m_pRoot, text);
    else
        text << '-';
    for (const KQ::SpaceDivisionObject* pObject = index.m_pLargeList; pObject; pObject = pObject->m_pSpaceDivisionNext)
        text << (pObject == index.m_pLargeList ? " large{" : " ") << Name(pObject);
    if (index.m_pLargeList)
        text << '}';
    return text.str();
}

std::vector<int> QueryBox(COctree& index, const KQ::AABB& box)
{
    // The ids keep the order in which the index reports them, repeats included, so that callers
    // can look for an object reported twice.
    std::vector<int> ids;
    index.ForAllIntersections(box, CollectId, &ids);
    return ids;
}

std::vector<int> QuerySegment(COctree& index, const KQ::Vec3& start, const KQ::Vec3& end)
{
    std::vector<int> ids;
    index.ForAllIntersectionsWithLineSegment(start, end, CollectId, &ids);
    return ids;
}

// Works on its own copy, so the order of the caller's ids is kept.
std::vector<int> Sorted(std::vector<int> ids)
{
    std::sort(ids.begin(), ids.end());
    return ids;
}

::testing::AssertionResult ReportsEveryOverlapOnce(const std::vector<int>& reported, const std::vector<int>& meeting)
{
    std::vector<int> sorted = Sorted(reported);
    // Sorting puts equal ids side by side and is also what binary_search needs. Extra ids are
    // allowed: {3, 1, 2} passes for a meeting set of {1, 3}, while {1, 1} fails.
    if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end())
        return ::testing::AssertionFailure() << "an object is reported twice";
    for (int id : meeting)
    {
        if (!std::binary_search(sorted.begin(), sorted.end(), id))
            return ::testing::AssertionFailure() << "object " << id << " meets the query but is not reported";
    }
    return ::testing::AssertionSuccess();
}

std::vector<int> MeetingBox(const std::vector<COctreeTestObject*>& objects, const KQ::AABB& box)
{
    // Tests all the objects one by one without the index, which gives the answer its queries are
    // measured against.
    std::vector<int> meeting;
    for (const COctreeTestObject* pObject : objects)
    {
        if (BoxesOverlap(box, pObject->m_worldBox))
            meeting.push_back(pObject->m_nId);
    }
    return meeting;
}

std::vector<int> MeetingSegment(const std::vector<COctreeTestObject*>& objects, const KQ::Vec3& start,
                                const KQ::Vec3& end)
{
    std::vector<int> meeting;
    for (const COctreeTestObject* pObject : objects)
    {
        // The exact segment test on the object's own box, again without help from the index.
        if (SegmentMeetsBox(start, end, pObject->m_worldBox))
            meeting.push_back(pObject->m_nId);
    }
    return meeting;
}

void MissTally::Box(COctree& index, const std::vector<COctreeTestObject*>& objects, const KQ::AABB& box)
{
    Tally(QueryBox(index, box), MeetingBox(objects, box));
}

void MissTally::Segment(COctree& index, const std::vector<COctreeTestObject*>& objects, const KQ::Vec3& start,
                        const KQ::Vec3& end)
{
    Tally(QuerySegment(index, start, end), MeetingSegment(objects, start, end));
}

// Adds to running totals instead of failing, so one tally can cover many queries. An id reported
// three times counts as two duplicates.
void MissTally::Tally(const std::vector<int>& reported, const std::vector<int>& meeting)
{
    const std::vector<int> sorted = Sorted(reported);
    for (size_t i = 1; i < sorted.size(); ++i)
        m_nDuplicates += sorted[i] == sorted[i - 1];
    m_nOverlaps += static_cast<int>(meeting.size());
    for (int id : meeting)
        m_nMisses += !std::binary_search(sorted.begin(), sorted.end(), id);
}

std::string MissTally::Rate() const
{
    std::ostringstream text;
    // With no overlaps the rate is given as 0, which avoids dividing by zero. Two missed of 50
    // gives 4%.
    text << m_nMisses << " missed of " << m_nOverlaps << " overlaps ("
         << (m_nOverlaps ? 100.0 * m_nMisses / m_nOverlaps : 0.0) << "%), " << m_nDuplicates << " reported twice";
    return text.str();
}

KQ::Vec3 COctreeSampler::Point(float reach)
{
    // The reach is in world sizes on either side of the centre, so a reach of 1 spans two world
    // sizes along each axis.
    const float r = reach * m_world.fSize;
    return m_world.v3Centre + KQ::Vec3(Uniform(-r, r), Uniform(-r, r), Uniform(-r, r));
}

KQ::AABB COctreeSampler::Box(float reach, float smallest, float largest)
{
    KQ::Vec3 half(LogUniform(smallest, largest), LogUniform(smallest, largest), LogUniform(smallest, largest));
    // Half of the draws become cubes with the x extent on all axes; the rest keep three separate
    // extents. All are fractions of the world size until the multiplication below.
    if (Chance(0.5f))
        half = KQ::Vec3(half.x, half.x, half.x);
    return KQ::AABB(Point(reach), half * m_world.fSize);
}

void COctreeSampler::Segment(float reach, KQ::Vec3& start, KQ::Vec3& end)
{
    start = Point(reach);
    KQ::Vec3 direction(Uniform(-1, 1), Uniform(-1, 1), Uniform(-1, 1));
    const float kind = Uniform(0.0f, 1.0f);
    // Below 0.15 the direction lies along an axis: x under 0.05, y under 0.1, z above that, with
    // either sign. A kind of 0.12 gives plus or minus z.
    if (kind < 0.15f)
        direction = KQ::Vec3(kind < 0.05f ? 1.0f : 0.0f, kind >= 0.05f && kind < 0.1f ? 1.0f : 0.0f,
                             kind >= 0.1f ? 1.0f : 0.0f) * (Chance(0.5f) ? 1.0f : -1.0f);
    // A kind above 0.97 gives a segment of no length, whose end is its start. Other lengths run
    // from a ten-thousandth to one and a half world sizes.
    const float length = kind > 0.97f ? 0.0f : LogUniform(1.0e-4f, 1.5f) * m_world.fSize;
    end = start + KQ::GetNormalised(direction) * length;
}
} // namespace KQTest
