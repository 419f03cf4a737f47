// FlatDynamicObject.cpp
//
// The flat body's life: creation and release, the initialisation on a compound and on each new one-part compound,
// and the two per-step operations a host may call itself.
#include "flat/FlatBodyIntake.h"
#include "flat/FlatBoxForms.h"
#include "flat/FlatHandleRules.h"
#include "dynamics/DynamicObjectParts.h"

using KQ::AABB;
using KQ::CollisionObjectCombo;
using KQ::DynamicObject;
using KQ::MFrame;
using KQ::Vec3;

namespace
{
// The body as the box forms and the round-shape initialisers see it. Each builds the new compound from the
// converted arguments, then the body takes it; the class's InitialiseAs operations build the same compound, but
// only after the body's old shape would have been finalised.
class ShapeIntake
{
public:
    // Only stores the pointer, which may be null; callers must ask Accepts or go through OrNull
    // before any shape is built.
    explicit ShapeIntake(DynamicObject* pBody) : m_pBody(pBody) {}

    // Not a missing body, nor one a world holds.
    bool Accepts() const { return KQ::Flat::MayTakeShape(m_pBody); }
    // Null where the body accepts no shape, so that a box form converts nothing and writes no register.
    ShapeIntake* OrNull() { return Accepts() ? this : nullptr; }

    // Matches the compound's own operation in name and parameters, so that the box forms can work
    // on a body as they do on a compound. A new compound is built each time, so another body
    // sharing the old one is not altered.
    void InitialiseAsABox(const AABB& box)
    {
        // The lambda refers to the caller's box by reference and is used up within this statement,
        // while the box still exists.
        Take(KQ::NewCombo([&](CollisionObjectCombo& combo) { combo.InitialiseAsABox(box); }));
    }

    void InitialiseAsAnOrientedBox(const AABB& box, const MFrame& frame)
    {
        Take(KQ::NewCombo([&](CollisionObjectCombo& combo) { combo.InitialiseAsAnOrientedBox(box, frame); }));
    }

    void InitialiseAsASphere(const Vec3& centre, float radius)
    {
        // Round shapes have no box form in front of them, so the caller must have checked Accepts
        // itself.
        Take(KQ::NewCombo([&](CollisionObjectCombo& combo) { combo.InitialiseAsASphere(centre, radius); }));
    }

    void InitialiseAsACylinder(const Vec3& pointA, const Vec3& pointB, float radius)
    {
        Take(KQ::NewCombo([&](CollisionObjectCombo& combo) { combo.InitialiseAsACylinder(pointA, pointB, radius); }));
    }

    void InitialiseAsACapsule(const Vec3& pointA, const Vec3& pointB, float radius)
    {
        Take(KQ::NewCombo([&](CollisionObjectCombo& combo) { combo.InitialiseAsACapsule(pointA, pointB, radius); }));
    }

private:
    // The creation reference is given back after the body has taken its own: the body holds the only one.
    void Take(CollisionObjectCombo* pCombo)
    {
        // No compound means no change: the body keeps its present shape, because nothing has been
        // taken from it yet.
        if (pCombo == nullptr)
            return;
        // The body is dereferenced here untested, which is why a refused body must never get this
        // far.
        KQ::Flat::ReinitialiseOn(*m_pBody, pCombo);
        // The count goes from 1 at creation to 2 when the body takes the compound, and back to 1
        // here. Releasing before the body had its own reference would destroy the compound.
        pCombo->Release();
    }

    // Borrowed for the length of one flat call; no reference is counted.
    DynamicObject* m_pBody;
};
} // namespace

KQ::DynamicObject* DynamicObjectCreateNew()
{
    return DynamicObject::CreateNew();
}

void DynamicObjectRelease(KQ::DynamicObject** handle)
{
    KQ::Flat::ReleaseHandle(handle);
}

void DynamicObjectInitialise(KQ::DynamicObject* body, KQ::CollisionObjectCombo* shape)
{
    // Both are settled before the count is touched, so a refused call leaves the shape's
    // references as they were.
    if (!KQ::Flat::MayTakeShape(body) || shape == nullptr)
        return;
    // Holds the shape through the change. If the body is given the compound it already has and is
    // its only holder, the count rises from 1 to 2, so letting go of the old shape cannot bring it
    // to 0.
    ++shape->m_nRefCount;
    KQ::Flat::ReinitialiseOn(*body, shape);
    // Gives back only the temporary hold; the host's own reference remains the host's to release.
    shape->Release();
}

void DynamicObjectUpdate(KQ::DynamicObject* body, float dt)
{
    // The time step is passed on as given, and a null body is simply skipped.
    if (body != nullptr)
        body->Update(dt);
}

void DynamicObjectApplyVelocityToNextFrame(KQ::DynamicObject* body, float dt)
{
    if (body != nullptr)
        body->ApplyVelocityToNextFrame(dt);
}

void DynamicObjectInitialiseAsACube(KQ::DynamicObject* body, float cx, float cy, float cz, float edge)
{
    ShapeIntake intake(body);
    // OrNull is evaluated before the box form runs, so a refused body reaches it as null and no
    // cube is built.
    KQ::Flat::InitialiseAsACube(intake.OrNull(), cx, cy, cz, edge);
}

void DynamicObjectV3InitialiseAsACube(KQ::DynamicObject* body, const KQ::Vec3* centre, float edge)
{
    ShapeIntake intake(body);
    KQ::Flat::V3InitialiseAsACube(intake.OrNull(), centre, edge);
}

