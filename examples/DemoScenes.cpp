// DemoScenes.cpp
//
// Four scenes stepped by the world: ten boxes stacked on a mesh ground, spheres poured into a walled bin, a chain
// hanging from the world, and a shelf on a breakable joint that boxes are dropped onto. Each prints what the host
// hears through the world's callbacks and fields, and draws its last frame into an SVG.
#include "DemoScenes.h"
#include "DemoSketch.h"
#include <float.h>
#include <math.h>
#include <stdio.h>
#include <vector>

namespace Demo
{
namespace
{
// The scenes count time in steps of this length, 60 to the second; their step totals and tests of
// step % 60 change meaning if it does.
constexpr float k_fDt = 1.0f / 60.0f;

// The world for one scene, and the bodies the scene made, given back after it.
class World
{
public:
    // The callbacks are plain function pointers, so what they hear goes into static members, reset
    // here for each scene. Those and the single Physics instance allow one World at a time: a
    // scene's World must end before the next begins. On failure m_pPhysics stays null, and the
    // scene leaves after asking IsReady.
    World()
    {
        KQ::Physics::CreateInstance();
        m_pPhysics = KQ::Physics::s_pPhysics;
        if (!m_pPhysics)
            return;
        m_pPhysics->SetWorldDimensions(KQ::AABB(KQ::Vec3(), KQ::Vec3(100, 100, 100)));
        m_pPhysics->SetMaxNumMovingObjects(256);
        m_pPhysics->SetupSimulation();
        m_pPhysics->m_pPostProcessCollisionCallBack = CountContact;
        s_pWatched = nullptr;
        m_pPhysics->m_pOnBrokenJointCallBack = OnBroken;
        s_nContacts = 0;
        s_nBroken = 0;
    }
    ~World()
    {
        // The world goes first, while the scene still holds its references, so it is no longer
        // there to reach a body that has been released.
        KQ::Physics::DestroyInstance();
        for (KQ::DynamicObject* pBody : m_bodies)
            pBody->Release();
    }
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    bool IsReady() const { return m_pPhysics != nullptr; }
    KQ::Physics& Physics() const { return *m_pPhysics; }
    const std::vector<KQ::DynamicObject*>& Bodies() const { return m_bodies; }

    // A static body on the mesh, which the world takes over.
    void AddMesh(KQ::CollisionObjectAABBMesh* pMesh)
    {
        // Takes over the caller's reference to the mesh: the body is set up on it, then that
        // reference is released, so the caller must not use pMesh afterwards.
        KQ::DynamicObject* pBody = Keep(KQ::DynamicObject::CreateNew());
        pMesh->FinishedAddingGeometry();
        pBody->Initialise(pMesh);
        pMesh->Release();
        pBody->SetFrame(KQ::MFrame(KQ::k_m33Identity, KQ::Vec3()));
        m_pPhysics->AddDynamicObject(pBody, false);
    }
    // The box is centred on the body's origin, so the position set is its centre. The World keeps
    // the reference; the pointer returned is borrowed and good until the World ends.
    KQ::DynamicObject* AddBox(const KQ::Vec3& centre, const KQ::Vec3& halfExtent)
    {
        KQ::DynamicObject* pBody = Keep(KQ::DynamicObject::CreateNew());
        pBody->InitialiseAsABox(KQ::AABB(KQ::Vec3(), halfExtent));
        pBody->SetPosition(centre);
        m_pPhysics->AddDynamicObject(pBody, true);
        return pBody;
    }
    KQ::DynamicObject* AddSphere(const KQ::Vec3& centre, float radius)
    {
        KQ::DynamicObject* pBody = Keep(KQ::DynamicObject::CreateNew());
        pBody->InitialiseAsASphere(KQ::Vec3(), radius);
        pBody->SetPosition(centre);
        m_pPhysics->AddDynamicObject(pBody, true);
        return pBody;
    }

    // The joint whose rows' largest impulse each step reports in s_fLoad.
    void Watch(KQ::PhysicsJoint* pJoint) { s_pWatched = pJoint; }

