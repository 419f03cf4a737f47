// SpaceDivision.h
//
// The broad phase's spatial index and what it stores. An index files objects by their world boxes and reports
// candidates for a box or a segment: every stored object it cannot rule out, each once; it never tests an object
// exactly (the caller's callback does). Objects are filed in at most one list of one index at a time, linked
// through their own previous-slot and next links, so that they leave a list in constant time.
#pragma once
#include "kq/maths/AABB.h"

namespace KQ
{
class SpaceDivisionObject;

// Called by both queries for each candidate, with the caller's user pointer. It must not file or remove objects of
// the index that is running the query.
typedef void (*SpaceDivisionCallBack)(SpaceDivisionObject& candidate, void* pUserData);

// What an index stores. The five queries describe the object at the moment it is filed; the node memory is a
// block the object lends to the compressed octree (one Leaf record followed by one Node record).
class KQ_API SpaceDivisionObject
{
public:
    SpaceDivisionObject() : m_ppSpaceDivisionPrevious(nullptr), m_pSpaceDivisionNext(nullptr), m_nSpaceDivisionMarker(0) {}

    virtual Vec3 GetCollisionGridWorldPos() const = 0;          // the centre of the world box
    virtual AABB GetCollisionGridWorldAABB() const = 0;
    virtual AABB GetCollisionGridGetLocalAABB() const = 0;      // the shape's box in the object's own space
    virtual void* GetSpaceDivisionNodeMemory() = 0;
    virtual int GetSpaceDivisionNodeMemorySize() = 0;           // bytes; no index reads it

    bool IsFiled() const { return m_ppSpaceDivisionPrevious != nullptr; }

    // The pointer that points at this object: a list head inside the index, or the next link of the object
    // before it; null exactly while the object is filed in no list.
    SpaceDivisionObject** m_ppSpaceDivisionPrevious;
    SpaceDivisionObject* m_pSpaceDivisionNext;
    // Always 0. It follows the next link, so the word after the slot that m_ppSpaceDivisionPrevious points at is
    // 0 when the object follows another one, and an index's own non-zero word when it heads an index list.
    unsigned m_nSpaceDivisionMarker;

protected:
    ~SpaceDivisionObject() {}                                   // no destructor slot: objects are never deleted as these
};

// The abstract index. Add files an object by its current world box (an object already filed is first removed);
// Remove unlinks it and leaves both links null (an object not filed is left alone). Initialise/Finalise bracket an
// object's life in this index; only the compressed octree needs them.
class KQ_API SpaceDivision
{
public:
    virtual ~SpaceDivision() {}
    virtual void Add(SpaceDivisionObject& object) = 0;
    virtual void Remove(SpaceDivisionObject& object) = 0;
    virtual void InitialiseSpaceDivisionObject(SpaceDivisionObject&) {}
    virtual void FinaliseSpaceDivisionObject(SpaceDivisionObject&) {}
    virtual void ForAllIntersections(const AABB& box, SpaceDivisionCallBack callback, void* pUserData) = 0;
    virtual void ForAllIntersectionsWithLineSegment(const Vec3& start, const Vec3& end, SpaceDivisionCallBack callback,
                                                    void* pUserData) = 0;
};
} // namespace KQ
