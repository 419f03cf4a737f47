// SphereFace.h
//
// The face routine the sphere and capsule tests share: a sphere whose centre moves from m_v3Start to m_v3End over
// the step against one flat face, in B's space. The static stage, at the start pose and only while the centre lies
// within a radius of the face's plane, finds the face, edge and corner contacts; the swept stage, for a moving pair,
// finds where the sphere first touches them. Each edge and corner the routine handles gets its bit in the masks it
// returns, which the capsule tests read. A mesh polygon's edge and corner contacts go to the polygon contact
// filter, its face contacts straight out; a convex face reports everything at once.
#pragma once
#include "collision/FlatFace.h"

namespace KQ
{
struct SphereFaceRun
{
    // What the static stage does with an edge whose line the centre lies inside and onto whose segment it
    // projects: cover it and set its bit (polygons), set the bit only, or neither (a sphere against a convex).
    enum InsideEdges
    {
        INSIDE_EDGES_COVER_AND_MARK,
        INSIDE_EDGES_MARK,
        INSIDE_EDGES_IGNORE
    };

    Vec3 m_v3Start;                 // the centre at the start of the step
    Vec3 m_v3End;                   // and at its end
    float m_fRadius;
    int m_nEdgeList;                // the filter's covered-edge and edge-contact list for this sphere
    // A capsule's end sphere: the other end of the axis at the start pose. Only corners beyond this end (on the far
    // side of the plane through it across the axis) and swept touches on that outer half count. Null for a sphere.
    const Vec3* m_pOtherEnd;
    InsideEdges m_eInsideEdges;
    // The swept stage runs only for a sphere that crosses into the plane's reach during the step; otherwise it runs
    // whenever the distance to the plane changes, and only its face contact needs the crossing.
    bool m_bSweptOnlyWhenCrossing;
};

struct SphereFaceMasks
{
    unsigned int m_nEdges = 0;      // bit k: edge k was handled
    unsigned int m_nVertices = 0;   // bit k: corner k was handled by the static stage
    bool m_bFaceContact = false;    // a face contact was reported
};

SphereFaceMasks TestSphereAgainstFace(const FlatFace& face, const SphereFaceRun& run, CollisionCallData* callData);
} // namespace KQ
