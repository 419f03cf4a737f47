// Sphere, capsule and cylinder: boxes, mass properties and line tests, against closed forms worked out here, a
// brute-force scan of the cylinder's rims, and the geometry of each hit.
#include "kq/collision/CollisionObjectCapsule.h"
#include "kq/collision/CollisionObjectCylinder.h"
#include "kq/collision/CollisionObjectSphere.h"
#include "kq/maths/MemoryMgr.h"
#include "support/RefusedBlocks.h"
#include "collision/ShapeChecks.h"
#include "support/Near.h"
#include <cstdint>
#include <gtest/gtest.h>
#include <random>

namespace
{
using KQ::Vec3;

// A table row picks its shape by this tag. KindName and Make treat whatever is neither SPHERE nor
// CAPSULE as a cylinder, while ExpectedMass treats whatever is neither SPHERE nor CYLINDER as a
// capsule, so a further kind needs a branch of its own in all three.
enum ShapeKind { SPHERE, CAPSULE, CYLINDER };

const char* KindName(ShapeKind kind)
{
    return kind == SPHERE ? "sphere" : kind == CAPSULE ? "capsule" : "cylinder";
}

// One shape of each kind on the stack; Make sets one up and returns it (a sphere takes pointA as its centre).
struct RoundShapes
{
    // One object per kind, set up again for each case, so a loop over a table also checks that
    // Initialise leaves nothing behind from the case before.
    KQ::CollisionObjectSphere sphere;
    KQ::CollisionObjectCapsule capsule;
    KQ::CollisionObjectCylinder cylinder;

