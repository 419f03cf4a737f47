// BulletSceneBench.cpp
//
// The standard scene (SceneBench.h) stepped in Bullet, linked from the system's packaged library (single
// precision): a discrete dynamics world with the default collision configuration, the dynamic bounding volume
// tree broadphase and the sequential impulse solver at 10 iterations; statics are mass-0 bodies, bodies sleep by
// Bullet's own rules or by the matched ones (1 s below 0.1 m/s and 0.1 rad/s).
#include "SceneBench.h"
#include <btBulletDynamicsCommon.h>
#include <memory>

namespace
{
constexpr int k_nSolverIterations = 10;
constexpr double k_dMatchedDeactivationTime = 1.0;     // s
constexpr double k_dMatchedLinearThreshold = 0.1;      // m/s
constexpr double k_dMatchedAngularThreshold = 0.1;     // rad/s

btVector3 Vector(const double v[3]) { return btVector3(btScalar(v[0]), btScalar(v[1]), btScalar(v[2])); }

void Copy(const btVector3& from, double to[3])
{
    for (int j = 0; j < 3; ++j)
        to[j] = double(from[j]);
}

class BulletScene
{
public:
    static constexpr const char* k_pEngine = "bullet";
    static constexpr bool k_bOwnRest = false;

    ~BulletScene()
    {
        for (int i = m_world.getNumCollisionObjects() - 1; i >= 0; --i)
            m_world.removeCollisionObject(m_world.getCollisionObjectArray()[i]);
    }

    bool Build(const KQBench::Options& options, const std::vector<KQBench::StartPose>& poses)
    {
        // gDeactivationTime is process-wide: keep Bullet's own value from before the first change.
        static const btScalar s_defaultDeactivationTime = gDeactivationTime;
        const bool bMatched = options.eSleep == KQBench::Sleep::Matched;
        gDeactivationTime = bMatched ? btScalar(k_dMatchedDeactivationTime) : s_defaultDeactivationTime;
        m_world.getSolverInfo().m_numIterations = k_nSolverIterations;
        m_world.setGravity(btVector3(0, btScalar(KQBench::k_dGravity), 0));

        AddStatic(&m_plane, btVector3(0, 0, 0));
        for (const KQBench::Wall& wall : KQBench::Walls(options))
        {
            m_wallShapes.push_back(std::make_unique<btBoxShape>(Vector(wall.halfExtent)));
            AddStatic(m_wallShapes.back().get(), Vector(wall.centre));
        }

        btCollisionShape* pShape = options.eShape == KQBench::Shape::Box ? static_cast<btCollisionShape*>(&m_box)
                                                                         : &m_sphere;
        btVector3 inertia;
        pShape->calculateLocalInertia(btScalar(KQBench::k_dMass), inertia);
        for (const KQBench::StartPose& pose : poses)
        {
            const double* q = pose.quaternion;
            btRigidBody::btRigidBodyConstructionInfo info(btScalar(KQBench::k_dMass), nullptr, pShape, inertia);
            info.m_startWorldTransform = btTransform(
                btQuaternion(btScalar(q[1]), btScalar(q[2]), btScalar(q[3]), btScalar(q[0])), Vector(pose.position));
            info.m_friction = btScalar(KQBench::k_dFriction);
            if (bMatched)
            {
                info.m_linearSleepingThreshold = btScalar(k_dMatchedLinearThreshold);
                info.m_angularSleepingThreshold = btScalar(k_dMatchedAngularThreshold);
            }
            m_bodies.push_back(std::make_unique<btRigidBody>(info));
            m_world.addRigidBody(m_bodies.back().get());
        }
        return CheckCorners(poses);
    }

    void BeginTimed() {}
    void Step() { m_world.stepSimulation(btScalar(KQBench::k_dTimeStep), 0); }
    void AfterStep() {}
    void EndTimed() {}

