// StaticObject.h
//
// Geometry that collisions never move: a physics object owning one proxy body on a complex shape (in practice a
// polygon mesh) with infinite mass and movement disabled. The world adds the proxy as a resting body. The host may
// place the object, or move it along frames it gives one step at a time; the proxy then moves with velocities that
// carry it to each frame, so that what it meets is pushed as by a moving platform.
#pragma once
#include "kq/maths/MFrame.h"
#include "kq/dynamics/PhysicsObject.h"

namespace KQ
{
class CollisionObjectComplex;
class DynamicObject;
class Collision;

class KQ_API StaticObject : public PhysicsObject
{
public:
    // No proxy, not in a world; null when the memory manager has no block.
    static StaticObject* CreateNew();
    StaticObject();
    ~StaticObject() override;           // gives the proxy back, even from an object still marked in a world

    // Builds a proxy on the shape, holding one reference on it, after giving back one held from before. A null
    // shape or a refused block leaves no proxy. Refused, changing nothing, while a world holds the object: the
    // world files the proxy and would keep colliding with the old one.
    void Initialise(CollisionObjectComplex* pShape);
    // Gives the proxy back; refused, as Initialise, while a world holds the object.
    void Finalise();

    // Each of the three does nothing (or misses) without a proxy.
    // Places the object at once: the proxy's SetFrame.
    void SetFrame(const MFrame& frame);
    // Moves the object to the frame over the next step. The current frame, to the last bit, puts the proxy at rest
    // (movement disabled again); any other frame lets it move and marks it to take its velocities from the frame,
    // which it keeps. Only a proxy holding a moving-list node takes the frame: outside a world, or with the moving
    // list full, the object stays where it is. A frame the proxy could not take through SetFrame (not finite, its
    // rotation no rotation) changes nothing.
    void SetNextFrame(const MFrame& frame);
    // The proxy's line test: world space in and out, the proxy as object A of a hit.
    bool TestLineForCollision(const Vec3& start, const Vec3& unitDirection, float length, Collision& collision) const;

    DynamicObject* m_pDynamicObject;    // the proxy, one reference held; null until Initialise

private:
    void ReleaseProxy();
};

static_assert(sizeof(StaticObject) == (sizeof(void*) == 8 ? 24 : 16), "StaticObject layout");
} // namespace KQ
