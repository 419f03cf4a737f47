// KqSceneBench.cpp
//
// The standard scene (SceneBench.h) stepped in kqphysics: the ground a static two-triangle mesh, the sphere bin's
// walls static box meshes, every body SetMass(1) with friction 0.5, one Update(1/60) per step. The limits are
// raised for 4000 bodies; after every step (untimed) the pools in use are read, so that the line can give each
// pool's high-water mark and flag a run that filled one or came close enough for the contact-pool relief to put
// bodies to rest. Every block taken during the timed steps, from the memory manager or the C heap, fails the run.
#include "SceneBench.h"
#include "AllocationCount.h"
#include "KqScenePhases.h"
#include "KqScenePools.h"
#include "kq/collision/CollisionObjectAABBMesh.h"
#include "kq/dynamics/DynamicObject.h"
#include "kq/dynamics/Physics.h"
#include "kq/dynamics/StaticObject.h"
#include "kq/maths/MFrame.h"
#include "kq/maths/RandFunc.h"

namespace
{
constexpr float k_fFriction = float(KQBench::k_dFriction);
constexpr float k_fFrictionScale = 0.4f;        // the world's contact friction: 0.4 times the smaller side's

KQ::Vec3 Vector(const double v[3]) { return KQ::Vec3(float(v[0]), float(v[1]), float(v[2])); }

// The ground square at y = 0 as two triangles, facing +y (clockwise seen from above).
KQ::CollisionObjectAABBMesh* GroundMesh()
{
    KQ::CollisionObjectAABBMesh* pMesh = KQ::CollisionObjectAABBMesh::CreateNew();
    if (!pMesh)
        return nullptr;
    const float h = float(KQBench::k_dGroundSize / 2.0);
    pMesh->Initialise(4, 2, 6);
    pMesh->AddVertex(KQ::Vec3(-h, 0.0f, -h));
    pMesh->AddVertex(KQ::Vec3(h, 0.0f, -h));
    pMesh->AddVertex(KQ::Vec3(h, 0.0f, h));
    pMesh->AddVertex(KQ::Vec3(-h, 0.0f, h));
    const int triangles[2][3] = { { 0, 1, 2 }, { 0, 2, 3 } };
    for (const auto& triangle : triangles)
        pMesh->AddPolygon(3, triangle, 0);
    pMesh->FinishedAddingGeometry();
    return pMesh;
}

// A closed box of six outward-facing quads.
KQ::CollisionObjectAABBMesh* BoxMesh(const KQBench::Wall& wall)
{
    KQ::CollisionObjectAABBMesh* pMesh = KQ::CollisionObjectAABBMesh::CreateNew();
    if (!pMesh)
        return nullptr;
    pMesh->Initialise(8, 6, 24);
    for (int corner = 0; corner < 8; ++corner)
    {
        double p[3];
        for (int j = 0; j < 3; ++j)
            p[j] = wall.centre[j] + (corner & (1 << j) ? wall.halfExtent[j] : -wall.halfExtent[j]);
        pMesh->AddVertex(Vector(p));
    }
    // Corner bit 0 is +x, bit 1 +y, bit 2 +z; each face clockwise seen from outside.
    const int faces[6][4] = { { 0, 2, 6, 4 }, { 1, 5, 7, 3 }, { 0, 4, 5, 1 }, { 2, 3, 7, 6 }, { 0, 1, 3, 2 },
                              { 4, 6, 7, 5 } };
    for (const auto& face : faces)
        pMesh->AddPolygon(4, face, 0);
    pMesh->FinishedAddingGeometry();
    return pMesh;
}

// True when every polygon of the mesh faces away from the point (the normal's sign checks the winding).
bool FacesAwayFrom(const KQ::CollisionObjectAABBMesh& mesh, const KQ::Vec3& inside)
{
    const KQ::CollisionObjectAABBMesh::Data* pData = mesh.pData;
    if (!pData)
        return false;
    const int* pRecord = pData->anPolygonData.GetData();
    for (int i = 0; i < pData->nNumPolygons; ++i)
    {
        const KQ::Vec3 normal = KQ::CollisionObjectAABBMesh::Polygon::GetNormal(pRecord);
        const KQ::Vec3& corner = pData->av3Vertices[pRecord[KQ::CollisionObjectAABBMesh::Polygon::k_nVertexIndices]];
        if (KQ::Dot(normal, corner - inside) <= 0.0f)
            return false;
        pRecord += KQ::CollisionObjectAABBMesh::Polygon::GetSize(pRecord);
    }
    return true;
}

class KqScene
{
public:
    static constexpr const char* k_pEngine = "kqphysics";
    static constexpr bool k_bOwnRest = true;

