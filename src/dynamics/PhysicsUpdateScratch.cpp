// PhysicsUpdateScratch.cpp
//
// The step's per-group scratch: one block, taken with the group manager and sized from its pools, so that no
// group, whatever the limits the host sets later, can outgrow it. A group holds at most every contact record of
// the contact pool, every member node and every pair of the pair pool.
#include "kq/dynamics/Physics.h"
#include "kq/dynamics/CollisionGroupMgr.h"
#include "kq/dynamics/Globals.h"
#include "kq/maths/MemoryMgr.h"
#include <stddef.h>
#include <stdint.h>

namespace KQ
{
namespace
{
constexpr size_t k_nAlignment = 16;

size_t RoundUp(size_t bytes)
{
    return (bytes + k_nAlignment - 1) & ~(k_nAlignment - 1);
}

int AtLeastZero(int count)
{
    return count > 0 ? count : 0;
}
} // namespace

// Joint order: one joint per contact (the globals' contact limit). Layer lists: 2 × members + 2 bodies and
// 2 × contacts + 2 contacts. Sort items: one per contact record.
bool Physics::BuildStepScratch()
{
    DropStepScratch();
    if (!m_pCollisionGroupMgr)
        return false;
    const int contacts = AtLeastZero(m_pCollisionGroupMgr->m_collisionPool.GetBlockSize());
    const int members = AtLeastZero(m_pCollisionGroupMgr->m_objectNodePool.GetBlockSize());
    const int pairs = AtLeastZero(m_pCollisionGroupMgr->m_pairPool.GetBlockSize());
    const int joints = AtLeastZero(m_pGlobals ? m_pGlobals->m_nMaxNumCollisions : 0);
    const uint64_t layerBodies = 2 * static_cast<uint64_t>(members) + 2;
    const uint64_t layerContacts = 2 * static_cast<uint64_t>(contacts) + 2;
    const uint64_t bytes[5] = {
        static_cast<uint64_t>(joints) * sizeof(PhysicsJoint*), static_cast<uint64_t>(pairs) * sizeof(DynamicObjectPair*),
        layerBodies * sizeof(DynamicObject*), layerContacts * sizeof(Collision*),
        static_cast<uint64_t>(contacts) * sizeof(HeapSortItem) };
    uint64_t total = 0;
    for (uint64_t part : bytes)
        total += RoundUp(static_cast<size_t>(part));
    if (total > 0x7FFFFFF0u || layerContacts > 0x7FFFFFFFu || layerBodies > 0x7FFFFFFFu)
        return false;               // beyond what the memory manager hands out
    unsigned char* pBlock = static_cast<unsigned char*>(MemoryMgr::Alloc(static_cast<unsigned>(total), 16));
    if (!pBlock)
        return false;
    m_pStepScratch = pBlock;
    size_t offset = 0;
    auto place = [&](int part) {
        unsigned char* pPart = pBlock + offset;
        offset += RoundUp(static_cast<size_t>(bytes[part]));
        return static_cast<void*>(pPart);
    };
    m_ppJointOrder = static_cast<PhysicsJoint**>(place(0));
    m_nJointOrderRoom = joints;
    m_ppLayerPairs = static_cast<DynamicObjectPair**>(place(1));
    m_nLayerPairRoom = pairs;
    m_ppLayerBodies = static_cast<DynamicObject**>(place(2));
    m_nLayerBodyRoom = static_cast<int>(layerBodies);
    m_ppLayerContacts = static_cast<Collision**>(place(3));
    m_nLayerContactRoom = static_cast<int>(layerContacts);
    m_pSortItems = static_cast<HeapSortItem*>(place(4));
    m_nSortItemRoom = contacts;
    return true;
}

void Physics::DropStepScratch()
{
    if (m_pStepScratch)
        MemoryMgr::Free(m_pStepScratch);      // the manager counts every Free, of null too
    m_pStepScratch = nullptr;
    m_ppJointOrder = nullptr;
    m_nJointOrderRoom = 0;
    m_ppLayerPairs = nullptr;
    m_nLayerPairRoom = 0;
    m_ppLayerBodies = nullptr;
    m_nLayerBodyRoom = 0;
    m_ppLayerContacts = nullptr;
    m_nLayerContactRoom = 0;
    m_pSortItems = nullptr;
    m_nSortItemRoom = 0;
}
} // namespace KQ
