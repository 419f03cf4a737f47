// RandomDraws.cpp
//
// The random program's draws: values from a mix of ordinary and edge values, scratch arguments filled with them, and
// handles taken from what is live now.
#include "flat/RandomProgram.h"
#include "kq/dynamics/DynamicObject.h"
#include "kq/dynamics/PhysicsJoint.h"
#include "kq/dynamics/StaticObject.h"
#include "kq/maths/EulerAngles.h"
#include "kq/vehicles/DynamicObjectCar.h"
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>

namespace FlatRandom
{
namespace
{
// Every kind of float that a host might pass by mistake: signed zeros, denormals, the ends of the normal range,
// infinities and NaNs, besides large and small magnitudes and the library's own angle constants.
const float k_edgeFloats[] = {
    0.0f,     -0.0f,    FLT_TRUE_MIN, -FLT_TRUE_MIN, 1.0e-40f, -1.0e-40f, FLT_MIN, -FLT_MIN,  1.0e-30f,
    -1.0e-30f, 1.0e-9f, 1.0e-6f,      1.0f,          -1.0f,    3.14159f,  6.28318f, 16777217.0f, 1.0e6f,
    -1.0e6f,  1.0e9f,   1.0e30f,      -1.0e30f,      FLT_MAX,  -FLT_MAX,  INFINITY, -INFINITY, NAN,
    -NAN,
};

// Shared by Int() and Indices(). The neighbours of INT_MIN and INT_MAX are here as well as the
// limits themselves.
const int k_edgeInts[] = {
    INT_MIN, INT_MIN + 1, -65536, -1000, -33, -1, 0, 1, 31, 32, 33, 100, 1000, 65536, 1 << 30, INT_MAX - 1, INT_MAX,
};

const unsigned k_flagWords[] = { 0u, 1u, 2u, 3u, 8u, 9u, 10u, 11u, 0x40u, 0x80000000u, 0xFFFFFFFFu };

// Steps a host takes, and steps it should not: none, negative, not a number, infinite, denormal, huge.
const float k_goodSteps[] = { 1.0f / 60.0f, 1.0f / 30.0f, 1.0f / 120.0f, 0.01f, 0.001f, 0.05f };
// Step() counts a step as bad only outside the range above 0 and up to 1, so FLT_TRUE_MIN,
// 1.0e-30f and 1.0f from this table do not enter m_nBadSteps.
const float k_badSteps[] = { 0.0f,  -0.0f,  -1.0f / 60.0f, NAN,     -NAN,    INFINITY, -INFINITY,
                             FLT_TRUE_MIN, 1.0e-30f, 1.0f, 10.0f, 1.0e6f, 1.0e30f, FLT_MAX };

template <class T, size_t N>
T OneOf(Rng& rng, const T (&values)[N])
{
    return values[rng.Below(static_cast<int>(N))];
}
} // namespace

// Ordinary values get 11 draws in 20 and the edge table 9. The two paths use up different numbers
// of draws, which is why Run draws the step before it makes the call.
float Program::Float()
{
    if (m_rng.Below(20) < 11)
        return Ordinary();
    return OneOf(m_rng, k_edgeFloats);
}

// The result is finite and stays within -6 to 6. Half the draws take the default range, a quarter
// each the other two; in case 0, Below(9) giving 0 yields -2.0 and 8 yields 2.0.
float Program::Ordinary()
{
    switch (m_rng.Below(4))
    {
    case 0:
        return static_cast<float>(m_rng.Below(9) - 4) * 0.5f;   // round values, 0 among them
    case 1:
        return m_rng.Uniform(0.05f, 3.0f);                      // sizes and radii
    default:
        return m_rng.Uniform(-6.0f, 6.0f);
    }
}

// Overall a fifth of the steps are bad, a fifth uniform between 0.001 and 0.05, and three fifths
// from the good table.
float Program::TimeStep()
{
    if (m_rng.OneIn(5))
        return OneOf(m_rng, k_badSteps);
    return m_rng.OneIn(4) ? m_rng.Uniform(0.001f, 0.05f) : OneOf(m_rng, k_goodSteps);
}

int Program::Int()
{
    if (m_rng.OneIn(2))
        return m_rng.Below(13) - 2;
    return OneOf(m_rng, k_edgeInts);
}

// Gives INT_MIN once in 20, -1 or -2 twice, 0 twice, and otherwise 0 to max inclusive. It never
// exceeds max, so a buffer of max elements is not overrun. max must be at least 0, as Below
// divides by max + 1.
int Program::Count(int max)
{
    const int kind = m_rng.Below(20);
    if (kind == 0)
        return INT_MIN;
    if (kind < 3)
        return -1 - m_rng.Below(2);
    if (kind < 5)
        return 0;
    return m_rng.Below(max + 1);
}

unsigned Program::Flags()
{
    if (m_rng.OneIn(6))
        return static_cast<unsigned>(m_rng.Next());
    return OneOf(m_rng, k_flagWords);
}

// The values 1 and UINTPTR_MAX point at no object: user data may be stored and handed back, but
// not followed.
void* Program::UserData()
{
    switch (m_rng.Below(4))
    {
    case 0:
        return nullptr;
    case 1:
        return this;
    case 2:
        return reinterpret_cast<void*>(static_cast<uintptr_t>(1));
    default:
        return reinterpret_cast<void*>(UINTPTR_MAX);
    }
}

// The pointer leads into a pool that later draws reuse, so its contents last only until the same
// slot is drawn again, and two arguments of one call may be the same vector.
KQVec3* Program::Vector()
{
    KQ::Vec3& v = m_vectors[m_rng.Below(k_nVectors)];
    const int kind = m_rng.Below(10);
    if (kind < 5)
        v = KQ::Vec3(Ordinary(), Ordinary(), Ordinary());
    else if (kind < 7)
        v = KQ::GetNormalised(KQ::Vec3(Ordinary(), Ordinary(), Ordinary()));
    else
        v = KQ::Vec3(Float(), Float(), Float());
    v.w = m_rng.OneIn(4) ? Float() : 0.0f;
    return &v;
}

// Six draws in ten give a true rotation and one the identity; the other three fill the rows with
// unrelated values, so the result need not be orthogonal or even finite.
KQMat33* Program::Matrix()
{
    KQ::Mat33& m = m_matrices[m_rng.Below(k_nValues)];
    const int kind = m_rng.Below(10);
    if (kind < 6)
        m = KQ::EulerAngles(Ordinary(), Ordinary(), Ordinary()).GetAsMat33();
    else if (kind == 6)
        m.SetIdentity();
    else
        m = KQ::Mat33(KQ::Vec3(Float(), Float(), Float()), KQ::Vec3(Float(), Float(), Float()),
                      KQ::Vec3(Float(), Float(), Float()));
    return &m;
}

KQMFrame* Program::Frame()
{
    KQ::MFrame& f = m_frames[m_rng.Below(k_nValues)];
    if (m_rng.Below(10) < 7)
    {
        f.m_m33Rotation = KQ::EulerAngles(Ordinary(), Ordinary(), Ordinary()).GetAsMat33();
        // The lift of 3 puts the height between -3 and 9, so most frames start above the origin's
        // level.
        f.m_v3Translation = KQ::Vec3(Ordinary(), Ordinary() + 3.0f, Ordinary());
        return &f;
    }
    // Both draws are copied into the frame, but they also overwrite a slot in their own pools,
    // which an earlier pointer from Matrix() or Vector() may share.
    f.m_m33Rotation = *Matrix();
    f.m_v3Translation = *Vector();
    return &f;
}

KQAABB* Program::Box()
{
    KQ::AABB& box = m_boxes[m_rng.Below(k_nValues)];
    if (m_rng.Below(10) < 7)
    {
        box.m_v3Centre = KQ::Vec3(Ordinary(), Ordinary(), Ordinary());
        const float x = m_rng.Uniform(0.05f, 3.0f);
        const float y = m_rng.Uniform(0.05f, 3.0f);
        box.m_v3HalfExtent = KQ::Vec3(x, y, m_rng.Uniform(0.05f, 3.0f));
        return &box;
    }
    // Here a half extent may be negative, zero or not finite, unlike the 0.05 to 3 of the usual
    // box.
    box.m_v3Centre = *Vector();
    box.m_v3HalfExtent = *Vector();
    return &box;
}

float* Program::Floats()
{
    // Blocks start at multiples of 16 and do not overlap: block 2 begins at m_floats + 32. Sixteen
    // floats hold a whole 4 by 4 matrix.
    float* pFloats = m_floats + 16 * m_rng.Below(k_nFloats / 16);
    for (int i = 0; i < 16; ++i)
        pFloats[i] = Float();
    return pFloats;
}

// A cloud of ordinary points, a few of them edge values now and then.
float* Program::PointFloats(int n)
{
    // Drawn once for the whole cloud, so two clouds in three are entirely ordinary. In a spoilt
    // one, an eighth of the values go through Float(), which picks an edge value 9 times in 20:
    // about one value in 18. A zero or negative n writes nothing and leaves the previous cloud,
    // and a large n stops at the array's end.
    const bool spoilt = m_rng.OneIn(3);
    for (int i = 0; i < n && i < 6 * k_nPoints; ++i)
        m_pointFloats[i] = spoilt && m_rng.OneIn(8) ? Float() : Ordinary();
    return m_pointFloats;
}

KQVec3* Program::PointVectors(int n)
{
    const bool spoilt = m_rng.OneIn(3);
    for (int i = 0; i < n && i < 2 * k_nPoints; ++i)
    {
        m_points[i] = spoilt && m_rng.OneIn(8) ? KQ::Vec3(Float(), Float(), Float())
                                               : KQ::Vec3(Ordinary(), Ordinary(), Ordinary());
        m_points[i].w = 0.0f;
    }
    return m_points;
}

int* Program::Indices(int n)
{
    // Most indices lie between 0 and 39, which may still be past the end of a small point set.
    // Entries from n on keep what an earlier draw left.
    for (int i = 0; i < n && i < k_nIndices; ++i)
        m_indices[i] = m_rng.OneIn(12) ? OneOf(m_rng, k_edgeInts) : m_rng.Below(40);
    return m_indices;
}

KQDynamicObject* Program::Body()
{
    if (m_rng.OneIn(10))
        return nullptr;
    // The list is gathered afresh for each draw, so it follows what earlier calls created or
    // destroyed.
    const std::vector<KQ::DynamicObject*> bodies = ReachableBodies();
    if (bodies.empty())
        return nullptr;
    return bodies[m_rng.Below(static_cast<int>(bodies.size()))];
}

KQPhysicsJoint* Program::Joint()
{
    if (m_rng.OneIn(10))
        return nullptr;
    std::vector<KQ::PhysicsJoint*> joints;
    for (KQ::DynamicObject* pBody : ReachableBodies())
    {
        for (KQ::PhysicsJoint* pJoint = pBody->m_jointList.m_pHead; pJoint; pJoint = pJoint->m_pNext)
        {
            // One removed from a callback waits in its owner's list for the step's end; to the host it is gone.
            if (!(pJoint->m_nFlags & KQ::PhysicsJoint::PHYSICS_JOINT_FLAG_REMOVAL_DUE))
                joints.push_back(pJoint);
        }
    }
    if (joints.empty())
        return nullptr;
    // The draw is over joints, not bodies, so a body with many joints is met more often.
    return joints[m_rng.Below(static_cast<int>(joints.size()))];
}

KQStaticObject* Program::Static()
{
    return Pick(m_handles.m_statics);
}

// Inside a contact callback its record, or one of the record's further points; else the line-query register.
KQCollision* Program::Record()
{
    if (m_pRecord != nullptr && !m_rng.OneIn(4))
    {
        KQ::Collision* pRecord = m_pRecord;
        // Two times in three there is no hop, otherwise 0 to 2. The walk stops at the last point,
        // so 2 hops in a chain of two end on the second.
        for (int hops = m_rng.OneIn(3) ? m_rng.Below(3) : 0; hops > 0 && pRecord->pNext; --hops)
            pRecord = pRecord->pNext;
        return pRecord;
    }
    return m_rng.OneIn(2) ? &gCOLLISION : nullptr;
}

KQCarTemplate* Program::Template()
{
    return Pick(m_handles.m_templates);
}

KQCollisionObject* Program::AnyShape()
{
    // The odds even out over the seven kinds: a seventh are meshes, a sixth of the remaining six
    // sevenths are combos, and the five sevenths left are split equally among SimpleShape()'s five
    // kinds.
    if (m_rng.OneIn(7))
        return Pick(m_handles.m_meshes);
    if (m_rng.OneIn(6))
        return Pick(m_handles.m_combos);
    return SimpleShape();
}

KQCollisionObjectSimple* Program::SimpleShape()
{
    switch (m_rng.Below(5))
    {
    case 0:
        return Pick(m_handles.m_convexes);
    case 1:
        return Pick(m_handles.m_spheres);
    case 2:
        return Pick(m_handles.m_cylinders);
    case 3:
        return Pick(m_handles.m_capsules);
    default:
        return Pick(m_handles.m_lineLists);
    }
}

KQCollisionObjectComplex* Program::ComplexShape()
{
    return Pick(m_handles.m_meshes);
}

KQPhysicsObject* Program::AnyObject()
{
    // Body() can also return a static object's proxy, so statics are reached by both paths.
    if (m_rng.OneIn(4))
        return Static();
    return Body();
}
} // namespace FlatRandom
