// RandomProgram.h
//
// A random program over the flat interface: a world with a mesh ground, bodies of every shape, joints of every type,
// a car, a tank and a template body, then thousands of flat calls chosen at random from every family, their
// arguments drawn from ordinary and edge values, the world stepped every few calls with ordinary and bad steps, and
// more calls made from inside every host callback. After every step each body of the world, the moving list's
// above all, must have a finite frame and finite velocities.
//
// Call n draws everything from a generator of its own, seeded by the program's seed and n, so that a call keeps its
// function and arguments when other calls are left out, and so does each callback it sets off, so that the call's
// own draws stay when its callbacks are made quiet: a failing seed shrinks to a short list of call numbers.
// Handles passed are live or null, never released ones: the host's handles sit in slots that a release nulls, and
// joints, static proxies and callback records are looked up afresh whenever one is drawn.
#pragma once
#include "kq/kqflat.h"
#include <stdint.h>
#include <string>
#include <vector>


namespace FlatRandom
{
// SplitMix64: small, fast, and the same on both builds.
class Rng
{
public:
    explicit Rng(uint64_t seed = 0) : m_nState(seed) {}
    uint64_t Next();
    int Below(int n);                   // [0, n) for n > 0
    bool OneIn(int n) { return Below(n) == 0; }
    float Uniform(float lo, float hi);

private:
    uint64_t m_nState;
};

// The host's handles, by class. A slot holds one reference of the host's, or null.
struct Handles
{
    static constexpr int k_nBodies = 16;
    static constexpr int k_nShapes = 3;
    static constexpr int k_nStatics = 3;
    static constexpr int k_nTemplates = 2;
    static constexpr int k_nVehicles = 2;

    KQDynamicObject* m_bodies[k_nBodies];
    KQCollisionObjectCombo* m_combos[k_nShapes];
    KQCollisionObjectConvex* m_convexes[k_nShapes];
    KQCollisionObjectSphere* m_spheres[k_nShapes];
    KQCollisionObjectCylinder* m_cylinders[k_nShapes];
    KQCollisionObjectCapsule* m_capsules[k_nShapes];
    KQCollisionObjectLineList* m_lineLists[k_nShapes];
    KQCollisionObjectAABBMesh* m_meshes[k_nShapes];
    KQStaticObject* m_statics[k_nStatics];
    KQCarTemplate* m_templates[k_nTemplates];
    KQDynamicObjectCar* m_cars[k_nVehicles];
    KQDynamicObjectTank* m_tanks[k_nVehicles];
    KQDynamicObjectTemplate* m_templateBodies[k_nVehicles];

    // f(name, slots) for every kind of slot, bodies first.
    template <class F>
    void ForEachKind(F f) const
    {
        f("body", m_bodies);
        f("car", m_cars);
        f("tank", m_tanks);
        f("templateBody", m_templateBodies);
        f("combo", m_combos);
        f("convex", m_convexes);
        f("sphere", m_spheres);
        f("cylinder", m_cylinders);
        f("capsule", m_capsules);
        f("lineList", m_lineLists);
        f("mesh", m_meshes);
        f("static", m_statics);
        f("template", m_templates);
    }
};

// A key of the quiet list: every callback of call n (callback 0), or the callback it set off k-th directly, with
// all that callback sets off in turn. Written "n" and "n.k".
inline int QuietKey(int call, int callback)
{
    return call * 1024 + callback;
}

// Where a call was made from: the program's own loop, or one of the host callbacks.
enum Caller
{
    CALLER_PROGRAM,
    CALLER_PAIR_TEST,
    CALLER_PRE_PROCESS,
    CALLER_POST_PROCESS,
    CALLER_BROKEN_JOINT,
    CALLER_MOVING,
    CALLER_RESTING,
    CALLER_BOX_QUERY,
    CALLER_TEMPLATE_UPDATE,
    CALLER_COUNT
};

// What one run did, for the report and for the test's check that the program reached what it should.
struct Tally
{
    int m_nCalls;                       // flat calls made, callbacks' included
    int m_nSteps;
    int m_nBadSteps;
    int m_nCallbacks[CALLER_COUNT];     // callbacks heard, by kind
    int m_nMovingChecked;               // bodies of the moving list checked after steps
};

class Program
{
public:
    static constexpr int k_nVectors = 8;
    static constexpr int k_nValues = 4;         // matrices, frames and boxes of each kind
    static constexpr int k_nFloats = 96;        // room for the longest float result: 16 floats
    static constexpr int k_nPoints = 256;       // vectors of a point or line list
    static constexpr int k_nIndices = 40;       // more than a polygon's 31 corners

    Program();
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // The scene, the calls numbered [0, numCalls) (or only those in keep, when given), then everything given back
    // and the world destroyed (as call numCalls). The callbacks that quiet names (QuietKey) make no calls. False,
    // with the failure in Failure(), when a check failed; a crash is left to the sanitizers. Each call is printed
    // before it is made when trace is set.
    bool Run(uint64_t seed, int numCalls, const std::vector<int>* pKeep, const std::vector<int>* pQuiet, bool trace);
    const std::string& Failure() const { return m_failure; }
    const Tally& GetTally() const { return m_tally; }

