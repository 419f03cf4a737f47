/* FlatDlopenScene.c
 *
 * A whole scene built and driven from C through flat calls only, on either deliverable: a world with its ground,
 * three one-metre boxes stacked at the origin, a two-link chain hung from the world at x = 10 and started level so
 * that it swings, and a car built from a template at x = -10, facing +z. Callbacks in C count the contacts found,
 * walk the points of each stored contact and count the bodies coming to rest. After 3 s the stack stands, the
 * joints hold, the car stands on its four wheels and a ray names the top box; then the car drives for 3 s at full
 * throttle and stops in neutral under full brake. The OpenGL matrix calls reach the host's own glMultMatrixf on
 * x86-64 and nothing on i386. Every handle is released and the world destroyed, and the memory manager's outstanding
 * count is back where it was before the host's first call.
 */
#include "flat/FlatDlopenHost.h"
#include <float.h>
#include <math.h>
#include <stdio.h>
#include <string.h>

#define DT (1.0f / 60.0f)
#define STEPS_A_SECOND 60
#define NUM_BOXES 3
#define NUM_LINKS 2
#define NUM_WHEELS 4
#define LINK_LENGTH 1.0f
#define CHAIN_X 10.0f
#define CHAIN_Y 8.0f
#define CAR_X (-10.0f)
#define CAR_HEIGHT 0.9f
#define REST_DEPTH 0.017320508f                            /* 2 % of the bounding radius of a unit box, sqrt(0.75) */

/* ---- The host's OpenGL matrix recorder ----------------------------------------------------------------------------
 * Exported from the program (-rdynamic, and default visibility over the build's hidden one), so the x86-64 library's call to glMultMatrixf lands here rather than in a
 * driver. The i386 library has no OpenGL and must never call it. */
static int s_nGlCalls = 0;
static const float* s_pGlMatrix = NULL;
static float s_glValues[16];

__attribute__((visibility("default"))) void glMultMatrixf(const float* m);
void glMultMatrixf(const float* m)
{
    ++s_nGlCalls;
    s_pGlMatrix = m;
    memcpy(s_glValues, m, sizeof s_glValues);
}

/* ---- The world's callbacks ---------------------------------------------------------------------------------------*/
static int s_nPreProcessCalls = 0;
static int s_nPostProcessPoints = 0;

static _Bool CountContact(KQCollision* collision)
{
    if (collision != NULL)
        ++s_nPreProcessCalls;
    return 1;
}

static void WalkContactPoints(KQCollision* collision)
{
    KQCollision* (*next)(KQCollision*) = FLAT(PhysicsPostCollisionGetNext);
    KQCollision* c;
    for (c = collision; c != NULL; c = next(c))
        ++s_nPostProcessPoints;
}

static void CountResting(KQDynamicObject* body, void* user)
{
    if (body != NULL)
        ++*(int*)user;
}

/* ---- Building ---------------------------------------------------------------------------------------------------*/
static KQVec3 Point(float x, float y, float z)
{
    KQVec3 v;
    v.x = x;
    v.y = y;
    v.z = z;
    v.w = 0.0f;
    return v;
}

static float Distance(const KQVec3* a, const KQVec3* b)
{
    const float dx = a->x - b->x, dy = a->y - b->y, dz = a->z - b->z;
    return sqrtf(dx * dx + dy * dy + dz * dz);
}

static KQDynamicObject* NewBox(float x, float y, float z, float sx, float sy, float sz)
{
    KQDynamicObject* body = FLAT(DynamicObjectCreateNew)();
    if (body == NULL)
        return NULL;
    FLAT(DynamicObjectInitialiseAsABox)(body, 0.0f, 0.0f, 0.0f, sx, sy, sz);
    FLAT(DynamicObjectSetPosition)(body, x, y, z);
    return body;
}

