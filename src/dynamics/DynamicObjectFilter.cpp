// DynamicObjectFilter.cpp
//
// Which bodies may be paired: the user-group filter. A body names a user group (-1 is a group too, the one every
// body starts in), holds one of 32 item bits in it and a mask of the item bits of its own group that it refuses.
// Bodies of different groups always collide. The test is asked of the body under test about the candidate, so a
// refusal on one side only does not refuse the other way.
#include "kq/dynamics/DynamicObject.h"

namespace KQ
{
namespace
{
// Ids past 31 wrap: 33 names the same item as 1, and -1 names item 31. The shift is unsigned, so bit 31 is defined.
unsigned int ItemBit(int id)
{
    return 1u << (static_cast<unsigned int>(id) & 31u);
}
} // namespace

bool DynamicObject::IsAllowedToCollideWith(const DynamicObject& other) const
{
    if (other.m_nUserGroup != m_nUserGroup)
        return true;
    return (m_nDisallowedItemMask & other.m_nUserGroupItemBit) == 0;
}

void DynamicObject::SetUserGroupItemId(int id)
{
    m_nUserGroupItemBit = ItemBit(id);
}

void DynamicObject::DisallowCollisionWithUserGroupItemId(int id)
{
    m_nDisallowedItemMask |= ItemBit(id);
}

void DynamicObject::AllowCollisionWithUserGroupItemId(int id)
{
    m_nDisallowedItemMask &= ~ItemBit(id);
}

int DynamicObject::CreateUserGroup()
{
    return ++s_nLastUserGroup;
}
} // namespace KQ
