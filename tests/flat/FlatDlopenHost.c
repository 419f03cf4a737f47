/* FlatDlopenHost.c
 *
 * A host written in C that does not link the library: it loads the deliverable named on its command line, finds
 * flat functions and registers by name and calls them with the header's C structures. It checks what only such a
 * host sees: the names resolve, the C layouts and calling convention agree with the library's (floats returned,
 * vectors, matrices, frames and boxes passed by pointer), the registers hold their load values (zero, the world and
 * the slots null, gCOLLISION a cleared record, the wheel register its defaults), shapes, bodies, joints, static
 * objects and car templates built, combined and released through their handles, and a world created, given a box
 * body, queried with a ray and a box query calling back into C, and destroyed; then the whole scene of
 * FlatDlopenScene.c, which ends with the memory manager's outstanding count back at its value before the first call.
 *   kqflat_dlopen_host <path of libkqphysics.so or libkqphysics32.so>
 */
#include "flat/FlatDlopenHost.h"
#include <dlfcn.h>
#include <float.h>
#include <limits.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static int s_nChecks = 0;
static int s_nFailures = 0;

void Check(int passed, const char* what, int line)
{
    ++s_nChecks;
    if (!passed)
    {
        ++s_nFailures;
        fprintf(stderr, "line %d: failed: %s\n", line, what);
    }
}

static void* s_pLibrary = NULL;

void* Find(const char* name)
{
    void* address = dlsym(s_pLibrary, name);
    if (address == NULL)
    {
        fprintf(stderr, "not exported: %s\n", name);
        exit(1);
    }
    return address;
}

static KQVec3 Vector(float x, float y, float z, float w)
{
    KQVec3 v;
    v.x = x;
    v.y = y;
    v.z = z;
    v.w = w;
    return v;
}

static int VectorIs(const KQVec3* v, float x, float y, float z, float w)
{
    return v->x == x && v->y == y && v->z == z && v->w == w;
}

static int IsAllZero(const void* value, size_t size)
{
    static const unsigned char zero[sizeof(KQMFrame)];
    return size <= sizeof zero && memcmp(value, zero, size) == 0;
}

static void CheckRegistersAreZero(void)
{
    const KQVec3* pV3 = (const KQVec3*)Find("gV3");
    const KQAABB* pAABB = (const KQAABB*)Find("gAABB");
    const KQMat33* pMAT33 = (const KQMat33*)Find("gMAT33");
    const KQMFrame* pFRAME = (const KQMFrame*)Find("gFRAME");
    CHECK(IsAllZero(pV3, sizeof *pV3));
    CHECK(IsAllZero(pAABB, sizeof *pAABB));
    CHECK(IsAllZero(pMAT33, sizeof *pMAT33));
    CHECK(IsAllZero(pFRAME, sizeof *pFRAME));
    CHECK(IsAllZero(Find("gF16"), 16 * sizeof(float)));
}

/* Before any call: no world, no slots, gCOLLISION a cleared record with friction 1. */
static void CheckWorldRegistersAtLoad(void)
{
    static const char* const k_slots[] = { "pPhysics", "pCollisionObjectAABBMesh", "pPhysicsJoint",
                                           "pDynamicObjectCar", "pDynamicObject", "pCarTemplate",
                                           "pCollisionObjectLineList", "pCollisionObjectSphere",
                                           "pCollisionObjectCylinder", "pCollisionObjectCapsule",
                                           "pCollisionObjectConvex", "pCollisionObjectCombo" };
    size_t i;
    for (i = 0; i < sizeof k_slots / sizeof k_slots[0]; ++i)
    {
        const void* const* pSlot = (const void* const*)Find(k_slots[i]);
        CHECK(*pSlot == NULL);
    }
    CHECK(FLAT(CollisionOccurred)() == 0);
    CHECK(FLAT(CollisionGetFlags)() == 0);
    CHECK(FLAT(CollisionGetFrictionCoefficient)() == 1.0f);
    CHECK(FLAT(CollisionGetObjectA)() == NULL);
}

