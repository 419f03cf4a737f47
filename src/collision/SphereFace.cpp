// SphereFace.cpp
#include "collision/SphereFace.h"
#include "kq/maths/Geometry.h"
#include <math.h>

namespace KQ
{
namespace
{
// An edge whose line the sphere touches the plane inside of is tested with this much more radius, so that a touch
// just past the edge's line is still taken as covered by the face rather than reported on the edge.
constexpr float k_fSweptCoverMargin = 0.001f;

unsigned int Bit(int k)
{
    return 1u << k;
}

// Whether the point projects onto the segment from corner to next (its ends included).
bool ProjectsOntoEdge(const Vec3& point, const Vec3& corner, const Vec3& next)
{
    return Dot(next - point, corner - next) <= 0.0f && Dot(corner - next, corner - point) >= 0.0f;
}

// A capsule's end sphere takes only the corners beyond its end, across the plane through it normal to the axis.
bool IsBeyondTheEnd(const SphereFaceRun& run, const Vec3& corner)
{
    return run.m_pOtherEnd == nullptr || Dot(run.m_v3Start - *run.m_pOtherEnd, run.m_v3Start - corner) <= 0.0f;
}

// A swept touch counts for a capsule's end sphere only on its outer half: normal runs from the corner towards the
// end, so it points back along the axis there. The capsule's axis takes the inner half.
bool IsOnTheOuterHalf(const SphereFaceRun& run, const Vec3& normal)
{
    return run.m_pOtherEnd == nullptr || Dot(run.m_v3Start - *run.m_pOtherEnd, normal) <= 0.0f;
}

// Whether one of the two edges meeting at corner j was handled.
bool IsNextToAHandledEdge(const SphereFaceMasks& masks, const FlatFace& face, int j)
{
    return (masks.m_nEdges & (Bit(j) | Bit(face.GetPrevious(j)))) != 0;
}

// The edges at the start pose, d the centre's height over the plane. False as soon as the circle in which the
// sphere cuts the plane lies wholly outside an edge's line: the stage ends there for this face. Sets inside when
// the centre lies within every edge's line.
bool TestEdgesAtStart(const FlatFace& face, const SphereFaceRun& run, float d, SphereFaceMasks& masks,
                      bool& inside, CollisionCallData* callData)
{
    const Vec3& c0 = run.m_v3Start;
    const Vec3& normal = face.GetNormal();
    const float radius = run.m_fRadius;
    const float circleRadiusSqrd = radius * radius - d * d;
    inside = true;
    for (int k = 0; k < face.GetNumCorners(); ++k)
    {
        const FlatFace::Corner& corner = face.GetCorner(k);
        const Vec3& next = face.GetPosition(face.GetNext(k));
        // How far the centre lies outside the edge's line (negative inside).
        const float outside = Dot(corner.v3Position - c0, corner.v3EdgeNormal);
        if (outside * fabsf(outside) > circleRadiusSqrd)
            return false;
        const bool projects = ProjectsOntoEdge(c0, corner.v3Position, next);
        if (outside < 0.0f)
        {
            if (projects && run.m_eInsideEdges != SphereFaceRun::INSIDE_EDGES_IGNORE)
            {
                if (run.m_eInsideEdges == SphereFaceRun::INSIDE_EDGES_COVER_AND_MARK)
                    face.CoverEdge(k, run.m_nEdgeList);
                masks.m_nEdges |= Bit(k);
            }
            continue;
        }
        inside = false;
        if (!projects)
            continue;
        const Vec3 nearest = c0 - normal * d + corner.v3EdgeNormal * outside;
        float distance;
        const Vec3 direction = face.GetDirectionOrNormal(c0 - nearest, distance);
        face.QueueEdgeContact(k, run.m_nEdgeList, nearest, direction, 0.0f, radius - distance, callData);
        masks.m_nEdges |= Bit(k);
    }
    return true;
}

// The corners within the sphere at the start pose: covered next to the face or a handled edge, else queued.
void TestCornersAtStart(const FlatFace& face, const SphereFaceRun& run, bool inside, SphereFaceMasks& masks,
                        CollisionCallData* callData)
{
    const Vec3& c0 = run.m_v3Start;
    const float radius = run.m_fRadius;
    for (int j = 0; j < face.GetNumCorners(); ++j)
    {
        const Vec3& corner = face.GetPosition(j);
        if (!(DistanceSqrd(c0, corner) <= radius * radius) || !IsBeyondTheEnd(run, corner))
            continue;                                   // a corner that takes no part gets no bit
        if (inside || IsNextToAHandledEdge(masks, face, j))
        {
            face.CoverVertex(j);
        }
        else
        {
            float distance;
            const Vec3 direction = face.GetDirectionOrNormal(c0 - corner, distance);
            face.QueueVertexContact(j, false, corner, direction, 0.0f, radius - distance, callData);
        }
        masks.m_nVertices |= Bit(j);
    }
}

void RunStaticStage(const FlatFace& face, const SphereFaceRun& run, float d, SphereFaceMasks& masks,
                    CollisionCallData* callData)
{
    bool inside = false;
    if (!TestEdgesAtStart(face, run, d, masks, inside, callData))
        return;
    TestCornersAtStart(face, run, inside, masks, callData);
    if (!inside)
        return;
    face.ReportContact(run.m_v3Start - face.GetNormal() * d, face.GetNormal(), 0.0f, run.m_fRadius - d, callData);
    masks.m_bFaceContact = true;
}

// The edges over the step, touch the centre when the sphere first reaches the plane. False when some edge rules
// out a touch of the face itself.
bool SweepEdges(const FlatFace& face, const SphereFaceRun& run, const Vec3& touch, SphereFaceMasks& masks,
                CollisionCallData* callData)
{
    const Vec3& c0 = run.m_v3Start;
    const float radius = run.m_fRadius;
    bool faceTouch = true;
    for (int k = 0; k < face.GetNumCorners(); ++k)
    {
        const FlatFace::Corner& corner = face.GetCorner(k);
        // How far the touch lies outside the edge's line (negative inside).
        const float outside = Dot(corner.v3Position - touch, corner.v3EdgeNormal);
        if ((masks.m_nEdges & Bit(k)) != 0)
        {
            faceTouch = faceTouch && !(outside > 0.0f);
            continue;
        }
        float time;
        Vec3 point, direction;
        const float edgeRadius = outside < 0.0f ? radius + k_fSweptCoverMargin : radius;
        if (!Geometry::TestSphereMovementAgainstLine(c0, run.m_v3End, corner.v3Position,
                                                     face.GetPosition(face.GetNext(k)), edgeRadius, time, point,
                                                     direction))
        {
            faceTouch = faceTouch && !(outside > 0.0f);
            continue;
        }
        masks.m_nEdges |= Bit(k);
        if (outside < 0.0f)
        {
            face.CoverEdge(k, run.m_nEdgeList);
            continue;
        }
        // Placed from the start centre, not from the centre at the time of touching.
        face.QueueEdgeContact(k, run.m_nEdgeList, c0 - direction * radius, direction, time, 0.0f, callData);
        faceTouch = false;
    }
    return faceTouch;
}

// The corners the static stage did not handle, over the step.
void SweepCorners(const FlatFace& face, const SphereFaceRun& run, SphereFaceMasks& masks,
                  CollisionCallData* callData)
{
    const Vec3& c0 = run.m_v3Start;
    for (int j = 0; j < face.GetNumCorners(); ++j)
    {
        if ((masks.m_nVertices & Bit(j)) != 0)
            continue;
        float time;
        Vec3 point, direction;
        if (!Geometry::TestPointMovementAgainstSphere(c0, run.m_v3End, face.GetPosition(j), run.m_fRadius, time,
                                                      point, direction) ||
            !IsOnTheOuterHalf(run, direction))
            continue;
        if (masks.m_bFaceContact || IsNextToAHandledEdge(masks, face, j))
            face.CoverVertex(j);
        else
            face.QueueVertexContact(j, false, c0 - direction * run.m_fRadius, direction, time, 0.0f, callData);
    }
}

void RunSweptStage(const FlatFace& face, const SphereFaceRun& run, SphereFaceMasks& masks,
                   CollisionCallData* callData)
{
    const Vec3& normal = face.GetNormal();
    const Vec3& c0 = run.m_v3Start;
    // The heights over the plane of the sphere's lowest point at the start and at the end.
    const float e0 = Dot(c0 - face.GetFirstCorner(), normal) - run.m_fRadius;
    const float e1 = Dot(run.m_v3End - face.GetFirstCorner(), normal) - run.m_fRadius;
    const bool crosses = e0 > 0.0f && e1 < 0.0f;
    if (run.m_bSweptOnlyWhenCrossing ? !crosses : !(e0 < e1 || e0 > e1))
        return;
    const float t = e0 / (e0 - e1);
    const Vec3 touch = c0 + (run.m_v3End - c0) * t;
    const bool untouched = !masks.m_bFaceContact && masks.m_nEdges == 0 && masks.m_nVertices == 0;
    const bool faceTouch = SweepEdges(face, run, touch, masks, callData) && untouched;
    if (faceTouch && crosses)
    {
        face.ReportContact(c0 - normal * run.m_fRadius, normal, t, 0.0f, callData);
        masks.m_bFaceContact = true;
    }
    SweepCorners(face, run, masks, callData);
}
} // namespace

SphereFaceMasks TestSphereAgainstFace(const FlatFace& face, const SphereFaceRun& run, CollisionCallData* callData)
{
    SphereFaceMasks masks;
    const float radius = run.m_fRadius;
    const float d = Dot(run.m_v3Start - face.GetFirstCorner(), face.GetNormal());
    if (-radius <= d && d <= radius)
        RunStaticStage(face, run, d, masks, callData);
    if (callData->m_bMoving)
        RunSweptStage(face, run, masks, callData);
    return masks;
}
} // namespace KQ
