// FlatPhysicsCallBacks.cpp
//
// The setters of the host's callbacks: each only stores into the world's fields, which the world reads when it
// calls. The C types of kqflat.h have the calling form of the class types (pointers for references, _Bool for
// bool), so a C host's function is stored as it is.
#include "flat/FlatHandleRules.h"
#include "flat/FlatWorldAccess.h"

using KQ::Flat::CurrentWorld;
using KQ::Flat::SetValue;
using KQ::Physics;

namespace
{
// A callback with its user pointer: both, or neither without a world.
template <class Field>
void StoreCallBack(Field Physics::*field, Field value, void* Physics::*userField, void* user)
{
    if (Physics* pWorld = CurrentWorld())
    {
        pWorld->*field = value;
        pWorld->*userField = user;
    }
}
} // namespace

void PhysicsSetDynamicVsDynamicCollisionTestCallBack(KQ::Physics::DynamicVsDynamicCollisionTestCallBack fn)
{
    SetValue(CurrentWorld(), &Physics::m_pDynamicVsDynamicCollisionTestCallBack, fn);
}

void PhysicsSetPreProcessCollisionCallBack(KQ::Physics::PreProcessCollisionCallBack fn)
{
    SetValue(CurrentWorld(), &Physics::m_pPreProcessCollisionCallBack, fn);
}

void PhysicsSetPostProcessCollisionCallBack(KQ::Physics::PostProcessCollisionCallBack fn)
{
    SetValue(CurrentWorld(), &Physics::m_pPostProcessCollisionCallBack, fn);
}

void PhysicsSetOnBrokenJointCallBack(KQ::Physics::OnBrokenJointCallBack fn)
{
    SetValue(CurrentWorld(), &Physics::m_pOnBrokenJointCallBack, fn);
}

void PhysicsSetOnMovingCallBack(KQ::Physics::OnMovingCallBack fn, void* user)
{
    StoreCallBack(&Physics::m_pOnMovingCallBack, fn, &Physics::m_pOnMovingUserData, user);
}

void PhysicsSetOnRestingCallBack(KQ::Physics::OnRestingCallBack fn, void* user)
{
    StoreCallBack(&Physics::m_pOnRestingCallBack, fn, &Physics::m_pOnRestingUserData, user);
}
