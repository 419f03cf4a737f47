// CylinderFaceSwept.cpp
//
// The cylinder's face routine over the step: the caps' centres and lowest rim points reaching the face's plane,
// the face's corners and edges moving against each cap (the face moves relative to the cylinder held at its start
// pose), the axis against the edges and the corners against the axis.
#include "collision/CylinderFace.h"
#include "kq/maths/Geometry.h"
#include "collision/CylinderShared.h"
#include <math.h>

namespace KQ
{
namespace
{
// 9.999999e-9 (0x322BCC76): a cross product shorter than this gives the lowest rim point no direction.
constexpr float k_fNoDirection = 9.999999e-9f;
// A swept edge's chord across a cap's plane must be longer than 0.01 (squared 0.0001).
constexpr float k_fShortestChordSqrd = 0.0001f;
// Edges whose start and end directions have a cross product shorter than this keep the chord's time.
constexpr float k_fEdgeTurn = 0.0001f;
// 9.9999989e-13 (0x2B8CBCCB): a swept edge contact's normal no longer than this becomes the face's.
constexpr float k_fShortestNormal = 9.9999989e-13f;

// The point moving from p0 to p1 crossing the face's plane from the front, inside the face: a face contact.
void CrossFace(const FlatFace& face, const Vec3& p0, const Vec3& p1, CollisionCallData* callData)
{
    const float e0 = GetFaceHeight(face, p0);
    const float e1 = GetFaceHeight(face, p1);
    if (!(e1 < 0.0f && e0 > 0.0f))
        return;
    const float time = e0 / (e0 - e1);
    const Vec3 crossing = p0 + (p1 - p0) * time;
    if (face.IsInside(crossing))
        face.ReportContact(crossing, face.GetNormal(), time, 0.0f, callData);
}

// The point of the cap at centre lowest along N; other is the other cap's centre.
Vec3 LowestRimPoint(const FlatFace& face, const Vec3& centre, const Vec3& other, float radius)
{
    const Vec3 axis = other - centre;
    const Vec3 down = Cross(Cross(face.GetNormal(), axis), axis);
    const float length = down.GetMagnitude();
    return length <= k_fNoDirection ? centre : centre + down * (radius / length);
}

// A corner's swept contact: queued, unless the cylinder rests on the face and the normal lies in the face's region at
// the corner (where the polygon filter would turn it into a contact with the face's normal): that corner is covered.
void QueueSweptCorner(const FlatFace& face, int k, const Vec3& position, const Vec3& normal, float time, bool resting,
                      CollisionCallData* callData)
{
    if (resting && Dot(normal, face.GetCorner(k).v3EdgeNormal) >= 0.0f &&
        Dot(normal, face.GetCorner(face.GetPrevious(k)).v3EdgeNormal) >= 0.0f)
        face.CoverVertex(k);
    else
        face.QueueVertexContact(k, true, position, normal, time, 0.0f, callData);
}

// A point where the quadrilateral swept by an edge crosses a cap's plane, with the fraction of the step there.
struct SweptPoint
{
    Vec3 m_v3Position;
    float m_fTime;
};

// The crossing on the side from x to y, whose heights over the plane are hx and hy of opposite signs.
Vec3 CrossSide(const Vec3& x, const Vec3& y, float hx, float hy)
{
    return x + (y - x) * (hx / (hx - hy));
}

// The moving edge from v0-v1 (start) to w0-w1 (end), at heights s0, s1 and e0, e1 over a cap's plane: the two points
// on the boundary of the swept quadrilateral between which it crosses the plane. False when it does not.
bool FindSweptChord(const Vec3& v0, const Vec3& v1, const Vec3& w0, const Vec3& w1, float s0, float s1, float e0,
                    float e1, SweptPoint& a, SweptPoint& b)
{
    if ((s0 < 0.0f && s1 < 0.0f) || (e0 >= 0.0f && e1 >= 0.0f))
        return false;
    const auto startEdge = [&]() { return SweptPoint{ CrossSide(v0, v1, s0, s1), 0.0f }; };
    const auto endEdge = [&]() { return SweptPoint{ CrossSide(w0, w1, e0, e1), 1.0f }; };
    const auto side0 = [&]() { return SweptPoint{ CrossSide(v0, w0, s0, e0), s0 / (s0 - e0) }; };
    const auto side1 = [&]() { return SweptPoint{ CrossSide(v1, w1, s1, e1), s1 / (s1 - e1) }; };
    if (e0 < 0.0f && e1 < 0.0f)
    {
        // The edge ends wholly past the plane: it entered through its start, or its corners' sides.
        if (s0 >= 0.0f && s1 >= 0.0f)
        {
            a = side0();
            b = side1();
        }
        else
        {
            a = startEdge();
            b = s0 >= 0.0f ? side0() : side1();
        }
    }
    else if (e0 < 0.0f)
    {
        a = s0 >= 0.0f ? side0() : startEdge();
        b = endEdge();
    }
    else
    {
        a = s1 >= 0.0f ? side1() : startEdge();
        b = endEdge();
    }
    return true;
}

// Where the swept chord from a to b enters and leaves the cap's disc (centre, radius): each such point inside the
// chord is where edge k first reaches the cap; a polygon queues an edge contact for a normal leaning out across the
// edge, else covers the edge in the cap's list and reports a face contact (none when resting on the face).
void TestSweptChordAgainstCap(const FlatFace& face, int k, const Vec3* movedCorners, const SweptPoint& a,
                              const SweptPoint& b, const Vec3& centre, const Vec3& outward, float radius, int list,
                              bool resting, CollisionCallData* callData)
{
    const Vec3 chord = b.m_v3Position - a.m_v3Position;
    const float lengthSqrd = chord.GetMagnitudeSqrd();
    if (!(lengthSqrd > k_fShortestChordSqrd))
        return;
    const float length = sqrtf(lengthSqrd);
    const float along = Dot(centre - a.m_v3Position, chord) / length;
    const Vec3 foot = a.m_v3Position + chord * (along / length);
    const float gapSqrd = (foot - centre).GetMagnitudeSqrd();
    if (!(gapSqrd < radius * radius))
        return;
    const float half = sqrtf(radius * radius - gapSqrd);
    const int next = face.GetNext(k);
    const Vec3& v0 = face.GetPosition(k);
    const Vec3& v1 = face.GetPosition(next);
    const Vec3 e = v1 - v0;
    const Vec3 turn = Cross(e, movedCorners[next] - movedCorners[k]);
    const float turnLength = turn.GetMagnitude();
    const float s[2] = { along - half, along + half };
    for (float distance : s)
    {
        if (!(distance > 0.0f && distance < length))
            continue;
        const float share = distance / length;
        const Vec3 point = a.m_v3Position + chord * share;
        float time = a.m_fTime + share * (b.m_fTime - a.m_fTime);
        // For an edge that turns, the moving edge's own crossing of a short fixed edge through the point is
        // sharper.
        if (turnLength > k_fEdgeTurn)
        {
            const Vec3 offset = turn * (e.GetMagnitude() / turnLength);
            float edgeTime;
            Vec3 edgePoint, edgeNormal;
            if (Geometry::TestEdgeMovementAgainstEdge(v0, v1, movedCorners[k], movedCorners[next], point + offset,
                                                      point - offset, edgeTime, edgePoint, edgeNormal))
                time = edgeTime;
        }
        Vec3 normal = Cross(Cross(GetNormalised(centre - point), outward), e);
        if (Dot(normal, face.GetNormal()) < 0.0f)
            normal = -normal;
        const float normalLength = normal.GetMagnitude();
        normal = normalLength > k_fShortestNormal ? normal * (1.0f / normalLength) : face.GetNormal();
        if (Dot(normal, face.GetCorner(k).v3EdgeNormal) <= 0.0f)
            face.QueueEdgeContact(k, list, point, normal, time, 0.0f, callData);
        else
        {
            face.CoverEdge(k, list);
            if (!resting)
                face.ReportContact(point, face.GetNormal(), time, 0.0f, callData);
        }
    }
}

// The face's corners and edges, moving relative to the cylinder, against the cap at centre whose outward unit
// normal is outward: corner k crossing the cap's plane inside the disc gives a corner contact, edge k a contact
// where its swept quadrilateral's crossing enters or leaves the disc.
void SweepCornersAndEdgesAgainstCap(const FlatFace& face, const Vec3* movedCorners, const Vec3& centre,
                                    const Vec3& outward, float radius, int list, bool resting,
                                    CollisionCallData* callData)
{
    for (int k = 0; k < face.GetNumCorners(); ++k)
    {
        const int next = face.GetNext(k);
        const Vec3& v0 = face.GetPosition(k);
        const Vec3& v1 = face.GetPosition(next);
        const float s0 = Dot(v0 - centre, outward);
        const float s1 = Dot(v1 - centre, outward);
        const float e0 = Dot(movedCorners[k] - centre, outward);
        const float e1 = Dot(movedCorners[next] - centre, outward);
        if (s0 > 0.0f && e0 < 0.0f)
        {
            const float time = s0 / (s0 - e0);
            if ((v0 + (movedCorners[k] - v0) * time - centre).GetMagnitudeSqrd() < radius * radius)
                QueueSweptCorner(face, k, v0, -outward, time, resting, callData);
        }
        SweptPoint a, b;
        if (FindSweptChord(v0, v1, movedCorners[k], movedCorners[next], s0, s1, e0, e1, a, b))
            TestSweptChordAgainstCap(face, k, movedCorners, a, b, centre, outward, radius, list, resting, callData);
    }
}
} // namespace

void SweepCylinderAgainstFace(const FlatFace& face, const CylinderMotion& cylinder, Vec3* movedCorners, bool resting,
                              CollisionCallData* callData)
{
    const Vec3& a0 = cylinder.m_v3Start0;
    const Vec3& a1 = cylinder.m_v3Start1;
    const Vec3& b0 = cylinder.m_v3End0;
    const Vec3& b1 = cylinder.m_v3End1;
    const float r = cylinder.m_fRadius;
    // The caps' centres, then their lowest rim points, reaching the plane.
    CrossFace(face, a0, b0, callData);
    CrossFace(face, LowestRimPoint(face, a0, a1, r), LowestRimPoint(face, b0, b1, r), callData);
    CrossFace(face, a1, b1, callData);
    CrossFace(face, LowestRimPoint(face, a1, a0, r), LowestRimPoint(face, b1, b0, r), callData);
    // Where each corner would lie relative to the cylinder at the end of the step, through its start pose.
    const int numCorners = face.GetNumCorners();
    for (int k = 0; k < numCorners; ++k)
        movedCorners[k] = MoveIntoStartPose(face.GetPosition(k), *cylinder.m_pStart, *cylinder.m_pEnd);
    SweepCornersAndEdgesAgainstCap(face, movedCorners, a0, -cylinder.m_v3Axis, r, k_nCylinderCap0List, resting,
                                   callData);
    SweepCornersAndEdgesAgainstCap(face, movedCorners, a1, cylinder.m_v3Axis, r, k_nCylinderCap1List, resting,
                                   callData);
    for (int k = 0; k < numCorners; ++k)
    {
        float time;
        Vec3 position, normal;
        if (Geometry::TestLineMovementAgainstCapsule(a0, a1, b0, b1, face.GetPosition(k),
                                                     face.GetPosition(face.GetNext(k)), r, time, position, normal))
            HandOffAxisEdgeContact(face, k, k_nCylinderAxisList, position, normal, time, 0.0f, callData, !resting);
    }
    for (int k = 0; k < numCorners; ++k)
    {
        float time;
        Vec3 onAxis, direction;
        if (Geometry::TestSphereMovementAgainstLine(face.GetPosition(k), movedCorners[k], a0, a1, r, time, onAxis,
                                                    direction))
            QueueSweptCorner(face, k, onAxis + direction * r, -direction, time, resting, callData);
    }
}
} // namespace KQ
