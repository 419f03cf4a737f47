// DynamicObjectTank.cpp
//
// A tank's life: construction, the build of its body, the controls and the resets. The step is in
// DynamicObjectTankUpdate.cpp.
#include "kq/vehicles/DynamicObjectTank.h"
#include "kq/collision/CollisionObjectCombo.h"
#include "kq/collision/CollisionObjectConvex.h"
#include "kq/collision/CollisionObjectLineList.h"
#include "maths/Construct.h"
#include <cmath>

namespace KQ
{
namespace
{
using Tank = DynamicObjectTank;

const Vec3 k_v3HullHalfExtent(1.3f, 0.5f, 2.2f);

// Start and end of each line, in table order: pairs across the tank from front (+z) to back, track B (+x) first.
// Every line starts at y = -0.4; the four at the ends reach to -0.79999995 (0xBF4CCCCC, one step short of the float
// nearest -0.8), the six in the middle to -0.9, so that on flat ground the middle lines carry the weight.
constexpr float k_fTrackX = 1.2f;
constexpr float k_fLineTop = -0.4f;
constexpr float k_fEndLineBottom = -0.79999995f;
constexpr float k_fLineBottom = -0.9f;
const Vec3 k_linePoints[2 * Tank::k_nNumLines] = {
    { k_fTrackX, k_fLineTop, 2.0f },    { k_fTrackX, k_fEndLineBottom, 2.0f },
    { -k_fTrackX, k_fLineTop, 2.0f },   { -k_fTrackX, k_fEndLineBottom, 2.0f },
    { k_fTrackX, k_fLineTop, 1.3f },    { k_fTrackX, k_fLineBottom, 1.3f },
    { -k_fTrackX, k_fLineTop, 1.3f },   { -k_fTrackX, k_fLineBottom, 1.3f },
    { k_fTrackX, k_fLineTop, 0.0f },    { k_fTrackX, k_fLineBottom, 0.0f },
    { -k_fTrackX, k_fLineTop, 0.0f },   { -k_fTrackX, k_fLineBottom, 0.0f },
    { k_fTrackX, k_fLineTop, -1.3f },   { k_fTrackX, k_fLineBottom, -1.3f },
    { -k_fTrackX, k_fLineTop, -1.3f },  { -k_fTrackX, k_fLineBottom, -1.3f },
    { k_fTrackX, k_fLineTop, -2.0f },   { k_fTrackX, k_fEndLineBottom, -2.0f },
    { -k_fTrackX, k_fLineTop, -2.0f },  { -k_fTrackX, k_fEndLineBottom, -2.0f },
};

float FiniteOrZero(float x)
{
    return std::isfinite(x) ? x : 0.0f;
}

// Adds the part, which the compound then holds alone; false when the part was not built or the compound had no
// room for it.
bool AddPart(CollisionObjectCombo& combo, CollisionObjectSimple& part, bool built)
{
    const int before = combo.GetNumCollisionObjects();
    if (built)
        combo.AddCollisionObject(&part);
    part.Release();
    return combo.GetNumCollisionObjects() == before + 1;
}

bool AddHull(CollisionObjectCombo& combo)
{
    CollisionObjectConvex* pBox = CollisionObjectConvex::CreateNew();
    if (!pBox)
        return false;
    pBox->InitialiseAsABox(AABB(Vec3(), k_v3HullHalfExtent));
    return AddPart(combo, *pBox, pBox->pData != nullptr);
}

bool AddTrackLines(CollisionObjectCombo& combo)
{
    CollisionObjectLineList* pLines = CollisionObjectLineList::CreateNew();
    if (!pLines)
        return false;
    pLines->Initialise(k_linePoints, Tank::k_nNumLines);
    return AddPart(combo, *pLines, pLines->aLines.GetCount() == Tank::k_nNumLines);
}

// The tank's compound with its one reference; null, with nothing kept, when a block is refused.
CollisionObjectCombo* NewTankShape()
{
    CollisionObjectCombo* pCombo = CollisionObjectCombo::CreateNew();
    if (!pCombo)
        return nullptr;
    pCombo->Initialise();
    if (!AddHull(*pCombo) || !AddTrackLines(*pCombo))
    {
        pCombo->Release();
        return nullptr;
    }
    return pCombo;
}
} // namespace

DynamicObjectTank* DynamicObjectTank::CreateNew()
{
    return ConstructNew<DynamicObjectTank>();
}

DynamicObjectTank::DynamicObjectTank()
    : m_fInputA(0.0f), m_fInputB(0.0f), m_fTrackSpeedA(0.0f), m_fTrackSpeedB(0.0f)
{
}

DynamicObjectTank::~DynamicObjectTank()
{
    Finalise();
}

void DynamicObjectTank::Initialise()
{
    // The world holds a tank filed by its shape: re-building it there would pull the shape from under it.
    if (m_bInWorld)
        return;
    if (m_pCollisionObject)
        Finalise();
    m_fInputA = 0.0f;
    m_fInputB = 0.0f;
    m_fTrackSpeedA = 0.0f;
    m_fTrackSpeedB = 0.0f;
    CollisionObjectCombo* pShape = NewTankShape();
    if (!pShape)
        return;
    DynamicObject::Initialise(pShape);
    pShape->Release();
    if (m_lineIntersections.GetCount() != k_nNumLines)
        Finalise();                     // no block for the line records: a tank that cannot stand is not made
}

void DynamicObjectTank::UpdateControls(float inputA, float inputB)
{
    m_fInputA = FiniteOrZero(inputA);
    m_fInputB = FiniteOrZero(inputB);
}

void DynamicObjectTank::ClearControls()
{
    m_fInputA = 0.0f;
    m_fInputB = 0.0f;
}

void DynamicObjectTank::Finalise()
{
    DynamicObject::Finalise();
}
} // namespace KQ
