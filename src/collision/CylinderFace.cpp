// CylinderFace.cpp
//
// The cylinder's face routine at the start pose; the swept stage is in CylinderFaceSwept.cpp.
#include "collision/CylinderFace.h"
#include "kq/maths/Geometry.h"
#include <math.h>

namespace KQ
{
namespace
{
// |N × u| below this: the cap lies nearly parallel to the face and gives no chord.
constexpr float k_fCapParallel = 0.01f;
// |u·N| above 0.707 (bits 0x3F34FDF4, not 1/√2): the axis stands steeply on the face.
constexpr float k_fSteepAxis = 0.707f;
// |u·N| above this: the axis stands on the face, and the ring's directions come from a coordinate axis.
constexpr float k_fUprightAxis = 0.999f;
// 1.0000001e-6 (0x358637BE, the float just above 1e-6): a corner or edge this near the axis (squared) gives nothing,
// or has no direction.
constexpr float k_fNearAxisSqrd = 1.0000001e-6f;
// An edge counts only well inside the radius, its squared distance below this share of the radius squared.
constexpr float k_fEdgeReach = 0.99f;
// The ring's triangle: back 0.5000007 (0x3F00000C) of the half-length along t, across 0.86602503 (0x3F5DB3D1, six
// units of the last place below √3/2) of the radius.
constexpr float k_fRingBack = 0.5000007f;
constexpr float k_fRingAcross = 0.86602503f;

// Clips the segment from p to q to the face's edges in order: an end outside an edge moves to where the segment
// crosses it, and that edge becomes the end's cutting edge (a later cut replaces an earlier; -1 for none). False
// when both ends lie outside one edge.
bool ClipToFace(const FlatFace& face, Vec3& p, Vec3& q, int& cutP, int& cutQ)
{
    cutP = -1;
    cutQ = -1;
    for (int k = 0; k < face.GetNumCorners(); ++k)
    {
        const FlatFace::Corner& corner = face.GetCorner(k);
        const float outsideP = Dot(corner.v3Position - p, corner.v3EdgeNormal);
        const float outsideQ = Dot(corner.v3Position - q, corner.v3EdgeNormal);
        if (outsideP > 0.0f && outsideQ > 0.0f)
            return false;
        if (outsideP > 0.0f)
        {
            p = p + (q - p) * (outsideP / (outsideP - outsideQ));
            cutP = k;
        }
        else if (outsideQ > 0.0f)
        {
            q = q + (p - q) * (outsideQ / (outsideQ - outsideP));
            cutQ = k;
        }
    }
    return true;
}

// A contact of the static stage with the face's normal, which marks the cylinder as resting on the face.
void ReportFaceContact(const FlatFace& face, const Vec3& position, float depth, CylinderFaceFlags& flags,
                       CollisionCallData* callData)
{
    face.ReportContact(position, face.GetNormal(), 0.0f, depth, callData);
    flags.m_bFaceContact = true;
}

bool IsInsideEdge(const FlatFace& face, int k, const Vec3& point)
{
    const FlatFace::Corner& corner = face.GetCorner(k);
    return Dot(point - corner.v3Position, corner.v3EdgeNormal) >= 0.0f;
}

// The cap at centre meets the face's plane in a chord; clipped to the face, it gives a face contact at the cap's
// rim point lowest along N, its cutting edges covered in the cap's list.
void TestCapChord(const FlatFace& face, const CylinderMotion& cylinder, const Vec3& centre, int list,
                  CylinderFaceFlags& flags, CollisionCallData* callData)
{
    const Vec3& N = face.GetNormal();
    const Vec3& u = cylinder.m_v3Axis;
    const float r = cylinder.m_fRadius;
    const Vec3 w = Cross(N, u);
    const float across = w.GetMagnitude();
    if (across < k_fCapParallel)
        return;
    const float reach = r * across;             // how far the cap's rim reaches along N
    const float height = GetFaceHeight(face, centre);
    if (height > reach || height < -reach)
        return;
    // k, in the cap's plane, is the direction along which the distance from the face's plane falls fastest; the
    // chord runs along ŵ through m.
    const Vec3 wUnit = w * (1.0f / across);
    Vec3 k = Cross(wUnit, u);
    if (Dot(N, k) > 0.0f)
        k = -k;
    const Vec3 middle = centre + k * (height / across);
    const float ratio = height / reach;
    const float halfLength = r * sqrtf(1.0f - ratio * ratio);
    Vec3 plus = middle + wUnit * halfLength;
    Vec3 minus = middle - wUnit * halfLength;
    int cutPlus, cutMinus;
    if (!ClipToFace(face, plus, minus, cutPlus, cutMinus))
        return;
    if ((cutPlus >= 0 && !IsInsideEdge(face, cutPlus, centre)) ||
        (cutMinus >= 0 && !IsInsideEdge(face, cutMinus, centre)))
        return;
    if (cutPlus >= 0)
        face.CoverEdge(cutPlus, list);
    if (cutMinus >= 0)
        face.CoverEdge(cutMinus, list);
    ReportFaceContact(face, centre + k * r, reach - height, flags, callData);
    flags.m_bFound = true;
}

// Where the axis's line crosses the face's plane, for ends at heights h0 and h1; false when the heights are equal,
// which includes -0 against +0.
bool CrossAxis(const CylinderMotion& cylinder, float h0, float h1, Vec3& crossing)
{
    if (h0 == h1)
        return false;
    crossing = cylinder.m_v3Start0 + (cylinder.m_v3Start1 - cylinder.m_v3Start0) * (h0 / (h0 - h1));
    return true;
}

// The axis through the face, inside it: a face contact a radius deep where it stands at a slant; a steep axis
// leaves its contacts to the ring.
void TestAxisThroughFace(const FlatFace& face, const CylinderMotion& cylinder, CylinderFaceFlags& flags,
                         CollisionCallData* callData)
{
    const float h0 = GetFaceHeight(face, cylinder.m_v3Start0);
    const float h1 = GetFaceHeight(face, cylinder.m_v3Start1);
    Vec3 crossing;
    if (flags.m_bFound || signbit(h0) == signbit(h1) || !CrossAxis(cylinder, h0, h1, crossing) ||
        !face.IsInside(crossing))
        return;
    flags.m_bPierced = true;
    if (fabsf(Dot(cylinder.m_v3Axis, face.GetNormal())) > k_fSteepAxis)
        flags.m_bRing = true;
    else
        ReportFaceContact(face, crossing, cylinder.m_fRadius, flags, callData);
}

// The face's corners inside the cylinder, between the caps' planes: covered when the axis pierces the face;
// otherwise out towards the axis, or through the nearer cap when that is shorter. A normal pointing into the face
// across one of the corner's edges makes it a face contact at the corner's foot on the axis (or nothing when a cap
// gave the normal); any other is a corner contact.
void TestCornersInside(const FlatFace& face, const CylinderMotion& cylinder, CylinderFaceFlags& flags,
                       CollisionCallData* callData)
{
    const Vec3& a0 = cylinder.m_v3Start0;
    const Vec3& a1 = cylinder.m_v3Start1;
    const Vec3& u = cylinder.m_v3Axis;
    const float r = cylinder.m_fRadius;
    for (int k = 0; k < face.GetNumCorners(); ++k)
    {
        const Vec3& corner = face.GetPosition(k);
        const float above0 = Dot(corner - a0, u);
        const float below1 = Dot(a1 - corner, u);
        Vec3 foot;
        if (!(above0 >= 0.0f && below1 >= 0.0f) || !Geometry::FindClosestPointOnLineUnClamped(corner, a0, a1, foot))
            continue;
        const Vec3 d = foot - corner;
        const float distanceSqrd = d.GetMagnitudeSqrd();
        if (!(distanceSqrd > k_fNearAxisSqrd && distanceSqrd < r * r))
            continue;
        if (flags.m_bPierced)
        {
            face.CoverVertex(k);
            continue;
        }
        const float distance = sqrtf(distanceSqrd);
        Vec3 normal = d * (1.0f / distance);
        float depth = r - distance;
        bool capNormal = false;
        const float capDepth = below1 <= above0 ? below1 : above0;
        if (depth > capDepth)
        {
            normal = below1 <= above0 ? -u : u;
            depth = capDepth;
            capNormal = true;
        }
        if (Dot(normal, face.GetCorner(face.GetPrevious(k)).v3EdgeNormal) > 0.0f ||
            Dot(normal, face.GetCorner(k).v3EdgeNormal) > 0.0f)
        {
            face.CoverVertex(k);
            if (!capNormal)
                ReportFaceContact(face, foot, depth, flags, callData);
        }
        else
            face.QueueVertexContact(k, true, corner, normal, 0.0f, depth, callData);
    }
}

// The face's edges passing well inside the cylinder: covered when the axis pierces the face; otherwise out towards
// the axis, or through the nearer cap when that is shorter. A normal leaning out across the edge makes an edge
// contact; any other covers the edge and gives a face contact, or, when a cap gave the normal, asks for the ring.
void TestEdgesInside(const FlatFace& face, const CylinderMotion& cylinder, CylinderFaceFlags& flags,
                     CollisionCallData* callData)
{
    const Vec3& a0 = cylinder.m_v3Start0;
    const Vec3& a1 = cylinder.m_v3Start1;
    const Vec3& u = cylinder.m_v3Axis;
    const float r = cylinder.m_fRadius;
    for (int k = 0; k < face.GetNumCorners(); ++k)
    {
        Vec3 onAxis, onEdge;
        if (!Geometry::FindClosestPointOnLineToLineUnClamped(a0, a1, face.GetPosition(k),
                                                             face.GetPosition(face.GetNext(k)), onAxis, onEdge))
            continue;
        const Vec3 d = onAxis - onEdge;
        const float distanceSqrd = d.GetMagnitudeSqrd();
        if (!(distanceSqrd < r * r))
            continue;
        if (flags.m_bPierced)
        {
            face.CoverEdge(k, k_nCylinderAxisList);
            continue;
        }
        if (!(distanceSqrd < k_fEdgeReach * r * r))
            continue;
        const float distance = sqrtf(distanceSqrd);
        Vec3 normal = distanceSqrd <= k_fNearAxisSqrd ? face.GetNormal() : d * (1.0f / distance);
        float depth = r - distance;
        const float above0 = Dot(onEdge - a0, u);
        const float below1 = Dot(a1 - onEdge, u);
        bool capNormal = true;
        if (depth > above0)
        {
            normal = above0 <= below1 ? u : -u;
            depth = above0 <= below1 ? above0 : below1;
        }
        else if (depth > below1)
        {
            normal = -u;
            depth = below1;
        }
        else
            capNormal = false;
        if (Dot(normal, face.GetCorner(k).v3EdgeNormal) <= 0.0f)
        {
            face.QueueEdgeContact(k, k_nCylinderAxisList, onEdge, normal, 0.0f, depth, callData);
            continue;
        }
        face.CoverEdge(k, k_nCylinderAxisList);
        if (capNormal)
            flags.m_bRing = true;
        else
            ReportFaceContact(face, onEdge, depth, flags, callData);
    }
}

// Two unit directions in the face's plane: t, along the axis's lean (the cross-section's long half), and ŵ across.
void GetRingDirections(const Vec3& N, const Vec3& u, float steepness, Vec3& t, Vec3& across)
{
    if (steepness <= k_fUprightAxis)
    {
        across = GetNormalised(Cross(N, u));
        t = GetNormalised(Cross(N, across));
        if (Dot(u, N) > 0.0f)
            t = -t;
        return;
    }
    // Upright: any direction in the plane serves; a coordinate axis away from N keeps it repeatable.
    const Vec3* pAxis;
    if (fabsf(N.x) <= fabsf(N.y))
        pAxis = fabsf(N.z) < fabsf(N.x) ? &k_v3UnitZ : &k_v3UnitX;
    else
        pAxis = fabsf(N.z) < fabsf(N.y) ? &k_v3UnitZ : &k_v3UnitY;
    across = GetNormalised(Cross(N, *pAxis));
    t = Cross(N, across);
}

// The ring: a triangle inscribed in the cylinder's cross-section with the face's plane, its sides clipped to the
// face, each remaining corner a face contact as deep as the lower cap's rim lies under it. The depth is measured
// along the axis from the lower cap's plane and projected on N; a point not under the plane gives nothing.
void TestRing(const FlatFace& face, const CylinderMotion& cylinder, CylinderFaceFlags& flags,
              CollisionCallData* callData)
{
    const Vec3& N = face.GetNormal();
    const Vec3& u = cylinder.m_v3Axis;
    const float r = cylinder.m_fRadius;
    const float steepness = fabsf(Dot(u, N));
    const float h0 = GetFaceHeight(face, cylinder.m_v3Start0);
    const float h1 = GetFaceHeight(face, cylinder.m_v3Start1);
    Vec3 centre;
    if (!(steepness > k_fSteepAxis) || !CrossAxis(cylinder, h0, h1, centre))
        return;
    Vec3 t, across;
    GetRingDirections(N, u, steepness, t, across);
    const float halfLength = r / steepness;
    const Vec3 back = centre - t * (halfLength * k_fRingBack);
    Vec3 ends[6] = { centre + t * halfLength, back + across * (k_fRingAcross * r), Vec3(), Vec3(), Vec3(), Vec3() };
    ends[2] = ends[1];
    ends[3] = back - across * (k_fRingAcross * r);
    ends[4] = ends[3];
    ends[5] = ends[0];
    bool kept[3];
    for (int side = 0; side < 3; ++side)
    {
        int cutStart, cutEnd;
        kept[side] = ClipToFace(face, ends[2 * side], ends[2 * side + 1], cutStart, cutEnd);
    }
    const bool lowerIs0 = h0 < h1;
    const Vec3& lowerCap = lowerIs0 ? cylinder.m_v3Start0 : cylinder.m_v3Start1;
    const Vec3 up = lowerIs0 ? u : -u;
    const float upAlongN = Dot(up, N);
    for (int i = 0; i < 6; ++i)
    {
        // A triangle corner that no edge cut is the end of one side and the start of the next: reported once.
        const int next = (i + 1) % 6;
        if (!kept[i / 2] || (kept[next / 2] && ends[i].x == ends[next].x && ends[i].y == ends[next].y &&
                             ends[i].z == ends[next].z))
            continue;
        const float depth = Dot(ends[i] - lowerCap, up) * upAlongN;
        if (depth > 0.0f)
            ReportFaceContact(face, ends[i], depth, flags, callData);
    }
}
} // namespace

bool CylinderMotion::Initialise(const CollisionObjectCylinder& cylinder, const MFrame& start, const MFrame& end,
                                bool moving)
{
    m_v3Start0 = cylinder.v3PointA * start;
    m_v3Start1 = cylinder.v3PointB * start;
    m_v3End0 = cylinder.v3PointA * end;
    m_v3End1 = cylinder.v3PointB * end;
    m_fRadius = cylinder.fRadius;
    m_pStart = &start;
    m_pEnd = &end;
    m_bMoving = moving;
    const Vec3 axis = m_v3Start1 - m_v3Start0;
    const float lengthSqrd = axis.GetMagnitudeSqrd();
    if (!(lengthSqrd > 0.0f))
        return false;
    m_v3Axis = axis * (1.0f / sqrtf(lengthSqrd));
    return true;
}

bool TestCylinderFaceAtStart(const FlatFace& face, const CylinderMotion& cylinder, CollisionCallData* callData)
{
    CylinderFaceFlags flags;
    TestCapChord(face, cylinder, cylinder.m_v3Start0, k_nCylinderCap0List, flags, callData);
    TestCapChord(face, cylinder, cylinder.m_v3Start1, k_nCylinderCap1List, flags, callData);
    TestAxisThroughFace(face, cylinder, flags, callData);
    TestCornersInside(face, cylinder, flags, callData);
    TestEdgesInside(face, cylinder, flags, callData);
    if (flags.m_bRing)
        TestRing(face, cylinder, flags, callData);
    return flags.m_bFaceContact;
}

void TestCylinderAgainstFace(const FlatFace& face, const CylinderMotion& cylinder, Vec3* movedCorners,
                             CollisionCallData* callData)
{
    const bool resting = TestCylinderFaceAtStart(face, cylinder, callData);
    if (cylinder.m_bMoving)
        SweepCylinderAgainstFace(face, cylinder, movedCorners, resting, callData);
}
} // namespace KQ
