// SphereCylinderPairTest.cpp
//
// The sphere against the cylinder, and the sphere routines the capsule test shares.
#include "kq/collision/CylinderPairTests.h"
#include "kq/collision/CollisionObjectSphere.h"
#include "kq/collision/QuarterTorus.h"
#include "kq/maths/Geometry.h"
#include "collision/CylinderShared.h"
#include "collision/PairTestRecords.h"

namespace KQ
{
namespace
{
// A centre nearer the axis than this has no direction towards the side.
constexpr float k_fOnAxis = 0.0001f;
// A sphere's height over a cap plane must change sign by more than this either side to cross it.
constexpr float k_fCrossing = 0.0001f;

// The contact with the cap at capCentre whose outward unit normal is outward, for a centre beyond or under its
// plane by beyond (a length; negative under it): the centre moved onto the plane, depth radius - beyond.
bool ReportCapContact(const Vec3& centre, float radius, const Vec3& outward, float beyond,
                      CollisionCallData* callData)
{
    ReportCylinderContact(centre - outward * beyond, outward, 0.0f, radius - beyond, callData);
    return true;
}

// The sphere's contact in the region of one cap, for a centre whose value there (length times the distance beyond
// the cap's plane) is beyond. offAxis is the centre's offset from the axis, H its length.
bool ReportCapRegionContact(const Vec3& centre, float radius, const CylinderAxis& cylinder, const Vec3& capCentre,
                            const Vec3& outward, float beyond, const Vec3& offAxis, float H, bool& toSide,
                            CollisionCallData* callData)
{
    toSide = false;
    if (beyond >= radius * cylinder.m_fLength)
        return false;
    if (H < cylinder.m_fRadius)
        return ReportCapContact(centre, radius, outward, beyond / cylinder.m_fLength, callData);
    if (!(beyond > 0.0f))
    {
        toSide = true;
        return false;
    }
    const Vec3 rimPoint = capCentre + offAxis * (cylinder.m_fRadius / H);
    const Vec3 d = centre - rimPoint;
    const float distanceSqrd = d.GetMagnitudeSqrd();
    if (!(distanceSqrd < radius * radius))
        return false;
    const float distance = sqrtf(distanceSqrd);
    ReportCylinderContact(rimPoint, d * (1.0f / distance), 0.0f, radius - distance, callData);
    return true;
}

// The earlier hit of the two rims (the one at p1 on a tie). Trying only the rim the sphere moves towards along the
// axis would miss a sphere that rises past a rim while it moves inwards.
bool SweepSphereAgainstRims(const Vec3& c0, const Vec3& c1, float radius, const CylinderAxis& cylinder,
                            CollisionCallData* callData)
{
    float time1, time0;
    Vec3 centre1, normal1, centre0, normal0;
    const bool hit1 = CollisionShared_LineVsQuarterTorus(c0, c1, cylinder.m_v3P1, cylinder.m_v3Axis,
                                                         cylinder.m_fRadius, radius, time1, centre1, normal1);
    const bool hit0 = CollisionShared_LineVsQuarterTorus(c0, c1, cylinder.m_v3P0, -cylinder.m_v3Axis,
                                                         cylinder.m_fRadius, radius, time0, centre0, normal0);
    if (hit0 && (!hit1 || time0 < time1))
    {
        ReportCylinderContact(centre0 - normal0 * radius, normal0, time0, 0.0f, callData);
        return true;
    }
    if (!hit1)
        return false;
    ReportCylinderContact(centre1 - normal1 * radius, normal1, time1, 0.0f, callData);
    return true;
}

// The sphere's lowest point crossing the plane of the cap at capCentre (outward unit normal) from outside, inside
// the rim.
bool SweepSphereAgainstCap(const Vec3& c0, const Vec3& c1, float radius, const CylinderAxis& cylinder,
                           const Vec3& capCentre, const Vec3& outward, CollisionCallData* callData)
{
    const float startAbove = Dot(outward, c0 - capCentre) - radius;
    const float endAbove = Dot(outward, c1 - capCentre) - radius;
    if (!(startAbove > k_fCrossing && endAbove < -k_fCrossing))
        return false;
    const float fraction = startAbove / (startAbove - endAbove);
    const Vec3 touch = c0 + (c1 - c0) * fraction - outward * radius;
    if (!((touch - capCentre).GetMagnitudeSqrd() < cylinder.m_fRadius * cylinder.m_fRadius))
        return false;
    ReportCylinderContact(touch, outward, fraction, 0.0f, callData);
    return true;
}
} // namespace

bool ReportCylinderContact(const Vec3& position, const Vec3& normal, float time, float depth,
                           CollisionCallData* callData)
{
    Collision contact = MakeShapeContact(position, normal, time, depth);
    return CollisionShared_NewCollision(contact, callData);
}

bool ReportStaticSphereAgainstCylinder(const Vec3& centre, float radius, const CylinderAxis& cylinder,
                                       CollisionCallData* callData)
{
    const Vec3& b0 = cylinder.m_v3P0;
    const Vec3& b1 = cylinder.m_v3P1;
    const Vec3& v = cylinder.m_v3Axis;
    const float LB = cylinder.m_fLength;
    const float rc = cylinder.m_fRadius;
    // E and F are LB times the distance of the centre beyond the cap plane at b0, and at b1 (positive outside).
    const Vec3 along = b1 - b0;
    const float E = Dot(b0 - centre, along);
    const float F = Dot(centre - b1, along);
    const Vec3 foot = b0 + along * (E / (E + F));
    const Vec3 offAxis = centre - foot;
    const float H = offAxis.GetMagnitude();
    const float reach = rc + radius;
    if (H * H >= reach * reach)
        return false;
    bool toSide = true;
    if (H < rc && E < 0.0f && F < 0.0f)
    {
        // The centre is inside the cylinder: out through the nearer cap when that is shorter than the way out
        // through the side, rc - H. (Weighing the cap's depth against H instead would send a centre near a cap and
        // near the axis out through the side, the long way.)
        const bool nearerIsB0 = E > F;
        const float capDepth = -(nearerIsB0 ? E : F) / LB;
        if (capDepth < rc - H)
            return ReportCapContact(centre, radius, nearerIsB0 ? -v : v, -capDepth, callData);
    }
    else if (E > F && E > -H * LB)
    {
        if (ReportCapRegionContact(centre, radius, cylinder, b0, -v, E, offAxis, H, toSide, callData))
            return true;
    }
    else if (F > -H * LB)
    {
        if (ReportCapRegionContact(centre, radius, cylinder, b1, v, F, offAxis, H, toSide, callData))
            return true;
    }
    if (!toSide || !(H > k_fOnAxis))
        return false;
    ReportCylinderContact(foot + offAxis * (rc / H), offAxis * (1.0f / H), 0.0f, reach - H, callData);
    return true;
}

bool SweepSphereAgainstCapsAndSide(const Vec3& c0, const Vec3& c1, float radius, const CylinderAxis& cylinder,
                                   CollisionCallData* callData)
{
    if (SweepSphereAgainstCap(c0, c1, radius, cylinder, cylinder.m_v3P1, cylinder.m_v3Axis, callData) ||
        SweepSphereAgainstCap(c0, c1, radius, cylinder, cylinder.m_v3P0, -cylinder.m_v3Axis, callData))
        return true;
    float time;
    Vec3 axisPoint, normal;
    if (!Geometry::TestSphereMovementAgainstLine(c0, c1, cylinder.m_v3P0, cylinder.m_v3P1,
                                                 cylinder.m_fRadius + radius, time, axisPoint, normal))
        return false;
    ReportCylinderContact(axisPoint + normal * cylinder.m_fRadius, normal, time, 0.0f, callData);
    return true;
}

bool SweepSphereAgainstCylinder(const Vec3& c0, const Vec3& c1, float radius, const CylinderAxis& cylinder,
                                CollisionCallData* callData)
{
    return SweepSphereAgainstCapsAndSide(c0, c1, radius, cylinder, callData) ||
           SweepSphereAgainstRims(c0, c1, radius, cylinder, callData);
}

void TestSphereAgainstCylinder(const MFrame& start, const MFrame& end, CollisionCallData* callData)
{
    const CollisionObjectSphere& sphere = *static_cast<const CollisionObjectSphere*>(callData->m_pCollisionObjectA);
    CylinderAxis cylinder;
    if (!cylinder.Initialise(*static_cast<const CollisionObjectCylinder*>(callData->m_pCollisionObjectB)))
        return;
    const Vec3 c0 = sphere.v3Point * start;
    if (ReportStaticSphereAgainstCylinder(c0, sphere.fRadius, cylinder, callData) || !callData->m_bMoving)
        return;
    SweepSphereAgainstCylinder(c0, sphere.v3Point * end, sphere.fRadius, cylinder, callData);
}
} // namespace KQ
