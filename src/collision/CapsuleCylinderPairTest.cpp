// CapsuleCylinderPairTest.cpp
//
// The capsule against the cylinder. At the start pose the test looks for the stretch [lo, hi] of the capsule's
// axis along which the capsule overlaps the cylinder (by the side, the caps' planes, the caps' faces and the rims,
// each narrowing it) and reports its two ends, an end sphere standing in for an end with its own depth; for a
// moving pair without such a contact it sweeps the end spheres, the axis and the cylinder's caps.
#include "kq/collision/CylinderPairTests.h"
#include "kq/collision/CollisionObjectCapsule.h"
#include "kq/collision/DiscContacts.h"
#include "kq/maths/Geometry.h"
#include "collision/CylinderShared.h"
#include "collision/RimQuartic.h"
#include "maths/GeometryHelpers.h"

namespace KQ
{
namespace
{
// Axes this close to parallel (1 - |u·v|) have no side interval; their cross product (a plain length) counts as
// vanishing below 9.999999e-9 (bits 0x322BCC76).
constexpr float k_fParallelAxes = 0.0001f;
constexpr float k_fNoCross = 9.999999e-9f;
// |u·v| must exceed this for the capsule to cross the cap planes.
constexpr float k_fCapSlope = 0.0001f;
// An end point this near the axis (squared) has no direction to the side; a rim offset this short none to the rim.
constexpr float k_fOnAxisSqrd = 0.0001f;
constexpr float k_fShortOffset = 0.0001f;

// One end of the overlapping stretch: its parameter along A's axis from a0, a point, a unit normal (zero until a
// stage sets it) and a depth. An end sphere's result is reported whatever its parameter.
struct StretchEnd
{
    float m_fParameter;
    Vec3 m_v3Point;
    Vec3 m_v3Normal;
    float m_fDepth;
    bool m_bEndSphere;

    void Set(float parameter, const Vec3& point, const Vec3& normal, float depth)
    {
        m_fParameter = parameter;
        m_v3Point = point;
        m_v3Normal = normal;
        m_fDepth = depth;
    }
};

// The static phase: the capsule's axis a0 + u·ℓ, ℓ in [0, LA], with radius ra, against cylinder B.
struct CapsuleStretch
{
    Vec3 m_v3A0, m_v3A1, m_v3Axis;
    float m_fLength, m_fRadius;
    const CylinderAxis* m_pCylinder;
    StretchEnd m_low, m_high;

    float Reach() const { return m_fRadius + m_pCylinder->m_fRadius; }
    Vec3 AxisPoint(float parameter) const { return m_v3A0 + m_v3Axis * parameter; }
    bool IsBetweenCaps(const Vec3& point) const
    {
        const Vec3& v = m_pCylinder->m_v3Axis;
        return Dot(point - m_pCylinder->m_v3P0, v) > 0.0f && Dot(point - m_pCylinder->m_v3P1, v) < 0.0f;
    }

