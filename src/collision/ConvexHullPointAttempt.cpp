// ConvexHullPointAttempt.cpp
//
// The incremental hull with a horizon (de Berg et al., Computational Geometry, 11.2), made tolerant: a point is
// added only when it lies more than a threshold above a face, so near-coplanar points are swallowed instead of
// making slivers, and flat clouds are thickened by doubling every point along the cloud's normal.
#include "collision/ConvexHullPointAttempt.h"
#include "collision/ShapeMaths.h"
#include "kq/maths/RandFunc.h"
#include <math.h>

namespace KQ
{
namespace
{
constexpr float k_fSmallestNormal = 1.1754944e-38f;     // below this a length counts as zero
constexpr float k_fSliverSine = 0.001f;                 // a triangle's angle below this sine is a sliver's
constexpr float k_fNarrowSine = 0.05f;                  // below this a new face's plane is checked against every point
constexpr float k_fMinThirdPointDistanceSqrd = 0.0016f; // of the seed triangle, as a fraction of the spread squared
constexpr float k_fFlatRatio = 0.1f;                    // a cloud thinner than this fraction of its spread is flat
constexpr float k_fNegativeSlackRatio = 0.00001f;
constexpr float k_fDoubleBelowThickness = 0.75f;        // a flatter cloud is doubled along its normal
constexpr float k_fDoubledThicknessRatio = 0.075f;
constexpr float k_fThresholdRatio = 0.025f;
constexpr float k_fRandomScale = 2.3283064e-10f;        // 2^-32
constexpr int k_nRelaxationPasses = 20;
constexpr float k_fRelaxationStep = 0.2f;
constexpr float k_fMaxResidualRatio = 0.1f;
constexpr float k_fLooseValidationTolerance = 0.01f;    // below this merge tolerance, validation allows some overlap
constexpr float k_fMergedTiltRatio = 1.2f;              // an unused point may lie this many thresholds above a face

float RandomSigned()
{
    const float u = static_cast<float>(RandFunc::KqRandInt()) * k_fRandomScale;
    return 2.0f * u - 1.0f;
}

// The three coordinates in order, each moved by its own draw.
Vec3 Jittered(const Vec3& point, float amount)
{
    Vec3 p = point;
    for (int i = 0; i < 3; ++i)
        p[i] += RandomSigned() * amount;
    return p;
}

// Relaxation passes after which every face's plane is set again from its moved vertices.
bool IsPlaneUpdatePass(int pass)
{
    return pass % 4 == 0 || pass == k_nRelaxationPasses - 1;
}
} // namespace

ConvexHullPointAttempt::ConvexHullPointAttempt()
    : m_nHead(-1), m_nUsed(0), m_fSpread(0.0f), m_fThreshold(0.0f), m_fSlack(0.0f), m_bOutOfMemory(false)
{
}

ConvexHullPointAttempt::Outcome ConvexHullPointAttempt::Run(const Vec3* points, int count, int maxVerticesPerFace,
                                                            float jitter, float mergeTolerance, ConvexHull& hull)
{
    if (count < 1 || !points)
        return OUTCOME_FAILED;
    Outcome outcome = Seed(points, count, jitter);
    if (outcome == OUTCOME_SUCCEEDED)
        outcome = Grow();
    if (outcome == OUTCOME_SUCCEEDED && mergeTolerance != 0.0f)
        outcome = Merge(mergeTolerance);
    if (outcome == OUTCOME_SUCCEEDED && mergeTolerance != 0.0f)
        outcome = Relax();
    if (outcome == OUTCOME_SUCCEEDED)
        outcome = Validate(maxVerticesPerFace, mergeTolerance);
    if (outcome == OUTCOME_SUCCEEDED)
        outcome = Write(hull);
    return outcome;
}

ConvexHullPointAttempt::Outcome ConvexHullPointAttempt::Seed(const Vec3* points, int count, float jitter)
{
    for (int i = 0; i < count; ++i)
    {
        if (!IsFinite(points[i]))
            return OUTCOME_FAILED;
    }
    // The seed edge joins the extremes of the axis of largest spread.
    int iA = 0;
    int iB = 0;
    float spread = -1.0f;
    for (int a = 0; a < 3; ++a)
    {
        int iMax = 0;
        int iMin = 0;
        for (int i = 1; i < count; ++i)
        {
            if (points[i][a] > points[iMax][a])
                iMax = i;
            if (points[i][a] < points[iMin][a])
                iMin = i;
        }
        const float s = points[iMax][a] - points[iMin][a];
        if (s > spread)
        {
            spread = s;
            iA = iMax;
            iB = iMin;
        }
    }
    const Vec3 A = points[iA];
    const Vec3 B = points[iB];
    const Vec3 AB = B - A;
    const float lengthAB = AB.GetMagnitude();
    if (!(lengthAB > k_fSmallestNormal) || !isfinite(spread) || !isfinite(lengthAB))
        return OUTCOME_FAILED;                  // every point the same, or too far apart to compute with
    m_fSpread = spread;
    const Vec3 direction = AB * (1.0f / lengthAB);
    int iC = -1;
    float bestSqrd = 0.0f;
    for (int i = 0; i < count; ++i)
    {
        const float distanceSqrd = Cross(points[i] - A, direction).GetMagnitudeSqrd();
        if (distanceSqrd > bestSqrd)
        {
            bestSqrd = distanceSqrd;
            iC = i;
        }
    }
    if (iC < 0 || iC == iA || iC == iB)
        return OUTCOME_FAILED;                  // all on the line
    Vec3 normal = Cross(AB, points[iC] - A);
    const float normalLength = normal.GetMagnitude();
    if (!(normalLength > k_fSmallestNormal) || !isfinite(normalLength))
        return OUTCOME_FAILED;
    normal *= 1.0f / normalLength;
    if (bestSqrd < k_fMinThirdPointDistanceSqrd * spread * spread)
        return OUTCOME_FAILED;                  // too close to a line to trust a plane through them

    // A flat cloud makes faces of no thickness: lower the threshold with the thickness, and below a thickness
    // double every point along the normal so that the hull keeps some volume.
    float low = Dot(normal, points[0]);
    float high = low;
    for (int i = 1; i < count; ++i)
    {
        const float h = Dot(normal, points[i]);
        low = h < low ? h : low;
        high = h > high ? h : high;
    }
    const float thickness = high - low;
    float thicknessFactor = 1.0f;
    float offset = 0.0f;
    bool doubled = false;
    m_fSlack = 0.0f;
    if (thickness < k_fFlatRatio * spread)
    {
        thicknessFactor = 10.0f * thickness / spread;
        m_fSlack = thicknessFactor < 0.01f ? -k_fNegativeSlackRatio * spread : 0.0f;
        if (thicknessFactor < k_fDoubleBelowThickness)
        {
            offset = (k_fDoubledThicknessRatio * spread - thickness) * 0.25f;
            thicknessFactor = thicknessFactor > 0.5f ? thicknessFactor : 0.5f;
            doubled = true;
        }
    }

    const int working = doubled ? 2 * count : count;
    m_av3Points.Initialise(working, working, -1);
    m_abUsed.Initialise(working, working, -1);
    if (m_av3Points.GetCount() != working || m_abUsed.GetCount() != working)
    {
        m_bOutOfMemory = true;
        return OUTCOME_FAILED;
    }
    const float amount = jitter * spread;
    const Vec3 halfOffset = normal * (offset * 0.5f);
    for (int i = 0; i < count; ++i)
    {
        const Vec3 p = jitter != 0.0f ? Jittered(points[i], amount) : points[i];
        if (doubled)
        {
            m_av3Points[2 * i] = p - halfOffset;
            m_av3Points[2 * i + 1] = p + halfOffset;
        }
        else
        {
            m_av3Points[i] = p;
        }
    }
    for (int i = 0; i < working; ++i)
        m_abUsed[i] = 0;
    m_fThreshold = k_fThresholdRatio * spread * thicknessFactor;

    // The seed indices address the working list as they are, also when it is doubled.
    m_abUsed[iA] = 1;
    m_abUsed[iB] = 1;
    m_abUsed[iC] = 1;
    m_nUsed = 3;
    const int capacity = 2 * working + 8;
    m_aFaces.Initialise(0, capacity, -1);
    m_aEdges.Initialise(0, 3 * capacity, -1);
    m_anFreeFaces.Initialise(0, 64, -1);
    m_anFreeEdges.Initialise(0, 64, -1);
    m_anQueue.Initialise(0, 64, -1);
    m_anHorizon.Initialise(0, 64, -1);
    m_anNewFaces.Initialise(0, 64, -1);
    m_nHead = -1;

    // Two faces back to back over the triangle: the first faces (C - A) x (B - A), the second the other way.
    const int f1 = NewFace(Vec3(), 0.0f);
    const int f2 = NewFace(Vec3(), 0.0f);
    if (f1 < 0 || f2 < 0)
        return OUTCOME_FAILED;
    if (!SetPlaneFromTriangle(f1, iA, iC, iB))
        return OUTCOME_RETRY_WITH_JITTER;       // the working copies at the seed indices span no area
    m_aFaces[f2].v3Normal = -m_aFaces[f1].v3Normal;
    m_aFaces[f2].fD = -m_aFaces[f1].fD;
    const int e1[3] = { NewEdge(iA, iB, f1), NewEdge(iB, iC, f1), NewEdge(iC, iA, f1) };
    const int e2[3] = { NewEdge(iA, iC, f2), NewEdge(iC, iB, f2), NewEdge(iB, iA, f2) };
    if (m_bOutOfMemory)
        return OUTCOME_FAILED;
    for (int k = 0; k < 3; ++k)
    {
        const int other = e2[2 - k];            // (A,B) meets (B,A), (B,C) meets (C,B), (C,A) meets (A,C)
        m_aEdges[e1[k]].nMatch = other;
        m_aEdges[other].nMatch = e1[k];
    }
    return OUTCOME_SUCCEEDED;
}

// Scans the face list from its head, adding to each face the unused point farthest above it; a face with none
// above the threshold is done. New faces go to the head and wait for the next scan.
ConvexHullPointAttempt::Outcome ConvexHullPointAttempt::Grow()
{
    bool added = true;
    while (added)
    {
        added = false;
        int face = m_nHead;
        while (face >= 0)
        {
            if (m_aFaces[face].bDone)
            {
                face = m_aFaces[face].nNext;
                continue;
            }
            int best = -1;
            float bestHeight = m_fThreshold;
            for (int i = 0; i < m_av3Points.GetCount(); ++i)
            {
                if (m_abUsed[i])
                    continue;
                const float h = Height(face, m_av3Points[i]);
                if (h > bestHeight)
                {
                    bestHeight = h;
                    best = i;
                }
            }
            if (best < 0)
            {
                m_aFaces[face].bDone = true;
                face = m_aFaces[face].nNext;
                continue;
            }
            int next = -1;
            const Outcome outcome = AddPoint(best, face, next);
            if (outcome != OUTCOME_SUCCEEDED)
                return outcome;
            added = true;
            face = next;
        }
    }
    return OUTCOME_SUCCEEDED;
}

ConvexHullPointAttempt::Outcome ConvexHullPointAttempt::AddPoint(int point, int face, int& next)
{
    m_abUsed[point] = 1;
    ++m_nUsed;
    const Vec3 p = m_av3Points[point];

    // Breadth first over the faces the point sees; an edge towards a face it does not see is on the horizon, and
    // the horizon edge is that face's own edge, which the new face will meet.
    m_anQueue.m_nCount = 0;
    m_anHorizon.m_nCount = 0;
    if (!m_anQueue.Append(face))
        return OUTCOME_FAILED;
    m_aFaces[face].bQueued = true;
    for (int q = 0; q < m_anQueue.GetCount(); ++q)
    {
        for (int e = m_aFaces[m_anQueue[q]].nFirstEdge; e >= 0; e = m_aEdges[e].nNext)
        {
            const int neighbour = Across(e);
            if (m_aFaces[neighbour].bQueued)
                continue;
            if (Height(neighbour, p) > m_fSlack)
            {
                m_aFaces[neighbour].bQueued = true;
                if (!m_anQueue.Append(neighbour))
                    return OUTCOME_FAILED;
            }
            else if (!m_anHorizon.Append(m_aEdges[e].nMatch))
            {
                return OUTCOME_FAILED;
            }
        }
    }
    // A point that sees every face (one within a negative slack of both seed faces) would leave no surface at all,
    // and the attempt would end with no face: it is retried with jitter.
    if (m_anHorizon.GetCount() == 0)
        return OUTCOME_RETRY_WITH_JITTER;
    // The scan goes on with the first face after this one that survives.
    next = m_aFaces[face].nNext;
    while (next >= 0 && m_aFaces[next].bQueued)
        next = m_aFaces[next].nNext;
    for (int q = 0; q < m_anQueue.GetCount(); ++q)
        RemoveFace(m_anQueue[q]);

    // A triangle on each horizon edge (x, y), its edges made as (p, y), (y, x), (x, p), each at the head of the
    // list, so that the list runs (x, p), (y, x), (p, y) and the corners p, x, y counter-clockwise from outside.
    m_anNewFaces.m_nCount = 0;
    for (int h = 0; h < m_anHorizon.GetCount(); ++h)
    {
        const int horizon = m_anHorizon[h];
        const int x = m_aEdges[horizon].nStart;
        const int y = m_aEdges[horizon].nEnd;
        const int newFace = NewFace(Vec3(), 0.0f);
        if (newFace < 0 || !m_anNewFaces.Append(newFace))
            return OUTCOME_FAILED;
        if (!SetPlaneFromTriangle(newFace, point, x, y))
            return OUTCOME_RETRY_WITH_JITTER;   // the point lies on the line of a horizon edge
        NewEdge(point, y, newFace);
        const int across = NewEdge(y, x, newFace);
        NewEdge(x, point, newFace);
        if (m_bOutOfMemory)
            return OUTCOME_FAILED;
        m_aEdges[across].nMatch = horizon;
        m_aEdges[horizon].nMatch = across;
    }
    const Outcome outcome = MatchNewFaces();
    if (outcome != OUTCOME_SUCCEEDED)
        return outcome;
    return CheckNewFaces();
}

// Each unmatched edge (a, b) of the new faces, in creation order, meets the first unmatched (b, a) in its own face
// or a later one; a pair within one face cancels out. An edge that finds no partner would leave the surface open:
// the attempt fails and is retried with jitter.
ConvexHullPointAttempt::Outcome ConvexHullPointAttempt::MatchNewFaces()
{
    for (int i = 0; i < m_anNewFaces.GetCount(); ++i)
    {
        const int face = m_anNewFaces[i];
        for (;;)
        {
            int edge = m_aFaces[face].nFirstEdge;
            while (edge >= 0 && m_aEdges[edge].nMatch >= 0)
                edge = m_aEdges[edge].nNext;
            if (edge < 0)
                break;
            const int a = m_aEdges[edge].nStart;
            const int b = m_aEdges[edge].nEnd;
            int partner = -1;
            for (int j = i; j < m_anNewFaces.GetCount() && partner < 0; ++j)
            {
                for (int e = m_aFaces[m_anNewFaces[j]].nFirstEdge; e >= 0; e = m_aEdges[e].nNext)
                {
                    if (e != edge && m_aEdges[e].nMatch < 0 && m_aEdges[e].nStart == b && m_aEdges[e].nEnd == a)
                    {
                        partner = e;
                        break;
                    }
                }
            }
            if (partner < 0)
                return OUTCOME_RETRY_WITH_JITTER;
            if (m_aEdges[partner].nFace == face)
            {
                UnlinkEdge(face, edge);
                UnlinkEdge(face, partner);
            }
            else
            {
                m_aEdges[edge].nMatch = partner;
                m_aEdges[partner].nMatch = edge;
            }
        }
    }
    return OUTCOME_SUCCEEDED;
}

// The centroid of the used points lies inside any true hull of them: a new face with the centroid well above it
// faces the wrong way. Nor may any used point lie well above a narrow new face: one through corners nearly in line
// (rim points in line in a flat cloud, doubled) takes its plane from their rounding and jitter, tilted anyhow, and
// the hull grew around it dented by 0.15 of its spread, or by half of it.
ConvexHullPointAttempt::Outcome ConvexHullPointAttempt::CheckNewFaces()
{
    if (m_av3Points.GetCount() == 0 || m_nUsed < 3)
        return OUTCOME_RETRY_WITH_JITTER;
    Vec3 sum;
    for (int i = 0; i < m_av3Points.GetCount(); ++i)
    {
        if (m_abUsed[i])
            sum += m_av3Points[i];
    }
    const Vec3 centroid = sum * (1.0f / static_cast<float>(m_nUsed));
    for (int i = 0; i < m_anNewFaces.GetCount(); ++i)
    {
        const int face = m_anNewFaces[i];
        if (Height(face, centroid) > m_fThreshold)
            return OUTCOME_RETRY_WITH_JITTER;
        for (int p = 0; p < m_av3Points.GetCount() && m_aFaces[face].bNarrow; ++p)
        {
            if (m_abUsed[p] && Height(face, m_av3Points[p]) > m_fThreshold)
                return OUTCOME_RETRY_WITH_JITTER;
        }
    }
    return OUTCOME_SUCCEEDED;
}

// Repeatedly merges the pair of neighbouring faces, facing the same half-space, whose neighbour's mean vertex lies
// nearest to the face's plane, while that distance is below the merge distance.
ConvexHullPointAttempt::Outcome ConvexHullPointAttempt::Merge(float mergeTolerance)
{
    const float limit = m_fThreshold * mergeTolerance;
    m_av3Means.Initialise(m_aFaces.GetCount(), m_aFaces.GetCount(), -1);
    if (m_av3Means.GetCount() != m_aFaces.GetCount())
        return OUTCOME_FAILED;
    for (;;)
    {
        for (int f = m_nHead; f >= 0; f = m_aFaces[f].nNext)
            m_av3Means[f] = Mean(f);
        int bestFace = -1;
        int bestNeighbour = -1;
        float bestDistance = 0.0f;
        for (int f = m_nHead; f >= 0; f = m_aFaces[f].nNext)
        {
            const Face& face = m_aFaces[f];
            for (int e = face.nFirstEdge; e >= 0; e = m_aEdges[e].nNext)
            {
                const int g = Across(e);
                if (Dot(face.v3Normal, m_aFaces[g].v3Normal) < 0.0f)
                    continue;
                const float distance = fabsf(Height(f, m_av3Means[g]));
                if (bestFace < 0 || distance < bestDistance)
                {
                    bestFace = f;
                    bestNeighbour = g;
                    bestDistance = distance;
                }
            }
        }
        if (bestFace < 0 || !(bestDistance < limit))
            return OUTCOME_SUCCEEDED;
        MergeFaces(bestFace, bestNeighbour);
        if (m_bOutOfMemory)
            return OUTCOME_FAILED;
        // Two edges alone span no area: the plane cannot be set, so the attempt is retried with jitter.
        if (!SetPlane(bestFace))
            return OUTCOME_RETRY_WITH_JITTER;
    }
}

// The neighbour's edges join the face's list, the edges between the two go, and the boundary is chained again:
// from the first remaining edge, each time the edge that starts where the current one ends (a new run from the
// first edge not yet taken when none does), the list ending in the reverse of that order.
void ConvexHullPointAttempt::MergeFaces(int face, int neighbour)
{
    m_anRechain.m_nCount = 0;
    const int lists[2] = { face, neighbour };
    for (int l = 0; l < 2; ++l)
    {
        const int other = lists[1 - l];
        for (int e = m_aFaces[lists[l]].nFirstEdge; e >= 0; e = m_aEdges[e].nNext)
        {
            if (Across(e) == other)
            {
                if (!m_anFreeEdges.Append(e))
                    m_bOutOfMemory = true;
            }
            else if (!m_anRechain.Append(e))
            {
                m_bOutOfMemory = true;
            }
        }
    }
    if (m_bOutOfMemory)
        return;
    const int count = m_anRechain.GetCount();
    m_aFaces[face].nFirstEdge = -1;
    for (int taken = 0; taken < count; ++taken)
    {
        // The edges still to take are m_anRechain[taken..]; the one that continues the chain moves to position
        // taken, keeping the order of the rest.
        int pick = taken;
        if (taken > 0)
        {
            const int end = m_aEdges[m_anRechain[taken - 1]].nEnd;
            for (int i = taken; i < count; ++i)
            {
                if (m_aEdges[m_anRechain[i]].nStart == end)
                {
                    pick = i;
                    break;
                }
            }
        }
        const int edge = m_anRechain[pick];
        for (int i = pick; i > taken; --i)
            m_anRechain[i] = m_anRechain[i - 1];
        m_anRechain[taken] = edge;
        m_aEdges[edge].nFace = face;
        m_aEdges[edge].nNext = m_aFaces[face].nFirstEdge;
        m_aFaces[face].nFirstEdge = edge;
    }
    m_aFaces[neighbour].nFirstEdge = -1;
    RemoveFace(neighbour);
}

// Moves every vertex onto the planes of its faces, gently at first, setting the planes again from time to time; a
// residual that stays large means the merged faces were not flat enough.
ConvexHullPointAttempt::Outcome ConvexHullPointAttempt::Relax()
{
    float residual = 0.0f;
    for (int pass = 0; pass < k_nRelaxationPasses; ++pass)
    {
        const float step = k_fRelaxationStep * static_cast<float>(pass);
        const float factor = step < 1.0f ? step : 1.0f;
        residual = 0.0f;
        for (int f = m_nHead; f >= 0; f = m_aFaces[f].nNext)
        {
            const Vec3 normal = m_aFaces[f].v3Normal;
            const float d = m_aFaces[f].fD;
            for (int e = m_aFaces[f].nFirstEdge; e >= 0; e = m_aEdges[e].nNext)
            {
                Vec3& v = m_av3Points[m_aEdges[e].nEnd];
                const float height = Dot(normal, v) - d;
                v -= normal * (factor * height);
                residual += fabsf(height);
            }
        }
        if (IsPlaneUpdatePass(pass))
        {
            for (int f = m_nHead; f >= 0; f = m_aFaces[f].nNext)
            {
                if (!SetPlane(f))
                    return OUTCOME_RETRY_WITH_JITTER;
            }
        }
    }
    return residual > k_fMaxResidualRatio * m_fSpread ? OUTCOME_RETRY_WITH_LESS_MERGING : OUTCOME_SUCCEEDED;
}

// Every face across an edge must have a closed boundary, no more corners than allowed, and its mean vertex below
// the face's plane (a little above it is allowed when merging was nearly off); and no used point may lie above any
// face by more than the threshold, nor any other point by more than the tilt merging may add to it.
ConvexHullPointAttempt::Outcome ConvexHullPointAttempt::Validate(int maxVerticesPerFace, float mergeTolerance)
{
    const float allowed = mergeTolerance < k_fLooseValidationTolerance ? m_fThreshold * 0.0001f
                                                                        : -m_fThreshold * 0.000001f;
    for (int f = m_nHead; f >= 0; f = m_aFaces[f].nNext)
    {
        for (int e = m_aFaces[f].nFirstEdge; e >= 0; e = m_aEdges[e].nNext)
        {
            const int g = Across(e);
            if (!IsChain(g))
                return OUTCOME_RETRY_WITH_BOTH;
            if (CountEdges(g) > maxVerticesPerFace)
                return OUTCOME_RETRY_WITH_LESS_MERGING;
            if (Height(f, Mean(g)) > allowed)
                return OUTCOME_RETRY_WITH_LESS_MERGING;
        }
        // The checks of new faces and of neighbours see only part of the hull: a face can still end with a used
        // point far above it (a flat cloud's hull came out dented by a tenth of its spread), or, tilted by merging
        // and relaxation, with a point it was grown over well outside it.
        for (int p = 0; p < m_av3Points.GetCount(); ++p)
        {
            const float above = m_abUsed[p] ? m_fThreshold : k_fMergedTiltRatio * m_fThreshold;
            if (Height(f, m_av3Points[p]) > above)
                return OUTCOME_RETRY_WITH_BOTH;
        }
    }
    return OUTCOME_SUCCEEDED;
}

ConvexHullPointAttempt::Outcome ConvexHullPointAttempt::Write(ConvexHull& hull)
{
    hull.Finalise();
    int number = 0;
    for (int f = m_nHead; f >= 0; f = m_aFaces[f].nNext)
        m_aFaces[f].nNumber = number++;
    // The used points renumbered in working order; m_anQueue serves as the map from working index.
    m_anQueue.m_nCount = 0;
    for (int i = 0; i < m_av3Points.GetCount(); ++i)
    {
        int index = -1;
        if (m_abUsed[i])
        {
            index = hull.av3Vertices.GetCount();
            if (!hull.av3Vertices.Append(m_av3Points[i]))
                return OUTCOME_FAILED;
        }
        if (!m_anQueue.Append(index))
            return OUTCOME_FAILED;
    }
    for (int f = m_nHead; f >= 0; f = m_aFaces[f].nNext)
    {
        if (!hull.anFaceOffsets.Append(hull.anFaces.GetCount()) || !hull.anFaces.Append(CountEdges(f)))
            return OUTCOME_FAILED;
        for (int e = m_aFaces[f].nFirstEdge; e >= 0; e = m_aEdges[e].nNext)
        {
            if (!hull.anFaces.Append(m_anQueue[m_aEdges[e].nEnd]) ||
                !hull.anFaces.Append(m_aFaces[Across(e)].nNumber))
                return OUTCOME_FAILED;
        }
    }
    return OUTCOME_SUCCEEDED;
}

// A record given back earlier, else a new one at the end; -1, noting the lack of memory, when none can be had.
template <class Record>
int ConvexHullPointAttempt::TakeRecord(Array<Record>& records, Array<int>& free)
{
    if (free.GetCount() > 0)
        return free[--free.m_nCount];
    const int index = records.GetCount();
    if (records.Append())
        return index;
    m_bOutOfMemory = true;
    return -1;
}

int ConvexHullPointAttempt::NewFace(const Vec3& normal, float d)
{
    const int face = TakeRecord(m_aFaces, m_anFreeFaces);
    if (face < 0)
        return -1;
    Face& record = m_aFaces[face];
    record.v3Normal = normal;
    record.fD = d;
    record.nFirstEdge = -1;
    record.nNumber = -1;
    record.bDone = false;
    record.bQueued = false;
    record.bNarrow = false;
    record.nPrevious = -1;
    record.nNext = m_nHead;
    if (m_nHead >= 0)
        m_aFaces[m_nHead].nPrevious = face;
    m_nHead = face;
    return face;
}

int ConvexHullPointAttempt::NewEdge(int start, int end, int face)
{
    const int edge = TakeRecord(m_aEdges, m_anFreeEdges);
    if (edge < 0)
        return -1;
    Edge& record = m_aEdges[edge];
    record.nStart = start;
    record.nEnd = end;
    record.nFace = face;
    record.nMatch = -1;
    record.nNext = m_aFaces[face].nFirstEdge;
    m_aFaces[face].nFirstEdge = edge;
    return edge;
}

void ConvexHullPointAttempt::RemoveFace(int face)
{
    Face& record = m_aFaces[face];
    for (int e = record.nFirstEdge; e >= 0; e = m_aEdges[e].nNext)
    {
        if (!m_anFreeEdges.Append(e))
            m_bOutOfMemory = true;
    }
    record.nFirstEdge = -1;
    if (record.nPrevious >= 0)
        m_aFaces[record.nPrevious].nNext = record.nNext;
    else
        m_nHead = record.nNext;
    if (record.nNext >= 0)
        m_aFaces[record.nNext].nPrevious = record.nPrevious;
    if (!m_anFreeFaces.Append(face))
        m_bOutOfMemory = true;
}

void ConvexHullPointAttempt::UnlinkEdge(int face, int edge)
{
    int* pLink = &m_aFaces[face].nFirstEdge;
    while (*pLink >= 0 && *pLink != edge)
        pLink = &m_aEdges[*pLink].nNext;
    if (*pLink != edge)
        return;
    *pLink = m_aEdges[edge].nNext;
    if (!m_anFreeEdges.Append(edge))
        m_bOutOfMemory = true;
}

int ConvexHullPointAttempt::CountEdges(int face) const
{
    int count = 0;
    for (int e = m_aFaces[face].nFirstEdge; e >= 0; e = m_aEdges[e].nNext)
        ++count;
    return count;
}

Vec3 ConvexHullPointAttempt::Mean(int face) const
{
    Vec3 sum;
    int count = 0;
    for (int e = m_aFaces[face].nFirstEdge; e >= 0; e = m_aEdges[e].nNext)
    {
        sum += m_av3Points[m_aEdges[e].nEnd];
        ++count;
    }
    return count > 0 ? sum * (1.0f / static_cast<float>(count)) : sum;
}

float ConvexHullPointAttempt::Height(int face, const Vec3& point) const
{
    return Dot(m_aFaces[face].v3Normal, point) - m_aFaces[face].fD;
}

// With w0 ... w(m-1) the end vertices in list order: the normal of the fan from w0, and the plane through the mean
// of all but the last. Fewer than three corners, or corners on a line, give no plane.
bool ConvexHullPointAttempt::SetPlane(int face)
{
    const int first = m_aFaces[face].nFirstEdge;
    if (first < 0)
        return false;
    const Vec3 w0 = m_av3Points[m_aEdges[first].nEnd];
    Vec3 normal;
    Vec3 sum = w0;
    int count = 1;
    int previous = m_aEdges[first].nNext;
    if (previous < 0)
        return false;
    for (int e = m_aEdges[previous].nNext; e >= 0; e = m_aEdges[e].nNext)
    {
        const Vec3 wi = m_av3Points[m_aEdges[previous].nEnd];
        normal += Cross(wi - w0, m_av3Points[m_aEdges[e].nEnd] - w0);
        sum += wi;
        ++count;
        previous = e;
    }
    const float length = normal.GetMagnitude();
    if (count < 2 || !(length > 0.0f) || !isfinite(length))
        return false;
    Face& record = m_aFaces[face];
    record.v3Normal = normal * (1.0f / length);
    record.fD = Dot(record.v3Normal, sum * (1.0f / static_cast<float>(count)));
    return true;
}

// The plane of the triangle a, b, c, counter-clockwise from outside, through a.
bool ConvexHullPointAttempt::SetPlaneFromTriangle(int face, int a, int b, int c)
{
    const Vec3 pa = m_av3Points[a];
    const Vec3 ab = m_av3Points[b] - pa;
    const Vec3 ac = m_av3Points[c] - pa;
    Vec3 normal = Cross(ab, ac);
    const Vec3 bc = m_av3Points[c] - m_av3Points[b];
    const float area = normal.GetMagnitude();
    // A sliver with a tiny angle at a (b and c 1.25 apart, 5e7 from a) loses the product's digits to cancellation,
    // and its plane tilts anyhow: the same product is then taken as ab x (c - b), whose short side is exact.
    if (area < k_fSliverSine * ab.GetMagnitude() * ac.GetMagnitude())
        normal = Cross(ab, bc);
    // The sine of its smallest angle: twice its area over the product of its two longest sides.
    const float sides[3] = { ab.GetMagnitude(), ac.GetMagnitude(), bc.GetMagnitude() };
    const float shortest = fminf(sides[0], fminf(sides[1], sides[2]));
    const float longest2 = sides[0] * sides[1] * sides[2] / fmaxf(shortest, k_fSmallestNormal);
    m_aFaces[face].bNarrow = !(normal.GetMagnitude() >= k_fNarrowSine * longest2);
    const float length = normal.GetMagnitude();
    if (!(length > 0.0f) || !isfinite(length))
        return false;
    m_aFaces[face].v3Normal = normal * (1.0f / length);
    m_aFaces[face].fD = Dot(m_aFaces[face].v3Normal, pa);
    return true;
}

// Each edge ends where the edge listed before it starts, the first closing on the last.
bool ConvexHullPointAttempt::IsChain(int face) const
{
    const int first = m_aFaces[face].nFirstEdge;
    if (first < 0)
        return false;
    int previous = first;
    for (int e = m_aEdges[first].nNext; e >= 0; e = m_aEdges[e].nNext)
    {
        if (m_aEdges[e].nEnd != m_aEdges[previous].nStart)
            return false;
        previous = e;
    }
    return m_aEdges[first].nEnd == m_aEdges[previous].nStart;
}
} // namespace KQ
