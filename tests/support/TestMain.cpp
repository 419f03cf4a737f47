// TestMain.cpp
//
// The main of every test program: counting hooks first, then a listener that makes every test a leak check.
#include "support/KQTest.h"
#include "kq/maths/MemoryMgr.h"
#include <gtest/gtest.h>

namespace
{
class LeakCheckListener : public ::testing::EmptyTestEventListener
{
public:
    void OnTestStart(const ::testing::TestInfo&) override
    {
        m_nOutstandingAtStart = KQ::MemoryMgr::GetNumAllocationsUnFreed();
    }

    // Runs after the fixture's TearDown and destructor, so what a fixture gives back is counted.
    void OnTestEnd(const ::testing::TestInfo&) override
    {
        const int outstanding = KQ::MemoryMgr::GetNumAllocationsUnFreed();
        EXPECT_EQ(m_nOutstandingAtStart, outstanding)
            << "the memory manager's outstanding count moved: blocks leaked or freed twice";
        EXPECT_TRUE(KQTest::RestoreProcessState()) << "the memory manager was left locked with blocks outstanding";
    }

private:
    int m_nOutstandingAtStart = 0;
};
} // namespace

int main(int argc, char** argv)
{
    KQTest::RestoreProcessState();
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new LeakCheckListener);
    return RUN_ALL_TESTS();
}
