// ConvexHullPointAttempt.h
//
// One attempt of the point hull build: seed a double-sided triangle, grow it point by point over the horizon of
// the faces each point sees, merge nearly coplanar faces, move the vertices onto the merged planes, check the
// result and write it into the hull. Faces and edges are records in growing arrays, linked by index, so that a
// growth never leaves a dangling link; the records of removed faces and edges are reused. Nothing outlives the
// attempt.
#pragma once
#include "kq/collision/ConvexHull.h"

namespace KQ
{
class ConvexHullPointAttempt
{
public:
    // How an attempt ended; the failures say what the next attempt should change.
    enum Outcome
    {
        OUTCOME_SUCCEEDED,
        OUTCOME_FAILED,                         // nothing to retry: no volume, or no memory
        OUTCOME_RETRY_WITH_JITTER,
        OUTCOME_RETRY_WITH_LESS_MERGING,
        OUTCOME_RETRY_WITH_BOTH
    };

    ConvexHullPointAttempt();

    // Builds into hull (whose arrays it overwrites only when it gets that far).
    Outcome Run(const Vec3* points, int count, int maxVerticesPerFace, float jitter, float mergeTolerance,
                ConvexHull& hull);

private:
    // A directed edge of a face's boundary. A face lists its edges against their direction: each edge ends where
    // the edge listed before it starts, so that the end vertices, in list order, run counter-clockwise seen from
    // outside.
    struct Edge
    {
        int nStart;
        int nEnd;
        int nFace;                              // the face whose list holds the edge
        int nMatch;                             // the edge of the face across, running the other way; -1: none yet
        int nNext;                              // next edge of the face's list; -1 ends it
    };

    struct Face
    {
        Vec3 v3Normal;                          // unit, outward: the plane is v3Normal·x = fD
        float fD;
        int nFirstEdge;
        int nNext;                              // the face list, new faces at its head
        int nPrevious;
        int nNumber;                            // position in the list, given when the hull is written
        bool bDone;                             // no unused point lies far enough above it
        bool bQueued;                           // seen by the visibility search of the point being added
        bool bNarrow;                           // a triangle with an angle below k_fNarrowSine: its plane is frail
    };

    Outcome Seed(const Vec3* points, int count, float jitter);
    Outcome Grow();
    Outcome AddPoint(int point, int face, int& next);
    Outcome MatchNewFaces();
    Outcome CheckNewFaces();
    Outcome Merge(float mergeTolerance);
    void MergeFaces(int face, int neighbour);
    Outcome Relax();
    Outcome Validate(int maxVerticesPerFace, float mergeTolerance);
    Outcome Write(ConvexHull& hull);

    template <class Record>
    int TakeRecord(Array<Record>& records, Array<int>& free);
    int NewFace(const Vec3& normal, float d);
    int NewEdge(int start, int end, int face);  // at the head of the face's list
    void RemoveFace(int face);                  // with its edges
    void UnlinkEdge(int face, int edge);
    int Across(int edge) const { return m_aEdges[m_aEdges[edge].nMatch].nFace; }
    int CountEdges(int face) const;
    Vec3 Mean(int face) const;                  // of the end vertices
    float Height(int face, const Vec3& point) const;
    bool SetPlane(int face);                    // from the face's vertices; false when they span no area
    bool SetPlaneFromTriangle(int face, int a, int b, int c);
    bool IsChain(int face) const;

    Array<Vec3> m_av3Points;                    // the working points: jittered, doubled, relaxed copies
    Array<unsigned char> m_abUsed;
    Array<Face> m_aFaces;
    Array<Edge> m_aEdges;
    Array<int> m_anFreeFaces;
    Array<int> m_anFreeEdges;
    Array<int> m_anQueue;                       // the faces the point being added sees
    Array<int> m_anHorizon;                     // edges of faces it does not see, bordering ones it does
    Array<int> m_anNewFaces;                    // in creation order
    Array<int> m_anRechain;                     // scratch of MergeFaces
    Array<Vec3> m_av3Means;                     // scratch of Merge, by face index
    int m_nHead;                                // of the face list
    int m_nUsed;
    float m_fSpread;                            // the seed edge's length along its axis
    float m_fThreshold;                         // a point nearer than this to a face counts as on it
    float m_fSlack;                             // a point higher than this above a face sees it
    bool m_bOutOfMemory;
};
} // namespace KQ
