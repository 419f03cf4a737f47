// ConvexHullPlanes.cpp
//
// The hull of a region bounded by planes. Every pair of planes meets in a line that both planes hold, clipped to
// the stretch inside every other plane; the clipped lines of one plane, walked end to start, are its face. Lines
// start as the stretch of 200 units around the point nearest the origin, so faces must lie within that reach.
#include "kq/collision/ConvexHull.h"
#include "collision/ShapeMaths.h"
#include <math.h>

namespace KQ
{
namespace
{
constexpr float k_fSamePlaneCosine = 0.99950653f;   // normals closer than this name one plane twice
constexpr float k_fMinCrossLength = 0.01f;          // planes more nearly parallel than this make no line
constexpr float k_fDegenerate = 0.0001f;            // a determinant below this leaves a system unsolved
constexpr float k_fLineReach = 100.0f;
constexpr float k_fEmptyRange = 0.0001f;            // while clipping: a line shorter than this is gone
constexpr float k_fShortLine = 0.01f;               // when walking: a line shorter than this is no edge
constexpr float k_fOutside = 0.01f;                 // an end farther than this outside a plane is outside
constexpr float k_fSameVertexSqrd = 0.0001f;

Vec3 StartOf(const ConvexHull::BSP::Line& line)
{
    return line.v3Point + line.v3Direction * line.fMin;
}

Vec3 EndOf(const ConvexHull::BSP::Line& line)
{
    return line.v3Point + line.v3Direction * line.fMax;
}

// Every edge, from corner k to corner k + 1, must join two different corners and be met the other way round by the
// face it names, which must name this face back: merging corners and dropping short lines can break that.
bool IsClosed(const ConvexHull& hull)
{
    for (int f = 0; f < hull.GetNumFaces(); ++f)
    {
        const int count = hull.GetFaceVertexCount(f);
        for (int k = 0; k < count; ++k)
        {
            const int a = hull.GetFaceVertex(f, k);
            const int b = hull.GetFaceVertex(f, (k + 1) % count);
            const int g = hull.GetFaceNeighbour(f, k);
            if (a == b || g == f)
                return false;
            const int across = hull.GetFaceVertexCount(g);
            bool met = false;
            for (int j = 0; j < across && !met; ++j)
            {
                met = hull.GetFaceVertex(g, j) == b && hull.GetFaceVertex(g, (j + 1) % across) == a &&
                      hull.GetFaceNeighbour(g, j) == f;
            }
            if (!met)
                return false;
        }
    }
    return true;
}

// A crossing at t lowers the maximum of a line that leaves the region there, else raises its minimum; a bound only
// tightens, and is marked as cut only when it does.
void Cut(ConvexHull::BSP::Line& line, float t, bool leaves)
{
    if (leaves)
    {
        if (t < line.fMax)
        {
            line.fMax = t;
            line.nClipped |= ConvexHull::BSP::CLIPPED_MAX;
        }
    }
    else if (t > line.fMin)
    {
        line.fMin = t;
        line.nClipped |= ConvexHull::BSP::CLIPPED_MIN;
    }
}

// A record filled elsewhere than by AddPlane may name planes or lines it does not have, or chain a plane's lines in
// a loop: every index must be in range and every list end within the number of lines.
bool IsWellFormed(const ConvexHull::BSP& bsp)
{
    const int planes = bsp.aPlanes.GetCount();
    const int lines = bsp.aLines.GetCount();
    for (int l = 0; l < lines; ++l)
    {
        const ConvexHull::BSP::Line& line = bsp.aLines[l];
        if (line.nPlane < 0 || line.nPlane >= planes || line.nPartner < 0 || line.nPartner >= lines ||
            line.nNext < -1 || line.nNext >= lines)
            return false;
    }
    for (int p = 0; p < planes; ++p)
    {
        int steps = 0;
        for (int l = bsp.aPlanes[p].nFirstLine; l != -1; l = bsp.aLines[l].nNext)
        {
            if (l < 0 || l >= lines || ++steps > lines)
                return false;
        }
    }
    return true;
}

// The next line of a plane's list that is still there, from line on; -1 when none is.
int SkipRemoved(const Array<ConvexHull::BSP::Line>& lines, int line)
{
    while (line >= 0 && lines[line].bRemoved)
        line = lines[line].nNext;
    return line;
}
} // namespace

ConvexHull::BSP::BSP() : m_nNumOffered(0)
{
    aPlanes.m_nGrowStep = -1;
    aLines.m_nGrowStep = -1;
}

ConvexHull::BSP::~BSP()
{
}

void ConvexHull::BSP::Finalise()
{
    aPlanes.m_nCount = 0;
    aLines.m_nCount = 0;
    m_nNumOffered = 0;
}

bool ConvexHull::BSP::AddPlane(const Vec3& normal, const Vec3& point)
{
    const int offered = m_nNumOffered++;
    const float length = normal.GetMagnitude();
    if (!IsFinite(normal) || !IsFinite(point) || !(length > 0.0f) || !isfinite(length))
        return true;                                // no plane to speak of: skipped
    const Vec3 unit = normal * (1.0f / length);
    for (int i = 0; i < aPlanes.GetCount(); ++i)
    {
        if (Dot(unit, aPlanes[i].v3Normal) > k_fSamePlaneCosine)
            return true;
    }
    const float d = Dot(unit, point);
    if (!isfinite(d))
        return true;
    const int index = aPlanes.GetCount();
    Plane* pPlane = aPlanes.Append();
    if (!pPlane)
        return false;
    pPlane->v3Normal = unit;
    pPlane->fD = d;
    pPlane->nIndex = offered;
    pPlane->nFace = -1;
    pPlane->nFirstLine = -1;
    for (int q = 0; q < index; ++q)
    {
        if (!AddLinePair(index, q))
            return false;
    }
    return true;
}

// The line where planes P and Q meet, once for each, directed so that each plane's face runs counter-clockwise
// seen from outside: along nP x nQ on P, the other way on Q.
bool ConvexHull::BSP::AddLinePair(int planeP, int planeQ)
{
    const Vec3 nP = aPlanes[planeP].v3Normal;
    const Vec3 nQ = aPlanes[planeQ].v3Normal;
    Vec3 u = Cross(nQ, nP);
    const float length = u.GetMagnitude();
    if (length < k_fMinCrossLength)
        return true;
    u *= 1.0f / length;
    // The point of the line nearest the origin solves the two planes together with u·x = 0, by Cramer's rule.
    const Vec3 pu = Cross(nP, u);
    const float determinant = Dot(nQ, pu);
    if (fabsf(determinant) < k_fDegenerate)
        return true;
    const Vec3 point = (pu * aPlanes[planeQ].fD + Cross(u, nQ) * aPlanes[planeP].fD) * (1.0f / determinant);
    const int lineP = aLines.GetCount();
    if (!aLines.Append() || !aLines.Append())
        return false;
    const int lineQ = lineP + 1;
    const int planes[2] = { planeP, planeQ };
    const Vec3 directions[2] = { -u, u };
    for (int k = 0; k < 2; ++k)
    {
        Line& line = aLines[lineP + k];
        line.v3Point = point;
        line.v3Direction = directions[k];
        line.fMin = -k_fLineReach;
        line.fMax = k_fLineReach;
        line.nClipped = 0;
        line.nPlane = planes[k];
        line.nPartner = lineP + 1 - k;
        line.nNext = -1;
        line.bRemoved = false;
        line.bUsed = false;
    }
    Clip(lineP, planeQ);
    Clip(lineQ, planeP);
    for (int k = 0; k < 2; ++k)
    {
        Plane& plane = aPlanes[planes[k]];
        aLines[lineP + k].nNext = plane.nFirstLine;
        plane.nFirstLine = lineP + k;
    }
    return true;
}

// The new line N, made with plane other, and each line S its plane already holds cut each other where they cross:
// S by other's half-space, N by the inner side of S. A range only shrinks; a line left with none is removed.
void ConvexHull::BSP::Clip(int newLine, int other)
{
    Line& n = aLines[newLine];
    const Vec3 planeNormal = aPlanes[n.nPlane].v3Normal;
    const Vec3 otherNormal = aPlanes[other].v3Normal;
    for (int s = SkipRemoved(aLines, aPlanes[n.nPlane].nFirstLine); s >= 0; s = SkipRemoved(aLines, aLines[s].nNext))
    {
        Line& line = aLines[s];
        const Vec3 c = Cross(n.v3Direction, line.v3Direction);
        const float cc = Dot(c, c);
        if (sqrtf(cc) < k_fDegenerate)
            continue;                               // parallel: they never cross
        const Vec3 r = line.v3Point - n.v3Point;
        const float tN = Dot(Cross(r, line.v3Direction), c) / cc;
        const float tS = Dot(Cross(r, n.v3Direction), c) / cc;
        Cut(line, tS, Dot(line.v3Direction, otherNormal) > 0.0f);
        Cut(n, tN, Dot(n.v3Direction, Cross(planeNormal, line.v3Direction)) < 0.0f);
        if (line.fMin >= line.fMax - k_fEmptyRange)
            line.bRemoved = true;
    }
    if (n.fMin >= n.fMax - k_fEmptyRange)
        n.bRemoved = true;
}

bool ConvexHull::Initialise(const Vec3* normals, const Vec3* points, int count)
{
    Finalise();
    if (!normals || !points || count < 1)
        return false;
    BSP bsp;
    for (int i = 0; i < count; ++i)
    {
        if (!bsp.AddPlane(normals[i], points[i]))
            return false;
    }
    return Initialise(bsp);
}

bool ConvexHull::Initialise(BSP& bsp)
{
    Finalise();
    if (!IsWellFormed(bsp))
        return false;
    Array<ConvexHull::BSP::Line>& lines = bsp.aLines;
    Array<ConvexHull::BSP::Plane>& planes = bsp.aPlanes;

    // A line goes, with its partner, when it lies outside some plane, is open at an end or is too short.
    for (int i = 0; i < lines.GetCount(); ++i)
    {
        BSP::Line& line = lines[i];
        line.bUsed = false;
        if (line.bRemoved)
            continue;
        bool remove = line.nClipped != (BSP::CLIPPED_MIN | BSP::CLIPPED_MAX) || line.fMin >= line.fMax - k_fShortLine;
        const Vec3 start = StartOf(line);
        const Vec3 end = EndOf(line);
        for (int p = 0; p < planes.GetCount() && !remove; ++p)
        {
            const BSP::Plane& plane = planes[p];
            remove = Dot(plane.v3Normal, start) - plane.fD > k_fOutside &&
                     Dot(plane.v3Normal, end) - plane.fD > k_fOutside;
        }
        if (remove)
        {
            line.bRemoved = true;
            lines[line.nPartner].bRemoved = true;
        }
    }

    // Each plane with more than two lines left: from its newest line, repeatedly the line that starts nearest to
    // where the last one ends, until the walk comes back to a line it took. The corners are the lines' starts,
    // and the face across the edge after a corner is the plane of that line's partner (numbered below).
    int faceCount = 0;
    for (int p = 0; p < planes.GetCount(); ++p)
    {
        planes[p].nFace = -1;
        int remaining = 0;
        for (int l = SkipRemoved(lines, planes[p].nFirstLine); l >= 0; l = SkipRemoved(lines, lines[l].nNext))
            ++remaining;
        if (remaining <= 2)
            continue;
        const int offset = anFaces.GetCount();
        if (!anFaces.Append(0))
            return false;
        int taken = 0;
        int current = SkipRemoved(lines, planes[p].nFirstLine);
        while (current >= 0 && !lines[current].bUsed)
        {
            lines[current].bUsed = true;
            // Vertex indices wait in the pairs until the walk proves to be a face; the neighbour waits as a plane.
            if (!anFaces.Append(current) || !anFaces.Append(lines[lines[current].nPartner].nPlane))
                return false;
            ++taken;
            const Vec3 end = EndOf(lines[current]);
            int nearest = -1;
            float nearestSqrd = 0.0f;
            for (int l = SkipRemoved(lines, planes[p].nFirstLine); l >= 0; l = SkipRemoved(lines, lines[l].nNext))
            {
                const float distanceSqrd = DistanceSqrd(StartOf(lines[l]), end);
                if (nearest < 0 || distanceSqrd < nearestSqrd)
                {
                    nearest = l;
                    nearestSqrd = distanceSqrd;
                }
            }
            current = nearest;
        }
        if (taken <= 2)
        {
            anFaces.m_nCount = offset;              // no face: its corners are not kept either
            continue;
        }
        anFaces[offset] = taken;
        for (int k = 0; k < taken; ++k)
        {
            const Vec3 corner = StartOf(lines[anFaces[offset + 1 + 2 * k]]);
            int vertex = -1;
            for (int v = 0; v < av3Vertices.GetCount() && vertex < 0; ++v)
            {
                if (DistanceSqrd(av3Vertices[v], corner) < k_fSameVertexSqrd)
                    vertex = v;
            }
            if (vertex < 0)
            {
                vertex = av3Vertices.GetCount();
                if (!av3Vertices.Append(corner))
                    return false;
            }
            anFaces[offset + 1 + 2 * k] = vertex;
        }
        if (!anFaceOffsets.Append(offset))
            return false;
        planes[p].nFace = faceCount++;
    }

    // A face whose neighbour plane made no face would leave the surface open.
    for (int f = 0; f < anFaceOffsets.GetCount(); ++f)
    {
        const int offset = anFaceOffsets[f];
        for (int k = 0; k < anFaces[offset]; ++k)
        {
            int& neighbour = anFaces[offset + 2 + 2 * k];
            neighbour = planes[neighbour].nFace;
            if (neighbour < 0)
                return false;
        }
    }
    return faceCount > 3 && IsClosed(*this);
}
} // namespace KQ
