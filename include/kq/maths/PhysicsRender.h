// PhysicsRender.h
//
// Debug drawing without a graphics interface: the host stores drawing functions in three pointers, all null when
// the library is loaded, and the library draws through the line pointer only; nothing is drawn while it is null.
// The arrow and polygon pointers are offered to the host and never called by the library.
#pragma once
#include "kq/maths/AABB.h"

namespace KQ
{
class KQ_API PhysicsRender
{
public:
    // A segment from -> to in the colour (r, g, b).
    typedef void (*RenderLineCallBack)(const Vec3& from, const Vec3& to, float r, float g, float b);
    // An arrow from -> to in the colour (r, g, b), its head at to.
    typedef void (*RenderArrowCallBack)(const Vec3& from, const Vec3& to, float r, float g, float b);
    // A polygon of numVertices vertices in the colour (r, g, b).
    typedef void (*RenderPolygonCallBack)(const Vec3* pVertices, int numVertices, float r, float g, float b);

    static RenderLineCallBack pRenderLineCallBack;
    static RenderArrowCallBack pRenderArrowCallBack;
    static RenderPolygonCallBack pRenderPolygonCallBack;

    // The twelve edges of the box: the four of its +y face, the four vertical ones, the four of its -y face. The
    // line pointer is read again before each edge and the drawing stops when it is null, so a line function that
    // clears it ends the box.
    static void RenderBox(const AABB& box, float r, float g, float b);
    // The same for the box centre +- halfExtent in the frame's space, each corner carried to p·R + t.
    static void RenderBox(const MFrame& frame, const Vec3& centre, const Vec3& halfExtent, float r, float g, float b);
};
} // namespace KQ
