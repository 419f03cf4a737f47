// GeometrySwept.cpp
//
// The swept tests of Geometry: a point, sphere, segment or edge moving linearly over one step against a fixed
// sphere, segment, edge or capsule. Each works in locals and writes its three outputs together, on a hit only.
#include "kq/maths/Geometry.h"
#include "maths/GeometryHelpers.h"
#include <math.h>

namespace KQ
{
namespace
{
// The moving edge's point at time τ and parameter σ is p0 + m·τ + u·σ + k·τσ, with u = p1 - p0, m = q0 - p0 and
// k = (q1 - q0) - u; the fixed edge's point at λ is e0 - e·λ, with e = e0 - e1. They meet where
// m·τ + u·σ + k·τσ + e·λ = w, w = e0 - p0. λ is removed by taking two components i against the component c where
// e is largest: X'_i = X_c·e_i - X_i·e_c for each of m, u, k and w. That leaves
//     O·τ + K·σ + L·τσ = Q   (component i1)
//     P·τ + M·σ + J·τσ = R   (component i2)
// whose σ solves N·σ² + S·σ + C = 0 once τ is removed.
struct EdgeCrossing
{
    Vec3 m, u, k, e, w;
    int c;
    float O, K, L, Q;
    float P, M, J, R;

    void Initialise(const Vec3& p0, const Vec3& p1, const Vec3& q0, const Vec3& q1, const Vec3& e0,
                    const Vec3& e1)
    {
        u = p1 - p0;
        m = q0 - p0;
        k = (q1 - q0) - u;
        e = e0 - e1;
        w = e0 - p0;
        // c is the axis of the largest |e| component, the later axis on equal magnitudes; i1 is the other axis
        // with the smaller |e| component, the earlier on equal magnitudes.
        const float ax = fabsf(e.x), ay = fabsf(e.y), az = fabsf(e.z);
        int first, second;
        if (az >= ay && az >= ax)
        {
            c = 2;
            first = 0;
            second = 1;
        }
        else if (ay >= ax)
        {
            c = 1;
            first = 0;
            second = 2;
        }
        else
        {
            c = 0;
            first = 1;
            second = 2;
        }
        const bool swap = fabsf(e[second]) < fabsf(e[first]);
        const int i1 = swap ? second : first;
        const int i2 = swap ? first : second;
        O = Reduced(m, i1);
        K = Reduced(u, i1);
        L = Reduced(k, i1);
        Q = Reduced(w, i1);
        P = Reduced(m, i2);
        M = Reduced(u, i2);
        J = Reduced(k, i2);
        R = Reduced(w, i2);
    }

    float Reduced(const Vec3& x, int i) const
    {
        return x[c] * e[i] - x[i] * e[c];
    }