    // One step; the contacts heard in its end processing.
    int Step()
    {
        // Cleared before Update, since the callbacks add to them while it runs; afterwards both
        // hold the figures of this step alone.
        s_nContacts = 0;
        s_fLoad = 0.0f;
        m_pPhysics->Update(k_fDt);
        return s_nContacts;
    }

    int CountResting() const
    {
        int resting = 0;
        for (const KQ::DynamicObject* pBody : m_bodies)
        {
            const bool fixed = (pBody->m_nFlags & KQ::DynamicObject::DYNAMIC_OBJECT_FLAG_MOVEMENT_DISABLED) != 0;
            resting += (!fixed && !pBody->m_pMovingListNode) ? 1 : 0;
        }
        return resting;
    }

    void PrintSolverPaths() const
    {
        const KQ::Physics::SolverPathCounts& counts = m_pPhysics->m_solverPathCounts;
        printf("  groups solved: %u by the matrix solver, %u on the fast path, %u again iteratively after a failed "
               "solve\n", counts.m_nMatrix, counts.m_nFast, counts.m_nFallback);
    }

    static int s_nBroken;
    // Meaningful only once s_nBroken is above 0: the constructor resets the count, not this.
    static float s_fBrokenImpulse;
    static float s_fLoad;

private:
    KQ::DynamicObject* Keep(KQ::DynamicObject* pBody)
    {
        m_bodies.push_back(pBody);
        return pBody;
    }
    // Joint rows carry their joint where a shape contact carries its part.
    static void CountContact(KQ::Collision& contact)
    {
        ++s_nContacts;
        // The flag decides whether pCollisionObjectA may be read as a joint, as for a shape
        // contact it points to something else. The pointer is only compared here, not followed.
        const bool jointRow = (contact.nFlags & KQ::COLLISION_FLAG_JOINT) != 0;
        if (!jointRow || reinterpret_cast<KQ::PhysicsJoint*>(contact.pCollisionObjectA) != s_pWatched)
            return;
        // The joint's rows are linked through pNext. A row can push either way, so sizes are
        // compared: impulses of -2.5, 1 and 0.3 give 2.5. Starting from s_fLoad keeps the step's
        // largest over several calls.
        for (const KQ::Collision* pRow = &contact; pRow; pRow = pRow->pNext)
            s_fLoad = fmaxf(s_fLoad, fabsf(pRow->fImpulse));
    }
    static void OnBroken(KQ::PhysicsJoint*, float impulse)
    {
        ++s_nBroken;
        s_fBrokenImpulse = impulse;
    }

