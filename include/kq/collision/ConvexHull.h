// ConvexHull.h
//
// Builds a closed convex polyhedron, as vertices and faces with their neighbouring faces, from a cloud of points or
// from the planes that bound a region; the convex shape reads the result. The point build is tolerant rather than
// exact: points closer than a threshold to a face count as on it, nearly coplanar faces merge, vertices move so that
// every face is planar, and a failed attempt is retried with random jitter or less merging. It reseeds the library's
// random numbers with 0, so one input always gives one hull. The plane build draws no random numbers.
#pragma once
#include "kq/maths/Array.h"
#include "kq/maths/Vec3.h"

namespace KQ
{
class KQ_API ConvexHull
{
public:
    // The working state of a plane build: the accepted planes and, per plane, the lines where other planes cut it,
    // each clipped to the part that bounds the region. Lines are kept by index; a plane's list runs from the line
    // added last, and removed lines stay in the array, marked, so that their partners can still name them.
    class KQ_API BSP
    {
    public:
        struct Plane
        {
            Vec3 v3Normal;              // unit, outward: the region is v3Normal·x <= fD
            float fD;
            int nIndex;                 // position in the input
            int nFace;                  // the face the walk made of it; -1 while it has none
            int nFirstLine;             // head of the plane's line list; -1 when empty
        };

        // Clip flags of Line::nClipped: which end a crossing has set.
        enum
        {
            CLIPPED_MIN = 1,
            CLIPPED_MAX = 2
        };

        struct Line
        {
            Vec3 v3Point;               // the point of the line nearest the origin
            Vec3 v3Direction;           // unit, so that the plane's face runs counter-clockwise seen from outside
            float fMin, fMax;           // the parameter range still inside the region
            int nClipped;               // CLIPPED_MIN and CLIPPED_MAX as the ends have been cut
            int nPlane;                 // the plane that holds the line
            int nPartner;               // the same intersection as held by the other plane
            int nNext;                  // next line of the plane's list; -1 ends it
            bool bRemoved;
            bool bUsed;                 // taken by the walk of its plane
        };

        BSP();
        ~BSP();
        BSP(const BSP&) = delete;
        BSP& operator=(const BSP&) = delete;

        void Finalise();                // no planes, no lines; the buffers are kept

        // Accepts the plane n·x <= n·point unless its normal is within 1.8 degrees of an accepted plane's, or the
        // normal is zero or either vector is not finite; the normal need not be unit. Each accepted plane cuts every
        // earlier one in a line held by both, clipped against the lines they already hold. False only when the
        // memory manager has no block (the record is then not to be used).
        bool AddPlane(const Vec3& normal, const Vec3& point);

        Array<Plane> aPlanes;
        Array<Line> aLines;

    private:
        bool AddLinePair(int planeP, int planeQ);
        void Clip(int newLine, int other);
        int m_nNumOffered;              // planes given to AddPlane since Finalise, accepted or not
    };

    ConvexHull();
    ~ConvexHull();                      // finalises and frees the three buffers
    ConvexHull(const ConvexHull&) = delete;
    ConvexHull& operator=(const ConvexHull&) = delete;

    void Finalise();                    // counts to 0; the buffers are kept

    // The hull of count points, with at most maxVerticesPerFace corners per face. The vertices are the working
    // copies of the points used (jittered, offset and moved onto the face planes), not the input points. False
    // when the points have no volume to speak of (fewer than one, all on a line, a non-finite coordinate) or after
    // 20 failed attempts; the arrays then hold what the last attempt left and must not be used.
    bool Initialise(const Vec3* points, int count, int maxVerticesPerFace);

    // One attempt of the point build with the given jitter (a fraction of the cloud's spread) and merge tolerance
    // (0: no merging or relaxation). A failure sets the retry flags that tell Initialise what to try next.
    bool BuildFromPoints(const Vec3* points, int count, int maxVerticesPerFace, float jitter, float mergeTolerance);

    // The hull of the region normals[i]·x <= normals[i]·points[i] for every i. True when more than 3 faces result.
    bool Initialise(const Vec3* normals, const Vec3* points, int count);

    // The faces of a filled plane record; true when more than 3 faces result, and only for a closed surface. Marks
    // the record's lines as it walks; a record naming planes or lines it lacks is refused.
    bool Initialise(BSP& bsp);

    int GetNumFaces() const { return anFaceOffsets.GetCount(); }
    int GetNumVertices() const { return av3Vertices.GetCount(); }
    int GetFaceVertexCount(int face) const { return anFaces[anFaceOffsets[face]]; }
    // Corner k of a face, and the face across the edge from corner k to corner k + 1 (the last back to the first).
    int GetFaceVertex(int face, int k) const { return anFaces[anFaceOffsets[face] + 1 + 2 * k]; }
    int GetFaceNeighbour(int face, int k) const { return anFaces[anFaceOffsets[face] + 2 + 2 * k]; }

    unsigned char bRetryWithJitter;     // the last attempt failed and asks for more jitter
    unsigned char bRetryWithLessMerging;    // the last attempt failed and asks for a smaller merge tolerance
    // Per face its corner count n, then n pairs (vertex, face across the edge from this corner to the next). The
    // corners run counter-clockwise seen from outside.
    Array<int> anFaces;
    Array<int> anFaceOffsets;           // per face the position of its count in anFaces
    Array<Vec3> av3Vertices;
};
} // namespace KQ