static void CheckScalars(void)
{
    float v = 5.0f;
    const float minusZero = -0.0f;
    const float notANumber = nanf("");
    FLAT(KQ_Clamp)(&v, 0.0f, 1.0f);
    CHECK(v == 1.0f);
    CHECK(FLAT(KQ_Min)(1.0f, 2.0f) == 1.0f);                 /* a float result across the boundary */
    CHECK(FLAT(KQ_Sign)(minusZero) == -1.0f);
    CHECK(FLAT(KQ_Abs)(INT_MIN) == INT_MIN);
    CHECK(FLAT(KQ_FastFloatToInt)(&notANumber) == INT_MIN);
    v = -2.7f;
    CHECK(FLAT(KQ_FastFloatToInt)(&v) == -2);
    CHECK(FLAT(KQ_FloatIsOk)(INFINITY) == 0);
    CHECK(FLAT(KQ_SignsEqual)(0.0f, minusZero) == 0);
}

static void CheckVectors(void)
{
    KQVec3 a = Vector(1.0f, 2.0f, 3.0f, 7.0f);
    const KQVec3 b = Vector(0.5f, 0.5f, 0.5f, 7.0f);
    KQVec3 r = Vector(9.0f, 9.0f, 9.0f, 7.0f);
    const KQVec3 x = Vector(1.0f, 0.0f, 0.0f, 7.0f);
    const KQVec3 y = Vector(0.0f, 1.0f, 0.0f, 7.0f);
    FLAT(Vec3Add)(&a, &b);
    CHECK(VectorIs(&a, 1.5f, 2.5f, 3.5f, 7.0f));            /* in place: the fourth float stays */
    FLAT(Vec3CrossFrom)(&r, &x, &y);
    CHECK(VectorIs(&r, 0.0f, 0.0f, 1.0f, 0.0f));            /* a separate result: fourth float 0 */
    CHECK(FLAT(Vec3GetDotWith)(&a, &b) == 3.75f);
}

static void CheckGeometry(void)
{
    const KQVec3 a0 = Vector(-1.0f, 0.0f, 0.0f, 7.0f), a1 = Vector(1.0f, 0.0f, 0.0f, 7.0f);
    const KQVec3 b0 = Vector(0.0f, -1.0f, 1.0f, 7.0f), b1 = Vector(0.0f, 1.0f, 1.0f, 7.0f);
    const KQVec3 beyond = Vector(5.0f, 1.0f, 0.0f, 7.0f);
    KQVec3 onA, onB, out;
    FLAT(KQ_FindClosestPointOnLine)(&a0, &a1, &beyond, &out);       /* the segment first, the point third */
    CHECK(VectorIs(&out, 1.0f, 0.0f, 0.0f, 0.0f));
    CHECK(FLAT(KQ_FindClosestPointOnLineToLineUnClamped)(&a0, &a1, &b0, &b1, &onA, &onB) == 1);
    CHECK(VectorIs(&onA, 0.0f, 0.0f, 0.0f, 0.0f) && VectorIs(&onB, 0.0f, 0.0f, 1.0f, 0.0f));
    CHECK(FLAT(KQ_CubicInterpolateGradient)(0.0f, 1.0f, 0.0f, 0.0f, 0.5f) == 1.5f);
}

static void CheckMatricesFramesAndBoxes(void)
{
    KQMat33 m;
    KQMFrame f, g;
    memset(&f, 0, sizeof f);
    KQAABB boxA, boxB;
    KQVec3 p = Vector(1.0f, 0.0f, 0.0f, 0.0f);
    int i;
    memset(&m, 0x55, sizeof m);
    FLAT(Mat33Identity)(&m);
    for (i = 0; i < 3; ++i)
        CHECK(VectorIs(&m.m_row[i], i == 0 ? 1.0f : 0.0f, i == 1 ? 1.0f : 0.0f, i == 2 ? 1.0f : 0.0f, 0.0f));

    /* A quarter turn about z carries x to y; the frames' translations add after the turn. */
    FLAT(MFrameInitialiseRotationAxis)(&f, 2, 1.5707964f);
    f.m_v3Translation = Vector(0.0f, 0.0f, 1.0f, 0.0f);
    FLAT(MFrameIdentity)(&g);
    g.m_v3Translation = Vector(10.0f, 0.0f, 0.0f, 0.0f);
    FLAT(MFrameMul)(&f, &g);
    FLAT(Vec3MulFrame)(&p, &f);
    CHECK(fabsf(p.x - 10.0f) < 1e-6f && fabsf(p.y - 1.0f) < 1e-6f && p.z == 1.0f && p.w == 0.0f);

    boxA.m_v3Centre = Vector(0.0f, 0.0f, 0.0f, 0.0f);
    boxA.m_v3HalfExtent = Vector(1.0f, 1.0f, 1.0f, 0.0f);
    boxB = boxA;
    boxB.m_v3Centre.x = 2.0f;
    CHECK(FLAT(AABBIntersecs)(&boxA, &boxB) == 1);          /* touching */
    boxB.m_v3Centre.x = 2.0001f;
    CHECK(FLAT(AABBIntersecs)(&boxA, &boxB) == 0);
    boxB.m_v3Centre.x = 2.5f;
    FLAT(AABBAdd)(&boxA, &boxB);                            /* x from -1 to 3.5 */
    CHECK(VectorIs(&boxA.m_v3Centre, 1.25f, 0.0f, 0.0f, 0.0f) &&
          VectorIs(&boxA.m_v3HalfExtent, 2.25f, 1.0f, 1.0f, 0.0f));
}