/* Wheel i: bit 0 the side (+x, -x), bit 1 the axle (front +z steering, rear -z driving); lines from y 0 to -1. */
static void DescribeWheel(int i)
{
    const float x = (i & 1) ? -0.8f : 0.8f;
    const float z = (i & 2) ? -1.3f : 1.3f;
    FLAT(CarTemplateWheelSetSuspensionTop)(x, 0.0f, z);
    FLAT(CarTemplateWheelSetSuspensionBottom)(x, -1.0f, z);
    FLAT(CarTemplateWheelSetSteeringFlag)((i & 2) == 0);
    FLAT(CarTemplateWheelSetDrivingFlag)((i & 2) != 0);
}

/* A car of a 1500 kg box body and four wheels, from a template released right after the car is built. */
static KQDynamicObjectCar* NewCar(void)
{
    KQCarTemplate* carTemplate = FLAT(CarTemplateCreateNew)();
    KQCollisionObjectConvex* box = FLAT(CollisionObjectConvexCreateNew)();
    KQDynamicObjectCar* car = FLAT(DynamicObjectCarCreateNew)();
    int i;
    CHECK(carTemplate != NULL && box != NULL && car != NULL);
    if (carTemplate != NULL && box != NULL && car != NULL)
    {
        FLAT(CarTemplateBeginInitialise)(carTemplate);
        FLAT(CollisionObjectConvexInitialiseAsABox)(box, 0.0f, 0.25f, 0.0f, 1.8f, 0.5f, 4.4f);
        FLAT(CarTemplateAddCollisionObjectConvex)(carTemplate, box);
        FLAT(CarTemplateSetMass)(carTemplate, 1500.0f);
        FLAT(CarTemplateWheelClear)();
        for (i = 0; i < NUM_WHEELS; ++i)
        {
            DescribeWheel(i);
            FLAT(CarTemplateAddWheel)(carTemplate);
        }
        FLAT(CarTemplateEndInitialise)(carTemplate);
        FLAT(DynamicObjectCarInitialise)(car, carTemplate);
    }
    FLAT(CollisionObjectConvexRelease)(&box);
    FLAT(CarTemplateRelease)(&carTemplate);                  /* the car keeps what it took from it */
    FLAT(CarTemplateWheelClear)();
    CHECK(box == NULL && carTemplate == NULL);
    if (car != NULL && FLAT(DynamicObjectCarGetNumWheels)(car) != NUM_WHEELS)
        FLAT(DynamicObjectCarRelease)(&car);
    return car;
}

/* ---- The scene --------------------------------------------------------------------------------------------------*/
typedef struct Scene
{
    KQStaticObject* ground;
    KQDynamicObject* boxes[NUM_BOXES];
    KQDynamicObject* links[NUM_LINKS];
    KQPhysicsJoint* joints[NUM_LINKS];                      /* owned by the links */
    KQDynamicObjectCar* car;
    int resting;                                           /* counted by the resting callback */
} Scene;