    ~KqScene()
    {
        KQ::Physics::DestroyInstance();
        for (KQ::StaticObject* pStatic : m_statics)
            pStatic->Release();
        for (KQ::DynamicObject* pBody : m_bodies)
            pBody->Release();
        KQBench::StopCountingKqBlocks();
    }

    bool Build(const KQBench::Options& options, const std::vector<KQBench::StartPose>& poses)
    {
        if (!KQBench::StartCountingKqBlocks())
            return Refuse("the memory manager refused the counting hook");
        KQ::RandFunc::KqRandSeed(0);       // the library's random state as at load, so that repeats replay
        KQ::Physics::CreateInstance();
        m_pPhysics = KQ::Physics::s_pPhysics;
        if (!m_pPhysics)
            return Refuse("no world");
        m_limits = KQBench::ScenePoolLimits(options.nBodies);
        m_nSteps = options.nSteps;
        m_pPhysics->SetGravity(KQ::Vec3(0.0f, float(KQBench::k_dGravity), 0.0f));
        m_pPhysics->SetMaxNumMovingObjects(m_limits.nMovingBodies);
        m_pPhysics->SetMaxNumCollisions(m_limits.nContacts);
        m_pPhysics->SetMaxNumObjectPairs(m_limits.nPairs);
        m_pPhysics->SetSpacialDivisionMaxMemory(m_limits.nIndexBytes);
        m_pPhysics->SetupSimulation();
        if (!m_pPhysics->CheckThatParametersAreUpdated())
            return Refuse("the world could not be built with the raised limits");

        if (!AddStatic(GroundMesh(), KQ::Vec3(0.0f, -1.0f, 0.0f)))
            return Refuse("no ground facing up");
        for (const KQBench::Wall& wall : KQBench::Walls(options))
        {
            if (!AddStatic(BoxMesh(wall), Vector(wall.centre)))
                return Refuse("no wall facing out");
        }
        for (const KQBench::StartPose& pose : poses)
        {
            if (!AddBody(options, pose))
                return Refuse("a body could not be made");
        }
        m_pools.Initialise(m_limits);
        return true;
    }

    void BeginTimed()
    {
        m_pathsBefore = m_pPhysics->m_solverPathCounts;
        m_phases.Begin();
        m_before = KQBench::GetAllocationCounts();
    }
    void Step() { m_pPhysics->Update(1.0f / 60); }
    void AfterStep() { m_pools.Sample(*m_pPhysics); }
    void EndTimed()
    {
        m_after = KQBench::GetAllocationCounts();
        m_phases.End();
        m_pathsAfter = m_pPhysics->m_solverPathCounts;
    }

    // Contact points are the points of every pair's stored contacts after the last step, the first of each contact
    // and the points chained to it (pairs of bodies at rest keep theirs); a touching pair holds at least one.
    void Read(std::vector<KQBench::BodyState>& bodies, long& contactPoints, long& touchingPairs)
    {
        for (size_t i = 0; i < m_bodies.size(); ++i)
        {
            const KQ::DynamicObject& body = *m_bodies[i];
            KQBench::BodyState& state = bodies[i];
            const KQ::MFrame& frame = body.m_frame;
            for (int j = 0; j < 3; ++j)
            {
                state.position[j] = double(frame.m_v3Translation[j]);
                state.velocity[j] = double(body.m_v3LinearVelocity[j]);
                for (int c = 0; c < 3; ++c)
                    state.rows[j][c] = double(frame.m_m33Rotation[j][c]);
            }
            state.bAsleep = body.m_pMovingListNode == nullptr;
        }
        KQBench::CountContacts(*m_pPhysics, contactPoints, touchingPairs);
    }

