// RandomDescribe.cpp
//
// How the random program's trace shows a call's arguments: numbers as C literals, scratch values with their
// contents as the call read them, and handles by the slot or list they came from, so that a shrunk trace reads as
// the flat calls of a regression test.
#include "flat/RandomProgram.h"
#include "flat/RandomCall.h"
#include "kq/dynamics/DynamicObject.h"
#include "kq/dynamics/PhysicsJoint.h"
#include "kq/dynamics/StaticObject.h"
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace FlatRandom
{
namespace
{
// Finds which slot holds the handle p. Empty slots are skipped, and if two slots hold the same
// handle the lower index wins; -1 means none does.
template <class T, int N>
int SlotIndex(T* const (&slots)[N], const void* p)
{
    for (int i = 0; i < N; ++i)
    {
        if (slots[i] != nullptr && slots[i] == p)
            return i;
    }
    return -1;
}

// Matches the address of the slot itself, not what it holds, for arguments that point at a handle.
// An empty slot matches too.
template <class T, int N>
int AddressIndex(T* const (&slots)[N], const void* p)
{
    for (int i = 0; i < N; ++i)
    {
        if (&slots[i] == p)
            return i;
    }
    return -1;
}

std::string Indexed(const char* pName, int i)
{
    return std::string(pName) + "[" + std::to_string(i) + "]";
}

// Writes four numbers, not three: w is shown as well, because Vector() sometimes fills it with an
// edge value.
std::string Floats3(const KQ::Vec3& v, const Program& p)
{
    return p.Describe(v.x) + ", " + p.Describe(v.y) + ", " + p.Describe(v.z) + ", " + p.Describe(v.w);
}
} // namespace

std::string Program::Describe(float x) const
{
    // NaN has to be dealt with first, as it compares false with everything; its sign is visible
    // only through signbit.
    if (std::isnan(x))
        return std::signbit(x) ? "-NAN" : "NAN";
    if (std::isinf(x))
        return x < 0.0f ? "-INFINITY" : "INFINITY";
    // -0.0f equals 0.0f, so the comparison catches both and signbit tells them apart.
    if (x == 0.0f)
        return std::signbit(x) ? "-0.0f" : "0.0f";
    char text[32];
    // Nine significant digits are enough for a float to be read back as exactly the same value.
    std::snprintf(text, sizeof text, "%.9gf", static_cast<double>(x));
    if (std::strpbrk(text, ".e") == nullptr)
    {
        const size_t length = std::strlen(text);
        // A whole number prints without point or exponent, and "1f" is no C literal. The write
        // starts on the final f: for "1f" the length is 2, so ".0f" goes in at index 1 and gives
        // "1.0f".
        std::snprintf(text + length - 1, sizeof text - length + 1, ".0f");
    }
    return text;
}

std::string Program::Describe(int n) const
{
    // INT_MIN has no plain decimal literal of type int, since the minus sign is applied to a
    // number already too large for one.
    if (n == INT_MIN)
        return "INT_MIN";
    if (n == INT_MAX)
        return "INT_MAX";
    return std::to_string(n);
}

std::string Program::Describe(unsigned n) const
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%Xu", n);
    return text;
}

std::string Program::Describe(const void* p) const
{
    return Name(p);
}

std::string Program::Describe(const KQVec3* v) const
{
    if (v == nullptr)
        return "null";
    // The cloud's length is not known here, so the array is named rather than listed.
    if (v == m_points)
        return "points";
    return "V(" + Floats3(*v, *this) + ")";
}

// Needs a non-null pointer, as do the frame and box versions below; Matrix(), Frame() and Box()
// never return null.
std::string Program::Describe(const KQMat33* m) const
{
    return "M(" + Floats3((*m)[0], *this) + " | " + Floats3((*m)[1], *this) + " | " + Floats3((*m)[2], *this) + ")";
}

std::string Program::Describe(const KQMFrame* f) const
{
    return "F(" + Describe(&f->m_m33Rotation) + ", " + Floats3(f->m_v3Translation, *this) + ")";
}

std::string Program::Describe(const KQAABB* b) const
{
    return "B(" + Floats3(b->m_v3Centre, *this) + " | " + Floats3(b->m_v3HalfExtent, *this) + ")";
}

std::string Program::Describe(const float* p) const
{
    if (p == nullptr)
        return "null";
    if (p == m_pointFloats)
        return "pointFloats";
    // Reads three floats whatever the call uses, so at least three must be readable; a block from
    // Floats() has sixteen.
    return "f{" + Describe(p[0]) + ", " + Describe(p[1]) + ", " + Describe(p[2]) + "}";
}

std::string Program::Describe(const int* p) const
{
    std::string text = "indices{";
    for (int i = 0; i < 6; ++i)
        text += (i ? ", " : "") + Describe(p[i]);
    return text + ", ...}";
}

std::string Program::Describe(KQCollision* c) const
{
    if (c == nullptr)
        return "null";
    if (c == &gCOLLISION)
        return "&gCOLLISION";
    // Any other pointer is taken to be a later point of the current record, without walking the
    // chain.
    return c == m_pRecord ? "record" : "record->pNext...";
}

std::string Program::Name(const void* p) const
{
    if (p == nullptr)
        return "null";
    std::string name;
    // ForEachKind cannot be left early, so the test for an empty name keeps the first match. Slot
    // contents go before slot addresses.
    m_handles.ForEachKind([&](const char* pKind, const auto& slots) {
        const int i = SlotIndex(slots, p);
        if (name.empty() && i >= 0)
            name = Indexed(pKind, i);
    });
    m_handles.ForEachKind([&](const char* pKind, const auto& slots) {
        const int i = AddressIndex(slots, p);
        if (name.empty() && i >= 0)
            name = "&" + Indexed(pKind, i);
    });
    if (!name.empty())
        return name;
    for (int i = 0; i < Handles::k_nStatics; ++i)
    {
        const KQStaticObject* pStatic = m_handles.m_statics[i];
        if (pStatic != nullptr && pStatic->m_pDynamicObject == p)
            return "proxy(" + Indexed("static", i) + ")";
    }
    const std::vector<KQ::DynamicObject*> bodies = ReachableBodies();
    for (size_t i = 0; i < bodies.size(); ++i)
    {
        // The index counts all reachable bodies, not just those only the world holds: with two
        // bodies in slots, the first other one is worldBody[2]. It can change as bodies come and
        // go.
        if (bodies[i] == p)
            return "worldBody[" + std::to_string(i) + "]";     // only the world holds it
        int k = 0;
        for (const KQ::PhysicsJoint* pJoint = bodies[i]->m_jointList.m_pHead; pJoint; pJoint = pJoint->m_pNext, ++k)
        {
            // The inner call ends at once, because bodies[i] is itself a reachable body and gets a
            // name by the test above at the latest.
            if (pJoint == p)
                return "joint(" + Name(bodies[i]) + ", " + std::to_string(k) + ")";
        }
    }
    if (p == this)
        return "userProgram";
    char text[32];
    std::snprintf(text, sizeof text, "(void*)%p", p);
    return text;
}
} // namespace FlatRandom
