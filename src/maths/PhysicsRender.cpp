// PhysicsRender.cpp
#include "kq/maths/PhysicsRender.h"

namespace KQ
{
// Draws boxes as twelve lines through a callback that the host installs in a static member. Both
// RenderBox forms compute eight corners and pass them to DrawEdges, the second after taking them
// through a frame. Without a line callback nothing is drawn.
PhysicsRender::RenderLineCallBack PhysicsRender::pRenderLineCallBack = nullptr;
PhysicsRender::RenderArrowCallBack PhysicsRender::pRenderArrowCallBack = nullptr;
PhysicsRender::RenderPolygonCallBack PhysicsRender::pRenderPolygonCallBack = nullptr;

namespace
{
// Corner i is the centre plus the half extent with the signs below; the edges name corners in drawing order.
constexpr float k_afCornerSigns[8][3] =
{
    { 1, 1, 1 }, { -1, 1, 1 }, { -1, 1, -1 }, { 1, 1, -1 },
    { 1, -1, 1 }, { -1, -1, 1 }, { -1, -1, -1 }, { 1, -1, -1 },
};
// Four edges run round the +y face, four along y and four round the -y face, so each is drawn
// once.
constexpr int k_anEdges[12][2] =
{
    { 0, 1 }, { 1, 2 }, { 2, 3 }, { 3, 0 },
    { 0, 4 }, { 1, 5 }, { 2, 6 }, { 3, 7 },
    { 4, 5 }, { 5, 6 }, { 6, 7 }, { 7, 4 },
};

void BoxCorners(const Vec3& centre, const Vec3& halfExtent, Vec3 (&corners)[8])
{
    for (int i = 0; i < 8; ++i)
    {
        corners[i] = Vec3(centre.x + k_afCornerSigns[i][0] * halfExtent.x,
                          centre.y + k_afCornerSigns[i][1] * halfExtent.y,
                          centre.z + k_afCornerSigns[i][2] * halfExtent.z);
    }
}

void DrawEdges(const Vec3 (&corners)[8], float r, float g, float b)
{
    for (const int* pEdge : k_anEdges)
    {
        // Read afresh for every edge, so a callback that clears the hook ends the drawing.
        const PhysicsRender::RenderLineCallBack pLine = PhysicsRender::pRenderLineCallBack;
        if (!pLine)
            return;
        pLine(corners[pEdge[0]], corners[pEdge[1]], r, g, b);
    }
}
} // namespace

void PhysicsRender::RenderBox(const AABB& box, float r, float g, float b)
{
    Vec3 corners[8];
    BoxCorners(box.m_v3Centre, box.m_v3HalfExtent, corners);
    DrawEdges(corners, r, g, b);
}

void PhysicsRender::RenderBox(const MFrame& frame, const Vec3& centre, const Vec3& halfExtent, float r, float g,
                              float b)
{
    Vec3 corners[8];
    BoxCorners(centre, halfExtent, corners);
    // The box is built along the frame's own axes and moved afterwards, which lets it come out
    // tilted.
    for (Vec3& corner : corners)
        corner = corner * frame;
    DrawEdges(corners, r, g, b);
}
} // namespace KQ
