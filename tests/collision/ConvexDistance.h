// ConvexDistance.h
//
// An independent reference for the pair tests: the distance between two convex solids given by their support
// functions, by the Gilbert-Johnson-Keerthi iteration on the Minkowski difference, in double precision (Ericson,
// Real-Time Collision Detection, 9.5). The closest point of each simplex is found by trying its faces in turn,
// which is slow but has no special cases. Solids: a sphere, a capsule, a cylinder and a point hull (a convex polygon or
// polyhedron), each optionally eroded by a margin and moved by a translation.
#pragma once
#include "kq/maths/Vec3.h"
#include <math.h>
#include <vector>

namespace KQTest
{
struct Vec3d
{
    double x = 0.0, y = 0.0, z = 0.0;

    Vec3d() = default;
    Vec3d(double xIn, double yIn, double zIn) : x(xIn), y(yIn), z(zIn) {}
    explicit Vec3d(const KQ::Vec3& v) : x(v.x), y(v.y), z(v.z) {}

    Vec3d operator+(const Vec3d& b) const { return Vec3d(x + b.x, y + b.y, z + b.z); }
    Vec3d operator-(const Vec3d& b) const { return Vec3d(x - b.x, y - b.y, z - b.z); }
    Vec3d operator*(double s) const { return Vec3d(x * s, y * s, z * s); }
    Vec3d operator-() const { return Vec3d(-x, -y, -z); }
};

inline double Dot(const Vec3d& a, const Vec3d& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline double Length(const Vec3d& a) { return sqrt(Dot(a, a)); }

// A convex solid: a core (a point, a segment, a flat disc or a point hull) grown by a radius. A cylinder is the
// disc of its radius swept along its axis, eroded by shrinking radius and length alike.
struct ConvexSolid
{
    enum Kind
    {
        SOLID_SPHERE,
        SOLID_CAPSULE,
        SOLID_CYLINDER,
        SOLID_HULL
    };

    Kind m_kind = SOLID_SPHERE;
    Vec3d m_p0, m_p1;                   // centre, or axis ends
    double m_fRadius = 0.0;
    std::vector<Vec3d> m_points;        // the hull's points

    static ConvexSolid Sphere(const KQ::Vec3& centre, float radius)
    {
        ConvexSolid s;
        s.m_kind = SOLID_SPHERE;
        s.m_p0 = Vec3d(centre);
        s.m_fRadius = radius;
        return s;
    }
    static ConvexSolid Capsule(const KQ::Vec3& p0, const KQ::Vec3& p1, float radius)
    {
        ConvexSolid s = Sphere(p0, radius);
        s.m_kind = SOLID_CAPSULE;
        s.m_p1 = Vec3d(p1);
        return s;
    }
    static ConvexSolid Cylinder(const KQ::Vec3& p0, const KQ::Vec3& p1, float radius)
    {
        ConvexSolid s = Capsule(p0, p1, radius);
        s.m_kind = SOLID_CYLINDER;
        return s;
    }
    static ConvexSolid Hull(const KQ::Vec3* points, int count)
    {
        ConvexSolid s;
        s.m_kind = SOLID_HULL;
        for (int i = 0; i < count; ++i)
            s.m_points.push_back(Vec3d(points[i]));
        return s;
    }

    // The solid shrunk by margin on every side (hulls are never eroded).
    ConvexSolid Eroded(double margin) const
    {
        ConvexSolid s = *this;
        s.m_fRadius -= margin;
        if (m_kind == SOLID_CYLINDER)
        {
            const Vec3d axis = m_p1 - m_p0;
            const double length = Length(axis);
            const Vec3d step = axis * (margin / length);
            s.m_p0 = m_p0 + step;
            s.m_p1 = m_p1 - step;
        }
        return s;
    }

    ConvexSolid Moved(const Vec3d& offset) const
    {
        ConvexSolid s = *this;
        s.m_p0 = m_p0 + offset;
        s.m_p1 = m_p1 + offset;
        for (Vec3d& p : s.m_points)
            p = p + offset;
        return s;
    }

    // The point of the solid farthest along d.
    Vec3d Support(const Vec3d& d) const
    {
        const double length = Length(d);
        const Vec3d unit = length > 0.0 ? d * (1.0 / length) : Vec3d(1.0, 0.0, 0.0);
        switch (m_kind)
        {
        case SOLID_SPHERE:
            return m_p0 + unit * m_fRadius;
        case SOLID_CAPSULE:
            return (Dot(m_p1 - m_p0, d) > 0.0 ? m_p1 : m_p0) + unit * m_fRadius;
        case SOLID_CYLINDER:
        {
            const Vec3d axis = m_p1 - m_p0;
            const Vec3d unitAxis = axis * (1.0 / Length(axis));
            const Vec3d across = d - unitAxis * Dot(d, unitAxis);
            const double acrossLength = Length(across);
            const Vec3d cap = Dot(axis, d) > 0.0 ? m_p1 : m_p0;
            return acrossLength > 1.0e-12 ? cap + across * (m_fRadius / acrossLength) : cap;
        }
        case SOLID_HULL:
        default:
        {
            Vec3d best = m_points[0];
            for (const Vec3d& p : m_points)
            {
                if (Dot(p, d) > Dot(best, d))
                    best = p;
            }
            return best;
        }
        }
    }
};

// A point of the Minkowski difference with the two support points it came from.
struct SimplexPoint
{
    Vec3d w, a, b;
};

struct Simplex
{
    SimplexPoint m_points[4];
    int m_nCount = 0;
};

// The origin's projection on the affine hull of the chosen points of the simplex, in barycentrics (weights[0] for
// the first chosen point): false for a degenerate face or a projection outside the face.
inline bool ProjectOnFace(const Simplex& simplex, const int* index, int m, double* weights, Vec3d& point)
{
    const Vec3d& o = simplex.m_points[index[0]].w;
    double G[3][3] = {}, r[3] = {};
    Vec3d e[3];
    const int k = m - 1;
    for (int i = 0; i < k; ++i)
        e[i] = simplex.m_points[index[i + 1]].w - o;
    for (int i = 0; i < k; ++i)
    {
        r[i] = -Dot(e[i], o);
        for (int j = 0; j < k; ++j)
            G[i][j] = Dot(e[i], e[j]);
    }
    // G·λ = r by Gaussian elimination with partial pivoting.
    for (int col = 0; col < k; ++col)
    {
        int pivot = col;
        for (int row = col + 1; row < k; ++row)
        {
            if (fabs(G[row][col]) > fabs(G[pivot][col]))
                pivot = row;
        }
        if (fabs(G[pivot][col]) < 1.0e-18)
            return false;
        for (int j = 0; j < k; ++j)
        {
            const double t = G[col][j];
            G[col][j] = G[pivot][j];
            G[pivot][j] = t;
        }
        const double t = r[col];
        r[col] = r[pivot];
        r[pivot] = t;
        for (int row = col + 1; row < k; ++row)
        {
            const double f = G[row][col] / G[col][col];
            for (int j = col; j < k; ++j)
                G[row][j] -= f * G[col][j];
            r[row] -= f * r[col];
        }
    }
    double lambda[3] = {};
    for (int row = k - 1; row >= 0; --row)
    {
        double sum = r[row];
        for (int j = row + 1; j < k; ++j)
            sum -= G[row][j] * lambda[j];
        lambda[row] = sum / G[row][row];
    }
    weights[0] = 1.0;
    point = o;
    for (int i = 0; i < k; ++i)
    {
        if (lambda[i] < -1.0e-12)
            return false;
        weights[0] -= lambda[i];
        weights[i + 1] = lambda[i];
        point = point + e[i] * lambda[i];
    }
    return weights[0] >= -1.0e-12;
}

// The closest point to the origin of the convex hull of the simplex's points, keeping only the points of the face
// that holds it; witnessA and witnessB are the points of the two solids that make it. The newest point (the last)
// belongs to that face after every step that made progress, so the faces holding it are tried first, the others
// only when rounding leaves none of those.
inline Vec3d ReduceSimplex(Simplex& simplex, Vec3d& witnessA, Vec3d& witnessB)
{
    const int n = simplex.m_nCount;
    const int newest = 1 << (n - 1);
    double bestSqrd = HUGE_VAL;
    Vec3d best;
    int bestMask = 0;
    for (int pass = 0; pass < 2 && bestMask == 0; ++pass)
    {
        for (int mask = 1; mask < (1 << n); ++mask)
        {
            if (((mask & newest) != 0) != (pass == 0))
                continue;
            int index[4] = {}, m = 0;
            for (int i = 0; i < n; ++i)
            {
                if (mask & (1 << i))
                    index[m++] = i;
            }
            double weights[4];
            Vec3d p;
            if (!ProjectOnFace(simplex, index, m, weights, p) || !(Dot(p, p) < bestSqrd))
                continue;
            bestSqrd = Dot(p, p);
            best = p;
            bestMask = mask;
            witnessA = Vec3d();
            witnessB = Vec3d();
            for (int i = 0; i < m; ++i)
            {
                witnessA = witnessA + simplex.m_points[index[i]].a * weights[i];
                witnessB = witnessB + simplex.m_points[index[i]].b * weights[i];
            }
        }
    }
    Simplex kept;
    for (int i = 0; i < n; ++i)
    {
        if (bestMask & (1 << i))
            kept.m_points[kept.m_nCount++] = simplex.m_points[i];
    }
    simplex = kept;
    return best;
}

// The distance between the two solids; 0 when they overlap (or touch within about 1e-9). witnessA and witnessB
// are the nearest points of the two (meaningless for overlapping solids).
inline double SolidDistance(const ConvexSolid& a, const ConvexSolid& b, Vec3d& witnessA, Vec3d& witnessB)
{
    auto support = [&](const Vec3d& d) {
        SimplexPoint p;
        p.a = a.Support(d);
        p.b = b.Support(-d);
        p.w = p.a - p.b;
        return p;
    };
    Simplex simplex;
    simplex.m_points[simplex.m_nCount++] = support(Vec3d(1.0, 0.0, 0.0));
    Vec3d v = simplex.m_points[0].w;
    witnessA = simplex.m_points[0].a;
    witnessB = simplex.m_points[0].b;
    for (int iteration = 0; iteration < 100; ++iteration)
    {
        const double vSqrd = Dot(v, v);
        if (vSqrd < 1.0e-18)
            return 0.0;
        const SimplexPoint w = support(-v);
        if (vSqrd - Dot(v, w.w) <= 1.0e-10 * (1.0 + vSqrd))
            return sqrt(vSqrd);
        simplex.m_points[simplex.m_nCount++] = w;
        v = ReduceSimplex(simplex, witnessA, witnessB);
        if (simplex.m_nCount == 4)
            return 0.0;                 // the origin lies inside the tetrahedron
    }
    return Length(v);
}

inline double SolidDistance(const ConvexSolid& a, const ConvexSolid& b)
{
    Vec3d witnessA, witnessB;
    return SolidDistance(a, b, witnessA, witnessB);
}
} // namespace KQTest
