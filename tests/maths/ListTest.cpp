// The owning singly linked list: appending at the tail, and Clear destroying its elements head first.
#include "support/KQTest.h"
#include "kq/maths/List.h"
#include "kq/maths/Mat33.h"
#include "maths/Construct.h"
#include <gtest/gtest.h>
#include <vector>

namespace
{
std::vector<int> s_destroyedIds;

// The shape of a joint as its owner's list sees it: plain data, then the next link.
struct JointStandIn
{
    ~JointStandIn() { s_destroyedIds.push_back(m_nId); }
    KQ::Vec3 m_v3PosOnObjectA;
    KQ::Mat33 m_m33JointOrientationA;
    int m_nId = 0;
    void* m_pUserData = nullptr;
    JointStandIn* m_pNext = nullptr;
};

JointStandIn* MakeJoint(int id)
{
    JointStandIn* pJoint = KQ::ConstructNew<JointStandIn>();
    if (pJoint)
        pJoint->m_nId = id;
    return pJoint;
}

class ListTest : public ::testing::Test
{
protected:
    void SetUp() override { s_destroyedIds.clear(); }
};

std::vector<int> Ids(const KQ::List<JointStandIn>& list)
{
    std::vector<int> ids;
    for (const JointStandIn* pJoint = list.m_pHead; pJoint; pJoint = pJoint->m_pNext)
        ids.push_back(pJoint->m_nId);
    return ids;
}
} // namespace

TEST_F(ListTest, AppendLinksAtTheTailWithANullNext)
{
    KQ::List<JointStandIn> list;
    EXPECT_EQ(nullptr, list.m_pHead);
    EXPECT_EQ(nullptr, list.m_pTail);
    for (int id = 1; id <= 3; ++id)
    {
        JointStandIn* pJoint = MakeJoint(id);
        pJoint->m_pNext = pJoint;                       // whatever it held is overwritten
        list.Append(pJoint);
        EXPECT_EQ(pJoint, list.m_pTail);
        EXPECT_EQ(nullptr, pJoint->m_pNext);
    }
    list.Append(nullptr);                               // does nothing
    EXPECT_EQ((std::vector<int>{ 1, 2, 3 }), Ids(list));
    list.Clear();
}

TEST_F(ListTest, ClearDestroysHeadFirstAndGivesEveryBlockBack)
{
    const int outstanding = KQ::MemoryMgr::GetNumAllocationsUnFreed();
    KQ::List<JointStandIn> list;
    for (int id = 1; id <= 3; ++id)
        list.Append(MakeJoint(id));
    EXPECT_EQ(outstanding + 3, KQ::MemoryMgr::GetNumAllocationsUnFreed());
    list.Clear();
    EXPECT_EQ((std::vector<int>{ 1, 2, 3 }), s_destroyedIds);
    EXPECT_EQ(nullptr, list.m_pHead);
    EXPECT_EQ(nullptr, list.m_pTail);
    EXPECT_EQ(outstanding, KQ::MemoryMgr::GetNumAllocationsUnFreed());
    list.Clear();                                       // an empty list: nothing happens
    EXPECT_EQ(3u, s_destroyedIds.size());

    list.Append(MakeJoint(4));                          // usable again after Clear
    EXPECT_EQ((std::vector<int>{ 4 }), Ids(list));
    EXPECT_EQ(list.m_pHead, list.m_pTail);
}

TEST_F(ListTest, TheDestructorClearsWhatIsLeft)
{
    {
        KQ::List<JointStandIn> list;
        list.Append(MakeJoint(7));
        list.Append(MakeJoint(8));
    }
    EXPECT_EQ((std::vector<int>{ 7, 8 }), s_destroyedIds);
}
