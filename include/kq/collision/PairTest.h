// PairTest.h
//
// The contract every shape-pair test follows. A test is a PairTestFunction: the two frames place its first shape
// (object A of the call data) in the space of its second (object B) at the start and at the end of the step, and
// it computes each contact in B's space, clears the record, fills it and passes it to one of the two hand-offs,
// which set the shape fields, carry a swapped test's contact back into the caller's space and give it to the
// caller's callback. The two constant tables say which test runs for which pair of part types; a null cell tests
// nothing.
//
// The tests, the polygon contact filter, the box tree and the polygon cache keep scratch in static storage: a
// callback must not start another narrow-phase call from inside one.
#pragma once
#include "kq/collision/Collision.h"
#include "kq/maths/MFrame.h"

namespace KQ
{
class CollisionObject;

// Never defined: the world passes a null pointer of this type, and nothing reads it.
class TemporalCollisionData;

// Receives each contact, already in the space of the caller's second shape, with both shape fields set. False asks
// the running test to stop early (the tests that honour it say so); the dispatchers go on with the next part.
using NewCollisionCallBack = bool (*)(Collision& contact, void* userData);

struct CollisionCallData;

// start, end: object A in object B's space at the start and at the end of the step.
using PairTestFunction = void (*)(const MFrame& start, const MFrame& end, CollisionCallData* callData);

enum PairTestFlag
{
    PAIR_TEST_FLAG_SWAP = 2             // run the cell's test with the two parts exchanged
};

// One cell of g_simplePairTestTable.
struct PairTestEntry
{
    PairTestFunction pfnTest;           // null: the pair is not tested
    int nFlags;                         // 0 or PAIR_TEST_FLAG_SWAP
};

static_assert(sizeof(PairTestEntry) == 2 * sizeof(void*), "PairTestEntry layout");

// The argument block of one pair test, built by a dispatcher on its stack and handed to every test it runs.
struct CollisionCallData
{
    NewCollisionCallBack m_pCallBack;   // the caller's contact receiver
    void* m_pUserData;                  // handed to the callback unchanged
    bool m_bMoving;                     // the pair moves over the step: tests run their swept phase
    bool m_bSwapped;                    // the test runs with the caller's two shapes exchanged
    int m_nReserved;                    // set to 0 by the dispatchers; no test reads or writes it
    CollisionObject* m_pCollisionObjectA;   // the test's first shape: always a part of a compound
    CollisionObject* m_pCollisionObjectB;   // a part of a compound, or the world's polygon cache
    // Meaningful only while swapped: carries the test's results from its own object B's space (the caller's first
    // shape) into the caller's second shape's space, p' = p·R + t.
    MFrame m_frame;
};

static_assert(sizeof(CollisionCallData) == (sizeof(void*) == 8 ? 112 : 96), "CollisionCallData layout");

// Indexed by (type of the first compound's part) × 5 + (type of the second's), with the simple shape type ids
// 0 convex, 1 line list, 2 capsule, 3 sphere, 4 cylinder.
constexpr int k_nNumSimpleTypes = 5;
extern KQ_API const PairTestEntry g_simplePairTestTable[k_nNumSimpleTypes * k_nNumSimpleTypes];
// Indexed by a part's type: that part (object A) against the polygons of the polygon cache (object B).
extern KQ_API const PairTestFunction g_simpleVsPolygonsTestTable[k_nNumSimpleTypes];

// The length scale of the moving test, 1.0 at load. The world sets it to the smaller bounding radius of the two
// bodies before each pair; only the public dispatch forms read it.
extern KQ_API float g_fSolverScale;

// sqrtf(FLT_MAX) (float bits 0x5F7FFFFF) and the float nearest √3 (0x3FDDB3D7), for the cubic solver.
constexpr float k_fSqrtFloatMax = 1.8446743e19f;
constexpr float k_fSqrt3 = 1.7320508f;

// The hand-off of the simple-pair tests: sets pCollisionObjectA and pCollisionObjectB from the call data and, for a
// swapped test, maps the position by the call data's frame, turns the normal round (−(n·R)) and exchanges the
// two shapes and the two attributes, so that the contact arrives in the caller's second shape's space with the
// caller's sense of the normal. Returns the callback's result.
KQ_API bool CollisionShared_NewCollision(Collision& contact, CollisionCallData* callData);

// The hand-off of the polygon tests and their contact filter: as above, and a shape field that would name the
// polygon cache names the cache's source mesh instead.
KQ_API bool CollisionShared_NewCollisionWithComplex(Collision& contact, CollisionCallData* callData);
} // namespace KQ