static int Build(Scene* scene)
{
    int i;
    scene->ground = FLAT(PhysicsAddStaticGround)(-1.0f);
    for (i = 0; i < NUM_BOXES; ++i)
        scene->boxes[i] = NewBox(0.0f, 0.5f + (float)i, 0.0f, 1.0f, 1.0f, 1.0f);
    for (i = 0; i < NUM_LINKS; ++i)
        scene->links[i] = NewBox(CHAIN_X + LINK_LENGTH * (0.5f + (float)i), CHAIN_Y, 0.0f, LINK_LENGTH, 0.2f, 0.2f);
    scene->car = NewCar();
    CHECK(scene->ground != NULL && scene->car != NULL);
    for (i = 0; i < NUM_BOXES; ++i)
        CHECK(scene->boxes[i] != NULL);
    for (i = 0; i < NUM_LINKS; ++i)
        CHECK(scene->links[i] != NULL);
    if (scene->ground == NULL || scene->car == NULL || scene->boxes[0] == NULL || scene->boxes[1] == NULL ||
        scene->boxes[2] == NULL || scene->links[0] == NULL || scene->links[1] == NULL)
        return 0;

    /* The chain: link 0 hung from the world at its left end, link 1 from link 0's right end, both level. */
    scene->joints[0] = FLAT(DynamicObjectAddWorldJoint)(scene->links[0]);
    scene->joints[1] = FLAT(DynamicObjectAddJoint)(scene->links[0], scene->links[1]);
    CHECK(scene->joints[0] != NULL && scene->joints[1] != NULL);
    if (scene->joints[0] == NULL || scene->joints[1] == NULL)
        return 0;
    for (i = 0; i < NUM_LINKS; ++i)
    {
        FLAT(PhysicsJointInitialiseBallAndSocket)(scene->joints[i], CHAIN_X + LINK_LENGTH * (float)i, CHAIN_Y, 0.0f,
                                                  0.0f, -1.0f, 0.0f, FLAT(JointLimitDisabled)());
        CHECK(FLAT(PhysicsJointGetType)(scene->joints[i]) == 0 && FLAT(PhysicsJointIsBroken)(scene->joints[i]) == 0);
    }
    CHECK(FLAT(PhysicsJointGetObjectB)(scene->joints[0]) == NULL);
    CHECK(FLAT(PhysicsJointGetObjectB)(scene->joints[1]) == scene->links[1]);

    FLAT(DynamicObjectSetPosition)((KQDynamicObject*)scene->car, CAR_X, CAR_HEIGHT, 0.0f);
    for (i = 0; i < NUM_BOXES; ++i)
        FLAT(PhysicsAddDynamicObject)(scene->boxes[i], 1);
    for (i = 0; i < NUM_LINKS; ++i)
        FLAT(PhysicsAddDynamicObject)(scene->links[i], 1);
    FLAT(PhysicsAddDynamicObject)((KQDynamicObject*)scene->car, 1);
    return 1;
}

static void Run(int steps)
{
    void (*update)(float) = FLAT(PhysicsUpdate);
    int i;
    for (i = 0; i < steps; ++i)
        update(DT);
}

static KQVec3 PositionOf(KQDynamicObject* body)
{
    KQVec3 p = Point(0.0f, 0.0f, 0.0f);
    FLAT(DynamicObjectGetPosition)(body, &p.x, &p.y, &p.z);
    return p;
}

/* A joint's anchor on one side in world space: placed by the body's frame, or the world point kept for the world. */
static KQVec3 Anchor(KQDynamicObject* body, const KQVec3* onBody)
{
    KQMFrame frame;
    KQVec3 world;
    if (body == NULL)
        return *onBody;
    FLAT(DynamicObjectGetFrame)(body, &frame);
    FLAT(Vec3MulFrameFrom)(&world, onBody, &frame);
    return world;
}

static float JointGap(KQPhysicsJoint* joint)
{
    KQVec3 onA, onB, a, b;
    FLAT(PhysicsJointV3GetPosOnObjectA)(joint, &onA);
    FLAT(PhysicsJointV3GetPosOnObjectB)(joint, &onB);
    a = Anchor(FLAT(PhysicsJointGetObjectA)(joint), &onA);
    b = Anchor(FLAT(PhysicsJointGetObjectB)(joint), &onB);
    return Distance(&a, &b);
}

static int EveryWheelTouches(KQDynamicObjectCar* car)
{
    int i, touching = 1;
    for (i = 0; i < NUM_WHEELS; ++i)
        touching = touching && FLAT(DynamicObjectCarWheelGetCollisionFlag)(car, i) == 1;
    return touching;
}