    // Each stage narrows the stretch; false when it shows that there is no static contact.
    bool NarrowBySide();
    bool NarrowByCaps();
    void NarrowByCapFace(const Vec3& capCentre, const Vec3& outward);
    void NarrowByRim(const Vec3& capCentre, float side);
    void TakeEndSphere(const Vec3& Z, StretchEnd& end, float parameter) const;
    int Report(CollisionCallData* callData) const;
};

bool CapsuleStretch::NarrowBySide()
{
    const CylinderAxis& B = *m_pCylinder;
    const Vec3& v = B.m_v3Axis;
    if (!(1.0f - fabsf(Dot(m_v3Axis, v)) > k_fParallelAxes))
        return true;
    // X, B's axis point nearest A's axis line, and the distance of the two infinite lines.
    const Vec3 X = B.m_v3P0 + v * NearestParameterToLine(B.m_v3P0, v, m_v3A0, m_v3Axis, Cross(v, m_v3Axis));
    const float g = Dot(m_v3Axis, X - m_v3A0);
    const float distanceSqrd = (AxisPoint(g) - X).GetMagnitudeSqrd();
    const float R = Reach();
    if (distanceSqrd > R * R)
        return false;
    const float k = Cross(m_v3Axis, v).GetMagnitude();
    if (k <= k_fNoCross)
        return true;
    const float h = sqrtf(R * R - distanceSqrd) / k;
    const float lo = g - h;
    const float hi = g + h;
    if (lo > m_fLength || hi < 0.0f)
        return false;
    // An end of the interval counts where the capsule meets the side between the cap planes.
    if (lo > 0.0f)
    {
        const Vec3 Q = AxisPoint(lo);
        if (IsBetweenCaps(Q))
            m_low.Set(lo, Q, GetNormalised(Q - Geometry::FindClosestPointOnLine(Q, B.m_v3P0, B.m_v3P1)), 0.0f);
    }
    if (hi < m_fLength)
    {
        const Vec3 Q = AxisPoint(hi);
        if (IsBetweenCaps(Q))
            m_high.Set(hi, Q, GetNormalised(Q - Geometry::FindClosestPointOnLine(Q, B.m_v3P0, B.m_v3P1)), 0.0f);
    }
    return true;
}

bool CapsuleStretch::NarrowByCaps()
{
    const CylinderAxis& B = *m_pCylinder;
    const Vec3& v = B.m_v3Axis;
    const float c = Dot(m_v3Axis, v);
    const float Y = Dot(v, B.m_v3P0 - m_v3A0);
    const float rbSqrd = B.m_fRadius * B.m_fRadius;
    // The capsule enters the slab between the caps' planes at t0 and leaves it at t1, through the cap at b0 when
    // it runs along v, through the cap at b1 when against it.
    const bool alongV = c > k_fCapSlope;
    if (!alongV && !(c < -k_fCapSlope))
        return true;
    const float t0 = (alongV ? Y - m_fRadius : Y + B.m_fLength + m_fRadius) / c;
    const float t1 = (alongV ? Y + B.m_fLength + m_fRadius : Y - m_fRadius) / c;
    if (t0 > m_high.m_fParameter || m_low.m_fParameter > t1)
        return false;
    const Vec3& entryCap = alongV ? B.m_v3P0 : B.m_v3P1;
    const Vec3& exitCap = alongV ? B.m_v3P1 : B.m_v3P0;
    const Vec3 entryOutward = alongV ? -v : v;
    if (t0 > m_low.m_fParameter && (AxisPoint(t0) - entryOutward * m_fRadius - entryCap).GetMagnitudeSqrd() < rbSqrd)
        m_low.Set(t0, AxisPoint(t0), entryOutward, 0.0f);
    if (t1 < m_high.m_fParameter && (AxisPoint(t1) + entryOutward * m_fRadius - exitCap).GetMagnitudeSqrd() < rbSqrd)
        m_high.Set(t1, AxisPoint(t1), -entryOutward, 0.0f);
    return true;
}

// A capsule reaching through a cap's plane with its axis still outside it meets the cap's flat face where its axis,
// seen along B's axis, crosses the disc: the capsule's spheres there stand on the face. Each end of that chord within
// the stretch takes the cap's outward normal and the depth of its sphere through the plane. Without this stage a
// capsule lying across the cap would end its stretch only at the rim roots beyond the disc, with depth 0 and normals
// (from the rim towards the axis) leaning out from the cylinder, which roll a resting capsule off a post.
void CapsuleStretch::NarrowByCapFace(const Vec3& capCentre, const Vec3& outward)
{
    const CylinderAxis& B = *m_pCylinder;
    const Vec3& v = B.m_v3Axis;
    const float c = Dot(m_v3Axis, v);
    if (!(1.0f - fabsf(c) > k_fParallelAxes))
        return;     // standing along B's axis: the caps stage and the end spheres find it
    // The axis seen along v: a0's offset from the cap centre and the direction, per unit of the parameter.
    const Vec3 flat = m_v3Axis - v * c;
    const float flatSqrd = flat.GetMagnitudeSqrd();
    const Vec3 offset = m_v3A0 - capCentre;
    const Vec3 flatOffset = offset - v * Dot(offset, v);
    const float nearest = -Dot(flatOffset, flat) / flatSqrd;
    const float missSqrd = (flatOffset + flat * nearest).GetMagnitudeSqrd();
    const float rbSqrd = B.m_fRadius * B.m_fRadius;
    if (!(missSqrd < rbSqrd))
        return;
    const float half = sqrtf((rbSqrd - missSqrd) / flatSqrd);
    const float ends[2] = { nearest - half, nearest + half };
    for (int i = 0; i < 2; ++i)
    {
        const float parameter = ends[i];
        const Vec3 onAxis = AxisPoint(parameter);
        const float height = Dot(outward, onAxis - capCentre);
        if (!(height >= 0.0f && height < m_fRadius))
            continue;
        if (i == 0 && m_low.m_fParameter < parameter && parameter <= m_high.m_fParameter)
            m_low.Set(parameter, onAxis, outward, m_fRadius - height);
        if (i == 1 && m_low.m_fParameter <= parameter && parameter < m_high.m_fParameter)
            m_high.Set(parameter, onAxis, outward, m_fRadius - height);
    }
}

// side -1 for the rim at b0, +1 for the rim at b1: the places of A's axis line at distance ra from the rim circle,
// outside the cylinder's radius and beyond the cap's plane, entering (low end) or leaving (high end) the rim's reach.
void CapsuleStretch::NarrowByRim(const Vec3& capCentre, float side)
{
    const CylinderAxis& B = *m_pCylinder;
    RimQuartic quartic;
    if (!quartic.Initialise(m_v3A0, m_v3A1, capCentre, B.m_v3Axis, B.m_fRadius, m_fRadius))
        return;
    float roots[4];
    const int count = quartic.Solve(roots);
    for (int i = 0; i < count; ++i)
    {
        const RimPoint point = quartic.GetPoint(roots[i]);
        if (!(side * point.m_fZ >= 0.0f && point.m_fRho > B.m_fRadius))
            continue;
        const Vec3 X = quartic.GetPosition(point);
        const Vec3 m = quartic.GetNormal(point);
        const float parameter = Dot(m_v3Axis, X - m_v3A0);
        const float facing = Dot(m_v3Axis, m);
        if (facing < 0.0f && m_low.m_fParameter < parameter && parameter <= m_high.m_fParameter)
            m_low.Set(parameter, X, m, 0.0f);
        if (facing > 0.0f && m_low.m_fParameter <= parameter && parameter < m_high.m_fParameter)
            m_high.Set(parameter, X, m, 0.0f);
    }
}

// The end sphere at Z, when it overlaps the cylinder, takes over the end with its own normal and depth.
void CapsuleStretch::TakeEndSphere(const Vec3& Z, StretchEnd& end, float parameter) const
{
    const CylinderAxis& B = *m_pCylinder;
    const Vec3& v = B.m_v3Axis;
    const float rb = B.m_fRadius;
    const float R = Reach();
    // y is Z's height above the plane ra below b0; the slab the sphere's centre may lie in is Ltot deep.
    const float y = Dot(v, Z - B.m_v3P0) + m_fRadius;
    const float Ltot = B.m_fLength + 2.0f * m_fRadius;
    if (!(y > 0.0f && y < Ltot))
        return;
    const Vec3 foot = B.m_v3P0 + v * (y - m_fRadius);
    const float offAxisSqrd = (Z - foot).GetMagnitudeSqrd();
    if (!(offAxisSqrd > k_fOnAxisSqrd && offAxisSqrd < R * R))
        return;
    const float o = sqrtf(offAxisSqrd);
    const Vec3 w = (Z - foot) * (1.0f / o);
    Vec3 normal = w;
    float depth;
    if (o > rb)
    {
        // Beyond the radius: the side, or the rim of the cap the centre lies beyond.
        const bool beyond0 = y < m_fRadius;
        const bool beyond1 = y > B.m_fLength + m_fRadius;
        if (beyond0 || beyond1)
        {
            const Vec3 rimPoint = (beyond0 ? B.m_v3P0 : B.m_v3P1) + w * rb;
            const Vec3 e = Z - rimPoint;
            const float distance = e.GetMagnitude();
            depth = m_fRadius - distance;
            if (!(depth > 0.0f))
                return;
            if (distance > k_fShortOffset)
                normal = e * (1.0f / distance);
        }
        else
            depth = R - o;
    }
    else
    {
        // Within the radius: out through the nearer way, the cap at b0, the cap at b1 or the side.
        const float sideDepth = R - o;
        const float depth1 = Ltot - y;
        if (sideDepth > y)
        {
            normal = -v;
            depth = y;
        }
        else if (sideDepth > depth1)
        {
            normal = v;
            depth = depth1;
        }
        else
            depth = sideDepth;
    }
    end.Set(parameter, Z, normal, depth);
    end.m_bEndSphere = true;
}

int CapsuleStretch::Report(CollisionCallData* callData) const
{
    int reported = 0;
    const StretchEnd* ends[2] = { &m_low, &m_high };
    for (const StretchEnd* pEnd : ends)
    {
        const float open = pEnd == &m_low ? 0.0f : m_fLength;
        if (!(pEnd->m_fParameter != open || pEnd->m_bEndSphere || pEnd->m_fDepth > 0.0f))
            continue;
        // On A's surface for depth 0.
        ReportCylinderContact(pEnd->m_v3Point + pEnd->m_v3Normal * (pEnd->m_fDepth - m_fRadius), pEnd->m_v3Normal, 0.0f,
                              pEnd->m_fDepth, callData);
        ++reported;
    }
    return reported;
}

// True when the static phase reported.
bool ReportStaticCapsule(CapsuleStretch& stretch, CollisionCallData* callData)
{
    stretch.m_low.Set(0.0f, stretch.m_v3A0, Vec3(), 0.0f);
    stretch.m_low.m_bEndSphere = false;
    stretch.m_high.Set(stretch.m_fLength, stretch.m_v3A1, Vec3(), 0.0f);
    stretch.m_high.m_bEndSphere = false;
    if (!stretch.NarrowBySide() || !stretch.NarrowByCaps())
        return false;
    stretch.NarrowByCapFace(stretch.m_pCylinder->m_v3P0, -stretch.m_pCylinder->m_v3Axis);
    stretch.NarrowByCapFace(stretch.m_pCylinder->m_v3P1, stretch.m_pCylinder->m_v3Axis);
    stretch.NarrowByRim(stretch.m_pCylinder->m_v3P0, -1.0f);
    stretch.NarrowByRim(stretch.m_pCylinder->m_v3P1, 1.0f);
    stretch.TakeEndSphere(stretch.m_v3A0, stretch.m_low, 0.0f);
    stretch.TakeEndSphere(stretch.m_v3A1, stretch.m_high, stretch.m_fLength);
    return stretch.Report(callData) > 0;
}

// The swept phase of a capsule with its axis at m_v3A0-m_v3A1 at the start and e0-e1 at the end.
void SweepCapsule(const CapsuleStretch& stretch, const Vec3& e0, const Vec3& e1, const MFrame& start,
                  const MFrame& end, CollisionCallData* callData)
{
    const CylinderAxis& B = *stretch.m_pCylinder;
    SweepSphereAgainstCylinder(stretch.m_v3A0, e0, stretch.m_fRadius, B, callData);
    SweepSphereAgainstCylinder(stretch.m_v3A1, e1, stretch.m_fRadius, B, callData);
    float time;
    Vec3 point, normal;
    if (Geometry::TestLineMovementAgainstCapsule(stretch.m_v3A0, stretch.m_v3A1, e0, e1, B.m_v3P0, B.m_v3P1,
                                                 stretch.Reach(), time, point, normal))
        ReportCylinderContact(point + normal * B.m_fRadius, normal, time, 0.0f, callData);
    // B's caps moving relative to A held at its start pose; their normals come back from A towards B, so -1.
    const Vec3& a0 = stretch.m_v3A0;
    const Vec3& a1 = stretch.m_v3A1;
    TestDiscRimMovementAgainstCylinder(B.m_v3P1, MoveIntoStartPose(B.m_v3P1, start, end), a0, a1, stretch.m_v3Axis,
                                       B.m_v3Axis, B.m_fRadius, stretch.m_fRadius, -1.0f, false, callData);
    TestDiscRimMovementAgainstCylinder(B.m_v3P0, MoveIntoStartPose(B.m_v3P0, start, end), a0, a1, stretch.m_v3Axis,
                                       -B.m_v3Axis, B.m_fRadius, stretch.m_fRadius, -1.0f, false, callData);
}
} // namespace

void TestCapsuleAgainstCylinder(const MFrame& start, const MFrame& end, CollisionCallData* callData)
{
    const CollisionObjectCapsule& capsule =
        *static_cast<const CollisionObjectCapsule*>(callData->m_pCollisionObjectA);
    CylinderAxis cylinder;
    if (!cylinder.Initialise(*static_cast<const CollisionObjectCylinder*>(callData->m_pCollisionObjectB)))
        return;
    CapsuleStretch stretch;
    stretch.m_pCylinder = &cylinder;
    stretch.m_fRadius = capsule.fRadius;
    stretch.m_v3A0 = capsule.v3PointA * start;
    stretch.m_v3A1 = capsule.v3PointB * start;
    const Vec3 axis = stretch.m_v3A1 - stretch.m_v3A0;
    const float lengthSqrd = axis.GetMagnitudeSqrd();
    if (!(lengthSqrd > 0.0f))
    {
        // Coincident end points: a sphere, which the stretch's u = axis/LA would make NaN.
        if (ReportStaticSphereAgainstCylinder(stretch.m_v3A0, stretch.m_fRadius, cylinder, callData) ||
            !callData->m_bMoving)
            return;
        SweepSphereAgainstCylinder(stretch.m_v3A0, capsule.v3PointA * end, stretch.m_fRadius, cylinder, callData);
        return;
    }
    stretch.m_fLength = sqrtf(lengthSqrd);
    stretch.m_v3Axis = axis * (1.0f / stretch.m_fLength);
    if (ReportStaticCapsule(stretch, callData) || !callData->m_bMoving)
        return;
    SweepCapsule(stretch, capsule.v3PointA * end, capsule.v3PointB * end, start, end, callData);
}
} // namespace KQ
