// DemoSketch.cpp
#include "DemoSketch.h"
#include <stdio.h>
#include <string>

namespace Demo
{
// Gathers coloured line segments from the library's static line callback and turns them into an
// SVG. The callback carries no user pointer, so s_pOpen tells OnLine which sketch receives the
// segment. Drawing has to come before Write, which detaches the callback first and then works from
// the stored segments alone.
Sketch* Sketch::s_pOpen = nullptr;

Sketch::Sketch() : m_bOpen(true)
{
    s_pOpen = this;
    KQ::PhysicsRender::pRenderLineCallBack = OnLine;
}

Sketch::~Sketch()
{
    Close();
}

void Sketch::Close()
{
    // The early return matters after Write: destroying a sketch that is already closed leaves
    // alone the callback a later sketch may have installed.
    if (!m_bOpen)
        return;
    m_bOpen = false;
    s_pOpen = nullptr;
    KQ::PhysicsRender::pRenderLineCallBack = nullptr;
}

void Sketch::OnLine(const KQ::Vec3& from, const KQ::Vec3& to, float r, float g, float b)
{
    // Dropping z here is what projects the scene onto the front view.
    if (s_pOpen)
        s_pOpen->m_segments.push_back({ from.x, from.y, to.x, to.y, r, g, b });
}

void Sketch::DrawBodies(const std::vector<KQ::DynamicObject*>& bodies)
{
    for (const KQ::DynamicObject* pBody : bodies)
    {
        const KQ::AABB box = pBody->GetCollisionGridGetLocalAABB();
        const bool fixed = (pBody->m_nFlags & KQ::DynamicObject::DYNAMIC_OBJECT_FLAG_MOVEMENT_DISABLED) != 0;
        const bool moving = pBody->m_pMovingListNode != nullptr;
        // Fixed wins over moving, so a body with movement disabled is grey even if it has a
        // moving-list node.
        const float r = fixed ? 0.4f : (moving ? 0.9f : 0.2f);
        const float g = fixed ? 0.4f : (moving ? 0.3f : 0.5f);
        const float b = fixed ? 0.4f : (moving ? 0.1f : 0.9f);
        KQ::PhysicsRender::RenderBox(pBody->m_frame, box.m_v3Centre, box.m_v3HalfExtent, r, g, b);
    }
}

void Sketch::DrawJoint(const KQ::PhysicsJoint& joint)
{
    const KQ::Vec3 a = joint.m_v3PosOnObjectA * joint.m_pObjectA->m_frame;
    // Without a body B the second anchor is used untransformed, as a world-space point.
    const KQ::Vec3 b = joint.m_pObjectB ? joint.m_v3PosOnObjectB * joint.m_pObjectB->m_frame : joint.m_v3PosOnObjectB;
    const bool broken = (joint.m_nFlags & KQ::PhysicsJoint::PHYSICS_JOINT_FLAG_BROKEN) != 0;
    if (KQ::PhysicsRender::pRenderLineCallBack)
        KQ::PhysicsRender::pRenderLineCallBack(a, b, broken ? 0.9f : 0.1f, broken ? 0.1f : 0.7f, 0.1f);
}

bool Sketch::Write(const char* pPath)
{
    Close();
    // The bounds below start from the first segment, so an empty sketch returns before any file is
    // created.
    if (m_segments.empty())
        return false;
    float minX = m_segments[0].fX0, maxX = minX, minY = m_segments[0].fY0, maxY = minY;
    for (const Segment& s : m_segments)
    {
        for (float x : { s.fX0, s.fX1 })
        {
            minX = x < minX ? x : minX;
            maxX = x > maxX ? x : maxX;
        }
        for (float y : { s.fY0, s.fY1 })
        {
            minY = y < minY ? y : minY;
            maxY = y > maxY ? y : maxY;
        }
    }
    const float margin = 0.5f;
    const float width = maxX - minX + 2.0f * margin;
    const float height = maxY - minY + 2.0f * margin;
    // The longer side becomes 800 units: a 9 by 3 drawing grows to 10 by 4 with its margins,
    // giving scale 80 and an 800 by 320 page. The margins also keep the divisor above zero when
    // all points coincide.
    const float scale = 800.0f / (width > height ? width : height);
    FILE* pFile = fopen(pPath, "w");
    if (!pFile)
        return false;
    fprintf(pFile, "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%.0f\" height=\"%.0f\">\n",
            static_cast<double>(width * scale), static_cast<double>(height * scale));
    fprintf(pFile, "<rect width=\"100%%\" height=\"100%%\" fill=\"white\"/>\n");
    for (const Segment& s : m_segments)
    {
        // SVG's y runs down the page.
        fprintf(pFile,
                "<line x1=\"%.2f\" y1=\"%.2f\" x2=\"%.2f\" y2=\"%.2f\" stroke=\"rgb(%d,%d,%d)\" stroke-width=\"1\"/>\n",
                static_cast<double>((s.fX0 - minX + margin) * scale), static_cast<double>((maxY - s.fY0 + margin) * scale),
                static_cast<double>((s.fX1 - minX + margin) * scale), static_cast<double>((maxY - s.fY1 + margin) * scale),
                static_cast<int>(255.0f * s.fR), static_cast<int>(255.0f * s.fG), static_cast<int>(255.0f * s.fB));
    }
    fprintf(pFile, "</svg>\n");
    // Closing flushes buffered output, so a failure at that point also returns false.
    return fclose(pFile) == 0;
}

std::string OutputPath(const char* pName)
{
    return std::string(KQ_DEMO_OUTPUT_DIR) + "/" + pName;
}
} // namespace Demo
