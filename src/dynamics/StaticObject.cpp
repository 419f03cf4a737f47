// StaticObject.cpp
#include "kq/dynamics/StaticObject.h"
#include "kq/dynamics/DynamicObject.h"
#include "collision/ShapeMaths.h"
#include "maths/Construct.h"

namespace KQ
{
namespace
{
// Exact equality of all twelve floats: a frame given again to the last bit means the object has stopped.
bool IsSameFrame(const MFrame& a, const MFrame& b)
{
    for (int i = 0; i < 3; ++i)
    {
        if (a.m_v3Translation[i] != b.m_v3Translation[i])
            return false;
    }
    for (int row = 0; row < 3; ++row)
    {
        for (int i = 0; i < 3; ++i)
        {
            if (a.m_m33Rotation[row][i] != b.m_m33Rotation[row][i])
                return false;
        }
    }
    return true;
}
} // namespace

StaticObject* StaticObject::CreateNew()
{
    return ConstructNew<StaticObject>();
}

StaticObject::StaticObject() : m_pDynamicObject(nullptr)
{
}

StaticObject::~StaticObject()
{
    ReleaseProxy();
}

void StaticObject::Initialise(CollisionObjectComplex* pShape)
{
    if (m_bInWorld)
        return;
    ReleaseProxy();
    if (!pShape)
        return;
    m_pDynamicObject = DynamicObject::CreateNew();
    if (m_pDynamicObject)
        m_pDynamicObject->Initialise(pShape);
}

void StaticObject::Finalise()
{
    if (!m_bInWorld)
        ReleaseProxy();
}

void StaticObject::ReleaseProxy()
{
    DynamicObject* pProxy = m_pDynamicObject;
    m_pDynamicObject = nullptr;
    if (pProxy)
        pProxy->Release();
}

void StaticObject::SetFrame(const MFrame& frame)
{
    if (m_pDynamicObject)
        m_pDynamicObject->SetFrame(frame);
}

// Runs every step for a moving platform, so it allocates nothing. The velocities come from the frame during the
// next step (FIND_VELOCITY_FROM_NEXT_FRAME); the impulse passes leave the proxy alone, its mass being infinite.
void StaticObject::SetNextFrame(const MFrame& frame)
{
    DynamicObject* pProxy = m_pDynamicObject;
    if (!pProxy || !IsRigidFrame(frame))
        return;
    if (IsSameFrame(frame, pProxy->m_frame))
    {
        pProxy->SetMovementDisabled(true);
        return;
    }
    pProxy->SetMovementDisabled(false);
    pProxy->SetToMoving(0);
    pProxy->m_nFlags |= DynamicObject::DYNAMIC_OBJECT_FLAG_FIND_VELOCITY_FROM_NEXT_FRAME;
    if (!pProxy->m_pMovingListNode)
        return;                         // not moving this step: the frame is dropped and the object stays
    pProxy->m_nextFrame = frame;
    pProxy->m_v3NextCenterOfMass = pProxy->m_v3CenterOffset * frame;
}

bool StaticObject::TestLineForCollision(const Vec3& start, const Vec3& unitDirection, float length,
                                        Collision& collision) const
{
    return m_pDynamicObject && m_pDynamicObject->TestLineForCollision(start, unitDirection, length, collision);
}
} // namespace KQ
