// Demo.cpp
//
// The demo host: it loads the library like any host and shows what the library can do: maths, shapes, the
// spatial index, and worlds stepped with stacks, a bin of spheres, a chain and a breakable joint.
#include "kq/kqphysics.h"
#include "DemoScenes.h"
#include <stdio.h>
#include <stdlib.h>

namespace
{
void PrintFrame(const char* pName, const KQ::MFrame& frame)
{
    printf("%s\n", pName);
    for (int i = 0; i < 3; ++i)
        printf("  [% .4f % .4f % .4f]\n", frame.m_m33Rotation[i].x, frame.m_m33Rotation[i].y, frame.m_m33Rotation[i].z);
    printf("  t = (% .4f % .4f % .4f)\n", frame.m_v3Translation.x, frame.m_v3Translation.y, frame.m_v3Translation.z);
}
void PrintVec3(const char* pName, const KQ::Vec3& v)
{
    printf("%s(%.4f, %.4f, %.4f)", pName, v.x, v.y, v.z);
}

// A body's shape: a compound of one capsule, weighed and hit by a line.
void ShowShapes()
{
    KQ::CollisionObjectCombo* pShape = KQ::CollisionObjectCombo::CreateNew();
    if (!pShape)
        return;
    pShape->InitialiseAsACapsule(KQ::Vec3(0.0f, -0.5f, 0.0f), KQ::Vec3(0.0f, 0.5f, 0.0f), 0.25f);
    float mass = 0.0f;
    KQ::Vec3 centre;
    KQ::Mat33 inertia;
    pShape->CalculateMass(10.0f, mass, centre, inertia);
    printf("capsule of length 1 and radius 0.25 at density 10: mass %.4f, inertia diagonal (%.4f, %.4f, %.4f)\n", mass,
           inertia[0].x, inertia[1].y, inertia[2].z);

    KQ::Collision hit;
    hit.Clear();
    hit.fTime = 1.0f;
    hit.fIntersectingDepth = 4.0f;
    if (pShape->TestLineForCollision(KQ::Vec3(-2.0f, 0.6f, 0.0f), KQ::k_v3UnitX, 4.0f, hit))
    {
        PrintVec3("line from (-2, 0.6, 0) along x hits the capsule at ", hit.v3Position);
        PrintVec3(", normal ", hit.v3Normal);
        printf(", at %.4f of the line\n\n", hit.fTime);
    }
    pShape->Release();
}

// A convex hull of points on a sphere: its faces, and its mass beside the sphere's.
void ShowConvexHull()
{
    KQ::CollisionObjectConvex* pHull = KQ::CollisionObjectConvex::CreateNew();
    if (!pHull)
        return;
    static KQ::Vec3 s_points[300];
    srand(2);
    for (KQ::Vec3& p : s_points)
    {
        do
            p = KQ::Vec3(static_cast<float>(rand() % 2001 - 1000), static_cast<float>(rand() % 2001 - 1000),
                         static_cast<float>(rand() % 2001 - 1000));
        while (p.GetMagnitudeSqrd() < 1.0f);
        p.Normalise();
    }
    const bool built = pHull->InitialiseFromPointList(s_points, 300);
    float mass = 0.0f;
    KQ::Vec3 centre;
    KQ::Mat33 inertia;
    pHull->CalculateMass(10.0f, mass, centre, inertia);
    printf("hull of 300 points on the unit sphere: %s, %d vertices, %d faces, mass %.3f (the sphere: %.3f)\n\n",
           built ? "built" : "not built", pHull->pData ? pHull->pData->GetNumVertices() : 0,
           pHull->pData ? pHull->pData->GetNumPolygons() : 0, mass, 10.0f * 4.188787f);
    pHull->Release();
}

// Static ground: a 16 x 16 grid of quads with a bump, hit by a line from above.
void ShowStaticMesh()
{
    KQ::CollisionObjectAABBMesh* pGround = KQ::CollisionObjectAABBMesh::CreateNew();
    if (!pGround)
        return;
    const int n = 16;
    pGround->Initialise((n + 1) * (n + 1), n * n, 4 * n * n);
    for (int z = 0; z <= n; ++z)
    {
        for (int x = 0; x <= n; ++x)
        {
            const float height = (x == n / 2 && z == n / 2) ? 1.0f : 0.0f;
            pGround->AddVertex(KQ::Vec3(static_cast<float>(x), height, static_cast<float>(z)));
        }
    }
    for (int z = 0; z < n; ++z)
    {
        for (int x = 0; x < n; ++x)
        {
            // Clockwise seen from above, the side the ground's normal points to.
            const int corner = z * (n + 1) + x;
            const int quad[4] = { corner, corner + 1, corner + n + 2, corner + n + 1 };
            pGround->AddPolygon(4, quad, static_cast<unsigned>(x + z) & 3u);
        }
    }
    pGround->FinishedAddingGeometry();

    KQ::Collision hit;
    hit.Clear();
    hit.fTime = 1.0f;
    hit.fIntersectingDepth = 10.0f;
    const KQ::Vec3 start(7.5f, 5.0f, 7.75f);
    if (pGround->TestLineForCollision(start, -KQ::k_v3UnitY, 10.0f, hit))
    {
        PrintVec3("a line straight down from (7.5, 5, 7.75) hits the ground at ", hit.v3Position);
        PrintVec3(", normal ", hit.v3Normal);
        printf(", polygon %d, attribute %u\n\n", hit.nPolygonIndex, hit.nAttributeB);
    }
    pGround->Release();
}

// A body as the spatial index sees it: a world box.
class DemoBody : public KQ::SpaceDivisionObject
{
public:
    KQ::Vec3 GetCollisionGridWorldPos() const override { return m_box.m_v3Centre; }
    KQ::AABB GetCollisionGridWorldAABB() const override { return m_box; }
    KQ::AABB GetCollisionGridGetLocalAABB() const override { return KQ::AABB(KQ::k_v3Zero, m_box.m_v3HalfExtent); }
    void* GetSpaceDivisionNodeMemory() override { return nullptr; }
    int GetSpaceDivisionNodeMemorySize() override { return 0; }
    KQ::AABB m_box;
};

void CountCandidate(KQ::SpaceDivisionObject&, void* pUserData)
{
    ++*static_cast<int*>(pUserData);
}

// A thousand bodies in an octree of the default budget: a box query reports the candidates, at least every body
// whose box meets the query box.
void ShowSpatialIndex()
{
    const KQ::AABB world(KQ::k_v3Zero, KQ::Vec3(100.0f, 100.0f, 100.0f));
    KQ::CollisionOctree octree;
    if (!octree.Initialise(1.0f, 262144, world))
        return;
    static DemoBody s_bodies[1000];
    srand(1);
    for (DemoBody& body : s_bodies)
    {
        const float x = static_cast<float>(rand() % 2000) * 0.1f - 100.0f;
        const float y = static_cast<float>(rand() % 2000) * 0.1f - 100.0f;
        const float z = static_cast<float>(rand() % 2000) * 0.1f - 100.0f;
        body.m_box = KQ::AABB(KQ::Vec3(x, y, z), KQ::Vec3(0.5f, 0.5f, 0.5f));
        octree.Add(body);
    }
    const KQ::AABB query(KQ::Vec3(10.0f, 0.0f, -20.0f), KQ::Vec3(15.0f, 15.0f, 15.0f));
    int candidates = 0, meeting = 0;
    octree.ForAllIntersections(query, CountCandidate, &candidates);
    for (const DemoBody& body : s_bodies)
        meeting += body.m_box.Intersects(query) ? 1 : 0;
    printf("octree of 1000 bodies: a box query reports %d candidates for the %d bodies that meet it\n\n", candidates,
           meeting);
    for (DemoBody& body : s_bodies)
        octree.Remove(body);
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
    printf("\n\n");

    ShowShapes();
    ShowConvexHull();
    ShowStaticMesh();
    ShowSpatialIndex();

    Demo::ShowStack();
    Demo::ShowBin();
    Demo::ShowChain();
    Demo::ShowBreakableJoint();

    printf("blocks outstanding in the memory manager: %d\n", KQ::MemoryMgr::GetNumAllocationsUnFreed());
    return 0;
}
