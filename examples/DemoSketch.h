// DemoSketch.h
//
// The demo's drawing: while a sketch is open it is the library's line callback, and every segment drawn through
// KQ::PhysicsRender::pRenderLineCallBack is kept; closing it writes them as an SVG of the front view (x to the
// right, y up), scaled to fit.
#pragma once
#include "kq/kqphysics.h"
#include <string>
#include <vector>

namespace Demo
{
class Sketch
{
public:
    Sketch();                           // opens: the line callback points here
    ~Sketch();                          // closes without writing, if not written

    // Each body's shape box at its frame, in a colour by its state: moving, resting, or static geometry.
    void DrawBodies(const std::vector<KQ::DynamicObject*>& bodies);
    // A joint as a segment between its two anchors.
    void DrawJoint(const KQ::PhysicsJoint& joint);
    // Writes the SVG at the path and closes; false when the file cannot be written.
    bool Write(const char* pPath);

private:
    struct Segment
    {
        float fX0, fY0, fX1, fY1;
        float fR, fG, fB;
    };

    static void OnLine(const KQ::Vec3& from, const KQ::Vec3& to, float r, float g, float b);
    void Close();

    std::vector<Segment> m_segments;
    bool m_bOpen;
    static Sketch* s_pOpen;
};

// The path of a file in the build directory, where the demo writes its drawings.
std::string OutputPath(const char* pName);
} // namespace Demo