/* Shapes through their handles: a sphere passed as a part by a cast to its base, which must lie at the start of
 * the object; releases that null the handle; a plain getter through gV3 and a V3 box form through gV3. */
static void CheckShapes(void)
{
    const KQVec3* pV3 = (const KQVec3*)Find("gV3");
    KQCollisionObjectSphere* sphere = FLAT(CollisionObjectSphereCreateNew)();
    KQCollisionObjectCombo* combo = FLAT(CollisionObjectComboCreateNew)();
    KQCollisionObjectConvex* convex = FLAT(CollisionObjectConvexCreateNew)();
    KQCollisionObjectAABBMesh* mesh = FLAT(CollisionObjectAABBMeshCreateNew)();
    const KQVec3 centre = Vector(1.0f, 2.0f, 3.0f, 7.0f), size = Vector(2.0f, 4.0f, 6.0f, 7.0f);
    const float tetrahedron[12] = { 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1 };
    const int triangle[3] = { 0, 1, 2 };
    float x = 0.0f, y = 0.0f, z = 0.0f;
    CHECK(sphere != NULL && combo != NULL && convex != NULL && mesh != NULL);
    if (sphere == NULL || combo == NULL || convex == NULL || mesh == NULL)
        return;

    FLAT(CollisionObjectSphereInitialise)(sphere, 1.0f, 2.0f, 3.0f, 0.5f);
    FLAT(CollisionObjectSphereGetPoint)(sphere, &x, &y, &z);
    CHECK(x == 1.0f && y == 2.0f && z == 3.0f && VectorIs(pV3, 1.0f, 2.0f, 3.0f, 0.0f));
    CHECK(FLAT(CollisionObjectSphereGetRadius)(sphere) == 0.5f);
    CHECK(FLAT(CollisionObjectGetCollisionObjectType)((KQCollisionObject*)sphere) == 3);
    FLAT(CollisionObjectComboAddCollisionObject)(combo, (KQCollisionObjectSimple*)sphere);
    CHECK(FLAT(CollisionObjectComboGetNumCollisionObjects)(combo) == 1);
    FLAT(CollisionObjectSphereRelease)(&sphere);            /* the compound keeps the sphere */
    CHECK(sphere == NULL);
    FLAT(CollisionObjectSphereRelease)(&sphere);
    FLAT(CollisionObjectSphereRelease)(NULL);
    CHECK(FLAT(CollisionObjectComboGetNumCollisionObjects)(combo) == 1);

    FLAT(CollisionObjectComboV3InitialiseAsABox)(combo, &centre, &size);
    CHECK(VectorIs(pV3, 2.0f, 4.0f, 6.0f, 7.0f));             /* the size, whole */
    CHECK(FLAT(CollisionObjectComboGetNumCollisionObjects)(combo) == 1);
    CHECK(FLAT(CollisionObjectGetCollisionObjectType)((KQCollisionObject*)combo) == 7);

    FLAT(CollisionObjectConvexInitialiseFromPointList)(convex, tetrahedron, 4);
    FLAT(CollisionObjectConvexTransformD)(convex, 0.0f, 0.0f, 0.0f, 0.0f, 90.0f, 0.0f);
    FLAT(CollisionObjectComboAddCollisionObject)(combo, (KQCollisionObjectSimple*)convex);
    CHECK(FLAT(CollisionObjectComboGetNumCollisionObjects)(combo) == 2);
    FLAT(CollisionObjectConvexRelease)(&convex);
    FLAT(CollisionObjectComboRelease)(&combo);
    CHECK(convex == NULL && combo == NULL);

    FLAT(CollisionObjectAABBMeshInitialise)(mesh, 3, 1, 3);
    FLAT(CollisionObjectAABBMeshAddVertex)(mesh, 0.0f, 0.0f, 0.0f);
    FLAT(CollisionObjectAABBMeshAddVertex)(mesh, 1.0f, 0.0f, 0.0f);
    FLAT(CollisionObjectAABBMeshV3AddVertex)(mesh, &centre);
    FLAT(CollisionObjectAABBMeshAddPolygon)(mesh, 3, triangle, 5);
    FLAT(CollisionObjectAABBMeshFinishedAddingGeometry)(mesh);
    FLAT(CollisionObjectAABBMeshSetUserData)(mesh, &x);
    CHECK(FLAT(CollisionObjectAABBMeshGetUserData)(mesh) == &x);
    CHECK(FLAT(CollisionObjectGetCollisionObjectType)((KQCollisionObject*)mesh) == 5);
    FLAT(CollisionObjectAABBMeshRelease)(&mesh);
    CHECK(mesh == NULL);
}

