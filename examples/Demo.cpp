// Demo.cpp
//
// The demo host: it loads the library like any host and shows what the library can do so far.
#include "kq/kqphysics.h"
#include <stdio.h>

namespace
{
void PrintFrame(const char* pName, const KQ::MFrame& frame)
{
    printf("%s\n", pName);
    for (int i = 0; i < 3; ++i)
        printf("  [% .4f % .4f % .4f]\n", frame.m_m33Rotation[i].x, frame.m_m33Rotation[i].y, frame.m_m33Rotation[i].z);
    printf("  t = (% .4f % .4f % .4f)\n", frame.m_v3Translation.x, frame.m_v3Translation.y, frame.m_v3Translation.z);
}
} // namespace

int main()
{
    printf("kqphysics demo host\n\n");

    // A body's pose: turned by Euler angles, then placed.
    KQ::MFrame pose;
    pose.m_m33Rotation.Initialise(KQ::EulerAngles(0.3f, 0.5f, 0.7f));
    pose.m_v3Translation = KQ::Vec3(1.0f, 2.0f, 3.0f);
    PrintFrame("pose from Euler angles (0.3, 0.5, 0.7) at (1, 2, 3):", pose);

    KQ::EulerAngles back;
    back.Initialise(pose.m_m33Rotation);
    printf("angles read back: (%.4f, %.4f, %.4f)\n\n", back.x, back.y, back.z);

    // A point on the body, into the world and back.
    const KQ::Vec3 local(0.5f, 0.0f, -0.25f);
    const KQ::Vec3 world = local * pose;
    const KQ::Vec3 again = world / pose;
    printf("body point (0.5, 0, -0.25) -> world (%.4f, %.4f, %.4f) -> body (%.4f, %.4f, %.4f)\n\n", world.x, world.y,
           world.z, again.x, again.y, again.z);

    // The body's box carried into the world.
    const KQ::AABB box(KQ::Vec3(0.0f, 0.0f, 0.0f), KQ::Vec3(1.0f, 0.5f, 0.25f));
    const KQ::AABB worldBox = box * pose;
    printf("box of half extent (1, 0.5, 0.25) in the world: centre (%.4f, %.4f, %.4f), half extent (%.4f, %.4f, %.4f)\n",
           worldBox.m_v3Centre.x, worldBox.m_v3Centre.y, worldBox.m_v3Centre.z, worldBox.m_v3HalfExtent.x,
           worldBox.m_v3HalfExtent.y, worldBox.m_v3HalfExtent.z);

    // The rotation as an axis and an angle, and the frame in OpenGL's layout.
    KQ::Vec3 axis;
    float angle = 0.0f;
    pose.m_m33Rotation.GetRotationAxisAndMagnitude(axis, angle);
    printf("rotation axis (%.4f, %.4f, %.4f), angle %.4f rad\n", axis.x, axis.y, axis.z, angle);
    float gl[16];
    pose.GetOpenGlMatrix(gl);
    printf("OpenGL matrix:");
    for (int i = 0; i < 16; ++i)
        printf("%s% .3f", i % 4 == 0 ? "\n  " : " ", gl[i]);
    printf("\n\nblocks outstanding in the memory manager: %d\n", KQ::MemoryMgr::GetNumAllocationsUnFreed());
    return 0;
}