    // Contact points are those of Bullet's persistent manifolds after the last step, each within its contact
    // breaking distance (sleeping pairs keep theirs); a touching pair is a manifold with at least one point.
    void Read(std::vector<KQBench::BodyState>& bodies, long& contactPoints, long& touchingPairs)
    {
        for (size_t i = 0; i < m_bodies.size(); ++i)
        {
            const btRigidBody& body = *m_bodies[i];
            KQBench::BodyState& state = bodies[i];
            const btTransform& transform = body.getWorldTransform();
            Copy(transform.getOrigin(), state.position);
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 3; ++c)
                    state.rows[r][c] = double(transform.getBasis()[c][r]);    // Bullet's basis is column form
            Copy(body.getLinearVelocity(), state.velocity);
            state.bAsleep = !body.isActive();
        }
        for (int i = 0; i < m_dispatcher.getNumManifolds(); ++i)
        {
            const int points = m_dispatcher.getManifoldByIndexInternal(i)->getNumContacts();
            contactPoints += points;
            touchingPairs += points > 0;
        }
    }

    bool Finish(std::string& fields)
    {
        const btRigidBody& body = *m_bodies.front();
        char text[256];
        std::snprintf(text, sizeof(text),
                      " precision=float iterations=%d friction_effective=%g deactivation_s=%g"
                      " sleep_thresholds=%g,%g corner_dev=%.2e",
                      m_world.getSolverInfo().m_numIterations,
                      double(body.getFriction()) * double(m_statics.front()->getFriction()),   // Bullet multiplies
                      double(gDeactivationTime), double(body.getLinearSleepingThreshold()),
                      double(body.getAngularSleepingThreshold()), m_dCornerDeviation);
        fields += text;
        return true;
    }

private:
    void AddStatic(btCollisionShape* pShape, const btVector3& centre)
    {
        btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, pShape);
        info.m_startWorldTransform.setOrigin(centre);
        info.m_friction = btScalar(KQBench::k_dFriction);
        m_statics.push_back(std::make_unique<btRigidBody>(info));
        m_world.addRigidBody(m_statics.back().get());
    }

    // Bullet's own transform of each body's corners against the row form the kqphysics program uses.
    bool CheckCorners(const std::vector<KQBench::StartPose>& poses)
    {
        m_dCornerDeviation = KQBench::CornerDeviation(poses, [this](size_t i, const double p[3], double world[3])
        {
            Copy(m_bodies[i]->getWorldTransform() * Vector(p), world);
        });
        if (m_dCornerDeviation <= KQBench::k_dCornerTolerance)
            return true;
        std::fprintf(stderr, "bullet: a body corner lies %g m from the row form of its start pose\n",
                     m_dCornerDeviation);
        return false;
    }

    btDefaultCollisionConfiguration m_configuration;
    btCollisionDispatcher m_dispatcher{ &m_configuration };
    btDbvtBroadphase m_broadphase;
    btSequentialImpulseConstraintSolver m_solver;
    btDiscreteDynamicsWorld m_world{ &m_dispatcher, &m_broadphase, &m_solver, &m_configuration };
    btBoxShape m_box{ btVector3(btScalar(KQBench::k_dHalfSide), btScalar(KQBench::k_dHalfSide),
                                btScalar(KQBench::k_dHalfSide)) };
    btSphereShape m_sphere{ btScalar(KQBench::k_dRadius) };
    btStaticPlaneShape m_plane{ btVector3(0, 1, 0), 0 };
    std::vector<std::unique_ptr<btBoxShape>> m_wallShapes;
    // Declared after the world and the shapes, so destroyed before them (the destructor has taken them out).
    std::vector<std::unique_ptr<btRigidBody>> m_statics, m_bodies;
    double m_dCornerDeviation = 0.0;
};
} // namespace

int main(int argc, char** argv)
{
    return KQBench::Run<BulletScene>(argc, argv);
}
