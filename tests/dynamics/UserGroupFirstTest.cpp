// The group counter is process-wide and starts at 0 when the library is loaded, so the first group of the process
// is 1: this program runs nothing else.
#include "kq/dynamics/DynamicObject.h"
#include <gtest/gtest.h>

namespace
{
TEST(DynamicObjectUserGroups, TheFirstGroupIsOneAndEachNextOneMore)
{
    EXPECT_EQ(0, KQ::DynamicObject::s_nLastUserGroup);
    EXPECT_EQ(1, KQ::DynamicObject::CreateUserGroup());
    EXPECT_EQ(2, KQ::DynamicObject::CreateUserGroup());
    EXPECT_EQ(2, KQ::DynamicObject::s_nLastUserGroup);
}
} // namespace