    KQ::Physics* m_pPhysics = nullptr;
    std::vector<KQ::DynamicObject*> m_bodies;
    static int s_nContacts;
    static KQ::PhysicsJoint* s_pWatched;
};
int World::s_nContacts = 0;
KQ::PhysicsJoint* World::s_pWatched = nullptr;
float World::s_fLoad = 0.0f;
int World::s_nBroken = 0;
float World::s_fBrokenImpulse = 0.0f;

// A square of n × n quads of the side, centred on the origin, facing up; with walls of the height round it when
// the height is not 0.
KQ::CollisionObjectAABBMesh* Ground(float side, int n, float wallHeight)
{
    // The mesh is returned with its geometry still open and belongs to the caller; AddMesh
    // finishes and releases it.
    KQ::CollisionObjectAABBMesh* pMesh = KQ::CollisionObjectAABBMesh::CreateNew();
    if (!pMesh)
        return nullptr;
    pMesh->Initialise((n + 1) * (n + 1) + 8, n * n + 4, 4 * n * n + 16);
    const float step = side / static_cast<float>(n);
    const float h = 0.5f * side;
    for (int z = 0; z <= n; ++z)
    {
        for (int x = 0; x <= n; ++x)
            pMesh->AddVertex(KQ::Vec3(step * static_cast<float>(x) - h, 0, step * static_cast<float>(z) - h));
    }
    for (int z = 0; z < n; ++z)
    {
        for (int x = 0; x < n; ++x)
        {
            // Vertices were added row by row, n + 1 to a row, so the same x in the next row is n +
            // 1 further on. With n = 4, x = 1 and z = 2 the quad is 11, 12, 17, 16.
            const int corner = z * (n + 1) + x;
            const int quad[4] = { corner, corner + 1, corner + n + 2, corner + n + 1 };   // clockwise from above
            pMesh->AddPolygon(4, quad, 0);
        }
    }
    if (wallHeight > 0.0f)
    {
        // The walls have corner vertices of their own after the grid's; for n = 5 they start at
        // 36. The offset holds only while exactly (n + 1) * (n + 1) vertices are added before
        // them.
        const int base = (n + 1) * (n + 1);
        const KQ::Vec3 corners[8] = { { -h, 0, -h }, { h, 0, -h }, { h, 0, h }, { -h, 0, h },
                                      { -h, wallHeight, -h }, { h, wallHeight, -h }, { h, wallHeight, h },
                                      { -h, wallHeight, h } };
        for (const KQ::Vec3& corner : corners)
            pMesh->AddVertex(corner);
        // Each wall goes up one side and down the other, clockwise from inside, the winding the
        // floor has from above, so the faces turn inward. Reversed, they would face out of the
        // bin.
        const int walls[4][4] = { { 0, 4, 5, 1 }, { 1, 5, 6, 2 }, { 2, 6, 7, 3 }, { 3, 7, 4, 0 } };  // seen from inside
        for (const auto& wall : walls)
        {
            const int quad[4] = { base + wall[0], base + wall[1], base + wall[2], base + wall[3] };
            pMesh->AddPolygon(4, quad, 0);
        }
    }
    return pMesh;
}

void Draw(const World& world, const std::vector<KQ::PhysicsJoint*>& joints, const char* pName)
{
    Sketch sketch;
    sketch.DrawBodies(world.Bodies());
    for (const KQ::PhysicsJoint* pJoint : joints)
        sketch.DrawJoint(*pJoint);
    const std::string path = OutputPath(pName);
    printf("  drawn into %s%s\n\n", path.c_str(), sketch.Write(path.c_str()) ? "" : " (could not be written)");
}

// Distance between the joint's two anchors in the world: 0 when the joint holds exactly, more as
// the bodies drift apart.
float AnchorGap(const KQ::PhysicsJoint& joint)
{
    const KQ::Vec3 a = joint.m_v3PosOnObjectA * joint.m_pObjectA->m_frame;
    // A joint to the world has no object B, and its second anchor is then taken as a world
    // position already.
    const KQ::Vec3 b = joint.m_pObjectB ? joint.m_v3PosOnObjectB * joint.m_pObjectB->m_frame : joint.m_v3PosOnObjectB;
    return (a - b).GetMagnitude();
}
} // namespace

void ShowStack()
{
    printf("ten boxes stacked on a mesh ground, ten seconds:\n");
    World world;
    if (!world.IsReady())
        return;
    world.AddMesh(Ground(20, 4, 0.0f));
    std::vector<KQ::DynamicObject*> boxes;
    // Let go 0.1 apart, each a little off the one below: the stack settles onto the ground box by box.
    for (int i = 0; i < 10; ++i)
        boxes.push_back(world.AddBox(KQ::Vec3(0.02f * static_cast<float>(i % 3), 0.55f + 1.1f * static_cast<float>(i), 0),
                                     KQ::Vec3(0.5f, 0.5f, 0.5f)));
    int contacts = 0;
    for (int step = 1; step <= 600; ++step)
    {
        contacts = world.Step();
        if (step % 60 == 0 || (step < 60 && step % 12 == 0))
        {
            // The height printed is this centre plus the half size, right while the box lies flat:
            // 10.95 at the start, and near 10 once the ten unit boxes have closed up.
            const KQ::Vec3& top = boxes.back()->m_frame.m_v3Translation;
            printf("  %4.1f s: stack %.3f high, top box at x %+.3f, %d contacts, %d of 10 boxes at rest\n",
                   static_cast<double>(step) * static_cast<double>(k_fDt), static_cast<double>(top.y + 0.5f),
                   static_cast<double>(top.x), contacts, world.CountResting());
        }
    }
    world.PrintSolverPaths();
    Draw(world, {}, "demo-stack.svg");
}

void ShowBin()
{
    printf("sixty spheres poured into a walled bin, eight seconds:\n");
    World world;
    if (!world.IsReady())
        return;
    world.AddMesh(Ground(5, 5, 3.0f));
    std::vector<KQ::DynamicObject*> spheres;
    for (int i = 0; i < 60; ++i)
    {
        // Four by four to a layer, 0.9 apart against a diameter of 0.7, so none overlap at the
        // start. Odd layers sit 0.05 further along x, so no sphere starts squarely above one in
        // the next layer down. For i = 21: x = -0.40, y = 1.5, z = -0.45.
        const float x = 0.9f * static_cast<float>(i % 4) - 1.35f + 0.05f * static_cast<float>((i / 16) % 2);
        const float z = 0.9f * static_cast<float>((i / 4) % 4) - 1.35f;
        spheres.push_back(world.AddSphere(KQ::Vec3(x, 0.6f + 0.9f * static_cast<float>(i / 16), z), 0.35f));
    }
    for (int step = 1; step <= 480; ++step)
    {
        const int contacts = world.Step();
        if (step % 120 == 0)
        {
            // Both figures are of centres: with radius 0.35, a sphere on the floor has its centre
            // at 0.35, and one against a wall at 2.15. Lower or farther values mean it has sunk in
            // or got out.
            float lowest = FLT_MAX;
            float widest = 0.0f;
            for (const KQ::DynamicObject* pSphere : spheres)
            {
                const KQ::Vec3& p = pSphere->m_frame.m_v3Translation;
                lowest = fminf(lowest, p.y);
                widest = fmaxf(widest, fmaxf(fabsf(p.x), fabsf(p.z)));
            }
            printf("  %4.1f s: %d contacts, %d of 60 spheres at rest, lowest centre %.3f up, farthest %.3f out "
                   "(walls at 2.5)\n", static_cast<double>(step) * static_cast<double>(k_fDt), contacts,
                   world.CountResting(), static_cast<double>(lowest), static_cast<double>(widest));
        }
    }
    world.PrintSolverPaths();
    Draw(world, {}, "demo-bin.svg");
}

void ShowChain()
{
    printf("a chain of eight links hanging from the world, its end pushed sideways, six seconds:\n");
    World world;
    if (!world.IsReady())
        return;
    std::vector<KQ::DynamicObject*> links;
    std::vector<KQ::PhysicsJoint*> joints;
    for (int i = 0; i < 8; ++i)
    {
        // Links are 0.6 long and 0.8 apart, leaving gaps of 0.2 with a joint in the middle of
        // each: link 0 ends at 9.3, link 1 starts at 9.1, and their joint is at 9.2.
        links.push_back(world.AddBox(KQ::Vec3(0, 9.6f - 0.8f * static_cast<float>(i), 0), KQ::Vec3(0.1f, 0.3f, 0.1f)));
        links.back()->m_fRestTimeMultiplier = 0.0f;     // a slow swing is still at its ends; let it swing
        KQ::PhysicsJoint* pJoint = links.back()->AddJoint(i == 0 ? nullptr : links[i - 1]);
        pJoint->InitialiseBallAndSocket(KQ::Vec3(0, 10.0f - 0.8f * static_cast<float>(i), 0), KQ::Vec3(0, -1, 0),
                                        FLT_MAX);
        pJoint->m_nFlags |= KQ::PhysicsJoint::PHYSICS_JOINT_FLAG_COLLISION_DISABLED_BETWEEN_OBJECTS;
        joints.push_back(pJoint);
    }
    links.back()->m_v3LinearVelocity = KQ::Vec3(3, 0, 1);
    float widestGap = 0.0f;
    for (int step = 1; step <= 360; ++step)
    {
        world.Step();
        // Checked after each step and not cleared, so the printed gap is the widest of all joints
        // since the start, including peaks between two printed lines.
        for (const KQ::PhysicsJoint* pJoint : joints)
            widestGap = fmaxf(widestGap, AnchorGap(*pJoint));
        if (step % 60 == 0)
        {
            const KQ::Vec3& end = links.back()->m_frame.m_v3Translation;
            printf("  %4.1f s: end link at (%+.3f, %.3f, %+.3f), widest joint gap so far %.4f\n",
                   static_cast<double>(step) * static_cast<double>(k_fDt), static_cast<double>(end.x),
                   static_cast<double>(end.y), static_cast<double>(end.z), static_cast<double>(widestGap));
        }
    }
    world.PrintSolverPaths();
    Draw(world, joints, "demo-chain.svg");
}

void ShowBreakableJoint()
{
    printf("a shelf hanging from the world on a breakable joint, a box dropped onto it every second, each from higher "
           "up:\n");
    World world;
    if (!world.IsReady())
        return;
    KQ::DynamicObject* pShelf = world.AddBox(KQ::Vec3(0, 5, 0), KQ::Vec3(1.0f, 0.1f, 1.0f));
    pShelf->m_fRestTimeMultiplier = 0.0f;
    pShelf->SetRotationDisabled(true);          // the shelf stays level under its load
    KQ::PhysicsJoint* pJoint = pShelf->AddJoint(nullptr);
    pJoint->InitialiseBallAndSocket(KQ::Vec3(0, 5.1f, 0), KQ::Vec3(0, -1, 0), FLT_MAX);
    pJoint->m_nFlags |= KQ::PhysicsJoint::PHYSICS_JOINT_FLAG_BREAKABLE;
    pJoint->m_fBreakForce = 6.0f;
    // Picks this joint out in CountContact; without it s_fLoad would stay 0, and the peaks below
    // with it.
    world.Watch(pJoint);
    printf("  break force %.1f (an impulse within one step); the shelf's own weight over a step is %.2f\n",
           static_cast<double>(pJoint->m_fBreakForce), static_cast<double>(pShelf->m_fMass * 9.81f * k_fDt));
    int dropped = 0;
    float peak = 0.0f;
    for (int step = 1; step <= 240 && !World::s_nBroken; ++step)
    {
        // True at steps 1, 61, 121 and 181: a box at the start of each second, four at most.
        if (step % 60 == 1)
        {
            // Each onto a free corner of the shelf: a box at rest there holds still and adds no load, so only the
            // impacts, each harder than the last, load the joint.
            const float x = (dropped & 1) ? 0.6f : -0.6f;
            // The two low bits of dropped pick the corner: 0 gives (-0.6, -0.6), 1 (0.6, -0.6), 2
            // (-0.6, 0.6), 3 (0.6, 0.6). At a half size of 0.25 the boxes clear one another and
            // the shelf's edge at 1.
            const float z = (dropped & 2) ? 0.6f : -0.6f;
            // The shelf's top at 5.1, plus the box's half size, plus the drop: 0.5 for the first
            // box, 1 for the second, up to 2 for the fourth.
            world.AddBox(KQ::Vec3(x, 5.1f + 0.25f + 0.5f * static_cast<float>(dropped + 1), z),
                         KQ::Vec3(0.25f, 0.25f, 0.25f));
            ++dropped;
        }
        world.Step();
        // Step clears s_fLoad, so the largest of the second is kept here and cleared once printed.
        peak = fmaxf(peak, World::s_fLoad);
        if (World::s_nBroken)
        {
            printf("  the joint broke at %.2f s, %d boxes dropped: a row took %.2f\n",
                   static_cast<double>(step) * static_cast<double>(k_fDt), dropped,
                   static_cast<double>(World::s_fBrokenImpulse));
        }
        else if (step % 60 == 0)
        {
            printf("  %4.1f s: %d boxes, the joint's largest row impulse in a step this second %.2f\n",
                   static_cast<double>(step) * static_cast<double>(k_fDt), dropped, static_cast<double>(peak));
            peak = 0.0f;
        }
    }
    // Taken after the loop, so the fall covers just the next 30 steps; free fall from rest over
    // half a second would be about 1.23.
    const float before = pShelf->m_frame.m_v3Translation.y;
    for (int step = 0; step < 30; ++step)
        world.Step();
    printf("  half a second later the shelf has fallen %.2f; broken-joint callbacks heard: %d\n",
           static_cast<double>(before - pShelf->m_frame.m_v3Translation.y), World::s_nBroken);
    world.PrintSolverPaths();
    Draw(world, { pJoint }, "demo-joint.svg");
}
} // namespace Demo
