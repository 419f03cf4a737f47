// CollisionObjectCombo.cpp
#include "kq/collision/CollisionObjectCombo.h"
#include "collision/ShapeMaths.h"
#include "kq/collision/CollisionObjectCapsule.h"
#include "kq/collision/CollisionObjectCylinder.h"
#include "kq/collision/CollisionObjectLineList.h"
#include "kq/collision/CollisionObjectSphere.h"
#include "maths/Construct.h"

namespace KQ
{
namespace
{
typedef Array<CollisionObjectSimple*, true> PartList;

// The list record and a buffer of one element; null, with nothing held, when either cannot be had.
PartList* CreatePartList()
{
    PartList* pList = ConstructNew<PartList>();
    if (!pList)
        return nullptr;
    pList->Initialise(0, 1, -1);
    if (pList->GetCapacity() < 1)
    {
        DestroyAndFree(pList);
        return nullptr;
    }
    return pList;
}
} // namespace

CollisionObjectCombo* CollisionObjectCombo::CreateNew()
{
    return ConstructNew<CollisionObjectCombo>();
}

CollisionObjectCombo::CollisionObjectCombo()
    : CollisionObject(COLLISION_OBJECT_TYPE_COMBO), pLineList(nullptr), pCollisionObjectList(nullptr), aabbParts()
{
}

CollisionObjectCombo::~CollisionObjectCombo()
{
    Finalise();
}

void CollisionObjectCombo::Initialise()
{
    Finalise();
    aabbParts = AABB();
    pCollisionObjectList = CreatePartList();
    pLineList = nullptr;
}

void CollisionObjectCombo::Finalise()
{
    if (!pCollisionObjectList)
        return;
    aabbParts = AABB();
    PartList* pList = pCollisionObjectList;
    pCollisionObjectList = nullptr;
    pLineList = nullptr;
    for (int i = 0; i < pList->GetCount(); ++i)
        (*pList)[i]->Release();
    DestroyAndFree(pList);
}

void CollisionObjectCombo::AddCollisionObject(CollisionObjectSimple* part)
{
    if (!part)
        return;
    if (!pCollisionObjectList)
    {
        Initialise();
        if (!pCollisionObjectList)
            return;
    }
    if (!pCollisionObjectList->Append(part))
        return;                                     // no block for a larger list: the part is not added
    ++part->m_nRefCount;
    UpdateBoundingBox();
    if (part->nCollisionObjectType == COLLISION_OBJECT_TYPE_LINE_LIST)
        pLineList = static_cast<CollisionObjectLineList*>(part);
}

void CollisionObjectCombo::RemoveCollisionObject(CollisionObjectSimple* part)
{
    const int count = GetNumCollisionObjects();
    for (int i = 0; i < count; ++i)
    {
        if ((*pCollisionObjectList)[i] == part)
        {
            RemoveAt(i);
            return;
        }
    }
}

void CollisionObjectCombo::RemoveCollisionObject(int index)
{
    if (index >= 0 && index < GetNumCollisionObjects())
        RemoveAt(index);
}

void CollisionObjectCombo::RemoveAt(int index)
{
    PartList& list = *pCollisionObjectList;
    CollisionObjectSimple* part = list[index];
    for (int i = index + 1; i < list.GetCount(); ++i)
        list[i - 1] = list[i];
    --list.m_nCount;
    if (pLineList == part)
        pLineList = nullptr;
    UpdateBoundingBox();
    part->Release();
}

int CollisionObjectCombo::GetNumCollisionObjects() const
{
    return pCollisionObjectList ? pCollisionObjectList->GetCount() : 0;
}

CollisionObjectSimple* CollisionObjectCombo::GetCollisionObject(int index)
{
    if (index < 0 || index >= GetNumCollisionObjects())
        return nullptr;
    return (*pCollisionObjectList)[index];
}

void CollisionObjectCombo::UpdateBoundingBox()
{
    const int count = GetNumCollisionObjects();
    if (count == 0)
    {
        aabbParts = AABB();
        return;
    }
    // Part by part, so that a single part's box is taken as it is.
    const PartList& list = *pCollisionObjectList;
    AABB box = list[0]->CalculateBoundingBox();
    for (int i = 1; i < count; ++i)
    {
        Bounds both(box);
        both.Add(list[i]->CalculateBoundingBox());
        box = both.GetBox();
    }
    aabbParts = AABB(box.m_v3Centre, box.m_v3HalfExtent + Vec3(k_fBoxMargin, k_fBoxMargin, k_fBoxMargin));
}

bool CollisionObjectCombo::BeginSinglePart()
{
    Initialise();
    return pCollisionObjectList != nullptr;
}

void CollisionObjectCombo::EndSinglePart(CollisionObjectSimple* part)
{
    if (!part)
        return;                                     // the part could not be made: an initialised, empty compound
    pCollisionObjectList->Append(part);             // the list has room for one: this cannot fail
    UpdateBoundingBox();
}

template <class Shape, class... Args>
void CollisionObjectCombo::InitialiseAsSinglePart(Args... args)
{
    if (!BeginSinglePart())
        return;
    Shape* pShape = Shape::CreateNew();
    if (pShape)
        pShape->Initialise(args...);
    EndSinglePart(pShape);
}

void CollisionObjectCombo::InitialiseAsASphere(const Vec3& point, float radius)
{
    InitialiseAsSinglePart<CollisionObjectSphere, Vec3, float>(point, radius);
}

void CollisionObjectCombo::InitialiseAsACapsule(const Vec3& pointA, const Vec3& pointB, float radius)
{
    InitialiseAsSinglePart<CollisionObjectCapsule, Vec3, Vec3, float>(pointA, pointB, radius);
}

void CollisionObjectCombo::InitialiseAsACylinder(const Vec3& pointA, const Vec3& pointB, float radius)
{
    InitialiseAsSinglePart<CollisionObjectCylinder, Vec3, Vec3, float>(pointA, pointB, radius);
}

void CollisionObjectCombo::CalculateMass(float density, float& mass, Vec3& centreOfMass, Mat33& inertia) const
{
    mass = 0.0f;
    centreOfMass = Vec3();
    inertia = Mat33();
    const int count = GetNumCollisionObjects();
    const PartList* pList = pCollisionObjectList;
    for (int i = 0; i < count; ++i)
    {
        float m = 0.0f;
        Vec3 c;
        Mat33 I;
        (*pList)[i]->CalculateMass(density, m, c, I);
        mass += m;
        centreOfMass += c * m;
    }
    if (mass > 0.0f)
        centreOfMass = Vec3(centreOfMass.x / mass, centreOfMass.y / mass, centreOfMass.z / mass);
    // The parallel-axis terms need the joint centre, so each part is weighed again rather than kept in scratch
    // whose size would cap the number of parts.
    for (int i = 0; i < count; ++i)
    {
        float m = 0.0f;
        Vec3 c;
        Mat33 I;
        (*pList)[i]->CalculateMass(density, m, c, I);
        const Vec3 r = c - centreOfMass;
        inertia[0][0] += I[0][0] + m * (r.y * r.y + r.z * r.z);
        inertia[1][1] += I[1][1] + m * (r.x * r.x + r.z * r.z);
        inertia[2][2] += I[2][2] + m * (r.x * r.x + r.y * r.y);
        const float xy = I[1][0] - m * r.x * r.y;
        const float xz = I[2][0] - m * r.x * r.z;
        const float yz = I[2][1] - m * r.y * r.z;
        inertia[0][1] += xy;
        inertia[1][0] += xy;
        inertia[0][2] += xz;
        inertia[2][0] += xz;
        inertia[1][2] += yz;
        inertia[2][1] += yz;
    }
}

const AABB& CollisionObjectCombo::GetAABB() const
{
    return aabbParts;
}

bool CollisionObjectCombo::TestLineForCollision(const Vec3& start, const Vec3& unitDirection, float length,
                                                Collision& collision) const
{
    // The parts measure a line of negative length differently (the convex takes it backwards by its time, the
    // rounded shapes never hit it alone but take any hit of smaller depth), so the nearest over the parts would
    // depend on their order: such a line, like one of no length or of NaN, hits nothing.
    if (!(length > 0.0f))
        return false;
    bool hit = false;
    const int count = GetNumCollisionObjects();
    for (int i = 0; i < count; ++i)
        hit |= (*pCollisionObjectList)[i]->TestLineForCollision(start, unitDirection, length, collision);
    return hit;
}
} // namespace KQ

