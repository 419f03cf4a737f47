// Geometry.h
//
// Stateless geometric helpers shared by the shapes, the pair tests, the tyre curves and the flat maths: the Hermite
// cubic, closest points on segments, swept tests of a point, sphere, segment or edge over one step, a point-in-cone
// test and a 2-D segment-against-box test.
//
// Every argument and result of one call is in one common space, whichever the caller uses; nothing is transformed.
// A segment runs from its first point (parameter 0) to its second (parameter 1). Projecting a point X onto a
// segment S0-S1 uses the parameter (X - S0)·(S1 - S0) / |S1 - S0|². Something that moves over a step is given by
// its pose at the start (time 0) and at the end (time 1) and moves linearly in between.
//
// A swept test returns true when a contact occurs within the step and then writes time, point and normal; when it
// returns false it writes none of them. Every "within [0, 1]" test fails for NaN, so a non-finite time or
// parameter (from NaN input, or from rounding in a nearly degenerate case) gives false, never a hit. Degenerate
// input is caught only by the thresholds below, which are absolute (they do not scale with the input); each
// comment says whether a squared or a plain length is compared.
#pragma once
#include "kq/Export.h"
#include "kq/maths/Vec2.h"
#include "kq/maths/Vec3.h"

namespace KQ
{
class KQ_API Geometry
{
public:
    Geometry() = delete;

    // 1e-4 (bits 0x38D1B717). Compared with squared lengths: of the cross product of two directions (two segments,
    // or a path and a segment) and of a segment or a path; except in the parallel branch of
    // FindClosestPointOnLineToLine, where the plain length |b1 - b0| is compared with it.
    static constexpr float k_fDegenerate = 1.0e-4f;
    // 1e-5 (0x3727C5AC): below it the edge test's σ equation counts as linear (|N|), and two edges as parallel
    // (the plain length |e × u|).
    static constexpr float k_fEdgeQuadratic = 1.0e-5f;
    // 0.0009999999 (0x3A83126E, the float just below 0.001): below it (|S|) the linear σ equation has no root.
    static constexpr float k_fEdgeLinear = 0.0009999999f;
    // 1e-8 (0x322BCC77): below it the edge test's second τ divisor counts as zero.
    static constexpr float k_fEdgeDivisor = 1.0e-8f;
    // 9.999999e-9 (0x322BCC76, the float just below 1e-8): below it (a plain length) the capsule test's offset
    // direction counts as zero.
    static constexpr float k_fCapsuleOffset = 9.999999e-9f;
    // 1.1754944e-38 (0x00800000, the smallest normal float): below it (the plain length |p1 - p0|) the box test
    // has no segment.
    static constexpr float k_fSmallestNormal = 1.1754944e-38f;

    // The Hermite cubic: p0 at t = 0 and p1 at t = 1, with slopes g0 and g1 there. With A = g0 + g1 + 2(p0 - p1)
    // and B = p1 - p0 - g0 - A it is p0 + g0·t + B·t² + A·t³; t is not limited to [0, 1].
    static float CubicInterpolate(float p0, float p1, float g0, float g1, float t);
    // The same on x, y and z; the fourth float of the result is 0.
    static Vec3 CubicInterpolate(const Vec3& p0, const Vec3& p1, const Vec3& g0, const Vec3& g1, float t);
    // The slope of that cubic at t, 3A·t² + (g1 - 3A - g0)·t + g0.
    static float CubicInterpolateGradient(float p0, float p1, float g0, float g1, float t);

    // The point of the segment nearest to point (projection parameter limited to [0, 1]); lineStart for a segment
    // of zero length.
    static Vec3 FindClosestPointOnLine(const Vec3& point, const Vec3& lineStart, const Vec3& lineEnd);
    // When point projects inside the segment (parameter within [0, 1]), writes the projection to out and returns
    // true; otherwise returns false and leaves out alone. A segment of zero length gives false.
    static bool FindClosestPointOnLineUnClamped(const Vec3& point, const Vec3& lineStart, const Vec3& lineEnd,
                                                Vec3& out);
    // Squared distance, and distance, from point to FindClosestPointOnLine's result.
    static float FindShortestDistanceToLineSqrd(const Vec3& point, const Vec3& lineStart, const Vec3& lineEnd);
    static float FindShortestDistanceToLine(const Vec3& point, const Vec3& lineStart, const Vec3& lineEnd);

    // The nearest points of segments a0-a1 (outA) and b0-b1 (outB), both on their segments. When
    // |(a1 - a0) × (b1 - b0)|² < k_fDegenerate the segments count as parallel: where they overlap along b, outB is
    // the middle of the overlap and outA the point of a nearest to it. Short segments (the product of the lengths
    // below about 0.01) always take that branch, whatever their angle, and there the pair is nearest only
    // approximately. The outputs may alias the inputs.
    static void FindClosestPointOnLineToLine(const Vec3& a0, const Vec3& a1, const Vec3& b0, const Vec3& b1,
                                             Vec3& outA, Vec3& outB);
    // The nearest points of the two infinite lines, when both fall within their segments: then writes outA and
    // outB and returns true. False, with nothing written, when the lines count as parallel (as above) or a's point
    // falls outside a. Otherwise outA is written first, and false follows, with outB alone, when |b1 - b0|² <
    // k_fDegenerate or b's point falls outside b.
    static bool FindClosestPointOnLineToLineUnClamped(const Vec3& a0, const Vec3& a1, const Vec3& b0,
                                                      const Vec3& b1, Vec3& outA, Vec3& outB);