/* A box body placed, with a joint to the world; the plain results cross as floats, the V3 size passes gV3. */
static void CheckBodiesAndJoints(void)
{
    const KQVec3* pV3 = (const KQVec3*)Find("gV3");
    KQDynamicObject* body = FLAT(DynamicObjectCreateNew)();
    const KQVec3 centre = Vector(0.0f, 0.0f, 0.0f, 7.0f), size = Vector(1.0f, 2.0f, 3.0f, 7.0f);
    KQPhysicsJoint* joint;
    float x = 0.0f, y = 0.0f, z = 0.0f, m16[16];
    CHECK(body != NULL);
    if (body == NULL)
        return;
    FLAT(DynamicObjectV3InitialiseAsABox)(body, &centre, &size);
    CHECK(VectorIs(pV3, 1.0f, 2.0f, 3.0f, 7.0f));
    CHECK(FLAT(DynamicObjectGetMass)(body) == 60.0f);           /* density 10 times a volume of 6 */
    FLAT(DynamicObjectSetPosition)(body, 4.0f, 5.0f, 6.0f);
    FLAT(DynamicObjectGetPosition)(body, &x, &y, &z);
    CHECK(x == 4.0f && y == 5.0f && z == 6.0f && VectorIs(pV3, 4.0f, 5.0f, 6.0f, 0.0f));
    FLAT(DynamicObjectGetOpenGLMatrix)(body, m16);
    CHECK(m16[0] == 1.0f && m16[12] == 4.0f && m16[14] == 6.0f && m16[15] == 1.0f);
    FLAT(DynamicObjectSetRestitution)(body, 2.0f);
    CHECK(FLAT(DynamicObjectGetRestitution)(body) == 1.0f);
    FLAT(DynamicObjectSetUserGroupItemId)(body, 35);
    CHECK(FLAT(DynamicObjectGetUserGroupItemId)(body) == 8);
    CHECK(FLAT(DynamicObjectLineCollisionsGetCollisionObjectType)(body, 0) == 8);

    joint = FLAT(DynamicObjectAddWorldJoint)(body);
    CHECK(joint != NULL && FLAT(PhysicsJointIsBroken)(joint) == 1);
    FLAT(PhysicsJointInitialiseBallAndSocket)(joint, 4.0f, 6.0f, 6.0f, 0.0f, 1.0f, 0.0f, 0.5f);
    CHECK(FLAT(PhysicsJointIsBroken)(joint) == 0 && FLAT(PhysicsJointGetType)(joint) == 0);
    CHECK(FLAT(PhysicsJointGetObjectA)(joint) == body && FLAT(PhysicsJointGetObjectB)(joint) == NULL);
    FLAT(PhysicsJointGetPosOnObjectA)(joint, &x, &y, &z);
    CHECK(x == 0.0f && y == 1.0f && z == 0.0f);                 /* the world point in the body's space */
    CHECK(FLAT(PhysicsJointGetMaxAngle)(joint) == 0.5f);
    CHECK(FLAT(JointLimitDisabled)() == FLT_MAX);
    FLAT(DynamicObjectRelease)(&body);                          /* the body takes its joint with it */
    CHECK(body == NULL);
}