void DynamicObjectInitialiseAsABox(KQ::DynamicObject* body, float cx, float cy, float cz, float sx, float sy,
                                   float sz)
{
    ShapeIntake intake(body);
    KQ::Flat::InitialiseAsABox(intake.OrNull(), cx, cy, cz, sx, sy, sz);
}

void DynamicObjectV3InitialiseAsABox(KQ::DynamicObject* body, const KQ::Vec3* centre, const KQ::Vec3* size)
{
    ShapeIntake intake(body);
    // The centre is read before the size goes into gV3, so a host may pass gV3 itself as the
    // centre.
    KQ::Flat::V3InitialiseAsABox(intake.OrNull(), centre, size);
}

void DynamicObjectAABBInitialiseAsABox(KQ::DynamicObject* body, const KQ::AABB* box)
{
    ShapeIntake intake(body);
    KQ::Flat::AABBInitialiseAsABox(intake.OrNull(), box);
}

void DynamicObjectInitialiseAsAnOrientedCube(KQ::DynamicObject* body, float cx, float cy, float cz, float edge,
                                             float px, float py, float pz, float ax, float ay, float az)
{
    ShapeIntake intake(body);
    KQ::Flat::InitialiseAsAnOrientedCube(intake.OrNull(), cx, cy, cz, edge, px, py, pz, ax, ay, az);
}

void DynamicObjectV3InitialiseAsAnOrientedCube(KQ::DynamicObject* body, const KQ::Vec3* centre, float edge,
                                               const KQ::Vec3* position, float ax, float ay, float az)
{
    ShapeIntake intake(body);
    KQ::Flat::V3InitialiseAsAnOrientedCube(intake.OrNull(), centre, edge, position, ax, ay, az);
}

void DynamicObjectInitialiseAsAnOrientedBox(KQ::DynamicObject* body, float cx, float cy, float cz, float sx, float sy,
                                            float sz, float px, float py, float pz, float ax, float ay, float az)
{
    ShapeIntake intake(body);
    // The centre and full size describe the box, then the position and radian angles place it; the
    // frame is left in gFRAME.
    KQ::Flat::InitialiseAsAnOrientedBox(intake.OrNull(), cx, cy, cz, sx, sy, sz, px, py, pz, ax, ay, az);
}

void DynamicObjectV3InitialiseAsAnOrientedBox(KQ::DynamicObject* body, const KQ::Vec3* centre, const KQ::Vec3* size,
                                              const KQ::Vec3* position, float ax, float ay, float az)
{
    ShapeIntake intake(body);
    KQ::Flat::V3InitialiseAsAnOrientedBox(intake.OrNull(), centre, size, position, ax, ay, az);
}

void DynamicObjectAABBInitialiseAsAnOrientedBox(KQ::DynamicObject* body, const KQ::AABB* box, const KQ::MFrame* frame)
{
    ShapeIntake intake(body);
    // Box and frame both come ready made from the host, so there are no sizes to halve and no
    // angles to convert.
    KQ::Flat::AABBInitialiseAsAnOrientedBox(intake.OrNull(), box, frame);
}

void DynamicObjectInitialiseAsASphere(KQ::DynamicObject* body, float cx, float cy, float cz, float radius)
{
    ShapeIntake intake(body);
    // Accepts is asked openly here, since there is no box form to stop at a null target.
    if (intake.Accepts())
        intake.InitialiseAsASphere(Vec3(cx, cy, cz), radius);
}

void DynamicObjectV3InitialiseAsASphere(KQ::DynamicObject* body, const KQ::Vec3* centre, float radius)
{
    ShapeIntake intake(body);
    // The test also guards the centre: a refused body means the vector is never read.
    if (intake.Accepts())
        intake.InitialiseAsASphere(*centre, radius);
}

void DynamicObjectInitialiseAsACylinder(KQ::DynamicObject* body, float x0, float y0, float z0, float x1, float y1,
                                        float z1, float radius)
{
    ShapeIntake intake(body);
    // Both end points are temporaries that last until the call ends, long enough for the compound
    // to be built from them.
    if (intake.Accepts())
        intake.InitialiseAsACylinder(Vec3(x0, y0, z0), Vec3(x1, y1, z1), radius);
}

void DynamicObjectV3InitialiseAsACylinder(KQ::DynamicObject* body, const KQ::Vec3* p0, const KQ::Vec3* p1,
                                          float radius)
{
    ShapeIntake intake(body);
    if (intake.Accepts())
        intake.InitialiseAsACylinder(*p0, *p1, radius);
}

void DynamicObjectInitialiseAsACapsule(KQ::DynamicObject* body, float x0, float y0, float z0, float x1, float y1,
                                       float z1, float radius)
{
    ShapeIntake intake(body);
    if (intake.Accepts())
        intake.InitialiseAsACapsule(Vec3(x0, y0, z0), Vec3(x1, y1, z1), radius);
}

void DynamicObjectV3InitialiseAsACapsule(KQ::DynamicObject* body, const KQ::Vec3* p0, const KQ::Vec3* p1,
                                         float radius)
{
    ShapeIntake intake(body);
    // The two end points are passed by reference from the host, and must both exist if the body
    // accepts a shape.
    if (intake.Accepts())
        intake.InitialiseAsACapsule(*p0, *p1, radius);
}
