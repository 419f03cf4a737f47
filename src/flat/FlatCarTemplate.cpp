// FlatCarTemplate.cpp
//
// The flat car template: its life and initialisation, body parts and wheels, orientation, gears and the engine and
// drag values, which are written directly.
#include "flat/FlatHandleRules.h"
#include "collision/ShapeMaths.h"

using KQ::CarTemplate;
using KQ::Flat::FieldOf;
using KQ::Flat::SetValue;
using KQ::Flat::ValueOf;
using KQ::Vec3;

namespace
{
constexpr float k_fShortestDirectionSqrd = 0.99f;      // squared length below which a direction takes its default

// The direction in gV3 normalised, or the default for one shorter than the bound. A vector with a NaN or infinite
// component takes the default too: the Part's length test lets a NaN through, and normalising an infinite vector
// gives NaNs. Every finite vector is treated as the length test alone would treat it.
Vec3 DirectionInGV3(const Vec3& fallback)
{
    const float lengthSqrd = gV3.GetMagnitudeSqrd();
    if (!(lengthSqrd >= k_fShortestDirectionSqrd) || !KQ::IsFinite(gV3))
        return fallback;
    return gV3 * (1.0f / sqrtf(lengthSqrd));
}

bool HasGear(const CarTemplate& t, int i)
{
    return i >= 0 && i < t.m_gearRatios.GetCount();
}
} // namespace

KQ::CarTemplate* CarTemplateCreateNew()
{
    return CarTemplate::CreateNew();
}

void CarTemplateRelease(KQ::CarTemplate** handle)
{
    KQ::Flat::ReleaseHandle(handle);
}

void CarTemplateBeginInitialise(KQ::CarTemplate* t)
{
    if (t != nullptr)
        t->BeginInitialise();
}

void CarTemplateEndInitialise(KQ::CarTemplate* t)
{
    if (t != nullptr)
        t->EndInitialise();
}

void CarTemplateAddCollisionObjectConvex(KQ::CarTemplate* t, KQ::CollisionObjectConvex* part)
{
    if (t != nullptr)
        t->AddCollisionObject(part);
}

void CarTemplateAddCollisionObjectCylinder(KQ::CarTemplate* t, KQ::CollisionObjectCylinder* part)
{
    if (t != nullptr)
        t->AddCollisionObject(part);
}

void CarTemplateAddCollisionObjectCapsule(KQ::CarTemplate* t, KQ::CollisionObjectCapsule* part)
{
    if (t != nullptr)
        t->AddCollisionObject(part);
}

void CarTemplateAddCollisionObjectSphere(KQ::CarTemplate* t, KQ::CollisionObjectSphere* part)
{
    if (t != nullptr)
        t->AddCollisionObject(part);
}

void CarTemplateAddWheel(KQ::CarTemplate* t)
{
    if (t != nullptr)
        t->AddWheel(gCarTemplateWheel);
}

// Each vector passes through gV3, which is left holding the up direction (its default included).
void CarTemplateSetOrientation(KQ::CarTemplate* t, float fx, float fy, float fz, float ux, float uy, float uz)
{
    if (t == nullptr)
        return;
    gV3 = Vec3(fx, fy, fz);
    const Vec3 forward = DirectionInGV3(Vec3(0.0f, 0.0f, 1.0f));
    gV3 = Vec3(ux, uy, uz);
    gV3 = DirectionInGV3(Vec3(0.0f, 1.0f, 0.0f));
    t->SetOrientation(forward, gV3);
}

void CarTemplateV3SetOrientation(KQ::CarTemplate* t, const KQ::Vec3* forward, const KQ::Vec3* up)
{
    if (t != nullptr)
        t->SetOrientation(*forward, *up);
}

void CarTemplateGetForward(KQ::CarTemplate* t, float* x, float* y, float* z)
{
    KQ::Flat::WritePlainVec3OrZero(FieldOf(t, &CarTemplate::m_v3Forward), x, y, z);
}

void CarTemplateV3GetForward(KQ::CarTemplate* t, KQ::Vec3* forward)
{
    KQ::Flat::WriteV3OrZero(FieldOf(t, &CarTemplate::m_v3Forward), forward);
}

void CarTemplateGetUp(KQ::CarTemplate* t, float* x, float* y, float* z)
{
    KQ::Flat::WritePlainVec3OrZero(FieldOf(t, &CarTemplate::m_v3Up), x, y, z);
}

void CarTemplateV3GetUp(KQ::CarTemplate* t, KQ::Vec3* up)
{
    KQ::Flat::WriteV3OrZero(FieldOf(t, &CarTemplate::m_v3Up), up);
}

void CarTemplateSetNumGears(KQ::CarTemplate* t, int n)
{
    if (t != nullptr)
        t->SetNumGears(n);
}

int CarTemplateGetNumGears(KQ::CarTemplate* t)
{
    return t != nullptr ? t->m_gearRatios.GetCount() : 0;
}

void CarTemplateSetGearRatio(KQ::CarTemplate* t, int i, float ratio)
{
    if (t != nullptr && HasGear(*t, i))
        t->m_gearRatios[i] = ratio;
}

float CarTemplateGetGearRatio(KQ::CarTemplate* t, int i)
{
    return t != nullptr && HasGear(*t, i) ? t->m_gearRatios[i] : 0.0f;
}

void CarTemplateSetMass(KQ::CarTemplate* t, float mass)
{
    SetValue(t, &CarTemplate::m_fMass, mass);
}

float CarTemplateGetMass(KQ::CarTemplate* t)
{
    return ValueOf(t, &CarTemplate::m_fMass);
}

void CarTemplateSetDifferentialRatio(KQ::CarTemplate* t, float ratio)
{
    SetValue(t, &CarTemplate::m_fDifferentialRatio, ratio);
}

float CarTemplateGetDifferentialRatio(KQ::CarTemplate* t)
{
    return ValueOf(t, &CarTemplate::m_fDifferentialRatio);
}

void CarTemplateSetTransmissionEfficiency(KQ::CarTemplate* t, float efficiency)
{
    SetValue(t, &CarTemplate::m_fTransmissionEfficiency, efficiency);
}

float CarTemplateGetTransmissionEfficiency(KQ::CarTemplate* t)
{
    return ValueOf(t, &CarTemplate::m_fTransmissionEfficiency);
}

void CarTemplateSetTorqueMultiplier(KQ::CarTemplate* t, float multiplier)
{
    SetValue(t, &CarTemplate::m_fTorqueMultiplier, multiplier);
}

float CarTemplateGetTorqueMultiplier(KQ::CarTemplate* t)
{
    return ValueOf(t, &CarTemplate::m_fTorqueMultiplier);
}

void CarTemplateSetAirResistance(KQ::CarTemplate* t, float resistance)
{
    SetValue(t, &CarTemplate::m_fAirResistance, resistance);
}

float CarTemplateGetAirResistance(KQ::CarTemplate* t)
{
    return ValueOf(t, &CarTemplate::m_fAirResistance);
}

void CarTemplateSetDownForce(KQ::CarTemplate* t, float downForce)
{
    SetValue(t, &CarTemplate::m_fDownForce, downForce);
}

float CarTemplateGetDownForce(KQ::CarTemplate* t)
{
    return ValueOf(t, &CarTemplate::m_fDownForce);
}

void CarTemplateSetAntiRollFudge(KQ::CarTemplate* t, float fudge)
{
    SetValue(t, &CarTemplate::m_fAntiRollFudge, fudge);
}

float CarTemplateGetAntiRollFudge(KQ::CarTemplate* t)
{
    return ValueOf(t, &CarTemplate::m_fAntiRollFudge);
}
