// The container instances the library is built from, with stand-ins of the same shape for element types that other
// parts of the library define: every operation compiles for each, and each is constructed and destroyed as its
// kind demands (plain data left as allocated, vectors with their fourth floats 0, constructors and destructors run).
#include "maths/AllocationRecorder.h"
#include "kq/maths/AABB.h"
#include "kq/maths/Array.h"
#include "kq/maths/Pool.h"
#include <gtest/gtest.h>
#include <cstring>

namespace
{
int s_nConstructed = 0;
int s_nDestroyed = 0;

struct LineStandIn                  // two vectors: the lines of a line list
{
    KQ::Vec3 v3Start, v3End;
};

struct EdgeStandIn                  // plain numbers: a convex edge
{
    int nVertex0, nVertex1, nPolygon0, nPolygon1;
};

struct LineIntersectionStandIn      // vectors, numbers and pointers: the nearest hit of one probe line
{
    KQ::Vec3 v3Position, v3Normal;
    float fDistance;
    void* pObject;
    void* pShape;
};

struct SurfaceAttributeStandIn      // default constructor and destructor
{
    SurfaceAttributeStandIn() : fFriction(1.0f), fRestitution(0.5f), nFlags(0), pUserData(nullptr)
    {
        ++s_nConstructed;
    }
    ~SurfaceAttributeStandIn() { ++s_nDestroyed; }
    float fFriction, fRestitution;
    unsigned nFlags;
    void* pUserData;
};

struct CollisionStandIn             // the contact record: vectors and plain data, no constructor of its own
{
    KQ::Vec3 v3Position, v3Normal;
    unsigned nFlags;
    void* pObjectA;
    CollisionStandIn* pNext;
    float fImpulse, fTime, fIntersectingDepth;
};

struct PairStandIn                  // plain pointers and flags
{
    void* pObjectA;
    void* pObjectB;
    void* pCollisions;
    unsigned nFlags;
};

struct GroupStandIn                 // constructor and destructor
{
    GroupStandIn() : pMembers(nullptr), nNumMembers(0) { ++s_nConstructed; }
    ~GroupStandIn() { ++s_nDestroyed; }
    void* pMembers;
    int nNumMembers;
};

struct EdgeLineStandIn              // default constructor only
{
    EdgeLineStandIn() : v3Point(), v3Direction(), nPlanes(-1) {}
    KQ::Vec3 v3Point, v3Direction;
    int nPlanes;
};

struct HullFaceStandIn              // default constructor only
{
    HullFaceStandIn() : v3Normal(), fDistance(0.0f), pEdge(nullptr) {}
    KQ::Vec3 v3Normal;
    float fDistance;
    void* pEdge;
};

struct HullHalfEdgeStandIn          // plain links
{
    HullHalfEdgeStandIn* pTwin;
    HullHalfEdgeStandIn* pNext;
    HullFaceStandIn* pFace;
    int nVertex;
};

struct ObjectStandIn;

class ContainerInstancesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        s_nConstructed = 0;
        s_nDestroyed = 0;
        ASSERT_TRUE(KQTest::StartRecordingAllocations());
    }
};

bool IsPoisoned(const void* pData, size_t size)
{
    const unsigned char* pBytes = static_cast<const unsigned char*>(pData);
    for (size_t i = 0; i < size; ++i)
    {
        if (pBytes[i] != KQTest::k_nPoison)
            return false;
    }
    return true;
}

// Every element of the buffer, used or not, after Initialise and after a growth.
template <class T, bool b, class Check>
void CheckEveryElement(Check check)
{
    KQ::Array<T, b> array;
    array.Initialise(0, 2, -1);
    for (int i = 0; i < 2; ++i)
        check(array.GetData()[i]);
    array.Append();
    array.Append();
    array.Append();                                     // grown to 4
    ASSERT_EQ(4, array.GetCapacity());
    check(array.GetData()[3]);
    array.Finalise();
}
} // namespace

// Every operation of every instance, compiled.
template class KQ::Array<int, false>;
template class KQ::Array<int, true>;
template class KQ::Array<unsigned int, true>;
template class KQ::Array<unsigned char, false>;
template class KQ::Array<float, false>;
template class KQ::Array<void*, false>;
template class KQ::Array<KQ::Vec3, false>;
template class KQ::Array<KQ::Vec3, true>;
template class KQ::Array<KQ::AABB, false>;
template class KQ::Array<LineStandIn, false>;
template class KQ::Array<EdgeStandIn, false>;
template class KQ::Array<ObjectStandIn*, true>;
template class KQ::Array<LineIntersectionStandIn, false>;
template class KQ::Array<SurfaceAttributeStandIn, true>;
template class KQ::Array<HullFaceStandIn*, true>;
template class KQ::Pool<CollisionStandIn, false>;
template class KQ::Pool<PairStandIn, false>;
template class KQ::Pool<GroupStandIn, false>;
template class KQ::Pool<ObjectStandIn*, false>;
template class KQ::Pool<EdgeLineStandIn, true>;
template class KQ::Pool<HullFaceStandIn, true>;
template class KQ::Pool<HullHalfEdgeStandIn, true>;

