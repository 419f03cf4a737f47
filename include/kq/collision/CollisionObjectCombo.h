// CollisionObjectCombo.h
//
// The compound: the shape of every simulated body, a list of simple parts held by reference, with the union of
// their boxes. Pair tests run part against part. It remembers the last line-list part added, from which the body
// sizes its probe-line records. A compound that was never initialised, or was finalised, acts as one with no part.
#pragma once
#include "kq/maths/Array.h"
#include "kq/collision/CollisionObjectSimple.h"

namespace KQ
{
class CollisionObjectConvex;
class CollisionObjectLineList;

class KQ_API CollisionObjectCombo : public CollisionObject
{
public:
    static CollisionObjectCombo* CreateNew();       // null when the memory manager has no block
    CollisionObjectCombo();
    ~CollisionObjectCombo() override;               // calls Finalise

    // An empty part list, after finalising any parts held. When the memory manager has no block the compound
    // stays without a list and acts as empty.
    void Initialise();
    // Releases every part in list order and frees the list.
    void Finalise();

    // Appends the part and takes a reference on it; the same part may be added twice. A compound without a list
    // is initialised first; a null part, or one the list has no room for, is ignored.
    void AddCollisionObject(CollisionObjectSimple* part);
    // Removes the first occurrence of the part, or the part at the index, and gives back the reference; a part that
    // is not listed, or an index outside the list, changes nothing.
    void RemoveCollisionObject(CollisionObjectSimple* part);
    void RemoveCollisionObject(int index);

    int GetNumCollisionObjects() const;
    CollisionObjectSimple* GetCollisionObject(int index);  // null outside the list

    // aabbParts from the parts' current boxes: their union, each half extent enlarged by k_fBoxMargin; the zero
    // box, without the margin, when there is no part. Call it after changing a part in place.
    void UpdateBoundingBox();

    // Builders: each replaces the parts by one new shape set up from the arguments and sets the box to the part's
    // box with the margin. When the part cannot be made the compound is left initialised and empty.
    void InitialiseAsASphere(const Vec3& point, float radius);
    void InitialiseAsACapsule(const Vec3& pointA, const Vec3& pointB, float radius);
    void InitialiseAsACylinder(const Vec3& pointA, const Vec3& pointB, float radius);
    // One convex part: a box about the origin, a box, an oriented box, or the hull of the points (the convex's
    // result: on false the part is the points' box). A box the convex refuses leaves the compound empty.
    void InitialiseAsABox(float width, float height, float depth);
    void InitialiseAsABox(const AABB& box);
    void InitialiseAsAnOrientedBox(const AABB& box, const MFrame& frame);
    bool InitialiseFromPointList(const Vec3* points, int count);

    // Mass properties of the parts taken together: masses and centres summed, inertia about the joint centre by
    // the parallel-axis rule. All zero without parts.
    void CalculateMass(float density, float& mass, Vec3& centreOfMass, Mat33& inertia) const;

    const AABB& GetAABB() const override;           // aabbParts
    // Every part's line test in list order on the same record: the nearest hit over all parts, the first part
    // winning among equally near ones. A line whose length is not positive hits no part.
    bool TestLineForCollision(const Vec3& start, const Vec3& unitDirection, float length,
                              Collision& collision) const override;

    static constexpr float k_fBoxMargin = 0.01f;

    CollisionObjectLineList* pLineList;             // the last line-list part added; null when none
    // The parts in the order added, in a record of its own from the memory manager; null before Initialise and
    // after Finalise.
    Array<CollisionObjectSimple*, true>* pCollisionObjectList;
    AABB aabbParts;

private:
    // The builders' common frame: a fresh list with room for one part, then the part (or null when it could not
    // be made) as its only entry. The compound keeps the part's creation reference.
    bool BeginSinglePart();
    void EndSinglePart(CollisionObjectSimple* part);
    // Begin, a new Shape set up by its Initialise, End. The arguments are taken by value: they may be fields of
    // a part that the reset releases.
    template <class Shape, class... Args>
    void InitialiseAsSinglePart(Args... args);
    void RemoveAt(int index);
    // Begin and End around a convex already set up (null, or one without a record, leaves the compound empty).
    void InitialiseAsSingleConvex(CollisionObjectConvex* convex);
};
} // namespace KQ