    // τ and λ at a root σ of the quadratic; false when a divisor vanishes or either falls outside [0, 1].
    bool Solve(float sigma, float& tau, float& lambda) const
    {
        const float divisorA = O + L * sigma;
        const float divisorB = P + J * sigma;
        if (fabsf(divisorA) > fabsf(divisorB))
            tau = (Q - K * sigma) / divisorA;
        else
        {
            if (fabsf(divisorB) < Geometry::k_fEdgeDivisor)
                return false;
            tau = (R - M * sigma) / divisorB;
        }
        if (!IsWithinUnitRange(tau))
            return false;
        lambda = (w[c] - m[c] * tau - u[c] * sigma - k[c] * tau * sigma) / e[c];
        return IsWithinUnitRange(lambda);
    }
};

// The perpendicular, of either sign and not yet unit, between the capsule's axis a-b and the segment p-q at one
// pose, and its length: the common perpendicular of the two, or, when they are parallel (the common one shorter
// than Geometry::k_fCapsuleOffset), the perpendicular from the axis to p.
float OffsetDirection(const Vec3& p, const Vec3& q, const Vec3& a, const Vec3& b, Vec3& direction)
{
    direction = Cross(p - q, a - b);
    const float length = direction.GetMagnitude();
    if (!(length < Geometry::k_fCapsuleOffset))
        return length;
    const Vec3 axis = b - a;
    direction = Cross(axis, Cross(p - a, axis));
    return direction.GetMagnitude();
}
} // namespace

bool Geometry::TestPointMovementAgainstSphere(const Vec3& p0, const Vec3& p1, const Vec3& centre, float radius,
                                              float& time, Vec3& point, Vec3& normal)
{
    const Vec3 d = p1 - p0;
    const float lengthSqrd = Dot(d, d);
    if (lengthSqrd < k_fDegenerate)
        return false;
    // Back from the path's closest approach to the centre to where the gap is the radius.
    const float s = Dot(centre - p0, d) / lengthSqrd;
    const float gapSqrd = DistanceSqrd(centre, p0 + d * s);
    const float radiusSqrd = radius * radius;
    if (gapSqrd > radiusSqrd)
        return false;
    const float first = s - sqrtf(radiusSqrd - gapSqrd) / sqrtf(lengthSqrd);
    if (!IsWithinUnitRange(first))
        return false;                              // also a point that starts inside the sphere
    const Vec3 touch = p0 + d * first;
    const Vec3 outward = GetNormalised(touch - centre);
    time = first;
    point = touch;
    normal = outward;
    return true;
}

bool Geometry::TestSphereMovementAgainstLine(const Vec3& c0, const Vec3& c1, const Vec3& l0, const Vec3& l1,
                                             float radius, float& time, Vec3& point, Vec3& normal)
{
    const Vec3 d = c1 - c0;
    const Vec3 e = l1 - l0;
    const Vec3 n = Cross(d, e);
    if (Dot(n, n) < k_fDegenerate)
        return false;
    const float lengthSqrdE = Dot(e, e);
    if (lengthSqrdE < k_fDegenerate)
        return false;
    // The centre's closest approach to the segment's line.
    float s = NearestParameterToLine(c0, d, l0, e, n);
    const Vec3 closest = c0 + d * s;
    float h = Dot(closest - l0, e) / lengthSqrdE;
    const float gapSqrd = DistanceSqrd(closest, l0 + e * h);
    const float radiusSqrd = radius * radius;
    if (gapSqrd > radiusSqrd)
        return false;
    // Going back from the closest approach by w along the path, the distance to the line grows as
    // √(gap² + (1 - c²)·w²), c the cosine between path and line: the sphere first touches the line at
    // w = √((r² - gap²)/(1 - c²)), and meanwhile its foot on the line moves back by c·w. Nearly parallel, c may
    // round to 1 or beyond, and w becomes infinite or NaN, which the range tests refuse.
    const float lengthD = d.GetMagnitude();
    const float lengthE = sqrtf(lengthSqrdE);
    const float cosine = Dot(d, e) / (lengthD * lengthE);
    const float back = sqrtf((radiusSqrd - gapSqrd) / (1.0f - cosine * cosine));
    s = s - back / lengthD;
    if (!IsWithinUnitRange(s))
        return false;
    h = h - cosine * back / lengthE;
    if (!IsWithinUnitRange(h))
        return false;                              // beyond an end: the callers test the ends as spheres
    const Vec3 foot = l0 + e * h;
    const Vec3 outward = GetNormalised(c0 + d * s - foot);
    time = s;
    point = foot;
    normal = outward;
    return true;
}

bool Geometry::TestLineMovementAgainstSphere(const Vec3& a0, const Vec3& a1, const Vec3& b0, const Vec3& b1,
                                             const Vec3& centre, float radius, float& time, Vec3& point,
                                             Vec3& normal)
{
    // The segment's point nearest to the centre stands in for the segment, moving linearly between its two poses.
    const Vec3 start = FindClosestPointOnLine(centre, a0, a1);
    const Vec3 end = FindClosestPointOnLine(centre, b0, b1);
    return TestPointMovementAgainstSphere(start, end, centre, radius, time, point, normal);
}

bool Geometry::TestEdgeMovementAgainstEdge(const Vec3& p0, const Vec3& p1, const Vec3& q0, const Vec3& q1,
                                           const Vec3& e0, const Vec3& e1, float& time, Vec3& point, Vec3& normal)
{
    EdgeCrossing x;
    x.Initialise(p0, p1, q0, q1, e0, e1);
    // The normal depends on the edges' directions only, so parallel edges are refused before any solving.
    Vec3 n = Cross(x.e, x.u);
    const float length = n.GetMagnitude();
    if (length < k_fEdgeQuadratic)
        return false;
    const float N = x.J * x.K - x.L * x.M;
    const float S = x.L * x.R - x.J * x.Q - (x.M * x.O - x.K * x.P);
    const float C = x.O * x.R - x.P * x.Q;
    // The candidate roots σ of the quadratic. A rule that keeps one root by sign (the smaller when the first is
    // positive) loses crossings whose other root is the one within both edges and the step; so both are tried, and
    // the crossing with the earliest τ is kept.
    float roots[2];
    int count = 0;
    if (fabsf(N) < k_fEdgeQuadratic)
    {
        if (fabsf(S) < k_fEdgeLinear)
            return false;
        roots[count++] = -C / S;
    }
    else
    {
        const float D = S * S - 4.0f * N * C;
        if (D < 0.0f)
            return false;
        const float root = sqrtf(D);
        const float r1 = (root - S) / (2.0f * N);
        const float r2 = (-S - root) / (2.0f * N);
        roots[count++] = r1 > 0.0f ? fminf(r1, r2) : r2;
        roots[count++] = r1 > 0.0f ? fmaxf(r1, r2) : r1;
    }
    bool found = false;
    float sigma = 0.0f, tau = 0.0f;
    for (int i = 0; i < count; ++i)
    {
        float rootTau, lambda;
        if (!IsWithinUnitRange(roots[i]) || !x.Solve(roots[i], rootTau, lambda))
            continue;
        if (!found || rootTau < tau)
        {
            found = true;
            sigma = roots[i];
            tau = rootTau;
        }
    }
    if (!found)
        return false;
    const Vec3 startPoint = p0 + x.u * sigma;
    const Vec3 endPoint = q0 + (q1 - q0) * sigma;
    if (Dot(startPoint - endPoint, n) < 0.0f)
        n = -n;                                    // against the movement of the crossing point
    time = tau;
    point = startPoint;
    normal = Vec3(n.x / length, n.y / length, n.z / length);
    return true;
}

bool Geometry::TestLineMovementAgainstCapsule(const Vec3& p0, const Vec3& p1, const Vec3& q0, const Vec3& q1,
                                              const Vec3& a, const Vec3& b, float radius, float& time,
                                              Vec3& point, Vec3& normal)
{
    // h0 and h1 are the unit directions from the axis towards the segment at the start and the end.
    Vec3 h0;
    const float length0 = OffsetDirection(p0, p1, a, b, h0);
    if (length0 < k_fCapsuleOffset)
        return false;                              // on the axis's line and parallel to it
    h0 *= 1.0f / length0;
    float startOffset = Dot(p0 - a, h0);
    if (startOffset < 0.0f)
    {
        h0 = -h0;
        startOffset = -startOffset;
    }
    Vec3 h1;
    const float length1 = OffsetDirection(q0, q1, a, b, h1);
    h1 *= 1.0f / length1;                          // may vanish: the edge test then meets NaN and misses
    if (Dot(h1, h0) < 0.0f)
        h1 = -h1;
    // Approaching the axis, the surface touches first where the segment, moved towards the axis by the radius,
    // crosses it.
    if (startOffset > Dot(q0 - a, h1))
    {
        h0 = -h0;
        h1 = -h1;
    }
    const Vec3 offset0 = h0 * radius;
    const Vec3 offset1 = h1 * radius;
    return TestEdgeMovementAgainstEdge(p0 + offset0, p1 + offset0, q0 + offset1, q1 + offset1, a, b, time, point,
                                       normal);
}
} // namespace KQ
