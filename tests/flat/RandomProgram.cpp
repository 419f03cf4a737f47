// RandomProgram.cpp
//
// The random program's loop: one call at a time, each from a generator of its own, a step now and then, and the
// checks after each step and at the end.
#include "flat/RandomProgram.h"
#include "flat/RandomCall.h"
#include "flat/RandomChecks.h"
#include "kq/dynamics/DynamicObject.h"
#include "kq/dynamics/Physics.h"
#include "kq/maths/MemoryMgr.h"
#include "kq/vehicles/DynamicObjectCar.h"
#include "kq/vehicles/DynamicObjectTank.h"
#include "kq/vehicles/DynamicObjectTemplate.h"
#include "support/RefusedBlocks.h"
#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>

namespace FlatRandom
{
namespace
{
// The families and their shares of the calls drawn.
const Family* const k_families[] = {
    &k_mathsFamily, &k_geometryFamily, &k_shapesFamily,   &k_bodiesFamily, &k_jointsFamily,
    &k_staticsFamily, &k_vehiclesFamily, &k_worldFamily, &k_contactsFamily, &k_hostFamily,
};

constexpr int k_nRecentCalls = 40;      // calls shown with a failed check
constexpr int k_nCallbackDepth = 2;     // callbacks within callbacks make no calls beyond this

// The seed of call n's generator, or of the generator of its callback k (from 1).
uint64_t Mix(uint64_t seed, int n, int k)
{
    return seed * 0xD1B54A32D192ED03ull + static_cast<uint64_t>(n) * 0x8CB92BA72F3D8DD7ull +
           static_cast<uint64_t>(k) * 0xABC98388FB8FAC03ull;
}

std::string Format(const char* pFormat, ...) __attribute__((format(printf, 1, 2)));

std::string Format(const char* pFormat, ...)
{
    char text[512];
    va_list args;
    va_start(args, pFormat);
    vsnprintf(text, sizeof text, pFormat, args);
    va_end(args);
    return text;
}
} // namespace

Program* g_pProgram = nullptr;

uint64_t Rng::Next()
{
    uint64_t z = (m_nState += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

int Rng::Below(int n)
{
    return static_cast<int>(Next() % static_cast<uint64_t>(n));
}

float Rng::Uniform(float lo, float hi)
{
    const float unit = static_cast<float>(Next() >> 40) * (1.0f / 16777216.0f);
    return lo + (hi - lo) * unit;
}

Program::Program()
    : m_handles(), m_pRecord(nullptr), m_nDepth(0), m_tally(), m_nSeed(0), m_nCall(0),
      m_nCallback(0), m_nTopCallback(0), m_nNestedCallback(0), m_pQuiet(nullptr),
      m_bTrace(false)
{
}

Program::~Program()
{
    if (g_pProgram == this)
        g_pProgram = nullptr;
}

bool Program::Run(uint64_t seed, int numCalls, const std::vector<int>* pKeep, const std::vector<int>* pQuiet,
                  bool trace)
{
    m_nSeed = seed;
    m_bTrace = trace;
    m_tally = Tally();
    m_pQuiet = pQuiet;
    m_failure.clear();
    m_recent.clear();
    const int outstanding = KQ::MemoryMgr::GetNumAllocationsUnFreed();
    g_pProgram = this;
    m_rng = Rng(seed);
    m_nCall = -1;
    if (!BuildScene())
        m_failure = "the scene could not be built";
    for (int n = 0; n < numCalls && m_failure.empty(); ++n)
    {
        if (pKeep && std::find(pKeep->begin(), pKeep->end(), n) == pKeep->end())
            continue;
        m_nCall = n;
        m_nCallback = 0;
        m_rng = Rng(Mix(seed, n, 0));
        // The step and the memory refusal are drawn first: the call's own draws vary with the call.
        const bool step = m_rng.OneIn(5);
        const float dt = TimeStep();
        if (m_rng.OneIn(40))
        {
            // Now and then a call in which the memory manager soon runs dry.
            KQTest::RefusedBlocks refused(m_rng.Below(4));
            MakeCall();
        }
        else
        {
            MakeCall();
        }
        if (step)
        {
            Step(dt);
            CheckMovingBodies(n);
        }
    }
    // The end of the scene is call numCalls: its callbacks make calls too, on what the world still holds.
    m_nCall = numCalls;
    m_nCallback = 0;
    m_rng = Rng(Mix(seed, numCalls, 0));
    EndScene();
    g_pProgram = nullptr;
    m_pQuiet = nullptr;
    const int left = KQ::MemoryMgr::GetNumAllocationsUnFreed();
    if (m_failure.empty() && left != outstanding)
        m_failure = Format("%d blocks outstanding before the program, %d after", outstanding, left);
    if (!m_failure.empty())
    {
        m_failure = Format("seed %llu: ", static_cast<unsigned long long>(seed)) + m_failure + "\nlast calls:\n";
        for (const std::string& line : m_recent)
            m_failure += line + "\n";
    }
    return m_failure.empty();
}

void Program::MakeCall()
{
    int total = 0;
    for (const Family* pFamily : k_families)
        total += pFamily->nWeight;
    int pick = m_rng.Below(total);
    for (const Family* pFamily : k_families)
    {
        if (pick < pFamily->nWeight)
        {
            int weights = 0;
            for (int i = 0; i < pFamily->nCalls; ++i)
                weights += pFamily->pCalls[i].nWeight;
            int choice = m_rng.Below(weights);
            for (int i = 0; i < pFamily->nCalls; ++i)
            {
                const Call& call = pFamily->pCalls[i];
                if (choice < call.nWeight)
                {
                    call.pRun(*this);
                    return;
                }
                choice -= call.nWeight;
            }
            return;
        }
        pick -= pFamily->nWeight;
    }
}

// Callbacks the call sets off directly are numbered 1, 2, ... in the order heard; those set off by their calls share
// their number, each with a generator of its own. A quiet key silences one of them, and with it what it sets off.
void Program::CallFromCallback(Caller caller)
{
    ++m_tally.m_nCallbacks[caller];
    if (m_nCall < 0 || m_nDepth >= k_nCallbackDepth)
        return;                 // none while the scene is built, nor deep inside callbacks
    int generator;
    if (m_nDepth == 0)
    {
        m_nTopCallback = ++m_nCallback;
        m_nNestedCallback = 0;
        generator = m_nTopCallback;
    }
    else
    {
        generator = (m_nTopCallback << 12) + ++m_nNestedCallback;
    }
    if (IsQuiet(m_nCall, 0) || IsQuiet(m_nCall, m_nTopCallback))
        return;
    static const char* const k_callerNames[CALLER_COUNT] = { "program",  "pair test", "pre-process", "post-process",
                                                              "broken joint", "moving", "resting", "box query",
                                                              "template update" };
    BeginCall("// callback:", std::string(k_callerNames[caller]) + " " + std::to_string(m_nTopCallback));
    // A generator of its own, so that the call's own draws stay as they are when a callback is made quiet.
    const Rng outer = m_rng;
    m_rng = Rng(Mix(m_nSeed, m_nCall, generator));
    ++m_nDepth;
    const int calls = m_rng.Below(3);
    for (int i = 0; i < calls; ++i)
        MakeCall();
    --m_nDepth;
    m_rng = outer;
}

bool Program::IsQuiet(int call, int callback) const
{
    return m_pQuiet && std::find(m_pQuiet->begin(), m_pQuiet->end(), QuietKey(call, callback)) != m_pQuiet->end();
}

void Program::BeginCall(const char* pName, const std::string& arguments)
{
    ++m_tally.m_nCalls;
    std::string line = Format("%5d ", m_nCall) + std::string(2 * static_cast<size_t>(m_nDepth), ' ') + pName;
    line += pName[0] == '/' ? " " + arguments : "(" + arguments + ");";
    if (m_bTrace)
    {
        std::printf("%s\n", line.c_str());
        std::fflush(stdout);
    }
    if (m_recent.size() == k_nRecentCalls)
        m_recent.erase(m_recent.begin());
    m_recent.push_back(line);
}

void Program::EndCall()
{
}

void Program::Step(float dt)
{
    ++m_tally.m_nSteps;
    if (!(dt > 0.0f && dt <= 1.0f))
        ++m_tally.m_nBadSteps;
    CallWith(*this, "PhysicsUpdate", &PhysicsUpdate, dt);
}

// Every body of the moving list, and every other body of the world too: a finite frame and finite velocities. (A
// body whose frame became NaN is soon put at rest, its box no longer inside the world box.)
bool Program::CheckMovingBodies(int call)
{
    const KQ::DynamicObject* pBody = FindNonFiniteMovingBody(&m_tally.m_nMovingChecked);
    if (pBody == nullptr)
        pBody = FindNonFiniteBody();
    if (pBody == nullptr)
        return true;
    const KQ::DynamicObject& body = *pBody;
    const KQ::Vec3 rotation[3] = { body.m_frame.m_m33Rotation[0], body.m_frame.m_m33Rotation[1],
                                   body.m_frame.m_m33Rotation[2] };
    m_failure = "after the step of call " + std::to_string(call) + ", " + Name(&body) +
                (pBody->m_pMovingListNode ? " in the moving list" : " in the world") +
                " has a frame or velocities that are not finite: rotation " +
                Describe(&rotation[0]) + " " + Describe(&rotation[1]) + " " + Describe(&rotation[2]) + ", at " +
                Describe(&body.m_frame.m_v3Translation) + ", velocities " + Describe(&body.m_v3LinearVelocity) + " " +
                Describe(&body.m_v3AngularVelocity);
    return false;
}

// The bodies the program can reach: its own, the static objects' proxies, the car, and the world's.
std::vector<KQ::DynamicObject*> Program::ReachableBodies() const
{
    std::vector<KQ::DynamicObject*> bodies;
    // The world's own fixed body stands in for the world: no flat function hands it to the host.
    auto add = [&bodies](KQ::DynamicObject* pBody) {
        if (pBody != nullptr && !(pBody->m_nFlags & KQ::DynamicObject::DYNAMIC_OBJECT_FLAG_WORLD_OBJECT) &&
            std::find(bodies.begin(), bodies.end(), pBody) == bodies.end())
            bodies.push_back(pBody);
    };
    for (KQDynamicObject* pBody : m_handles.m_bodies)
        add(pBody);
    for (KQDynamicObjectCar* pCar : m_handles.m_cars)
        add(pCar);
    for (KQDynamicObjectTank* pTank : m_handles.m_tanks)
        add(pTank);
    for (KQDynamicObjectTemplate* pBody : m_handles.m_templateBodies)
        add(pBody);
    for (KQStaticObject* pStatic : m_handles.m_statics)
        add(pStatic != nullptr ? pStatic->m_pDynamicObject : nullptr);
    KQ::Physics* pWorld = pPhysics;
    if (pWorld != nullptr && pWorld == KQ::Physics::s_pPhysics)
    {
        for (KQ::Physics::DynamicObjectNode* pNode = pWorld->m_dynamicObjectList.m_pHead; pNode;
             pNode = pNode->m_pNext)
            add(pNode->m_pObject);
    }
    return bodies;
}
} // namespace FlatRandom