/* Step 3: 3 s of steps, the last second watching the car's height and the joints. */
static void CheckSettled(Scene* scene)
{
    const char* const k_boxNames[NUM_BOXES] = { "bottom", "middle", "top" };
    float lowest = FLT_MAX, highest = -FLT_MAX, widestGap = 0.0f;
    int wheelsDown = 1, i, step;
    unsigned hit;
    Run(2 * STEPS_A_SECOND);
    for (step = 0; step < STEPS_A_SECOND; ++step)
    {
        const float y = PositionOf((KQDynamicObject*)scene->car).y;
        Run(1);
        lowest = fminf(lowest, y);
        highest = fmaxf(highest, y);
        wheelsDown = wheelsDown && EveryWheelTouches(scene->car);
        for (i = 0; i < NUM_LINKS; ++i)
            widestGap = fmaxf(widestGap, JointGap(scene->joints[i]));
    }
    /* Each box stands upright over the one below, sideways within 2 cm, each contact resting no deeper than the
     * contacts allow (2 % of a unit box's bounding radius, 1.73 cm, with 2.5 cm granted), so the centres sit up to
     * one rest depth lower per contact below them: 0.5, 1.5 and 2.5 less 1, 2 and 3 rest depths, within 0.05. */
    for (i = 0; i < NUM_BOXES; ++i)
    {
        const KQVec3 at = PositionOf(scene->boxes[i]);
        const float below = i == 0 ? 0.0f : PositionOf(scene->boxes[i - 1]).y + 0.5f;
        const float depth = below - (at.y - 0.5f);
        const float settled = 0.5f + (float)i - (float)(i + 1) * REST_DEPTH;
        KQMFrame frame;
        FLAT(DynamicObjectGetFrame)(scene->boxes[i], &frame);
        fprintf(stderr, "%s box at (%g, %g, %g), %g into the one below\n", k_boxNames[i], (double)at.x,
                (double)at.y, (double)at.z, (double)depth);
        CHECK(fabsf(at.y - settled) <= 0.05f && fabsf(at.x) <= 0.02f && fabsf(at.z) <= 0.02f);
        CHECK(depth > -0.001f && depth < 0.025f && frame.m_m33Rotation.m_row[1].y > 0.999f);
    }
    for (i = 0; i < NUM_LINKS; ++i)
    {
        const float gap = JointGap(scene->joints[i]);
        if (!(gap <= 0.02f * LINK_LENGTH))
            fprintf(stderr, "joint %d: anchors %g apart\n", i, (double)gap);
        CHECK(gap <= 0.02f * LINK_LENGTH);
    }
    CHECK(widestGap <= 0.02f * LINK_LENGTH);
    /* The chain swung: the free end of link 1 has left the level line it started on. */
    CHECK(PositionOf(scene->links[1]).y < CHAIN_Y - 0.1f);
    CHECK(wheelsDown && EveryWheelTouches(scene->car));
    fprintf(stderr, "settled: car height %g to %g in the last second, joint anchors at most %g apart\n",
            (double)lowest, (double)highest, (double)widestGap);
    CHECK(highest - lowest <= 0.01f && lowest > 0.0f);
    fprintf(stderr, "callbacks: %d contacts found, %d stored points walked, %d bodies came to rest\n",
            s_nPreProcessCalls, s_nPostProcessPoints, scene->resting);
    CHECK(s_nPreProcessCalls > 0 && s_nPostProcessPoints > 0 && scene->resting > 0);

    hit = FLAT(PhysicsTestRayForCollision)(0.1f, 10.0f, -0.1f, 0.0f, -1.0f, 0.0f, 20.0f,
                                           PHYSICS_TEST_FLAG_DYNAMIC_OBJECTS | PHYSICS_TEST_FLAG_STATIC_OBJECTS);
    CHECK((hit & 0x40u) != 0 && FLAT(CollisionGetObjectA)() == scene->boxes[NUM_BOXES - 1]);
}

/* The car's forward axis in the world: its frame's third row, the car's forward being +z in its own space. */
static KQVec3 ForwardOf(KQDynamicObjectCar* car)
{
    KQMFrame frame;
    FLAT(DynamicObjectCarGetFrame)(car, &frame);
    return frame.m_m33Rotation.m_row[2];
}

