// OdeSceneBench.cpp
//
// The standard scene (SceneBench.h) stepped in ODE, linked from the system's packaged library (double
// precision): a hash space, the quick step at 20 iterations with CFM 1e-5 and ERP 0.2, contacts from dCollide (up
// to 4 per pair) as contact joints with the first-order friction approximation and mu 0.5, pairs with no enabled
// body skipped, and auto-disable on with ODE's own thresholds or the matched ones (1 s below 0.1 and 0.1).
#include "SceneBench.h"
#include <ode/ode.h>

#ifndef dDOUBLE
#error "the scene compares ODE's double-precision build"
#endif

namespace
{
constexpr int k_nSolverIterations = 20;
constexpr double k_dCfm = 1.0e-5;
constexpr double k_dErp = 0.2;
constexpr double k_dMaxCorrectingVelocity = 10.0;   // m/s
constexpr double k_dSurfaceLayer = 0.001;           // m
constexpr int k_nContactsPerPair = 4;
constexpr double k_dMatchedDisableTime = 1.0;        // s
constexpr double k_dMatchedLinearThreshold = 0.1;    // m/s
constexpr double k_dMatchedAngularThreshold = 0.1;   // rad/s

// ODE's process-wide set-up, once around main.
struct OdeLibrary
{
    OdeLibrary()
    {
        dInitODE2(0);
        dAllocateODEDataForThread(dAllocateMaskAll);
    }
    ~OdeLibrary() { dCloseODE(); }
} s_odeLibrary;

class OdeScene
{
public:
    static constexpr const char* k_pEngine = "ode";
    static constexpr bool k_bOwnRest = false;

    ~OdeScene()
    {
        if (m_contacts)
            dJointGroupDestroy(m_contacts);
        if (m_space)
            dSpaceDestroy(m_space);     // destroys its geoms
        if (m_world)
            dWorldDestroy(m_world);     // destroys its bodies
    }

    bool Build(const KQBench::Options& options, const std::vector<KQBench::StartPose>& poses)
    {
        dRandSetSeed(KQBench::k_nSeed);
        m_world = dWorldCreate();
        m_space = dHashSpaceCreate(nullptr);
        m_contacts = dJointGroupCreate(0);
        dWorldSetGravity(m_world, 0, KQBench::k_dGravity, 0);
        dWorldSetQuickStepNumIterations(m_world, k_nSolverIterations);
        dWorldSetCFM(m_world, k_dCfm);
        dWorldSetERP(m_world, k_dErp);
        dWorldSetContactMaxCorrectingVel(m_world, k_dMaxCorrectingVelocity);
        dWorldSetContactSurfaceLayer(m_world, k_dSurfaceLayer);
        // A body takes the world's auto-disable settings when it is made, so these come first.
        dWorldSetAutoDisableFlag(m_world, 1);
        if (options.eSleep == KQBench::Sleep::Matched)
        {
            dWorldSetAutoDisableLinearThreshold(m_world, k_dMatchedLinearThreshold);
            dWorldSetAutoDisableAngularThreshold(m_world, k_dMatchedAngularThreshold);
            dWorldSetAutoDisableTime(m_world, k_dMatchedDisableTime);
            dWorldSetAutoDisableSteps(m_world, 0);
        }

        dCreatePlane(m_space, 0, 1, 0, 0);
        for (const KQBench::Wall& wall : KQBench::Walls(options))
        {
            const double* h = wall.halfExtent;
            const dGeomID geom = dCreateBox(m_space, 2.0 * h[0], 2.0 * h[1], 2.0 * h[2]);
            dGeomSetPosition(geom, wall.centre[0], wall.centre[1], wall.centre[2]);
        }

        const bool bBox = options.eShape == KQBench::Shape::Box;
        const double side = 2.0 * KQBench::k_dHalfSide;
        dMass mass;
        if (bBox)
            dMassSetBoxTotal(&mass, KQBench::k_dMass, side, side, side);
        else
            dMassSetSphereTotal(&mass, KQBench::k_dMass, KQBench::k_dRadius);
        for (const KQBench::StartPose& pose : poses)
        {
            const dBodyID body = dBodyCreate(m_world);
            dBodySetMass(body, &mass);
            const dGeomID geom = bBox ? dCreateBox(m_space, side, side, side)
                                      : dCreateSphere(m_space, KQBench::k_dRadius);
            dGeomSetBody(geom, body);
            dBodySetPosition(body, pose.position[0], pose.position[1], pose.position[2]);
            const dQuaternion q = { pose.quaternion[0], pose.quaternion[1], pose.quaternion[2], pose.quaternion[3] };
            dBodySetQuaternion(body, q);
            m_bodies.push_back(body);
        }
        return CheckCorners(poses);
    }

    void BeginTimed() {}

    void Step()
    {
        dSpaceCollide(m_space, this, &OdeScene::MakeContacts);
        m_bStepFailed = m_bStepFailed || !dWorldQuickStep(m_world, KQBench::k_dTimeStep);
        dJointGroupEmpty(m_contacts);
    }