    // The reference returned names a member, so it lasts as long as the RoundShapes does, and a
    // later Make of the same kind changes the shape it refers to. pointB is ignored for a sphere.
    KQ::CollisionObjectSimple& Make(ShapeKind kind, const Vec3& pointA, const Vec3& pointB, float radius)
    {
        switch (kind)
        {
        case SPHERE:
            sphere.Initialise(pointA, radius);
            return sphere;
        case CAPSULE:
            capsule.Initialise(pointA, pointB, radius);
            return capsule;
        default:
            cylinder.Initialise(pointA, pointB, radius);
            return cylinder;
        }
    }
};

// The inertia of a body symmetric about the unit axis a, written without any rotation matrix:
// transverse·(E − a aᵀ) + axial·a aᵀ.
KQ::Mat33 AxialInertia(const Vec3& a, float transverse, float axial)
{
    // The axis must have unit length, or the outer product scales the moments. For a = (0, 0, 1)
    // the result is the diagonal (transverse, transverse, axial). With transverse equal to axial
    // the second term vanishes and the axis no longer matters, which is how the sphere cases use
    // it.
    KQ::Mat33 m;
    for (int i = 0; i < 3; ++i)
    {
        for (int j = 0; j < 3; ++j)
            m[i][j] = (i == j ? transverse : 0.0f) + (axial - transverse) * a[i] * a[j];
    }
    return m;
}

// ---- boxes -----------------------------------------------------------------------------------------------------

struct BoxCase
{
    // The inputs to Make come first, then the box expected from CalculateBoundingBox as centre and
    // half extent. A sphere's row fills v3PointB only to keep the columns in step.
    const char* pName;
    ShapeKind eKind;
    Vec3 v3PointA, v3PointB;
    float fRadius;
    Vec3 v3Centre, v3HalfExtent;
};

// Each non-zero component of a unit vector along x-y, which is also how far a unit rim tilted that
// way reaches along x and along y.
const float k_fHalfRoot2 = 0.70710678f;

// A capsule's half extent is half the span of its ends plus the radius: ends (0, 0, 0) and (2, -2,
// 0) with radius 0.5 give 1.5, 1.5, 0.5. A cylinder adds only r·√(1 - a²) on each axis, a being
// the unit axis's component there: along x-y that is 1 + 0.707 on x and y, and 0 + 1 on z. A
// cylinder with coincident ends takes z as its axis and becomes a flat disc, hence the 0 in its
// half extent.
const BoxCase k_boxCases[] =
{
    { "sphere",                  SPHERE,   { 1, 2, 3 },  { 0, 0, 0 },   0.5f, { 1, 2, 3 },  { 0.5f, 0.5f, 0.5f } },
    { "capsule",                 CAPSULE,  { 0, 0, 0 },  { 2, -2, 0 },  0.5f, { 1, -1, 0 }, { 1.5f, 1.5f, 0.5f } },
    { "cylinder along z",        CYLINDER, { 0, 0, 0 },  { 0, 0, 2 },   1.0f, { 0, 0, 1 },  { 1, 1, 1 } },
    { "cylinder along x",        CYLINDER, { -1, 0, 0 }, { 3, 0, 0 },   0.5f, { 1, 0, 0 },  { 2, 0.5f, 0.5f } },
    { "cylinder along x-y",      CYLINDER, { 0, 0, 0 },  { 2, 2, 0 },   1.0f, { 1, 1, 0 },
      { 1.0f + k_fHalfRoot2, 1.0f + k_fHalfRoot2, 1.0f } },
    { "cylinder, coincident ends", CYLINDER, { 1, 1, 1 }, { 1, 1, 1 },  2.0f, { 1, 1, 1 },  { 2, 2, 0 } },
    { "capsule, coincident ends",  CAPSULE,  { 1, 1, 1 }, { 1, 1, 1 },  2.0f, { 1, 1, 1 },  { 2, 2, 2 } },
};

TEST(RoundShapes, BoundingBoxesMatchTheirClosedForms)
{
    RoundShapes shapes;
    for (const BoxCase& c : k_boxCases)
    {
        SCOPED_TRACE(c.pName);
        const KQ::CollisionObjectSimple& shape = shapes.Make(c.eKind, c.v3PointA, c.v3PointB, c.fRadius);
        const KQ::AABB box = shape.CalculateBoundingBox();
        EXPECT_TRUE(KQTest::Vec3Near(c.v3Centre, box.m_v3Centre, 1.0e-6f));
        EXPECT_TRUE(KQTest::Vec3Near(c.v3HalfExtent, box.m_v3HalfExtent, 1.0e-6f));
        // The fourth component is compared on its own and exactly: both vectors of the box must
        // carry 0 there.
        EXPECT_EQ(0.0f, box.m_v3Centre.w);
        EXPECT_EQ(0.0f, box.m_v3HalfExtent.w);
    }
}

// Every point of both rims lies in the box, and on each axis some rim point comes within a hair of the box's
// face: the box holds the cylinder and is no larger than it has to be.
TEST(RoundShapes, ACylindersBoxHoldsItsRimsTightly)
{
    // The fixed seed lets a failure be repeated with the same toolchain. The standard leaves the
    // distribution's mapping to the library, so another one may draw other cylinders, and the
    // tolerances below have to hold for those too.
    std::mt19937 random(2024);
    std::uniform_real_distribution<float> coordinate(-3.0f, 3.0f);
    std::uniform_real_distribution<float> radius(0.1f, 2.0f);
    KQ::CollisionObjectCylinder cylinder;
    for (int trial = 0; trial < 40; ++trial)
    {
        const Vec3 a(coordinate(random), coordinate(random), coordinate(random));
        const Vec3 b(coordinate(random), coordinate(random), coordinate(random));
        const float r = radius(random);
        cylinder.Initialise(a, b, r);
        const KQ::AABB box = cylinder.CalculateBoundingBox();
        const Vec3 axis = KQ::GetNormalised(b - a);
        // The helper axis is chosen so that the cross product cannot come near zero. If |axis.x| <
        // 0.5, crossing with x gives a length above 0.86; otherwise |axis.y| is at most 0.87 and
        // crossing with y gives at least 0.5.
        const Vec3 u = KQ::GetNormalised(KQ::Cross(axis, fabsf(axis.x) < 0.5f ? KQ::k_v3UnitX : KQ::k_v3UnitY));
        // Already of unit length, as axis and u are perpendicular unit vectors, so u and v span
        // the plane of both rims.
        const Vec3 v = KQ::Cross(axis, u);
        Vec3 reach;                                 // the largest distance of a rim point from the centre, per axis
        for (int step = 0; step < 3600; ++step)
        {
            // Steps of a tenth of a degree leave the nearest sample at most 0.05° from a rim's
            // extreme point, which costs about 4e-7 of the radius. The tightness check below
            // allows 1e-3 of it, so sampling cannot cause a failure.
            const float angle = static_cast<float>(step) * (KQ::k_f2PI / 3600.0f);
            const Vec3 offset = (u * cosf(angle) + v * sinf(angle)) * r;
            // Both rims are measured from the box's centre, so a centre that is off the midpoint
            // shows up as well: one rim would then reach past the half extent.
            for (const Vec3& p : { a + offset, b + offset })
            {
                for (int j = 0; j < 3; ++j)
                    reach[j] = fmaxf(reach[j], fabsf(p[j] - box.m_v3Centre[j]));
            }
        }
        for (int j = 0; j < 3; ++j)
        {
            // The first check says the box holds the rims, the second that it has no slack.
            // Dropping either would let through a box that is too large or one that is too small.
            EXPECT_LE(reach[j], box.m_v3HalfExtent[j] + 1.0e-4f) << "trial " << trial << " axis " << j;
            EXPECT_GE(reach[j], box.m_v3HalfExtent[j] - 1.0e-3f * r) << "trial " << trial << " axis " << j;
        }
    }
}

// GetAABB is the base box, which every set-up refills; Finalise brings it back to the zero box.
TEST(RoundShapes, TheBaseBoxFollowsEverySetUp)
{
    RoundShapes shapes;
    for (ShapeKind kind : { SPHERE, CAPSULE, CYLINDER })
    {
        SCOPED_TRACE(KindName(kind));
        KQ::CollisionObjectSimple& shape = shapes.Make(kind, Vec3(1, 2, 3), Vec3(4, 5, 6), 0.5f);
        // The pointer is taken once and read again after the second Make, so the checks below pass
        // only if the set-up refills the same box in place.
        const KQ::AABB* pBox = &shape.GetAABB();
        EXPECT_EQ(&shape.aabbBase, pBox);
        // A tolerance of 0 asks for the stored box to equal a freshly calculated one exactly, not
        // merely to lie close to it.
        EXPECT_TRUE(KQTest::Vec3Near(shape.CalculateBoundingBox().m_v3HalfExtent, pBox->m_v3HalfExtent, 0.0f));
        // The returned reference can be dropped, because shape already names the member that is
        // being set up again. Other points and another radius make a stale box differ in both
        // centre and half extent.
        shapes.Make(kind, Vec3(-1, 0, 0), Vec3(0, 0, 7), 2.0f);
        EXPECT_TRUE(KQTest::Vec3Near(shape.CalculateBoundingBox().m_v3Centre, pBox->m_v3Centre, 0.0f));
        EXPECT_TRUE(KQTest::Vec3Near(shape.CalculateBoundingBox().m_v3HalfExtent, pBox->m_v3HalfExtent, 0.0f));
    }
    shapes.sphere.Finalise();
    shapes.capsule.Finalise();
    shapes.cylinder.Finalise();
    // The casts give the elements of the braced list one common type. Without them the three
    // pointer types differ and the loop's list type cannot be deduced.
    for (const KQ::CollisionObjectSimple* pShape :
         { static_cast<KQ::CollisionObjectSimple*>(&shapes.sphere), static_cast<KQ::CollisionObjectSimple*>(
                                                                        &shapes.capsule),
           static_cast<KQ::CollisionObjectSimple*>(&shapes.cylinder) })
        KQTest::ExpectZeroBox(pShape->GetAABB());
    // The last set-up left a radius of 2 and pointB at (0, 0, 7), so zeroes here show that
    // Finalise clears the shape's own fields as well as the base box.
    EXPECT_EQ(0.0f, shapes.capsule.fRadius);
    EXPECT_TRUE(KQTest::Vec3Near(Vec3(), shapes.cylinder.v3PointB, 0.0f));
}

TEST(RoundShapes, ConstructionGivesTheTypeAndZeroFields)
{
    const KQ::CollisionObjectSphere sphere;
    const KQ::CollisionObjectCapsule capsule;
    const KQ::CollisionObjectCylinder cylinder;
    EXPECT_EQ(KQ::COLLISION_OBJECT_TYPE_SPHERE, sphere.nCollisionObjectType);
    EXPECT_EQ(KQ::COLLISION_OBJECT_TYPE_CAPSULE, capsule.nCollisionObjectType);
    EXPECT_EQ(KQ::COLLISION_OBJECT_TYPE_CYLINDER, cylinder.nCollisionObjectType);
    // A new object starts with one reference, its creator's. The test below relies on that: a
    // single Release has to free the block.
    EXPECT_EQ(1, sphere.m_nRefCount);
    EXPECT_EQ(nullptr, capsule.pUserData);
    EXPECT_EQ(0.0f, cylinder.fRadius);
    EXPECT_TRUE(KQTest::Vec3Near(Vec3(), capsule.v3PointB, 0.0f));
}

TEST(RoundShapes, CreateNewAndReleaseGoThroughTheMemoryManager)
{
    // Counts are compared with this baseline and not with 0, so blocks that are already live
    // elsewhere do not disturb the test.
    const int before = KQ::MemoryMgr::GetNumAllocationsUnFreed();
    KQ::CollisionObjectSphere* pSphere = KQ::CollisionObjectSphere::CreateNew();
    KQ::CollisionObjectCapsule* pCapsule = KQ::CollisionObjectCapsule::CreateNew();
    KQ::CollisionObjectCylinder* pCylinder = KQ::CollisionObjectCylinder::CreateNew();
    ASSERT_NE(nullptr, pSphere);
    ASSERT_NE(nullptr, pCapsule);
    ASSERT_NE(nullptr, pCylinder);
    EXPECT_EQ(before + 3, KQ::MemoryMgr::GetNumAllocationsUnFreed());
    EXPECT_EQ(0u, reinterpret_cast<std::uintptr_t>(pCylinder) % 16);
    // One Release for each CreateNew; the count has to fall back to the baseline, so each shape
    // must return its block to the memory manager.
    pSphere->Release();
    pCapsule->Release();
    pCylinder->Release();
    EXPECT_EQ(before, KQ::MemoryMgr::GetNumAllocationsUnFreed());

    // Declared only now because the creations above have to succeed. From here on a refused block
    // must come back from CreateNew as a null pointer.
    const KQTest::RefusedBlocks refused(0);
    EXPECT_EQ(nullptr, KQ::CollisionObjectSphere::CreateNew());
    EXPECT_EQ(nullptr, KQ::CollisionObjectCapsule::CreateNew());
    EXPECT_EQ(nullptr, KQ::CollisionObjectCylinder::CreateNew());
}

// ---- mass properties ---------------------------------------------------------------------------------------------

struct MassCase
{
    // Only inputs are listed; the expected values come from ExpectedMass. v3PointB has no effect
    // for a sphere.
    const char* pName;
    ShapeKind eKind;
    Vec3 v3PointA, v3PointB;
    float fRadius;
    float fDensity;
};

// Cylinders and capsules in this table need distinct ends, since ExpectedMass takes the axis from
// B - A; coincident ends have a test of their own. The reversed cylinder checks that the order of
// the ends does not matter: the inertia holds only products of two axis components, so flipping
// the axis changes nothing.
const MassCase k_massCases[] =
{
    { "unit sphere",                SPHERE,   { 0, 0, 0 },  { 0, 0, 0 },   1.0f,   1.0f },
    { "sphere off the origin",      SPHERE,   { 1, -2, 3 }, { 0, 0, 0 },   0.75f,  10.0f },
    { "cylinder along z",           CYLINDER, { 0, 0, 0 },  { 0, 0, 2 },   1.0f,   1.0f },
    { "cylinder along x",           CYLINDER, { -1, 0, 0 }, { 3, 0, 0 },   0.5f,   10.0f },
    { "cylinder along y, reversed", CYLINDER, { 0, 2, 1 },  { 0, -1, 1 },  0.3f,   2.0f },
    { "cylinder along a diagonal",  CYLINDER, { 0, 0, 0 },  { 1, 2, 3 },   0.4f,   10.0f },
    { "cylinder along x-y",         CYLINDER, { 0, 0, 0 },  { 2, 2, 0 },   0.25f,  1.0f },
    { "capsule along z",            CAPSULE,  { 0, 0, -1 }, { 0, 0, 1 },   0.5f,   1.0f },
    { "short capsule",              CAPSULE,  { 0, 0, 0 },  { 0, 0, 0.001f }, 1.0f, 1.0f },
    { "capsule along a diagonal",   CAPSULE,  { 2, 1, 0 },  { -1, 3, 2 },  0.6f,   10.0f },
    { "capsule along y-z",          CAPSULE,  { 0, 0, 0 },  { 0, -3, 3 },  0.5f,   10.0f },
};

// Mass, centre and inertia from the closed forms: the transverse inertia of the capsule comes from its cylinder
// alone, the end spheres adding only to the axial moment.
void ExpectedMass(const MassCase& c, float& mass, Vec3& centre, KQ::Mat33& inertia)
{
    // For the cylinder along z with radius 1, length 2 and density 1, the mass is 6.28318, the
    // transverse moment (1/4 + 4/12) · 6.28318 = 3.66519 and the axial one 3.14159.
    const float r = c.fRadius;
    const float sphereMass = c.fDensity * 4.188787f * r * r * r;
    if (c.eKind == SPHERE)
    {
        mass = sphereMass;
        centre = c.v3PointA;
        // Both moments are equal, so the axis passed here is arbitrary.
        inertia = AxialInertia(KQ::k_v3UnitZ, 0.4f * mass * r * r, 0.4f * mass * r * r);
        return;
    }
    const float length = KQ::Distance(c.v3PointA, c.v3PointB);
    const float cylinderMass = c.fDensity * 3.14159f * length * r * r;
    const float transverse = (r * r / 4.0f + length * length / 12.0f) * cylinderMass;
    centre = (c.v3PointA + c.v3PointB) * 0.5f;
    if (c.eKind == CYLINDER)
    {
        mass = cylinderMass;
        inertia = AxialInertia(KQ::GetNormalised(c.v3PointB - c.v3PointA), transverse, 0.5f * cylinderMass * r * r);
        return;
    }
    // For the capsule along z with radius 0.5, length 2 and density 1, the middle weighs 1.570795
    // and the two half spheres together 0.523598, so the mass is 2.094393. The axial moment is
    // (0.4 · 0.523598 + 0.5 · 1.570795) · 0.25 = 0.24871.
    mass = cylinderMass + sphereMass;
    inertia = AxialInertia(KQ::GetNormalised(c.v3PointB - c.v3PointA), transverse,
                           (0.4f * sphereMass + 0.5f * cylinderMass) * r * r);
}

TEST(RoundShapes, MassPropertiesMatchTheClosedForms)
{
    RoundShapes shapes;
    for (const MassCase& c : k_massCases)
    {
        SCOPED_TRACE(c.pName);
        const KQ::CollisionObjectSimple& shape = shapes.Make(c.eKind, c.v3PointA, c.v3PointB, c.fRadius);
        // No case has a negative mass, so a CalculateMass that failed to write its result would be
        // noticed.
        float mass = -1.0f;
        Vec3 centre;
        KQ::Mat33 inertia;
        shape.CalculateMass(c.fDensity, mass, centre, inertia);
        float expectedMass = 0.0f;
        Vec3 expectedCentre;
        KQ::Mat33 expectedInertia;
        ExpectedMass(c, expectedMass, expectedCentre, expectedInertia);
        // Relative, because the masses differ widely between cases. It is wider than the gap of
        // about 8e-7 between the library's constants and the exact ones, so telling those apart is
        // left to the next test.
        EXPECT_NEAR(expectedMass, mass, 2.0e-6f * expectedMass);
        EXPECT_TRUE(KQTest::Vec3Near(expectedCentre, centre, 1.0e-6f));
        // The largest moment sets the tolerance for the whole matrix. Off-diagonal entries may be
        // 0, where a tolerance relative to the entry itself would allow no rounding at all.
        float scale = 0.0f;
        for (int i = 0; i < 3; ++i)
            scale = fmaxf(scale, expectedInertia[i][i]);
        EXPECT_TRUE(KQTest::Mat33Near(expectedInertia, inertia, 4.0e-6f * scale));
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(0.0f, inertia[i].w);
    }
}

// The values the library has always produced: its constants are 4.188787 and 3.14159, not 4π/3 and π, and the
// difference shows at float precision.
TEST(RoundShapes, MassUsesTheLibrarysOwnConstants)
{
    KQ::CollisionObjectSphere sphere;
    sphere.Initialise(Vec3(), 1.0f);
    float mass = 0.0f;
    Vec3 centre;
    KQ::Mat33 inertia;
    sphere.CalculateMass(1.0f, mass, centre, inertia);
    // With radius and density 1 the mass is the constant itself. EXPECT_FLOAT_EQ allows four float
    // steps, about 1.9e-6 here, while 4π/3 lies 3.2e-6 away and would fail.
    EXPECT_FLOAT_EQ(4.188787f, mass);
    EXPECT_FLOAT_EQ(1.6755148f, inertia[0][0]);
    EXPECT_FLOAT_EQ(1.6755148f, inertia[2][2]);

    KQ::CollisionObjectCylinder cylinder;
    cylinder.Initialise(Vec3(), Vec3(0, 0, 2), 1.0f);
    cylinder.CalculateMass(1.0f, mass, centre, inertia);
    // The length of 2 doubles 3.14159; using π instead would give 6.283185, again outside the four
    // steps allowed.
    EXPECT_FLOAT_EQ(6.28318f, mass);
    EXPECT_FLOAT_EQ(0.5f * 6.28318f, inertia[2][2]);
}

// A short capsule weighs almost as a sphere but turns, across its axis, like its tiny middle alone.
TEST(RoundShapes, AShortCapsulesTransverseInertiaIgnoresItsEnds)
{
    KQ::CollisionObjectCapsule capsule;
    capsule.Initialise(Vec3(), Vec3(0, 0, 0.001f), 1.0f);
    float mass = 0.0f;
    Vec3 centre;
    KQ::Mat33 inertia;
    capsule.CalculateMass(1.0f, mass, centre, inertia);
    // Radius and density are 1, leaving only the length as a factor. In the transverse moment the
    // length² / 12 part is below 1e-7, so a quarter of this mass is enough for the comparison.
    const float cylinderMass = 3.14159f * 0.001f;
    EXPECT_NEAR(0.25f * cylinderMass, inertia[0][0], 1.0e-6f);
    EXPECT_NEAR(0.25f * cylinderMass, inertia[1][1], 1.0e-6f);
    // In numbers, about 0.00079 against a limit of 0.00168: the transverse moment stays under a
    // thousandth of what a sphere of the same mass would have.
    EXPECT_LT(inertia[0][0], 0.001f * 0.4f * mass);
    EXPECT_NEAR(0.4f * 4.188787f + 0.5f * cylinderMass, inertia[2][2], 1.0e-5f);
}

// Coincident end points: the axis is taken as z, and every result is finite. The capsule is its sphere, with the
// sphere's moment about every axis: the cylinder part's transverse moment alone would be 0, an inertia a body
// cannot invert (a body of one such capsule got a NaN angular velocity in its first step).
TEST(RoundShapes, CoincidentEndPointsGiveFiniteMassProperties)
{
    const Vec3 point(1, 1, 1);
    KQ::CollisionObjectCapsule capsule;
    capsule.Initialise(point, point, 2.0f);
    float mass = 0.0f;
    Vec3 centre;
    KQ::Mat33 inertia;
    capsule.CalculateMass(1.0f, mass, centre, inertia);
    // The 8 is the radius 2 cubed, and the 4 in the moments below is its square.
    const float sphereMass = 4.188787f * 8.0f;
    EXPECT_FLOAT_EQ(sphereMass, mass);
    EXPECT_TRUE(KQTest::Vec3Near(point, centre, 0.0f));
    EXPECT_TRUE(KQTest::Mat33Near(AxialInertia(KQ::k_v3UnitZ, 0.4f * sphereMass * 4.0f, 0.4f * sphereMass * 4.0f),
                                  inertia, 1.0e-4f));

    KQ::CollisionObjectCylinder cylinder;
    cylinder.Initialise(point, point, 2.0f);
    cylinder.CalculateMass(1.0f, mass, centre, inertia);
    // The length is a factor of the cylinder's mass, so the mass and each moment are exactly 0,
    // which is why the tolerance for the matrix is 0 too.
    EXPECT_EQ(0.0f, mass);
    EXPECT_TRUE(KQTest::Vec3Near(point, centre, 0.0f));
    EXPECT_TRUE(KQTest::Mat33Near(KQ::Mat33(), inertia, 0.0f));
}

// ---- line tests --------------------------------------------------------------------------------------------------

struct LineCase
{
    // The expected position, normal and distance are read only when bHit is set, so rows for
    // misses leave them empty.
    const char* pName;
    ShapeKind eKind;
    Vec3 v3PointA, v3PointB;
    float fRadius;
    Vec3 v3Start, v3Direction;                      // the direction is normalised by the test
    float fLength;
    bool bHit;
    Vec3 v3Position, v3Normal;
    float fDistance;
};

const float k_fRoot3 = 1.7320508f;
const float k_fInvRoot3 = 0.57735027f;

const LineCase k_lineCases[] =
{
    { "sphere, through the centre", SPHERE, { 0, 0, 0 }, {}, 1.0f, { -3, 0, 0 }, { 1, 0, 0 }, 6.0f,
      true, { -1, 0, 0 }, { -1, 0, 0 }, 2.0f },
    { "sphere, off the centre", SPHERE, { 0, 0, 0 }, {}, 1.0f, { -3, 0.6f, 0 }, { 1, 0, 0 }, 6.0f,
      true, { -0.8f, 0.6f, 0 }, { -0.8f, 0.6f, 0 }, 2.2f },
    { "sphere, along a diagonal", SPHERE, { 1, 1, 1 }, {}, 1.0f, { 3, 3, 3 }, { -1, -1, -1 }, 10.0f,
      true, { 1 + k_fInvRoot3, 1 + k_fInvRoot3, 1 + k_fInvRoot3 }, { k_fInvRoot3, k_fInvRoot3, k_fInvRoot3 },
      2.0f * k_fRoot3 - 1.0f },
    { "sphere, starting inside", SPHERE, { 0, 0, 0 }, {}, 1.0f, { 0, 0, 0 }, { 1, 0, 0 }, 6.0f, false, {}, {}, 0 },
    { "sphere, passing by", SPHERE, { 0, 0, 0 }, {}, 1.0f, { -3, 1.5f, 0 }, { 1, 0, 0 }, 6.0f, false, {}, {}, 0 },
    { "sphere, stopping short", SPHERE, { 0, 0, 0 }, {}, 1.0f, { -3, 0, 0 }, { 1, 0, 0 }, 1.5f, false, {}, {}, 0 },

    { "capsule, end A along the axis", CAPSULE, { 0, 0, 0 }, { 0, 0, 2 }, 0.5f, { 0, 0, -2 }, { 0, 0, 1 }, 5.0f,
      true, { 0, 0, -0.5f }, { 0, 0, -1 }, 1.5f },
    { "capsule, end B along the axis", CAPSULE, { 0, 0, 0 }, { 0, 0, 2 }, 0.5f, { 0, 0, 4 }, { 0, 0, -1 }, 5.0f,
      true, { 0, 0, 2.5f }, { 0, 0, 1 }, 1.5f },
    { "capsule, outer half of end A", CAPSULE, { 0, 0, 0 }, { 0, 0, 2 }, 0.5f, { -2, 0, -0.3f }, { 1, 0, 0 }, 4.0f,
      true, { -0.4f, 0, -0.3f }, { -0.8f, 0, -0.6f }, 1.6f },
    { "capsule, side", CAPSULE, { 0, 0, 0 }, { 0, 0, 2 }, 0.5f, { -2, 0, 1 }, { 1, 0, 0 }, 4.0f,
      true, { -0.5f, 0, 1 }, { -1, 0, 0 }, 1.5f },
    { "capsule, side of a tilted one", CAPSULE, { 0, 0, 0 }, { 2, 2, 0 }, 0.5f,
      { 1 - 3 * k_fHalfRoot2, 1 + 3 * k_fHalfRoot2, 0 }, { 1, -1, 0 }, 6.0f,
      true, { 1 - 0.5f * k_fHalfRoot2, 1 + 0.5f * k_fHalfRoot2, 0 }, { -k_fHalfRoot2, k_fHalfRoot2, 0 }, 2.5f },
    // From inside the middle the line meets end A's inner half, which lies inside the capsule: no hit.
    { "capsule, inner half of end A from inside", CAPSULE, { 0, 0, 0 }, { 0, 0, 2 }, 0.5f, { 0.45f, 0, 0.6f },
      { 0, 0, -1 }, 2.0f, false, {}, {}, 0 },
    { "capsule, starting inside", CAPSULE, { 0, 0, 0 }, { 0, 0, 2 }, 0.5f, { 0, 0, 1 }, { 1, 0, 0 }, 4.0f,
      false, {}, {}, 0 },
    { "capsule, coincident ends acts as a sphere", CAPSULE, { 1, 1, 1 }, { 1, 1, 1 }, 1.0f, { -2, 1, 1 },
      { 1, 0, 0 }, 6.0f, true, { 0, 1, 1 }, { -1, 0, 0 }, 2.0f },

    { "cylinder, cap B from above", CYLINDER, { 0, 0, 0 }, { 0, 0, 2 }, 1.0f, { 0, 0, 5 }, { 0, 0, -1 }, 10.0f,
      true, { 0, 0, 2 }, { 0, 0, 1 }, 3.0f },
    { "cylinder, cap A from below", CYLINDER, { 0, 0, 0 }, { 0, 0, 2 }, 1.0f, { 0.5f, 0, -1 }, { 0, 0, 1 }, 4.0f,
      true, { 0.5f, 0, 0 }, { 0, 0, -1 }, 1.0f },
    { "cylinder, side", CYLINDER, { 0, 0, 0 }, { 0, 0, 2 }, 1.0f, { -3, 0, 1 }, { 1, 0, 0 }, 6.0f,
      true, { -1, 0, 1 }, { -1, 0, 0 }, 2.0f },
    { "cylinder, slanted onto cap B", CYLINDER, { 0, 0, 0 }, { 0, 0, 2 }, 1.0f, { -2, 0, 2.5f }, { 4, 0, -1 },
      5.0f, true, { 0, 0, 2 }, { 0, 0, 1 }, 0.5f * 4.1231056f },
    { "cylinder, cap of a tilted one", CYLINDER, { 0, 0, 0 }, { 2, 2, 0 }, 0.5f, { 4, 4, 0 }, { -1, -1, 0 }, 6.0f,
      true, { 2, 2, 0 }, { k_fHalfRoot2, k_fHalfRoot2, 0 }, 2.0f * 1.4142135f },
    { "cylinder, just inside the rim", CYLINDER, { 0, 0, 0 }, { 0, 0, 2 }, 1.0f, { 0.999f, 0, 5 }, { 0, 0, -1 },
      10.0f, true, { 0.999f, 0, 2 }, { 0, 0, 1 }, 3.0f },
    { "cylinder, exactly on the rim", CYLINDER, { 0, 0, 0 }, { 0, 0, 2 }, 1.0f, { 1, 0, 5 }, { 0, 0, -1 }, 10.0f,
      false, {}, {}, 0 },
    { "cylinder, leaving through a cap", CYLINDER, { 0, 0, 0 }, { 0, 0, 2 }, 1.0f, { 0, 0, 1 }, { 0, 0, 1 }, 5.0f,
      false, {}, {}, 0 },
    { "cylinder, leaving through the side", CYLINDER, { 0, 0, 0 }, { 0, 0, 2 }, 1.0f, { 0, 0, 1 }, { 1, 0, 0 },
      5.0f, false, {}, {}, 0 },
    { "cylinder, coincident ends has no volume", CYLINDER, { 0, 0, 0 }, { 0, 0, 0 }, 1.0f, { -3, 0, 0 },
      { 1, 0, 0 }, 6.0f, false, {}, {}, 0 },
};

// A preset miss whose polygon index the line tests must keep.
KQ::Collision PresetMiss(float length)
{
    KQ::Collision c = KQTest::PresetMiss(length);
    c.nPolygonIndex = 3;
    return c;
}

TEST(RoundShapes, LineTestsFindTheEntryPointAndItsNormal)
{
    RoundShapes shapes;
    int hits = 0;
    for (const LineCase& c : k_lineCases)
    {
        SCOPED_TRACE(c.pName);
        const KQ::CollisionObjectSimple& shape = shapes.Make(c.eKind, c.v3PointA, c.v3PointB, c.fRadius);
        // The table gives directions of any length, while the distances checked below are lengths
        // only along a unit direction.
        const Vec3 direction = KQ::GetNormalised(c.v3Direction);
        KQ::Collision record = PresetMiss(c.fLength);
        // Copied before the call, so that a miss can be shown to leave the record as it was.
        const KQ::Collision before = record;
        // A wrong answer ends the whole test, as the record's fields would mean nothing in the
        // checks that follow.
        ASSERT_EQ(c.bHit, shape.TestLineForCollision(c.v3Start, direction, c.fLength, record));
        if (!c.bHit)
        {
            EXPECT_TRUE(KQTest::SameCollision(before, record));
            continue;
        }
        ++hits;
        EXPECT_TRUE(KQTest::Vec3Near(c.v3Position, record.v3Position, 2.0e-6f));
        EXPECT_TRUE(KQTest::Vec3Near(c.v3Normal, record.v3Normal, 2.0e-6f));
        EXPECT_NEAR(c.fDistance, record.fIntersectingDepth, 2.0e-6f);
        // fTime is the fraction of the segment's length at the hit: 2 of 6, or 0.333, for the line
        // through the sphere's centre.
        EXPECT_NEAR(c.fDistance / c.fLength, record.fTime, 1.0e-6f);
        EXPECT_EQ(static_cast<unsigned>(KQ::COLLISION_FLAG_OCCURRED), record.nFlags);
        EXPECT_EQ(&shape, record.pCollisionObjectA);
        EXPECT_EQ(nullptr, record.pCollisionObjectB);
        EXPECT_EQ(nullptr, record.pObjectA);
        EXPECT_EQ(nullptr, record.pObjectB);
        EXPECT_EQ(3, record.nPolygonIndex);
        // The hit lies on the segment at the distance it reports.
        EXPECT_TRUE(KQTest::Vec3Near(c.v3Start + direction * record.fIntersectingDepth, record.v3Position, 2.0e-6f));
    }
    // A lower bound on the hits keeps the checks above from quietly going unused if rows are
    // removed from the table or turned into misses.
    EXPECT_GE(hits, 14);
}

// The record holds the nearest hit so far: an equally near one stays (strictly nearer replaces), a farther one
// gives way.
TEST(RoundShapes, LineTestsReplaceOnlyAStrictlyFartherHit)
{
    RoundShapes shapes;
    // A separate object, so its address differs from that of the shape under test even when that
    // shape is itself a sphere.
    KQ::CollisionObjectSphere other;
    for (const LineCase& c : k_lineCases)
    {
        if (!c.bHit)
            continue;
        SCOPED_TRACE(c.pName);
        const KQ::CollisionObjectSimple& shape = shapes.Make(c.eKind, c.v3PointA, c.v3PointB, c.fRadius);
        const Vec3 direction = KQ::GetNormalised(c.v3Direction);
        KQ::Collision record = PresetMiss(c.fLength);
        ASSERT_TRUE(shape.TestLineForCollision(c.v3Start, direction, c.fLength, record));
        // Taken from the shape's own result and not from the table, because the tie below has to
        // be exact to the bit; a rounded table value could fall on either side of it.
        const float distance = record.fIntersectingDepth;

        KQ::Collision held = PresetMiss(c.fLength);
        held.fIntersectingDepth = distance;         // an earlier shape's hit, exactly as near
        held.pCollisionObjectA = &other;
        // The extra polygon flag marks the earlier hit. Once that hit is replaced, the flags must
        // be exactly COLLISION_FLAG_OCCURRED, so the shape has to overwrite them and not add to
        // them.
        held.nFlags = KQ::COLLISION_FLAG_OCCURRED | KQ::COLLISION_FLAG_POLYGON_HIT;
        const KQ::Collision before = held;
        // False means that the record was not improved, not that the line misses: the same line
        // hit the same shape just above.
        EXPECT_FALSE(shape.TestLineForCollision(c.v3Start, direction, c.fLength, held));
        EXPECT_TRUE(KQTest::SameCollision(before, held));

        // The table's shortest distance is 1, so a factor of 1.001 puts the held hit at least
        // about 0.001 farther, well clear of rounding.
        held.fIntersectingDepth = distance * 1.001f;
        EXPECT_TRUE(shape.TestLineForCollision(c.v3Start, direction, c.fLength, held));
        EXPECT_EQ(&shape, held.pCollisionObjectA);
        EXPECT_EQ(static_cast<unsigned>(KQ::COLLISION_FLAG_OCCURRED), held.nFlags);
        // The same inputs must give the same distance whatever the record held before, so the
        // comparison is exact.
        EXPECT_EQ(distance, held.fIntersectingDepth);
    }
}
} // namespace
