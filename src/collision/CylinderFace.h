// CylinderFace.h
//
// The face routine of the cylinder tests against faces: a cylinder over the step against one flat face, in B's
// space. The static stage, at the start pose, cuts each cap's disc with the face's plane, lets the axis pierce the
// face, looks for the face's corners and edges inside the cylinder and, when the axis stands steeply on the face,
// puts a triangle of points on the cylinder's cross-section with the plane. The swept stage, for a moving pair,
// follows the caps, their lowest rim points, the axis and the face's corners and edges over the step. A mesh
// polygon's edge and corner contacts and its marks go to the polygon contact filter; a convex face reports
// everything at once.
#pragma once
#include "kq/collision/CollisionObjectCylinder.h"
#include "collision/FlatFace.h"

namespace KQ
{
// The filter's lists: the cap at the start point's end uses list 1, the other cap list 2, the axis list 0.
// Covered corners always go to covered-vertex list 0.
constexpr int k_nCylinderAxisList = 0;
constexpr int k_nCylinderCap0List = 1;
constexpr int k_nCylinderCap1List = 2;

// The cylinder in B's space over the step.
struct CylinderMotion
{
    Vec3 m_v3Start0, m_v3Start1;    // the cap centres by the start frame (a0, a1)
    Vec3 m_v3End0, m_v3End1;        // and by the end frame (b0, b1)
    Vec3 m_v3Axis;                  // unit, from a0 to a1 at the start
    float m_fRadius;
    const MFrame* m_pStart;
    const MFrame* m_pEnd;
    bool m_bMoving;

    // False for a cylinder whose cap centres coincide (the squared distance 0 in float): it has no axis, no volume
    // and meets nothing.
    bool Initialise(const CollisionObjectCylinder& cylinder, const MFrame& start, const MFrame& end, bool moving);
};

// The flags of one face, false when the face is entered.
struct CylinderFaceFlags
{
    bool m_bFound = false;          // a cap chord gave a face contact
    bool m_bPierced = false;        // the axis passes through the face inside it: corners and edges only covered
    bool m_bRing = false;           // the ring stage is to run
    bool m_bFaceContact = false;    // a contact with the face's normal was reported: the cylinder rests on the face
};

// Both stages on the face. movedCorners: the calling test's scratch, room for FlatFace::k_nMaxCorners positions.
void TestCylinderAgainstFace(const FlatFace& face, const CylinderMotion& cylinder, Vec3* movedCorners,
                             CollisionCallData* callData);

// The stages on their own. The static stage returns true when it reported a contact with the face's normal. On a
// face the cylinder so rests on, the swept stage makes no contact with the face's normal from the face's corners and
// edges (it covers them instead): it already stands in the face's plane with some depth, and the rim rolling down
// onto the plane ahead of its contact would read as an impact there, throwing a cylinder up as it rolls over the
// seam of two coplanar polygons. The caps and their lowest rim points still land on the face from in front.
bool TestCylinderFaceAtStart(const FlatFace& face, const CylinderMotion& cylinder, CollisionCallData* callData);
void SweepCylinderAgainstFace(const FlatFace& face, const CylinderMotion& cylinder, Vec3* movedCorners, bool resting,
                              CollisionCallData* callData);

// The signed distance of the point from the face's plane, positive in front.
inline float GetFaceHeight(const FlatFace& face, const Vec3& point)
{
    return Dot(point - face.GetFirstCorner(), face.GetNormal());
}
} // namespace KQ