/* A static object on a mesh the host gives up, placed, then a car template with one wheel from the register. */
static void CheckStaticObjectsAndTemplates(void)
{
    const int triangle[3] = { 0, 1, 2 };
    KQCollisionObjectAABBMesh* mesh = FLAT(CollisionObjectAABBMeshCreateNew)();
    KQStaticObject* object = FLAT(StaticObjectCreateNew)();
    KQCarTemplate* car = FLAT(CarTemplateCreateNew)();
    KQCollisionObjectSphere* sphere = FLAT(CollisionObjectSphereCreateNew)();
    float x = 0.0f, y = 0.0f, z = 0.0f;
    CHECK(mesh != NULL && object != NULL && car != NULL && sphere != NULL);
    if (mesh == NULL || object == NULL || car == NULL || sphere == NULL)
        return;
    FLAT(CollisionObjectAABBMeshInitialise)(mesh, 3, 1, 3);
    FLAT(CollisionObjectAABBMeshAddVertex)(mesh, 0.0f, 0.0f, 0.0f);
    FLAT(CollisionObjectAABBMeshAddVertex)(mesh, 1.0f, 0.0f, 0.0f);
    FLAT(CollisionObjectAABBMeshAddVertex)(mesh, 0.0f, 0.0f, 1.0f);
    FLAT(CollisionObjectAABBMeshAddPolygon)(mesh, 3, triangle, 0);
    FLAT(CollisionObjectAABBMeshFinishedAddingGeometry)(mesh);
    FLAT(StaticObjectInitialise)(object, (KQCollisionObjectComplex*)mesh);
    CHECK(FLAT(StaticObjectGetCollisionObject)(object) == mesh);
    FLAT(CollisionObjectAABBMeshRelease)(&mesh);                /* the proxy keeps the mesh */
    FLAT(StaticObjectSetPosition)(object, 1.0f, 2.0f, 3.0f);
    FLAT(StaticObjectGetPosition)(object, &x, &y, &z);
    CHECK(x == 1.0f && y == 2.0f && z == 3.0f);
    FLAT(StaticObjectRelease)(&object);
    CHECK(object == NULL);

    CHECK(FLAT(CarTemplateWheelGetRadius)() == 0.35f);          /* the wheel defaults, from load */
    FLAT(CarTemplateBeginInitialise)(car);
    FLAT(CarTemplateSetOrientation)(car, 2.0f, 0.0f, 0.0f, 0.0f, 3.0f, 0.0f);
    FLAT(CarTemplateGetForward)(car, &x, &y, &z);
    CHECK(x == 1.0f && y == 0.0f && z == 0.0f);
    FLAT(CollisionObjectSphereInitialise)(sphere, 0.0f, 0.5f, 0.0f, 1.0f);
    FLAT(CarTemplateAddCollisionObjectSphere)(car, sphere);
    FLAT(CollisionObjectSphereRelease)(&sphere);
    FLAT(CarTemplateWheelSetRadius)(0.4f);
    FLAT(CarTemplateWheelSetSuspensionTop)(1.0f, 0.0f, 1.0f);
    FLAT(CarTemplateWheelSetSuspensionBottom)(1.0f, -0.5f, 1.0f);
    FLAT(CarTemplateWheelSetDrivingFlag)(1);
    FLAT(CarTemplateAddWheel)(car);
    FLAT(CarTemplateEndInitialise)(car);
    CHECK(FLAT(CarTemplateWheelGetRadius)() == 0.4f && FLAT(CarTemplateWheelGetDrivingFlag)() == 1);
    CHECK(FLAT(CarTemplateGetNumGears)(car) == 8 && FLAT(CarTemplateGetGearRatio)(car, 2) == 2.66f);
    CHECK(FLAT(CarTemplateGetGearRatio)(car, 8) == 0.0f);
    FLAT(CarTemplateRelease)(&car);
    CHECK(car == NULL);
    FLAT(CarTemplateWheelClear)();
    CHECK(FLAT(CarTemplateWheelGetRadius)() == 0.35f);
}