TEST_F(ContainerInstancesTest, PlainElementsAreLeftAsAllocated)
{
    CheckEveryElement<int, false>([](const int& n) { EXPECT_TRUE(IsPoisoned(&n, sizeof(n))); });
    CheckEveryElement<void*, false>([](void* const& p) { EXPECT_TRUE(IsPoisoned(&p, sizeof(p))); });
    CheckEveryElement<EdgeStandIn, false>([](const EdgeStandIn& e) { EXPECT_TRUE(IsPoisoned(&e, sizeof(e))); });
}

TEST_F(ContainerInstancesTest, VectorLikeElementsHaveTheirFourthFloatsZero)
{
    CheckEveryElement<KQ::Vec3, true>([](const KQ::Vec3& v) { EXPECT_EQ(0.0f, v.w); });
    CheckEveryElement<KQ::AABB, false>([](const KQ::AABB& box) {
        EXPECT_EQ(0.0f, box.m_v3Centre.w);
        EXPECT_EQ(0.0f, box.m_v3HalfExtent.w);
    });
    CheckEveryElement<LineStandIn, false>([](const LineStandIn& line) {
        EXPECT_EQ(0.0f, line.v3Start.w);
        EXPECT_EQ(0.0f, line.v3End.w);
    });
    CheckEveryElement<LineIntersectionStandIn, false>([](const LineIntersectionStandIn& hit) {
        EXPECT_EQ(0.0f, hit.v3Position.w);
        EXPECT_EQ(0.0f, hit.v3Normal.w);
        EXPECT_TRUE(IsPoisoned(&hit.pObject, sizeof(hit.pObject)));   // the plain fields are left alone
    });
}

// The surface attribute table: default-constructed entries, the count stored in front, destructors run by
// Finalise; every entry ever constructed is destroyed.
TEST_F(ContainerInstancesTest, ConstructedElementsAreBuiltAndDestroyedWithTheirBuffers)
{
    KQ::Array<SurfaceAttributeStandIn, true> table;
    table.Initialise(0, 8, -1);
    EXPECT_EQ(8, s_nConstructed);
    ASSERT_EQ(1u, KQTest::RecordedAllocations().size());
    EXPECT_EQ(16 + 8 * sizeof(SurfaceAttributeStandIn), KQTest::RecordedAllocations()[0].nSize);
    for (int i = 0; i < 9; ++i)
    {
        SurfaceAttributeStandIn* pEntry = table.Append();
        EXPECT_EQ(1.0f, pEntry->fFriction);
        pEntry->fFriction = static_cast<float>(i);
    }
    EXPECT_EQ(16, table.GetCapacity());
    EXPECT_EQ(24, s_nConstructed);                      // 8, then 16 for the grown buffer
    EXPECT_EQ(8, s_nDestroyed);                         // the old buffer
    EXPECT_EQ(8.0f, table[8].fFriction);
    EXPECT_EQ(3.0f, table[3].fFriction);
    table.Finalise();
    EXPECT_EQ(24, s_nDestroyed);
}

TEST_F(ContainerInstancesTest, PoolItemsAreConstructedAsTheirKindDemands)
{
    {
        KQ::Pool<GroupStandIn, false> groups;
        groups.Initialise(6);
        EXPECT_EQ(6, s_nConstructed);
        groups.Alloc();
        groups.Finalise();
        EXPECT_EQ(6, s_nDestroyed);
    }
    EXPECT_EQ(6, s_nDestroyed);

    KQ::Pool<HullFaceStandIn, true> faces;
    faces.Initialise(1);
    faces.Alloc();
    KQ::Pool<HullFaceStandIn, true>::Item* pGrown = faces.Alloc();
    EXPECT_EQ(nullptr, pGrown->m_data.pEdge);           // constructed in the added block too
    EXPECT_EQ(0.0f, pGrown->m_data.v3Normal.w);

    KQ::Pool<PairStandIn, false> pairs;
    pairs.Initialise(2);
    KQ::Pool<PairStandIn, false>::Item* pPair = pairs.Alloc();
    EXPECT_TRUE(IsPoisoned(&pPair->m_data, sizeof(pPair->m_data)));

    KQ::Pool<ObjectStandIn*, false> nodes;
    nodes.Initialise(2);
    EXPECT_TRUE(IsPoisoned(&nodes.Alloc()->m_data, sizeof(ObjectStandIn*)));
}
