// CarTemplate.cpp
#include "kq/vehicles/CarTemplate.h"
#include "kq/collision/CollisionObjectCapsule.h"
#include "kq/collision/CollisionObjectCombo.h"
#include "kq/collision/CollisionObjectConvex.h"
#include "kq/collision/CollisionObjectCylinder.h"
#include "kq/collision/CollisionObjectLineList.h"
#include "kq/collision/CollisionObjectSphere.h"
#include "maths/Construct.h"

namespace KQ
{
namespace
{
// The ratios a description starts with: reverse, neutral, then six forward gears.
constexpr int k_nDefaultGears = 8;
// The index is the gear number, so the order matters: 0 reverses with a negative ratio, 1 is
// neutral because its ratio is 0, and 2 to 7 pull forward with ever smaller ratios.
constexpr float k_defaultGearRatios[k_nDefaultGears] = { -2.9f, 0.0f, 2.66f, 1.78f, 1.3f, 1.0f, 0.74f, 0.5f };
} // namespace

CarTemplate* CarTemplate::CreateNew()
{
    return ConstructNew<CarTemplate>();
}

// Leaves the template empty. Until BeginInitialise makes the body shape, the Add methods do
// nothing and a car refuses to be built from it.
CarTemplate::CarTemplate()
    : m_bInitialising(0), m_pCollisionObjectCombo(nullptr), m_fDifferentialRatio(0.0f), m_fMass(0.0f),
      m_fTransmissionEfficiency(0.0f), m_fTorqueMultiplier(0.0f), m_pTorqueCurve(nullptr), m_fAirResistance(0.0f),
      m_fDownForce(0.0f), m_fAntiRollFudge(0.0f), m_wheelList(), m_gearRatios(), m_v3Forward(0.0f, 0.0f, 1.0f),
      m_v3Up(0.0f, 1.0f, 0.0f)
{
}

// Finalise leaves the gear ratio array alone, so the array is freed here on its own.
CarTemplate::~CarTemplate()
{
    Finalise();
    m_gearRatios.Finalise();
}

void CarTemplate::BeginInitialise()
{
    // A second description starts from nothing: the old shape and the old wheels go first.
    if (m_pCollisionObjectCombo)
        Finalise();
    CollisionObjectCombo* pCombo = CollisionObjectCombo::CreateNew();
    if (!pCombo)
        return;                                     // no body shape: nothing may be added, and no car is made
    pCombo->Initialise();
    m_pCollisionObjectCombo = pCombo;
    // Set only once the shape exists, and Finalise clears both. The Add methods rely on this: they
    // test the flag and then use the shape without a null check.
    m_bInitialising = 1;
    m_fMass = 1500.0f;
    m_fTorqueMultiplier = 1.0f;
    m_fTransmissionEfficiency = 0.7f;
    m_pTorqueCurve = &StandardTorqueCurve;
    m_gearRatios.Initialise(k_nDefaultGears, k_nDefaultGears, -1);
    // When the array did not get its eight places nothing is written to it. A car built with fewer
    // than three ratios uses its own fallback set.
    if (m_gearRatios.GetCount() == k_nDefaultGears)
    {
        for (int i = 0; i < k_nDefaultGears; ++i)
            m_gearRatios[i] = k_defaultGearRatios[i];
    }
    m_fDifferentialRatio = 4.4f;
    m_fAirResistance = 0.8514f;
    m_fDownForce = 4.0f;
    m_fAntiRollFudge = 0.0f;
}

// The four forms differ only in the part's type; the compound ignores a null part.
void CarTemplate::AddCollisionObject(CollisionObjectSphere* part)
{
    if (m_bInitialising)
        m_pCollisionObjectCombo->AddCollisionObject(part);
}

void CarTemplate::AddCollisionObject(CollisionObjectCylinder* part)
{
    if (m_bInitialising)
        m_pCollisionObjectCombo->AddCollisionObject(part);
}

void CarTemplate::AddCollisionObject(CollisionObjectCapsule* part)
{
    if (m_bInitialising)
        m_pCollisionObjectCombo->AddCollisionObject(part);
}

void CarTemplate::AddCollisionObject(CollisionObjectConvex* part)
{
    if (m_bInitialising)
        m_pCollisionObjectCombo->AddCollisionObject(part);
}

void CarTemplate::AddWheel(const Wheel& wheel)
{
    if (!m_bInitialising)
        return;
    WheelNode* pNode = ConstructNew<WheelNode>();
    if (!pNode)
        return;                                     // no block: this wheel is not described
    // Stored by value, so the caller may reuse its description for the next wheel.
    pNode->m_wheel = wheel;
    m_wheelList.Append(pNode);
}

// Turns the suspension lines of the wheels added so far into one line list in the body shape. Line
// i comes from wheel i of the list, and the car builds its wheels in the same order, which lets
// wheel i read line record i. Call it after the last AddWheel.
void CarTemplate::EndInitialise()
{
    if (!m_bInitialising || !m_wheelList.m_pHead)
        return;
    int count = 0;
    for (const WheelNode* pNode = m_wheelList.m_pHead; pNode; pNode = pNode->m_pNext)
        ++count;
    // The line list takes its lines as consecutive start and end points.
    Array<Vec3, false> points;
    points.Initialise(2 * count, 2 * count, -1);
    if (points.GetCount() != 2 * count)
        return;
    int i = 0;
    for (const WheelNode* pNode = m_wheelList.m_pHead; pNode; pNode = pNode->m_pNext)
    {
        // With four wheels there are 8 points, and wheel 2 fills places 4 and 5.
        points[i++] = pNode->m_wheel.m_v3SuspensionTop;
        points[i++] = pNode->m_wheel.m_v3SuspensionBottom;
    }
    CollisionObjectLineList* pLines = CollisionObjectLineList::CreateNew();
    if (!pLines)
        return;
    pLines->Initialise(points.GetData(), count);
    // A list left without its lines would give the car probes that do not match its wheels: it is not added.
    if (pLines->aLines.GetCount() == count)
        m_pCollisionObjectCombo->AddCollisionObject(pLines);
    // Reached whether or not the list was added, so this function's own reference is dropped on
    // both paths.
    pLines->Release();
}

// Only stored here, without normalising. A car copies both directions when it is built, so a later
// change does not reach it.
void CarTemplate::SetOrientation(const Vec3& forward, const Vec3& up)
{
    m_v3Forward = forward;
    m_v3Up = up;
}

void CarTemplate::SetNumGears(int n)
{
    // Can only shorten the set, from the top gear down: with 8 ratios, 5 keeps reverse, neutral
    // and three forward gears, 10 changes nothing and -1 gives 0.
    if (n < m_gearRatios.m_nCount)
        m_gearRatios.m_nCount = n > 0 ? n : 0;
}

void CarTemplate::Zero()
{
    m_pTorqueCurve = nullptr;
    m_fMass = 0.0f;
    m_fTransmissionEfficiency = 0.0f;
    m_fTorqueMultiplier = 0.0f;
    m_fAirResistance = 0.0f;
}

void CarTemplate::Finalise()
{
    m_bInitialising = 0;
    m_wheelList.Clear();
    if (m_pCollisionObjectCombo)
    {
        CollisionObjectCombo* pCombo = m_pCollisionObjectCombo;
        // Cleared before the release, so the member at no time points to a shape already given up.
        m_pCollisionObjectCombo = nullptr;
        pCombo->Release();
    }
    Zero();
}
} // namespace KQ
