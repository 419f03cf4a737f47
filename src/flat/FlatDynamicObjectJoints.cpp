// FlatDynamicObjectJoints.cpp
//
// A flat body's joints, which it owns and makes broken until a set-up, and its user-group collision filter.
#include "flat/FlatHandleRules.h"
#include "kq/dynamics/PhysicsJoint.h"

using KQ::DynamicObject;
using KQ::Flat::SetValue;
using KQ::Flat::ValueOf;

// A null other body is a missing handle, not the world: a joint to the world is asked for by name.
KQ::PhysicsJoint* DynamicObjectAddJoint(KQ::DynamicObject* body, KQ::DynamicObject* other)
{
    return body != nullptr && other != nullptr ? body->AddJoint(other) : nullptr;
}

KQ::PhysicsJoint* DynamicObjectAddWorldJoint(KQ::DynamicObject* body)
{
    return body != nullptr ? body->AddJoint(nullptr) : nullptr;
}

// The body removes only a joint it owns; any other changes nothing.
void DynamicObjectRemoveJoint(KQ::DynamicObject* body, KQ::PhysicsJoint* joint)
{
    if (body != nullptr && joint != nullptr)
        body->RemoveJoint(joint);
}

void DynamicObjectRemoveAllJoints(KQ::DynamicObject* body)
{
    if (body != nullptr)
        body->RemoveAllJoints();
}

int DynamicObjectCreateUserGroup()
{
    return DynamicObject::CreateUserGroup();
}

void DynamicObjectSetUserGroup(KQ::DynamicObject* body, int group)
{
    SetValue(body, &DynamicObject::m_nUserGroup, group);
}

int DynamicObjectGetUserGroup(KQ::DynamicObject* body)
{
    return ValueOf(body, &DynamicObject::m_nUserGroup);
}

void DynamicObjectSetUserGroupItemId(KQ::DynamicObject* body, int id)
{
    if (body != nullptr)
        body->SetUserGroupItemId(id);
}

// The stored item bit, not the id it was made from: id 3 and id 35 both give 8. Bit 31 comes back as INT_MIN.
int DynamicObjectGetUserGroupItemId(KQ::DynamicObject* body)
{
    return static_cast<int>(ValueOf(body, &DynamicObject::m_nUserGroupItemBit));
}

void DynamicObjectDisallowCollisionWithUserGroupItemId(KQ::DynamicObject* body, int id)
{
    if (body != nullptr)
        body->DisallowCollisionWithUserGroupItemId(id);
}

void DynamicObjectAllowCollisionWithUserGroupItemId(KQ::DynamicObject* body, int id)
{
    if (body != nullptr)
        body->AllowCollisionWithUserGroupItemId(id);
}

int DynamicObjectIsAllowedToCollideWith(KQ::DynamicObject* body, const KQ::DynamicObject* other)
{
    return KQ::Flat::ToFlatBool(body != nullptr && other != nullptr && body->IsAllowedToCollideWith(*other));
}
