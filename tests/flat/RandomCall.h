// RandomCall.h
//
// How the call tables of the random program name flat functions. KQR_CALL(fn) draws every argument of fn from the
// program by its type (a float from the float draws, a body handle from the live bodies or null, a const KQVec3*
// from the scratch vectors, and so on), shows the call in the trace and makes it. A function whose arguments hang
// together (an array and its count, a new object to keep) is a KQR_CUSTOM entry, which draws what it needs and makes
// the call through CallWith. A family is one table; adding one is a file of entries and a line in the family list.
#pragma once
#include "flat/RandomProgram.h"
#include <iterator>
#include <type_traits>
#include <tuple>
#include <utility>

namespace FlatRandom
{
// ---- The host callbacks the program installs, or null -------------------------------------------------------------
KQDynamicVsDynamicCollisionTestCallBack DrawPairTestCallBack(Program& p);
KQPreProcessCollisionCallBack DrawPreProcessCallBack(Program& p);
KQPostProcessCollisionCallBack DrawPostProcessCallBack(Program& p);
KQOnBrokenJointCallBack DrawBrokenJointCallBack(Program& p);
KQOnMovingCallBack DrawMovingCallBack(Program& p);
KQOnRestingCallBack DrawRestingCallBack(Program& p);
KQIntersectingObjectCallBack DrawBoxQueryCallBack(Program& p);
KQDynamicObjectTemplateUpdateCallBack DrawTemplateUpdateCallBack(Program& p);
KQDynamicObjectTemplateUpdateCallBack TemplateUpdateCallBack();       // the program's, for the scene
std::string CallBackName(const void* pFunction);

// ---- Draws by argument type --------------------------------------------------------------------------------------
template <class T>
struct Draw;

#define KQR_DRAW(Type, expression)                                                                                    \
    template <>                                                                                                       \
    struct Draw<Type>                                                                                                 \
    {                                                                                                                 \
        static Type From(Program& p) { return expression; }                                                          \
    }

KQR_DRAW(float, p.Float());
KQR_DRAW(int, p.Int());
KQR_DRAW(unsigned, p.Flags());
KQR_DRAW(void*, p.UserData());
KQR_DRAW(KQVec3*, p.Vector());
KQR_DRAW(const KQVec3*, p.Vector());
KQR_DRAW(KQMat33*, p.Matrix());
KQR_DRAW(const KQMat33*, p.Matrix());
KQR_DRAW(KQMFrame*, p.Frame());
KQR_DRAW(const KQMFrame*, p.Frame());
KQR_DRAW(KQAABB*, p.Box());
KQR_DRAW(const KQAABB*, p.Box());
KQR_DRAW(float*, p.Floats());
KQR_DRAW(const float*, p.Floats());
KQR_DRAW(KQDynamicObject*, p.Body());
KQR_DRAW(const KQDynamicObject*, p.Body());
KQR_DRAW(KQPhysicsJoint*, p.Joint());
KQR_DRAW(KQStaticObject*, p.Static());
KQR_DRAW(KQCollision*, p.Record());
KQR_DRAW(KQCarTemplate*, p.Template());
KQR_DRAW(KQCollisionObject*, p.AnyShape());
KQR_DRAW(KQCollisionObjectSimple*, p.SimpleShape());
KQR_DRAW(KQCollisionObjectComplex*, p.ComplexShape());
KQR_DRAW(KQPhysicsObject*, p.AnyObject());
KQR_DRAW(KQCollisionObjectCombo*, p.Pick(p.m_handles.m_combos));
KQR_DRAW(KQCollisionObjectConvex*, p.Pick(p.m_handles.m_convexes));
KQR_DRAW(KQCollisionObjectSphere*, p.Pick(p.m_handles.m_spheres));
KQR_DRAW(KQCollisionObjectCylinder*, p.Pick(p.m_handles.m_cylinders));
KQR_DRAW(KQCollisionObjectCapsule*, p.Pick(p.m_handles.m_capsules));
KQR_DRAW(KQCollisionObjectLineList*, p.Pick(p.m_handles.m_lineLists));
KQR_DRAW(KQCollisionObjectAABBMesh*, p.Pick(p.m_handles.m_meshes));
KQR_DRAW(KQDynamicObject**, p.SlotOf(p.m_handles.m_bodies));
KQR_DRAW(KQStaticObject**, p.SlotOf(p.m_handles.m_statics));
KQR_DRAW(KQCarTemplate**, p.SlotOf(p.m_handles.m_templates));
KQR_DRAW(KQDynamicObjectCar*, p.Pick(p.m_handles.m_cars));
KQR_DRAW(KQDynamicObjectCar**, p.SlotOf(p.m_handles.m_cars));
KQR_DRAW(KQDynamicObjectTank*, p.Pick(p.m_handles.m_tanks));
KQR_DRAW(KQDynamicObjectTank**, p.SlotOf(p.m_handles.m_tanks));
KQR_DRAW(KQDynamicObjectTemplate*, p.Pick(p.m_handles.m_templateBodies));
KQR_DRAW(KQDynamicObjectTemplate**, p.SlotOf(p.m_handles.m_templateBodies));
KQR_DRAW(KQCollisionObjectCombo**, p.SlotOf(p.m_handles.m_combos));
KQR_DRAW(KQCollisionObjectConvex**, p.SlotOf(p.m_handles.m_convexes));
KQR_DRAW(KQCollisionObjectSphere**, p.SlotOf(p.m_handles.m_spheres));
KQR_DRAW(KQCollisionObjectCylinder**, p.SlotOf(p.m_handles.m_cylinders));
KQR_DRAW(KQCollisionObjectCapsule**, p.SlotOf(p.m_handles.m_capsules));
KQR_DRAW(KQCollisionObjectLineList**, p.SlotOf(p.m_handles.m_lineLists));
KQR_DRAW(KQCollisionObjectAABBMesh**, p.SlotOf(p.m_handles.m_meshes));
KQR_DRAW(KQDynamicVsDynamicCollisionTestCallBack, DrawPairTestCallBack(p));
KQR_DRAW(KQPreProcessCollisionCallBack, DrawPreProcessCallBack(p));
KQR_DRAW(KQPostProcessCollisionCallBack, DrawPostProcessCallBack(p));
KQR_DRAW(KQOnBrokenJointCallBack, DrawBrokenJointCallBack(p));
KQR_DRAW(KQOnMovingCallBack, DrawMovingCallBack(p));
KQR_DRAW(KQIntersectingObjectCallBack, DrawBoxQueryCallBack(p));
KQR_DRAW(KQDynamicObjectTemplateUpdateCallBack, DrawTemplateUpdateCallBack(p));
#undef KQR_DRAW
// The resting callback has the moving callback's type: one draw serves both.
static_assert(std::is_same<KQOnMovingCallBack, KQOnRestingCallBack>::value, "one draw for both");

// ---- Descriptions for the trace ----------------------------------------------------------------------------------
template <class T>
std::string DescribeArgument(const Program& p, T value)
{
    return p.Describe(value);
}

template <class R, class... A>
std::string DescribeArgument(const Program&, R (*fn)(A...))
{
    return CallBackName(reinterpret_cast<const void*>(fn));
}

template <class Tuple, size_t... I>
std::string DescribeArguments(const Program& p, const Tuple& args, std::index_sequence<I...>)
{
    std::string text;
    ((text += (I == 0 ? "" : ", ") + DescribeArgument(p, std::get<I>(args))), ...);
    return text;
}

// ---- Calls -------------------------------------------------------------------------------------------------------
// fn called with the values given (converted to its parameter types), shown in the trace first.
template <class R, class... A, class... V>
void CallWith(Program& p, const char* pName, R (*fn)(A...), V... values)
{
    const std::tuple<A...> args{ static_cast<A>(values)... };
    p.BeginCall(pName, DescribeArguments(p, args, std::index_sequence_for<A...>()));
    std::apply(fn, args);
    p.EndCall();
}

// fn called with every argument drawn by its type, left to right.
template <class R, class... A>
void Invoke(Program& p, const char* pName, R (*fn)(A...))
{
    const std::tuple<A...> args{ Draw<A>::From(p)... };    // a braced list is evaluated in order
    p.BeginCall(pName, DescribeArguments(p, args, std::index_sequence_for<A...>()));
    std::apply(fn, args);
    p.EndCall();
}

struct Call
{
    const char* pName;
    void (*pRun)(Program& p);
    int nWeight;                        // relative share within the family
};

struct Family
{
    const char* pName;
    const Call* pCalls;
    int nCalls;
    int nWeight;                        // relative share of the calls drawn
};

#define KQR_CALL_W(fn, weight) { #fn, [](::FlatRandom::Program& p) { ::FlatRandom::Invoke(p, #fn, &fn); }, weight }
#define KQR_CALL(fn) KQR_CALL_W(fn, 1)
#define KQR_CUSTOM_W(fn, weight, ...) { #fn, [](::FlatRandom::Program& p) { __VA_ARGS__ }, weight }
#define KQR_CUSTOM(fn, ...) KQR_CUSTOM_W(fn, 1, __VA_ARGS__)
// A CreateNew whose object is kept in a free slot of the host's handles.
#define KQR_CREATE(fn, slots, release) KQR_CUSTOM(fn, p.Keep(p.m_handles.slots, #fn, &fn, &release);)
#define KQR_FAMILY(name, calls, weight) { name, calls, static_cast<int>(std::size(calls)), weight }

// The families, one table each (RandomCalls*.cpp); the program's list of them is in RandomProgram.cpp.
extern const Family k_mathsFamily;
extern const Family k_geometryFamily;
extern const Family k_shapesFamily;
extern const Family k_bodiesFamily;
extern const Family k_jointsFamily;
extern const Family k_staticsFamily;
extern const Family k_vehiclesFamily;
extern const Family k_worldFamily;
extern const Family k_contactsFamily;
extern const Family k_hostFamily;
} // namespace FlatRandom
