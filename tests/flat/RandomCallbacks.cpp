// RandomCallbacks.cpp
//
// The host callbacks of the random program, a template body's update among them. Each makes a few random flat calls
// of its own before it answers; the
// contact callbacks make theirs with their record as the one that Record() draws, and answer at random whether the
// pair is tested or the contact kept.
#include "flat/RandomCall.h"
#include "kq/dynamics/Physics.h"
#include "kq/vehicles/DynamicObjectTemplate.h"

namespace FlatRandom
{
namespace
{
// A contact callback's calls, with its record drawn by the contact accessors while they run.
void CallWithRecord(KQ::Collision& record, Caller caller)
{
    Program* pProgram = g_pProgram;
    if (pProgram == nullptr)
        return;
    KQ::Collision* pOuter = pProgram->m_pRecord;
    pProgram->m_pRecord = &record;
    pProgram->CallFromCallback(caller);
    pProgram->m_pRecord = pOuter;
}

void Called(Caller caller)
{
    if (g_pProgram != nullptr)
        g_pProgram->CallFromCallback(caller);
}

// Usually yes.
bool Answer()
{
    return g_pProgram == nullptr || !g_pProgram->Random().OneIn(8);
}

bool PairTest(KQ::DynamicObject&, KQ::DynamicObject&)
{
    Called(CALLER_PAIR_TEST);
    return Answer();
}

bool PreProcess(KQ::Collision& collision)
{
    CallWithRecord(collision, CALLER_PRE_PROCESS);
    return Answer();
}

void PostProcess(KQ::Collision& collision)
{
    CallWithRecord(collision, CALLER_POST_PROCESS);
}

void BrokenJoint(KQ::PhysicsJoint*, float)
{
    Called(CALLER_BROKEN_JOINT);
}

void Moving(KQ::DynamicObject*, void*)
{
    Called(CALLER_MOVING);
}

void Resting(KQ::DynamicObject*, void*)
{
    Called(CALLER_RESTING);
}

bool BoxQuery(KQ::DynamicObject&, void*)
{
    Called(CALLER_BOX_QUERY);
    return Answer();
}

// A template body's update is the host's whole step for it: calls, then the prediction the world would make.
void TemplateUpdate(KQDynamicObjectTemplate* pBody, float dt)
{
    Called(CALLER_TEMPLATE_UPDATE);
    DynamicObjectApplyVelocityToNextFrame(pBody, dt);
}

// The program's callback, and now and then none.
template <class F>
F OrNull(Program& p, F function)
{
    return p.Random().OneIn(5) ? nullptr : function;
}
} // namespace

KQDynamicVsDynamicCollisionTestCallBack DrawPairTestCallBack(Program& p)
{
    return OrNull(p, &PairTest);
}

KQPreProcessCollisionCallBack DrawPreProcessCallBack(Program& p)
{
    return OrNull(p, &PreProcess);
}

KQPostProcessCollisionCallBack DrawPostProcessCallBack(Program& p)
{
    return OrNull(p, &PostProcess);
}

KQOnBrokenJointCallBack DrawBrokenJointCallBack(Program& p)
{
    return OrNull(p, &BrokenJoint);
}

// The moving and resting callbacks share a type: either may be installed in either place.
KQOnMovingCallBack DrawMovingCallBack(Program& p)
{
    return OrNull(p, p.Random().OneIn(2) ? &Moving : &Resting);
}

KQIntersectingObjectCallBack DrawBoxQueryCallBack(Program& p)
{
    return OrNull(p, &BoxQuery);
}

KQDynamicObjectTemplateUpdateCallBack DrawTemplateUpdateCallBack(Program& p)
{
    return OrNull(p, &TemplateUpdate);
}

KQDynamicObjectTemplateUpdateCallBack TemplateUpdateCallBack()
{
    return &TemplateUpdate;
}

std::string CallBackName(const void* pFunction)
{
    const struct
    {
        const void* pFunction;
        const char* pName;
    } k_names[] = {
        { reinterpret_cast<const void*>(&PairTest), "PairTest" },
        { reinterpret_cast<const void*>(&PreProcess), "PreProcess" },
        { reinterpret_cast<const void*>(&PostProcess), "PostProcess" },
        { reinterpret_cast<const void*>(&BrokenJoint), "BrokenJoint" },
        { reinterpret_cast<const void*>(&Moving), "Moving" },
        { reinterpret_cast<const void*>(&Resting), "Resting" },
        { reinterpret_cast<const void*>(&BoxQuery), "BoxQuery" },
        { reinterpret_cast<const void*>(&TemplateUpdate), "TemplateUpdate" },
    };
    for (const auto& entry : k_names)
    {
        if (entry.pFunction == pFunction)
            return entry.pName;
    }
    return pFunction == nullptr ? "null" : "(unknown callback)";
}

void InstallCallbacks()
{
    PhysicsSetDynamicVsDynamicCollisionTestCallBack(&PairTest);
    PhysicsSetPreProcessCollisionCallBack(&PreProcess);
    PhysicsSetPostProcessCollisionCallBack(&PostProcess);
    PhysicsSetOnBrokenJointCallBack(&BrokenJoint);
    PhysicsSetOnMovingCallBack(&Moving, nullptr);
    PhysicsSetOnRestingCallBack(&Resting, nullptr);
}
} // namespace FlatRandom