    // A point moving from p0 to p1 against the fixed sphere (centre, radius): the first time it reaches the
    // sphere's surface from outside, the point there and the unit normal from centre towards it. No hit when the
    // path is shorter than 0.01 (|p1 - p0|² < k_fDegenerate) or when the point starts inside. Used with a line's
    // ends for p0 and p1, time is the fraction of the line. The radius is used squared; a radius of 0 is hit only
    // by a path through the centre, and then the normal is NaN.
    static bool TestPointMovementAgainstSphere(const Vec3& p0, const Vec3& p1, const Vec3& centre, float radius,
                                               float& time, Vec3& point, Vec3& normal);
    // A sphere of the given radius whose centre moves from c0 to c1 against the fixed segment l0-l1: the first time
    // it touches the segment's side, the point of the segment touched and the unit normal from that point towards
    // the centre at that time. No hit when |(c1 - c0) × (l1 - l0)|² < k_fDegenerate (movement parallel to the
    // segment, or none), when |l1 - l0|² < k_fDegenerate, when the sphere already overlaps the segment's line at
    // the start, or when the touch lies beyond either end of the segment (callers test the ends as spheres).
    static bool TestSphereMovementAgainstLine(const Vec3& c0, const Vec3& c1, const Vec3& l0, const Vec3& l1,
                                              float radius, float& time, Vec3& point, Vec3& normal);
    // A segment moving from a0-a1 (start) to b0-b1 (end) against the fixed sphere, approximated by a point moving
    // from the segment's point nearest to centre at the start to the one at the end; then as
    // TestPointMovementAgainstSphere on that path.
    static bool TestLineMovementAgainstSphere(const Vec3& a0, const Vec3& a1, const Vec3& b0, const Vec3& b1,
                                              const Vec3& centre, float radius, float& time, Vec3& point,
                                              Vec3& normal);
    // An edge moving from p0-p1 (start) to q0-q1 (end), each end linearly, against the fixed edge e0-e1: the first
    // time in [0, 1] at which the two cross, with both crossing parameters within [0, 1]. point is the crossing's
    // place on the moving edge in its start pose (p0 + (p1 - p0)·σ); normal is the unit (e0 - e1) × (p1 - p0),
    // turned to point against the movement of that edge point (from its end pose towards its start pose). No hit
    // for parallel edges (|(e0 - e1) × (p1 - p0)| < k_fEdgeQuadratic, a plain length) or where the reduced
    // equations fall below k_fEdgeQuadratic, k_fEdgeLinear or k_fEdgeDivisor; those products grow with the fourth
    // power of the edges' size, so very small edges give no hit.
    static bool TestEdgeMovementAgainstEdge(const Vec3& p0, const Vec3& p1, const Vec3& q0, const Vec3& q1,
                                            const Vec3& e0, const Vec3& e1, float& time, Vec3& point,
                                            Vec3& normal);
    // A segment moving from p0-p1 (start) to q0-q1 (end) against the side of the fixed capsule with axis a-b and
    // the given radius: the segment is offset by radius, towards the axis when it approaches it, along the common
    // perpendicular of segment and axis at each pose (at a pose parallel to the axis, the perpendicular from the
    // axis to p0 or q0), and that moving edge is tested against the axis by TestEdgeMovementAgainstEdge, whose
    // outputs are returned unchanged: point lies on the offset segment in its start pose, and normal points
    // against its movement (from the axis towards an approaching segment). The offset moves linearly between the
    // two poses, so the time is exact for a translating segment and approximate for a turning one. No hit for a
    // segment parallel to the axis at the start, or for an end pose on the axis's line (its offset direction
    // vanishes). Touches of the capsule's end spheres or of the segment's ends are left to the caller.
    static bool TestLineMovementAgainstCapsule(const Vec3& p0, const Vec3& p1, const Vec3& q0, const Vec3& q1,
                                               const Vec3& a, const Vec3& b, float radius, float& time, Vec3& point,
                                               Vec3& normal);

    // Whether point lies in the solid cone from apex to the disc of baseRadius around baseCentre (the surface
    // included). False beyond the apex, past the base plane, and for an apex on baseCentre.
    static bool TestPointAgainstCone(const Vec3& point, const Vec3& apex, const Vec3& baseCentre, float baseRadius);

    // Whether the 2-D segment p0-p1 meets the box given by centre and halfExtent (its boundary included). A segment
    // whose length, the root of its squared length, is below k_fSmallestNormal meets nothing, even inside the box:
    // one of zero length, or one shorter than about 1e-19, whose square underflows to 0.
    static bool LineIntersectsBox(const Vec2& p0, const Vec2& p1, const Vec2& centre, const Vec2& halfExtent);
};
} // namespace KQ