/* A C callback of the box queries: the _Bool result and the pointer arguments of the class's reference form. */
static _Bool CountBody(KQDynamicObject* body, void* user)
{
    if (body != NULL)
        ++*(int*)user;
    return 1;
}

/* A C pre-process callback: its _Bool result decides whether the contact is kept. */
static int s_nContactsHeard = 0;
static _Bool s_bKeepContacts = 1;

static _Bool HearContact(KQCollision* collision)
{
    if (FLAT(PreCollisionIsObjectA)(collision))
        ++s_nContactsHeard;
    return s_bKeepContacts;
}

/* A box dropped onto the fixed box: it lands on it while the callback keeps the contacts, and falls through once the
 * callback returns false. */
static void CheckContactsThroughACallBack(KQDynamicObject* fixed)
{
    KQDynamicObject* faller = FLAT(DynamicObjectCreateNew)();
    float x = 0.0f, y = 0.0f, z = 0.0f;
    int step;
    CHECK(faller != NULL);
    if (faller == NULL)
        return;
    FLAT(DynamicObjectSetInfiniteMass)(fixed, 1);
    FLAT(DynamicObjectSetMovementDisabled)(fixed, 1);
    FLAT(DynamicObjectInitialiseAsABox)(faller, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f);
    FLAT(DynamicObjectSetPosition)(faller, 0.0f, 21.6f, 0.0f);
    FLAT(PhysicsSetPreProcessCollisionCallBack)(HearContact);
    FLAT(PhysicsAddDynamicObject)(faller, 1);
    for (step = 0; step < 120; ++step)
        FLAT(PhysicsUpdate)(1.0f / 60.0f);
    FLAT(DynamicObjectGetPosition)(faller, &x, &y, &z);
    CHECK(s_nContactsHeard > 0 && fabsf(y - 21.5f) < 0.05f);

    s_bKeepContacts = 0;
    FLAT(PhysicsSetDynamicObjectIsMoving)(faller, 1);
    for (step = 0; step < 120; ++step)
        FLAT(PhysicsUpdate)(1.0f / 60.0f);
    FLAT(DynamicObjectGetPosition)(faller, &x, &y, &z);
    CHECK(y < 19.0f);
    FLAT(DynamicObjectRelease)(&faller);                    /* the world holds its own reference */
}

/* A ray straight down from (x, 10, z) against static objects: 1 when it hits the ground at height 0 facing up. */
static int HitsTheGround(float x, float z)
{
    float px = 0.0f, py = 1.0f, pz = 0.0f, nx = 0.0f, ny = 0.0f, nz = 0.0f;
    const unsigned flags = FLAT(PhysicsTestRayForCollision)(x, 10.0f, z, 0.0f, -1.0f, 0.0f, 20.0f,
                                                            PHYSICS_TEST_FLAG_STATIC_OBJECTS);
    if ((flags & 0x40u) == 0 || FLAT(CollisionOccurred)() != 1 || (int)flags != FLAT(CollisionGetFlags)())
        return 0;
    FLAT(CollisionGetPosition)(&px, &py, &pz);
    FLAT(CollisionGetNormal)(&nx, &ny, &nz);
    return fabsf(px - x) < 1e-3f && fabsf(py) < 1e-4f && fabsf(pz - z) < 1e-3f && nx == 0.0f && ny == 1.0f &&
           nz == 0.0f;
}

/* The world through pPhysics: created once (a second create refused), a ground over the world box found by rays
 * near its corners and missed beyond its edge, a box body hit by a ray from above, a box query calling back into C
 * with both bodies, contacts heard by a C callback, and destroyed, which gives the bodies back. */