/* Step 4: woken, 3 s at full throttle on the automatic gearbox, then 3 s in neutral under full brake. */
static void CheckDrive(Scene* scene)
{
    KQDynamicObjectCar* car = scene->car;
    void (*controls)(KQDynamicObjectCar*, float, float, float, float, int, float, int) =
        FLAT(DynamicObjectCarUpdateControls);
    float (*speedOf)(KQDynamicObjectCar*) = FLAT(DynamicObjectCarGetSpeed);
    const KQVec3 start = PositionOf((KQDynamicObject*)car), forward = ForwardOf(car);
    KQVec3 end;
    float along, across, peak = 0.0f, speed;
    int step;

    FLAT(DynamicObjectSetToMoving)((KQDynamicObject*)car, 1);
    CHECK(FLAT(DynamicObjectIsInMovingList)((KQDynamicObject*)car) == 1);
    controls(car, 0.0f, 1.0f, 0.0f, 0.0f, 1, 1.0f, -1);
    for (step = 0; step < 3 * STEPS_A_SECOND; ++step)
    {
        Run(1);
        peak = fmaxf(peak, fabsf(speedOf(car)));
    }
    end = PositionOf((KQDynamicObject*)car);
    along = (end.x - start.x) * forward.x + (end.y - start.y) * forward.y + (end.z - start.z) * forward.z;
    across = sqrtf(fmaxf(0.0f, (end.x - start.x) * (end.x - start.x) + (end.z - start.z) * (end.z - start.z) -
                                   along * along));
    fprintf(stderr, "drive: %g m along, %g across, gear %d, %g rpm, speed %g (peak %g)\n", (double)along,
            (double)across, FLAT(DynamicObjectCarGetGear)(car), (double)FLAT(DynamicObjectCarGetRPM)(car),
            (double)speedOf(car), (double)peak);
    CHECK(along > 5.0f && across < 0.1f * along);
    CHECK(FLAT(DynamicObjectCarGetGear)(car) >= 2);
    CHECK(FLAT(DynamicObjectCarGetRPM)(car) > 0.0f && speedOf(car) > 0.0f);

    controls(car, 0.0f, 0.0f, 1.0f, 0.0f, 1, 1.0f, 1);
    Run(3 * STEPS_A_SECOND);
    speed = speedOf(car);
    fprintf(stderr, "braked: speed %g, gear %d\n", (double)speed, FLAT(DynamicObjectCarGetGear)(car));
    CHECK(FLAT(DynamicObjectCarGetGear)(car) == 1);
    CHECK(fabsf(speed) < 0.1f * peak);
}

/* A frame in OpenGL order: the rotation rows as columns 0-2 with fourth floats 0, the translation, then 1. */
static void OpenGlOrder(const KQMFrame* frame, float* m16)
{
    int row;
    for (row = 0; row < 3; ++row)
    {
        m16[4 * row + 0] = frame->m_m33Rotation.m_row[row].x;
        m16[4 * row + 1] = frame->m_m33Rotation.m_row[row].y;
        m16[4 * row + 2] = frame->m_m33Rotation.m_row[row].z;
        m16[4 * row + 3] = 0.0f;
    }
    m16[12] = frame->m_v3Translation.x;
    m16[13] = frame->m_v3Translation.y;
    m16[14] = frame->m_v3Translation.z;
    m16[15] = 1.0f;
}

