// The object numbers start at 1 with the first body ever initialised in the process, so this program holds
// nothing else.
#include "kq/dynamics/DynamicObject.h"
#include "support/Held.h"
#include <gtest/gtest.h>

TEST(DynamicObjectNumbers, TheFirstBodyEverIsNumberOneAndTheNextTwo)
{
    KQTest::Held<KQ::DynamicObject> first(KQ::DynamicObject::CreateNew());
    KQTest::Held<KQ::DynamicObject> second(KQ::DynamicObject::CreateNew());
    EXPECT_EQ(1, KQ::DynamicObject::s_nNextObjectNumber);
    second->InitialiseAsASphere(KQ::Vec3(), 1.0f);
    first->InitialiseAsASphere(KQ::Vec3(), 1.0f);
    EXPECT_EQ(1, second->m_nObjectNumber);
    EXPECT_EQ(2, first->m_nObjectNumber);
    EXPECT_EQ(0, KQ::DynamicObject::s_nLastUserGroup);
}
