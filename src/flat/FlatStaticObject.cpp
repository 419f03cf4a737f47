// FlatStaticObject.cpp
//
// The flat static object, reached through its proxy body: its life, placement keeping the other half of the frame,
// and the proxy's pose, shape, user data and visibility. An object without a proxy acts as a null handle.
#include "flat/FlatHandleRules.h"
#include "kq/collision/CollisionObjectAABBMesh.h"

using KQ::DynamicObject;
using KQ::MFrame;
using KQ::StaticObject;
using KQ::Vec3;

namespace
{
DynamicObject* ProxyOf(const StaticObject* object)
{
    return object != nullptr ? object->m_pDynamicObject : nullptr;
}

// The proxy's current frame with a new translation, built in gFRAME and placed. The position is a copy: it may
// lie in gFRAME itself.
void PlaceAt(StaticObject& object, const DynamicObject& proxy, Vec3 position)
{
    gFRAME = MFrame(proxy.m_frame.m_m33Rotation, position);
    object.SetFrame(gFRAME);
}
} // namespace

KQ::StaticObject* StaticObjectCreateNew()
{
    return StaticObject::CreateNew();
}

void StaticObjectRelease(KQ::StaticObject** handle)
{
    KQ::Flat::ReleaseHandle(handle);
}

// A null shape is a missing handle: the object keeps the proxy it has.
void StaticObjectInitialise(KQ::StaticObject* object, KQ::CollisionObjectComplex* shape)
{
    if (object != nullptr && shape != nullptr)
        object->Initialise(shape);
}

void StaticObjectSetPosition(KQ::StaticObject* object, float x, float y, float z)
{
    const DynamicObject* pProxy = ProxyOf(object);
    if (pProxy == nullptr)
        return;
    gV3 = Vec3(x, y, z);
    PlaceAt(*object, *pProxy, gV3);
}

void StaticObjectV3SetPosition(KQ::StaticObject* object, const KQ::Vec3* position)
{
    const DynamicObject* pProxy = ProxyOf(object);
    if (pProxy != nullptr)
        PlaceAt(*object, *pProxy, *position);
}

void StaticObjectSetRotation(KQ::StaticObject* object, float ax, float ay, float az)
{
    const DynamicObject* pProxy = ProxyOf(object);
    if (pProxy == nullptr)
        return;
    gFRAME = pProxy->m_frame;
    gFRAME.m_m33Rotation.Initialise(KQ::EulerAngles(ax, ay, az));
    object->SetFrame(gFRAME);
}

void StaticObjectGetPosition(KQ::StaticObject* object, float* x, float* y, float* z)
{
    const DynamicObject* pProxy = ProxyOf(object);
    KQ::Flat::WritePlainVec3OrZero(pProxy != nullptr ? &pProxy->m_frame.m_v3Translation : nullptr, x, y, z);
}

void StaticObjectV3GetPosition(KQ::StaticObject* object, KQ::Vec3* position)
{
    const DynamicObject* pProxy = ProxyOf(object);
    KQ::Flat::WriteV3OrZero(pProxy != nullptr ? &pProxy->m_frame.m_v3Translation : nullptr, position);
}

void StaticObjectGetRotation(KQ::StaticObject* object, float* ax, float* ay, float* az)
{
    const DynamicObject* pProxy = ProxyOf(object);
    KQ::Flat::WriteEulerAnglesOrZero(pProxy != nullptr ? &pProxy->m_frame.m_m33Rotation : nullptr, ax, ay, az);
}

KQ::DynamicObject* StaticObjectGetDynamicObject(KQ::StaticObject* object)
{
    return ProxyOf(object);
}

KQ::CollisionObjectAABBMesh* StaticObjectGetCollisionObject(KQ::StaticObject* object)
{
    const DynamicObject* pProxy = ProxyOf(object);
    KQ::CollisionObject* pShape = pProxy != nullptr ? pProxy->m_pCollisionObject : nullptr;
    if (pShape == nullptr || pShape->nCollisionObjectType != KQ::COLLISION_OBJECT_TYPE_AABB_MESH)
        return nullptr;
    return static_cast<KQ::CollisionObjectAABBMesh*>(pShape);
}

void StaticObjectSetUserData(KQ::StaticObject* object, void* data)
{
    KQ::Flat::SetValue(ProxyOf(object), &DynamicObject::m_pUserData, data);
}

void* StaticObjectGetUserData(KQ::StaticObject* object)
{
    return KQ::Flat::ValueOf(ProxyOf(object), &DynamicObject::m_pUserData);
}

void StaticObjectSetVisible(KQ::StaticObject* object, int visible)
{
    KQ::Flat::SetValue(ProxyOf(object), &DynamicObject::m_bVisible,
                       static_cast<unsigned char>(KQ::Flat::FromFlatBool(visible)));
}

int StaticObjectIsVisible(KQ::StaticObject* object)
{
    return KQ::Flat::ValueOf(ProxyOf(object), &DynamicObject::m_bVisible);
}

void StaticObjectRender(KQ::StaticObject*)
{
}
