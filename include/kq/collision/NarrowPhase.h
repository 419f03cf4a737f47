// NarrowPhase.h
//
// Where two shapes touch during one step. The world hands over two shapes and the frames that place the first in
// the second's space at the start and at the end of the step; the dispatch runs part against part through the
// tables of PairTest.h, and every contact reaches the callback in the second shape's space. Only compound against
// compound and compound against polygon mesh (either order) produce contacts; two meshes never meet.
//
// Each public form reads the world's state (g_fSolverScale, the world's polygon cache through Globals) and calls
// its Scaled twin, which takes that state as arguments, so the dispatch stands and is tested without a world.
// Nothing here allocates: the call data and the inverted frames live on the stack, the polygons in the cache.
// A callback must not start another narrow-phase call.
#pragma once
#include "kq/collision/PairTest.h"

namespace KQ
{
class CollisionObjectCachedPolyData;
class CollisionObjectCombo;
class CollisionObjectComplex;
struct Globals;

// Whether the pair moves over the step: the translations lie more than 0.02·scale apart (squared distance above
// 0.0004·scale²), or else some row of the start rotation has a dot product below 0.95 with the same row of the end
// rotation. Strict comparisons; a NaN compares false and so is neither a move nor a turn.
KQ_API bool CollisionShared_IsMoving(const MFrame& start, const MFrame& end, float scale);

// The entry the world calls for one pair of shapes over one step, by shape types: compound/compound,
// compound/mesh, or mesh/compound (the polygon form on the inverted frames, swapped); any other pair yields nothing.
KQ_API void TestMovementForCollision(Globals& globals, CollisionObject& a, const MFrame& start, const MFrame& end,
                                     CollisionObject& b, TemporalCollisionData* temporal,
                                     NewCollisionCallBack callBack, void* userData);
// Compound against compound: every part of a against every part of b, a's parts the outer loop. The globals and
// the temporal pointer are not read.
KQ_API void TestMovementForCollision(Globals& globals, CollisionObjectCombo& a, const MFrame& start,
                                     const MFrame& end, CollisionObjectCombo& b, TemporalCollisionData* temporal,
                                     NewCollisionCallBack callBack, void* userData);
// Compound against polygon geometry through the world's polygon cache (see the Scaled form below). A globals
// record without a world, or a world without a cache, yields nothing.
KQ_API void TestMovementForCollision(Globals& globals, CollisionObjectCombo& a, const MFrame& start,
                                     const MFrame& end, CollisionObjectComplex& mesh, NewCollisionCallBack callBack,
                                     void* userData, void* query, bool swapped);

// The dispatch forms on explicit state: scale in place of g_fSolverScale and cache in place of the world's polygon
// cache. A null cache, or a null callback, yields nothing.
//
// The generic entry by shape types: compound/compound, compound/mesh, or mesh/compound (the polygon form on the
// inverted frames, swapped); any other pair yields nothing.
KQ_API void TestMovementForCollisionScaled(CollisionObjectCachedPolyData* cache, float scale, CollisionObject& a,
                                           const MFrame& start, const MFrame& end, CollisionObject& b,
                                           TemporalCollisionData* temporal, NewCollisionCallBack callBack,
                                           void* userData);
KQ_API void TestMovementForCollisionScaled(float scale, CollisionObjectCombo& a, const MFrame& start,
                                           const MFrame& end, CollisionObjectCombo& b,
                                           TemporalCollisionData* temporal, NewCollisionCallBack callBack,
                                           void* userData);
// Compound against polygon geometry, the frames placing the compound in the mesh's space. The mesh copies its
// polygons near the compound's box over the step into the cache (query goes to CachedLocalPolygons), each part
// runs against them, and the cache is emptied again. swapped: the caller's pair had the mesh first, and contacts
// go back through the inverse of start into the compound's space.
KQ_API void TestMovementForCollisionScaled(CollisionObjectCachedPolyData* cache, float scale,
                                           CollisionObjectCombo& a, const MFrame& start, const MFrame& end,
                                           CollisionObjectComplex& mesh, NewCollisionCallBack callBack,
                                           void* userData, void* query, bool swapped);
} // namespace KQ