    // ---- Draws, for the call tables (the generator is the one of the call under way) ---------------------------
    Rng& Random() { return m_rng; }
    float Float();                      // ordinary values and every kind of edge value
    float Ordinary();                   // ordinary values only, a few units across
    float TimeStep();                   // ordinary steps, and now and then a bad one
    int Int();                          // small values, counts, and the ends of the int range
    int Count(int max);                 // from -2 to max, now and then INT_MIN
    unsigned Flags();
    void* UserData();
    KQVec3* Vector();                   // a scratch vector of drawn contents
    KQMat33* Matrix();
    KQMFrame* Frame();
    KQAABB* Box();
    float* Floats();                    // at least 16 scratch floats of drawn contents
    float* PointFloats(int n);          // n drawn floats, for point and line lists
    KQVec3* PointVectors(int n);
    int* Indices(int n);                // polygon corners: mostly vertices that exist

    KQDynamicObject* Body();            // the host's bodies and vehicles, the static objects' proxies, or null
    KQPhysicsJoint* Joint();            // a live joint of a body the program reaches, or null
    KQStaticObject* Static();
    KQCollision* Record();              // the callback's record under way, gCOLLISION, or null
    KQCarTemplate* Template();
    KQCollisionObject* AnyShape();
    KQCollisionObjectSimple* SimpleShape();
    KQCollisionObjectComplex* ComplexShape();
    KQPhysicsObject* AnyObject();
    template <class T, int N>
    T* Pick(T* (&slots)[N])
    {
        return m_rng.OneIn(8) ? nullptr : slots[m_rng.Below(N)];
    }
    template <class T, int N>
    T** SlotOf(T* (&slots)[N])
    {
        return m_rng.OneIn(16) ? nullptr : &slots[m_rng.Below(N)];
    }
    // A new object kept in an empty slot, or given back at once when every slot is taken.
    template <class T, int N>
    void Keep(T* (&slots)[N], const char* pCreate, T* (*create)(), void (*release)(T**))
    {
        BeginCall(pCreate, "");
        T* pObject = create();
        for (T*& slot : slots)
        {
            if (slot == nullptr)
            {
                slot = pObject;
                return;
            }
        }
        release(&pObject);
    }

    // ---- Descriptions, for the trace: an argument as the call shows it -------------------------------------------
    std::string Describe(float x) const;
    std::string Describe(int n) const;
    std::string Describe(unsigned n) const;
    std::string Describe(const void* p) const;
    std::string Describe(const KQVec3* v) const;
    std::string Describe(const KQMat33* m) const;
    std::string Describe(const KQMFrame* f) const;
    std::string Describe(const KQAABB* b) const;
    std::string Describe(const float* p) const;
    std::string Describe(const int* p) const;
    std::string Describe(KQCollision* c) const;
    // A handle by the slot or list it came from.
    std::string Name(const void* p) const;

    // ---- The program --------------------------------------------------------------------------------------------
    Handles m_handles;
    KQCollision* m_pRecord;             // the record of the pre- or post-process callback under way
    int m_nDepth;                       // callbacks under way
    Tally m_tally;

    // Called by the tables around each flat call.
    void BeginCall(const char* pName, const std::string& arguments);
    void EndCall();
    // A few calls chosen at random, made from inside a host callback.
    void CallFromCallback(Caller caller);

private:
    bool BuildScene();
    void BuildGround();
    void BuildBodies();
    void BuildJoints();
    void BuildVehicles();
    void EndScene();
    void ReleaseHandles();
    void MakeCall();
    void Step(float dt);
    bool CheckMovingBodies(int call);
    bool IsQuiet(int call, int callback) const;
    std::vector<KQ::DynamicObject*> ReachableBodies() const;

    Rng m_rng;
    uint64_t m_nSeed;
    int m_nCall;                        // the call under way; -1 while the scene is built
    int m_nCallback;                    // callbacks the call has set off directly so far
    int m_nTopCallback;                 // the number of the one under way
    int m_nNestedCallback;              // callbacks set off inside it so far
    const std::vector<int>* m_pQuiet;
    bool m_bTrace;
    std::string m_failure;
    std::vector<std::string> m_recent;  // the last calls, for the report of a failed check
    KQVec3 m_vectors[k_nVectors];
    KQMat33 m_matrices[k_nValues];
    KQMFrame m_frames[k_nValues];
    KQAABB m_boxes[k_nValues];
    float m_floats[k_nFloats];
    float m_pointFloats[6 * k_nPoints];
    KQVec3 m_points[2 * k_nPoints];
    int m_indices[k_nIndices];
};

// The program under way, for the host callbacks, which take no user pointer of their own.
extern Program* g_pProgram;

// Installs the program's callbacks in the world.
void InstallCallbacks();
} // namespace FlatRandom