/* Step 5: the body's and both wheel matrix calls. */
static void CheckOpenGlCalls(Scene* scene)
{
    KQDynamicObjectCar* car = scene->car;
    float* const pF16 = (float*)Find("gF16");
    KQMFrame* const pFRAME = (KQMFrame*)Find("gFRAME");
    float expected[16];
    KQMFrame wheelFrame, marker;
    int calls = s_nGlCalls;
#if defined(__x86_64__)
    FLAT(DynamicObjectGetOpenGLMatrix)((KQDynamicObject*)car, expected);
    FLAT(DynamicObjectMultOpenGLMatrix)((KQDynamicObject*)car);
    CHECK(s_nGlCalls == calls + 1 && s_pGlMatrix == pF16);
    CHECK(memcmp(s_glValues, expected, sizeof expected) == 0 && memcmp(pF16, expected, sizeof expected) == 0);

    calls = s_nGlCalls;
    FLAT(DynamicObjectCarWheelGetFrame)(car, 2, &wheelFrame);
    OpenGlOrder(&wheelFrame, expected);
    FLAT(DynamicObjectCarWheelMultOpenGLMatrix)(car, 2);
    CHECK(s_nGlCalls == calls + 1 && s_pGlMatrix == pF16);
    CHECK(memcmp(s_glValues, expected, sizeof expected) == 0 && memcmp(pF16, expected, sizeof expected) == 0);
    CHECK(memcmp(pFRAME, &wheelFrame, sizeof wheelFrame) == 0);

    calls = s_nGlCalls;
    memcpy(&marker, pFRAME, sizeof marker);
    FLAT(DynamicObjectCarWheelGetLocalOpenGLMatrix)(car, 1, expected);
    FLAT(DynamicObjectCarWheelMultLocalOpenGLMatrix)(car, 1);
    CHECK(s_nGlCalls == calls + 1 && s_pGlMatrix == pF16);
    CHECK(memcmp(s_glValues, expected, sizeof expected) == 0 && memcmp(pF16, expected, sizeof expected) == 0);
    CHECK(memcmp(pFRAME, &marker, sizeof marker) == 0);     /* the local form builds no world frame */
#else
    /* No OpenGL: nothing is called, gF16 stays zero and gFRAME keeps what the host left in it. */
    static const float zero[16];
    memset(&marker, 0x5A, sizeof marker);
    memcpy(pFRAME, &marker, sizeof marker);
    FLAT(DynamicObjectMultOpenGLMatrix)((KQDynamicObject*)car);
    FLAT(DynamicObjectCarWheelMultOpenGLMatrix)(car, 2);
    FLAT(DynamicObjectCarWheelMultLocalOpenGLMatrix)(car, 1);
    CHECK(s_nGlCalls == calls);
    CHECK(memcmp(pF16, zero, sizeof zero) == 0);
    CHECK(memcmp(pFRAME, &marker, sizeof marker) == 0);
    (void)expected;
    (void)wheelFrame;
    (void)OpenGlOrder;
#endif
}

/* Step 6: every handle given back and nulled, then the world destroyed. */
static void ReleaseAll(Scene* scene)
{
    int i, allNull;
    FLAT(StaticObjectRelease)(&scene->ground);
    for (i = 0; i < NUM_BOXES; ++i)
        FLAT(DynamicObjectRelease)(&scene->boxes[i]);
    for (i = 0; i < NUM_LINKS; ++i)
        FLAT(DynamicObjectRelease)(&scene->links[i]);
    FLAT(DynamicObjectCarRelease)(&scene->car);
    allNull = scene->ground == NULL && scene->car == NULL;
    for (i = 0; i < NUM_BOXES; ++i)
        allNull = allNull && scene->boxes[i] == NULL;
    for (i = 0; i < NUM_LINKS; ++i)
        allNull = allNull && scene->links[i] == NULL;
    CHECK(allNull);
}

int OutstandingBlocks(void)
{
    int (*count)(void) = (int (*)(void))Find("_ZN2KQ9MemoryMgr24GetNumAllocationsUnFreedEv");
    return count();
}

void CheckWholeScene(int outstandingAtStart)
{
    KQPhysics* const* ppPhysics = (KQPhysics* const*)Find("pPhysics");
    Scene scene;
    memset(&scene, 0, sizeof scene);
    CHECK(*ppPhysics == NULL);
    CHECK(FLAT(PhysicsCreateInstance)() == 1 && *ppPhysics != NULL);
    if (*ppPhysics == NULL)
        return;
    FLAT(PhysicsSetPreProcessCollisionCallBack)(CountContact);
    FLAT(PhysicsSetPostProcessCollisionCallBack)(WalkContactPoints);
    FLAT(PhysicsSetOnRestingCallBack)(CountResting, &scene.resting);
    if (Build(&scene))
    {
        CheckSettled(&scene);
        CheckDrive(&scene);
        CheckOpenGlCalls(&scene);
    }
    ReleaseAll(&scene);
    FLAT(PhysicsDestroyInstance)();
    CHECK(*ppPhysics == NULL);
    if (OutstandingBlocks() != outstandingAtStart)
        fprintf(stderr, "outstanding blocks: %d at the start, %d at the end\n", outstandingAtStart,
                OutstandingBlocks());
    CHECK(OutstandingBlocks() == outstandingAtStart);
}
