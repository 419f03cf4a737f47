// DynamicObjectPlacement.cpp
//
// Where a body is: its centre offset and frame, the world box over the step's movement, the line test in world
// space, and the answers and node block the spatial indexes ask for.
#include "kq/dynamics/DynamicObject.h"
#include "kq/dynamics/Physics.h"
#include "kq/collision/CollisionObject.h"
#include "kq/spatial/CollisionCOctree.h"
#include "collision/ShapeMaths.h"

namespace KQ
{
namespace
{
// One compressed-octree leaf record for the body and one spare node that the tree may take.
constexpr int k_nCTreeDataSize = static_cast<int>(sizeof(CollisionCOctree::Leaf) + sizeof(CollisionCOctree::Node));

Vec3 CentreOfMassAt(const DynamicObject& body, const MFrame& frame)
{
    return body.m_v3CenterOffset * frame;
}
} // namespace

void DynamicObject::SetCenterOffset(const Vec3& offset)
{
    if (!IsMeasurable(offset))
        return;
    m_v3CenterOffset = offset;
    m_v3CenterOfMass = CentreOfMassAt(*this, m_frame);
    m_v3NextCenterOfMass = CentreOfMassAt(*this, m_nextFrame);
}

void DynamicObject::SetFrame(const MFrame& frame)
{
    if (!IsRigidFrame(frame))
        return;
    m_frame = frame;
    m_v3CenterOfMass = CentreOfMassAt(*this, frame);
    m_v3NextCenterOfMass = m_v3CenterOfMass;
    m_nextFrame = frame;
    m_previousFrame = frame;
    m_graphicsFrame = frame;
    UpdateWorldSpaceInertialTensor();
    CalculateWorldAABB();
    InvalidateCollisions();
    Physics* pPhysics = GetPhysics();
    if (m_bInWorld && pPhysics)
        pPhysics->UpdateCollisionGridLocation(this);
    ResetJointAngles();
}

void DynamicObject::SetPosition(const Vec3& position)
{
    SetFrame(MFrame(m_frame.m_m33Rotation, position));
}

void DynamicObject::CalculateWorldAABB()
{
    if (!m_pCollisionObject)
    {
        m_worldAABB = AABB();
        return;
    }
    const AABB& box = m_pCollisionObject->GetAABB();
    Bounds both(box * m_nextFrame);
    both.Add(box * m_frame);
    m_worldAABB = both.GetBox();
}

bool DynamicObject::TestLineForCollision(const Vec3& start, const Vec3& unitDirection, float length,
                                         Collision& collision) const
{
    if (!m_pCollisionObject)
        return false;
    const Mat33& rotation = m_frame.m_m33Rotation;
    if (!m_pCollisionObject->TestLineForCollision(start / m_frame, unitDirection / rotation, length, collision))
        return false;
    collision.pObjectA = const_cast<DynamicObject*>(this);     // the record names bodies for the world to change
    collision.pObjectB = nullptr;
    collision.v3Position = collision.v3Position * m_frame;
    collision.v3Normal = collision.v3Normal * rotation;
    return true;
}

void DynamicObject::AllocCTreeData()
{
    if (!m_pSpaceDivisionNodeMemory)
        m_pSpaceDivisionNodeMemory = MemoryMgr::Alloc(static_cast<unsigned>(k_nCTreeDataSize), 16);
}

void DynamicObject::FreeCTreeData()
{
    if (!m_pSpaceDivisionNodeMemory)
        return;                 // the memory manager counts every Free, a null one too
    MemoryMgr::Free(m_pSpaceDivisionNodeMemory);
    m_pSpaceDivisionNodeMemory = nullptr;
}

Vec3 DynamicObject::GetCollisionGridWorldPos() const
{
    return m_worldAABB.m_v3Centre;
}

AABB DynamicObject::GetCollisionGridWorldAABB() const
{
    return m_worldAABB;
}

AABB DynamicObject::GetCollisionGridGetLocalAABB() const
{
    return m_pCollisionObject ? m_pCollisionObject->GetAABB() : AABB();
}

void* DynamicObject::GetSpaceDivisionNodeMemory()
{
    return m_pSpaceDivisionNodeMemory;
}

int DynamicObject::GetSpaceDivisionNodeMemorySize()
{
    return k_nCTreeDataSize;
}
} // namespace KQ
