// InstalledHost.cpp
//
// A C++ host built against an installed tree through the umbrella header alone: it computes with the maths types,
// builds a shape and calls a flat function, so that both the class and the flat declarations reach it.
#include "kq/kqphysics.h"
#include <stdio.h>

int main()
{
    KQ::Vec3 a(1.0f, 2.0f, 3.0f);
    Vec3Add(&a, &KQ::k_v3UnitX);
    KQ::CollisionObjectSphere* pSphere = KQ::CollisionObjectSphere::CreateNew();
    if (pSphere == nullptr)
        return 1;
    pSphere->Initialise(KQ::k_v3Zero, 0.5f);
    const float radius = pSphere->fRadius;
    pSphere->Release();
    if (a.x != 2.0f || radius != 0.5f)
        return 1;
    printf("C++ host: ok\n");
    return 0;
}