static void CheckWorld(void)
{
    KQPhysics* const* ppPhysics = (KQPhysics* const*)Find("pPhysics");
    KQDynamicObject* box = FLAT(DynamicObjectCreateNew)();
    KQStaticObject* ground;
    unsigned hit;
    float x = 0.0f, y = 0.0f, z = 0.0f;
    int bodies = 0;
    CHECK(box != NULL);
    CHECK(FLAT(PhysicsCreateInstance)() == 1);
    CHECK(*ppPhysics != NULL);
    CHECK(FLAT(PhysicsCreateInstance)() == 0);
    if (*ppPhysics == NULL || box == NULL)
        return;
    FLAT(PhysicsSetupSimulation)(10);
    CHECK(FLAT(PhysicsGetMaxNumObjectPairs)() == 400);

    ground = FLAT(PhysicsAddStaticGround)(-1.0f);
    CHECK(ground != NULL);
    CHECK(FLAT(PhysicsObjectAddedToPhysics)((KQPhysicsObject*)ground) == 1);
    CHECK(HitsTheGround(-999.0f, -999.0f) && HitsTheGround(-999.0f, 999.0f));
    CHECK(HitsTheGround(999.0f, -999.0f) && HitsTheGround(999.0f, 999.0f));
    CHECK(!HitsTheGround(1001.0f, 0.0f) && FLAT(CollisionOccurred)() == 0);

    FLAT(DynamicObjectInitialiseAsABox)(box, 0.0f, 0.0f, 0.0f, 2.0f, 2.0f, 2.0f);
    FLAT(DynamicObjectSetPosition)(box, 0.0f, 20.0f, 0.0f);
    FLAT(PhysicsAddDynamicObject)(box, 0);
    CHECK(FLAT(PhysicsObjectAddedToPhysics)((KQPhysicsObject*)box) == 1);
    hit = FLAT(PhysicsTestRayForCollision)(0.5f, 30.0f, -0.5f, 0.0f, -1.0f, 0.0f, 40.0f,
                                           PHYSICS_TEST_FLAG_DYNAMIC_OBJECTS | PHYSICS_TEST_FLAG_STATIC_OBJECTS);
    CHECK((hit & 0x40u) != 0 && FLAT(CollisionGetObjectA)() == box);
    FLAT(CollisionGetPosition)(&x, &y, &z);
    CHECK(fabsf(x - 0.5f) < 1e-5f && fabsf(y - 21.0f) < 1e-5f && fabsf(z + 0.5f) < 1e-5f);
    FLAT(PhysicsForAllIntersectingObjects)(0.0f, 10.0f, 0.0f, 30.0f, 30.0f, 30.0f, CountBody, &bodies);
    CHECK(bodies == 2);                                     /* the box and the ground's proxy */
    CheckContactsThroughACallBack(box);

    FLAT(PhysicsDestroyInstance)();
    CHECK(*ppPhysics == NULL);
    CHECK(FLAT(PhysicsObjectAddedToPhysics)((KQPhysicsObject*)box) == 0);
    CHECK(FLAT(PhysicsObjectAddedToPhysics)((KQPhysicsObject*)ground) == 0);
    FLAT(DynamicObjectRelease)(&box);
    FLAT(StaticObjectRelease)(&ground);
}

int main(int argc, char** argv)
{
    int outstanding;
    if (argc != 2)
    {
        fprintf(stderr, "usage: %s <library>\n", argv[0]);
        return 2;
    }
    s_pLibrary = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (s_pLibrary == NULL)
    {
        fprintf(stderr, "dlopen: %s\n", dlerror());
        return 1;
    }
    outstanding = OutstandingBlocks();                      /* before any flat call */
    CheckRegistersAreZero();                                /* first, before any call could write them */
    CheckWorldRegistersAtLoad();
    CheckScalars();
    CheckVectors();
    CheckGeometry();
    CheckMatricesFramesAndBoxes();
    CheckRegistersAreZero();                                /* the maths functions leave the registers alone */
    CheckShapes();
    CheckBodiesAndJoints();
    CheckStaticObjectsAndTemplates();
    CHECK(IsAllZero(Find("gF16"), 16 * sizeof(float)));     /* no OpenGL matrix was asked for */
    CheckWorld();
    CheckWholeScene(outstanding);
    dlclose(s_pLibrary);
    printf("%s: %d checks, %d failed\n", argv[1], s_nChecks, s_nFailures);
    return s_nFailures == 0 ? 0 : 1;
}