    bool Finish(std::string& fields)
    {
        const KQBench::AllocationCounts& a = m_before;
        const KQBench::AllocationCounts& b = m_after;
        const long kqBlocks = b.nKqBlocks - a.nKqBlocks, heapBlocks = b.nHeapBlocks - a.nHeapBlocks;
        char text[256];
        std::snprintf(text, sizeof(text), " precision=float friction_effective=%g corner_dev=%.2e"
                      " timed_allocs_kq=%ld timed_allocs_heap=%ld setup_allocs_kq=%ld setup_allocs_heap=%ld",
                      double(k_fFrictionScale * std::min(m_bodies.front()->m_fFriction,
                                                         m_statics.front()->m_pDynamicObject->m_fFriction)),
                      m_dCornerDeviation, kqBlocks, heapBlocks, a.nKqBlocks, a.nHeapBlocks);
        fields += text;
        const bool bPoolsOk = m_pools.Describe(*m_pPhysics, fields);
        std::snprintf(text, sizeof(text), " groups_matrix=%u groups_fast=%u groups_fallback=%u",
                      m_pathsAfter.m_nMatrix - m_pathsBefore.m_nMatrix, m_pathsAfter.m_nFast - m_pathsBefore.m_nFast,
                      m_pathsAfter.m_nFallback - m_pathsBefore.m_nFallback);
        fields += text;
        m_phases.Describe(m_nSteps, fields);
        if (kqBlocks || heapBlocks)
            std::fprintf(stderr, "kqphysics: the timed steps allocated %ld blocks of the memory manager and %ld of "
                         "the heap\n", kqBlocks, heapBlocks);
        return kqBlocks == 0 && heapBlocks == 0 && bPoolsOk;
    }

private:
    static bool Refuse(const char* pWhy)
    {
        std::fprintf(stderr, "kqphysics: %s\n", pWhy);
        return false;
    }

    // The mesh as a static object, given that its polygons face away from the point behind them.
    bool AddStatic(KQ::CollisionObjectAABBMesh* pMesh, const KQ::Vec3& behind)
    {
        if (!pMesh)
            return false;
        if (!FacesAwayFrom(*pMesh, behind))
        {
            pMesh->Release();
            return false;
        }
        KQ::StaticObject* pStatic = KQ::StaticObject::CreateNew();
        if (pStatic)
        {
            pStatic->Initialise(pMesh);
            m_statics.push_back(pStatic);
        }
        pMesh->Release();
        if (!pStatic || !pStatic->m_pDynamicObject)
            return false;
        pStatic->m_pDynamicObject->m_fFriction = k_fFriction;
        m_pPhysics->AddStaticObject(pStatic);
        return pStatic->m_bInWorld != 0;
    }

    bool AddBody(const KQBench::Options& options, const KQBench::StartPose& pose)
    {
        KQ::DynamicObject* pBody = KQ::DynamicObject::CreateNew();
        if (!pBody)
            return false;
        m_bodies.push_back(pBody);
        if (options.eShape == KQBench::Shape::Box)
        {
            const float h = float(KQBench::k_dHalfSide);
            pBody->InitialiseAsABox(KQ::AABB(KQ::Vec3(), KQ::Vec3(h, h, h)));
        }
        else
        {
            pBody->InitialiseAsASphere(KQ::Vec3(), float(KQBench::k_dRadius));
        }
        pBody->SetMass(float(KQBench::k_dMass));
        pBody->m_fFriction = k_fFriction;
        double rows[3][3];
        KQBench::RowsFromQuaternion(pose.quaternion, rows);
        pBody->SetFrame(KQ::MFrame(KQ::Mat33(Vector(rows[0]), Vector(rows[1]), Vector(rows[2])),
                                   Vector(pose.position)));
        const double deviation = KQBench::CornerDeviation(
            std::vector<KQBench::StartPose>{ pose }, [pBody](size_t, const double p[3], double world[3])
            {
                const KQ::Vec3 corner = Vector(p) * pBody->m_frame;
                for (int j = 0; j < 3; ++j)
                    world[j] = double(corner[j]);
            });
        m_dCornerDeviation = std::max(m_dCornerDeviation, deviation);
        m_pPhysics->AddDynamicObject(pBody, true);
        return pBody->m_pMovingListNode != nullptr;
    }

    KQ::Physics* m_pPhysics = nullptr;
    KQBench::PoolLimits m_limits = {};
    KQBench::PoolWatch m_pools;
    std::vector<KQ::StaticObject*> m_statics;
    std::vector<KQ::DynamicObject*> m_bodies;
    KQBench::AllocationCounts m_before = {}, m_after = {};
    KQ::Physics::SolverPathCounts m_pathsBefore = {}, m_pathsAfter = {};
    KQBench::PhaseWatch m_phases;
    int m_nSteps = 0;
    double m_dCornerDeviation = 0.0;
};
} // namespace

int main(int argc, char** argv)
{
    return KQBench::Run<KqScene>(argc, argv);
}