    void AfterStep() {}
    void EndTimed() {}

    // Contact points are what dCollide gives (up to 4 per pair) on the final poses for every pair the space
    // reports with at least one body, enabled or not; a touching pair is such a pair with at least one point.
    void Read(std::vector<KQBench::BodyState>& bodies, long& contactPoints, long& touchingPairs)
    {
        for (size_t i = 0; i < m_bodies.size(); ++i)
        {
            const dBodyID body = m_bodies[i];
            KQBench::BodyState& state = bodies[i];
            const dReal* position = dBodyGetPosition(body);
            const dReal* rotation = dBodyGetRotation(body);     // column form, rows 4 apart
            const dReal* velocity = dBodyGetLinearVel(body);
            for (int r = 0; r < 3; ++r)
            {
                state.position[r] = position[r];
                state.velocity[r] = velocity[r];
                for (int c = 0; c < 3; ++c)
                    state.rows[r][c] = rotation[c * 4 + r];
            }
            state.bAsleep = !dBodyIsEnabled(body);
        }
        dSpaceCollide(m_space, this, &OdeScene::CountContacts);
        contactPoints = m_nCountedPoints;
        touchingPairs = m_nCountedPairs;
    }

    bool Finish(std::string& fields)
    {
        char text[256];
        std::snprintf(text, sizeof(text),
                      " precision=%s iterations=%d friction_effective=%g disable_s=%g disable_steps=%d"
                      " disable_thresholds=%g,%g corner_dev=%.2e%s",
                      dCheckConfiguration("ODE_double_precision") ? "double" : "single",
                      dWorldGetQuickStepNumIterations(m_world), m_dMu, dWorldGetAutoDisableTime(m_world),
                      dWorldGetAutoDisableSteps(m_world), dWorldGetAutoDisableLinearThreshold(m_world),
                      dWorldGetAutoDisableAngularThreshold(m_world), m_dCornerDeviation,
                      m_bStepFailed ? " step_failed=yes" : "");
        fields += text;
        return !m_bStepFailed;
    }

private:
    // ODE's own transform of each body's corners against the row form the kqphysics program uses.
    bool CheckCorners(const std::vector<KQBench::StartPose>& poses)
    {
        m_dCornerDeviation = KQBench::CornerDeviation(poses, [this](size_t i, const double p[3], double world[3])
        {
            dVector3 result;
            dBodyGetRelPointPos(m_bodies[i], p[0], p[1], p[2], result);
            for (int j = 0; j < 3; ++j)
                world[j] = result[j];
        });
        if (m_dCornerDeviation <= KQBench::k_dCornerTolerance)
            return true;
        std::fprintf(stderr, "ode: a body corner lies %g m from the row form of its start pose\n", m_dCornerDeviation);
        return false;
    }

    static void MakeContacts(void* pData, dGeomID geomA, dGeomID geomB)
    {
        OdeScene& scene = *static_cast<OdeScene*>(pData);
        const dBodyID bodyA = dGeomGetBody(geomA), bodyB = dGeomGetBody(geomB);
        if (!(bodyA && dBodyIsEnabled(bodyA)) && !(bodyB && dBodyIsEnabled(bodyB)))
            return;
        dContactGeom geoms[k_nContactsPerPair];
        const int count = dCollide(geomA, geomB, k_nContactsPerPair, geoms, sizeof(dContactGeom));
        for (int i = 0; i < count; ++i)
        {
            dContact contact = {};
            contact.surface.mode = dContactApprox1;
            contact.surface.mu = scene.m_dMu;
            contact.geom = geoms[i];
            const dJointID joint = dJointCreateContact(scene.m_world, scene.m_contacts, &contact);
            dJointAttach(joint, bodyA, bodyB);
        }
    }

    static void CountContacts(void* pData, dGeomID geomA, dGeomID geomB)
    {
        OdeScene& scene = *static_cast<OdeScene*>(pData);
        if (!dGeomGetBody(geomA) && !dGeomGetBody(geomB))
            return;
        dContactGeom geoms[k_nContactsPerPair];
        const int count = dCollide(geomA, geomB, k_nContactsPerPair, geoms, sizeof(dContactGeom));
        scene.m_nCountedPoints += count;
        scene.m_nCountedPairs += count > 0;
    }

    dWorldID m_world = nullptr;
    dSpaceID m_space = nullptr;
    dJointGroupID m_contacts = nullptr;
    std::vector<dBodyID> m_bodies;
    const double m_dMu = KQBench::k_dFriction;      // ODE takes the contact's mu as it stands
    bool m_bStepFailed = false;
    double m_dCornerDeviation = 0.0;
    long m_nCountedPoints = 0, m_nCountedPairs = 0;
};
} // namespace

int main(int argc, char** argv)
{
    return KQBench::Run<OdeScene>(argc, argv);
}
