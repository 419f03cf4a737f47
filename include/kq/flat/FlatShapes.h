/* FlatShapes.h
 *
 * The flat shape functions: the compound, the convex polyhedron, the sphere, cylinder and capsule, the line list
 * and the static polygon mesh. Each takes the shape first and calls the class operation of the same name; the
 * handle rules of kq/flat/FlatHandles.h hold throughout (a null shape changes nothing and reports zero). The
 * world's surface attributes, which mesh polygons name, are kept here too.
 * While the world is at work, which is when its callbacks run, the shapes its bodies hold may be under test: the
 * functions that rebuild a shape's storage then change nothing, registers included. They are the compound's and the
 * convex polyhedron's initialisers, the compound's AddCollisionObject and RemoveCollisionObject, the line list's
 * Initialise, and the polygon mesh's Initialise, AddVertex, AddPolygon and FinishedAddingGeometry.
 */
#pragma once
#include "kq/flat/FlatHandles.h"
#include "kq/flat/FlatTypes.h"

/* ---- Any shape --------------------------------------------------------------------------------------------------
 * The type id: 0 convex, 1 line list, 2 capsule, 3 sphere, 4 cylinder, 5 polygon mesh, 6 polygon cache,
 * 7 compound; a null shape gives 8, the id that names no shape. */
KQ_FLAT_API int CollisionObjectGetCollisionObjectType(KQCollisionObject* shape);

/* ---- Life of each shape class ---------------------------------------------------------------------------------- */
KQ_FLAT_API KQCollisionObjectCombo* CollisionObjectComboCreateNew(void);
KQ_FLAT_API void CollisionObjectComboRelease(KQCollisionObjectCombo** handle);
KQ_FLAT_API KQCollisionObjectConvex* CollisionObjectConvexCreateNew(void);
KQ_FLAT_API void CollisionObjectConvexRelease(KQCollisionObjectConvex** handle);
KQ_FLAT_API KQCollisionObjectSphere* CollisionObjectSphereCreateNew(void);
KQ_FLAT_API void CollisionObjectSphereRelease(KQCollisionObjectSphere** handle);
KQ_FLAT_API KQCollisionObjectCylinder* CollisionObjectCylinderCreateNew(void);
KQ_FLAT_API void CollisionObjectCylinderRelease(KQCollisionObjectCylinder** handle);
KQ_FLAT_API KQCollisionObjectCapsule* CollisionObjectCapsuleCreateNew(void);
KQ_FLAT_API void CollisionObjectCapsuleRelease(KQCollisionObjectCapsule** handle);
KQ_FLAT_API KQCollisionObjectLineList* CollisionObjectLineListCreateNew(void);
KQ_FLAT_API void CollisionObjectLineListRelease(KQCollisionObjectLineList** handle);
KQ_FLAT_API KQCollisionObjectAABBMesh* CollisionObjectAABBMeshCreateNew(void);
/* As every release: a static object that holds the mesh keeps its own reference, so the mesh lives on in it. */
KQ_FLAT_API void CollisionObjectAABBMeshRelease(KQCollisionObjectAABBMesh** handle);

/* ---- Box initialisers of the compound and the convex polyhedron ------------------------------------------------
 * Each replaces the shape's contents with one box. Boxes are given by centre and full size (a cube by one edge);
 * the V3 box copies its size into gV3, and the AABB forms pass their box, already halved, through gAABB. The
 * oriented forms then place the box by a position and Euler angles x, y, z in radians, in a frame built in
 * gFRAME; the AABB form's frame is passed on unchanged and gFRAME is left alone. */
KQ_FLAT_API void CollisionObjectComboInitialiseAsACube(KQCollisionObjectCombo* combo, float cx, float cy, float cz,
                                                       float edge);
KQ_FLAT_API void CollisionObjectComboV3InitialiseAsACube(KQCollisionObjectCombo* combo, const KQVec3* centre,
                                                         float edge);
KQ_FLAT_API void CollisionObjectComboInitialiseAsABox(KQCollisionObjectCombo* combo, float cx, float cy, float cz,
                                                      float sx, float sy, float sz);
KQ_FLAT_API void CollisionObjectComboV3InitialiseAsABox(KQCollisionObjectCombo* combo, const KQVec3* centre,
                                                        const KQVec3* size);
KQ_FLAT_API void CollisionObjectComboAABBInitialiseAsABox(KQCollisionObjectCombo* combo, const KQAABB* box);
KQ_FLAT_API void CollisionObjectComboInitialiseAsAnOrientedCube(KQCollisionObjectCombo* combo, float cx, float cy,
                                                                float cz, float edge, float px, float py, float pz,
                                                                float ax, float ay, float az);
KQ_FLAT_API void CollisionObjectComboV3InitialiseAsAnOrientedCube(KQCollisionObjectCombo* combo,
                                                                  const KQVec3* centre, float edge,
                                                                  const KQVec3* position, float ax, float ay,
                                                                  float az);
KQ_FLAT_API void CollisionObjectComboInitialiseAsAnOrientedBox(KQCollisionObjectCombo* combo, float cx, float cy,
                                                               float cz, float sx, float sy, float sz, float px,
                                                               float py, float pz, float ax, float ay, float az);
KQ_FLAT_API void CollisionObjectComboV3InitialiseAsAnOrientedBox(KQCollisionObjectCombo* combo,
                                                                 const KQVec3* centre, const KQVec3* size,
                                                                 const KQVec3* position, float ax, float ay,
                                                                 float az);
KQ_FLAT_API void CollisionObjectComboAABBInitialiseAsAnOrientedBox(KQCollisionObjectCombo* combo, const KQAABB* box,
                                                                   const KQMFrame* frame);

KQ_FLAT_API void CollisionObjectConvexInitialiseAsACube(KQCollisionObjectConvex* convex, float cx, float cy,
                                                        float cz, float edge);
KQ_FLAT_API void CollisionObjectConvexV3InitialiseAsACube(KQCollisionObjectConvex* convex, const KQVec3* centre,
                                                          float edge);
KQ_FLAT_API void CollisionObjectConvexInitialiseAsABox(KQCollisionObjectConvex* convex, float cx, float cy,
                                                       float cz, float sx, float sy, float sz);
KQ_FLAT_API void CollisionObjectConvexV3InitialiseAsABox(KQCollisionObjectConvex* convex, const KQVec3* centre,
                                                         const KQVec3* size);
KQ_FLAT_API void CollisionObjectConvexAABBInitialiseAsABox(KQCollisionObjectConvex* convex, const KQAABB* box);
KQ_FLAT_API void CollisionObjectConvexInitialiseAsAnOrientedCube(KQCollisionObjectConvex* convex, float cx,
                                                                 float cy, float cz, float edge, float px, float py,
                                                                 float pz, float ax, float ay, float az);
KQ_FLAT_API void CollisionObjectConvexV3InitialiseAsAnOrientedCube(KQCollisionObjectConvex* convex,
                                                                   const KQVec3* centre, float edge,
                                                                   const KQVec3* position, float ax, float ay,
                                                                   float az);
KQ_FLAT_API void CollisionObjectConvexInitialiseAsAnOrientedBox(KQCollisionObjectConvex* convex, float cx, float cy,
                                                                float cz, float sx, float sy, float sz, float px,
                                                                float py, float pz, float ax, float ay, float az);
KQ_FLAT_API void CollisionObjectConvexV3InitialiseAsAnOrientedBox(KQCollisionObjectConvex* convex,
                                                                  const KQVec3* centre, const KQVec3* size,
                                                                  const KQVec3* position, float ax, float ay,
                                                                  float az);
KQ_FLAT_API void CollisionObjectConvexAABBInitialiseAsAnOrientedBox(KQCollisionObjectConvex* convex,
                                                                    const KQAABB* box, const KQMFrame* frame);

/* ---- Compound ---------------------------------------------------------------------------------------------------
 * Initialise empties the compound; the sphere, cylinder and capsule builders replace its parts with one such part.
 * An added part is referenced by the compound, so the host may release its own handle; a null part, and an index
 * outside the parts, change nothing. */
KQ_FLAT_API void CollisionObjectComboInitialise(KQCollisionObjectCombo* combo);
KQ_FLAT_API void CollisionObjectComboInitialiseAsASphere(KQCollisionObjectCombo* combo, float cx, float cy, float cz,
                                                         float radius);
KQ_FLAT_API void CollisionObjectComboV3InitialiseAsASphere(KQCollisionObjectCombo* combo, const KQVec3* centre,
                                                           float radius);
KQ_FLAT_API void CollisionObjectComboInitialiseAsACylinder(KQCollisionObjectCombo* combo, float x0, float y0,
                                                           float z0, float x1, float y1, float z1, float radius);
KQ_FLAT_API void CollisionObjectComboV3InitialiseAsACylinder(KQCollisionObjectCombo* combo, const KQVec3* p0,
                                                             const KQVec3* p1, float radius);
KQ_FLAT_API void CollisionObjectComboInitialiseAsACapsule(KQCollisionObjectCombo* combo, float x0, float y0,
                                                          float z0, float x1, float y1, float z1, float radius);
KQ_FLAT_API void CollisionObjectComboV3InitialiseAsACapsule(KQCollisionObjectCombo* combo, const KQVec3* p0,
                                                            const KQVec3* p1, float radius);
KQ_FLAT_API void CollisionObjectComboAddCollisionObject(KQCollisionObjectCombo* combo, KQCollisionObjectSimple* part);
KQ_FLAT_API int CollisionObjectComboGetNumCollisionObjects(KQCollisionObjectCombo* combo);
KQ_FLAT_API void CollisionObjectComboRemoveCollisionObject(KQCollisionObjectCombo* combo, int i);

/* ---- Convex polyhedron ------------------------------------------------------------------------------------------
 * The hull of n points, given as n packed triples x, y, z or as n vectors; when no hull can be built the shape
 * becomes the points' box. The triples are copied into a temporary array first: when the memory manager has no
 * block for it, or n triples are more than one block can hold, the shape is left as it was. Transform maps the
 * shape by the rotation of the Euler angles x, y, z (radians; degrees in the D forms) and then the position; it
 * builds its frame itself and leaves gFRAME alone. */
KQ_FLAT_API void CollisionObjectConvexInitialiseFromPointList(KQCollisionObjectConvex* convex, const float* xyz,
                                                              int n);
KQ_FLAT_API void CollisionObjectConvexV3InitialiseFromPointList(KQCollisionObjectConvex* convex,
                                                                const KQVec3* points, int n);
KQ_FLAT_API void CollisionObjectConvexTransform(KQCollisionObjectConvex* convex, float px, float py, float pz,
                                                float ax, float ay, float az);
KQ_FLAT_API void CollisionObjectV3ConvexTransform(KQCollisionObjectConvex* convex, const KQVec3* position, float ax,
                                                  float ay, float az);
KQ_FLAT_API void CollisionObjectConvexTransformD(KQCollisionObjectConvex* convex, float px, float py, float pz,
                                                 float ax, float ay, float az);
KQ_FLAT_API void CollisionObjectV3ConvexTransformD(KQCollisionObjectConvex* convex, const KQVec3* position,
                                                   float ax, float ay, float az);

/* ---- Sphere, cylinder and capsule -------------------------------------------------------------------------------
 * Initialise stores the centre (sphere) or the two end points (cylinder, capsule) and the radius; a shape that is
 * already a part of a body's compound changes at once. The plain point getters pass the point through gV3. */
KQ_FLAT_API void CollisionObjectSphereInitialise(KQCollisionObjectSphere* sphere, float cx, float cy, float cz,
                                                 float radius);
KQ_FLAT_API void CollisionObjectSphereV3Initialise(KQCollisionObjectSphere* sphere, const KQVec3* centre,
                                                   float radius);
KQ_FLAT_API void CollisionObjectSphereGetPoint(KQCollisionObjectSphere* sphere, float* x, float* y, float* z);
KQ_FLAT_API void CollisionObjectSphereV3GetPoint(KQCollisionObjectSphere* sphere, KQVec3* centre);
KQ_FLAT_API float CollisionObjectSphereGetRadius(KQCollisionObjectSphere* sphere);

KQ_FLAT_API void CollisionObjectCylinderInitialise(KQCollisionObjectCylinder* cylinder, float x0, float y0, float z0,
                                                   float x1, float y1, float z1, float radius);
KQ_FLAT_API void CollisionObjectCylinderV3Initialise(KQCollisionObjectCylinder* cylinder, const KQVec3* p0,
                                                     const KQVec3* p1, float radius);
KQ_FLAT_API void CollisionObjectCylinderGetPointA(KQCollisionObjectCylinder* cylinder, float* x, float* y, float* z);
KQ_FLAT_API void CollisionObjectCylinderV3GetPointA(KQCollisionObjectCylinder* cylinder, KQVec3* p0);
KQ_FLAT_API void CollisionObjectCylinderGetPointB(KQCollisionObjectCylinder* cylinder, float* x, float* y, float* z);
KQ_FLAT_API void CollisionObjectCylinderV3GetPointB(KQCollisionObjectCylinder* cylinder, KQVec3* p1);
KQ_FLAT_API float CollisionObjectCylinderGetRadius(KQCollisionObjectCylinder* cylinder);

KQ_FLAT_API void CollisionObjectCapsuleInitialise(KQCollisionObjectCapsule* capsule, float x0, float y0, float z0,
                                                  float x1, float y1, float z1, float radius);
KQ_FLAT_API void CollisionObjectCapsuleV3Initialise(KQCollisionObjectCapsule* capsule, const KQVec3* p0,
                                                    const KQVec3* p1, float radius);
KQ_FLAT_API void CollisionObjectCapsuleGetPointA(KQCollisionObjectCapsule* capsule, float* x, float* y, float* z);
KQ_FLAT_API void CollisionObjectCapsuleV3GetPointA(KQCollisionObjectCapsule* capsule, KQVec3* p0);
KQ_FLAT_API void CollisionObjectCapsuleGetPointB(KQCollisionObjectCapsule* capsule, float* x, float* y, float* z);
KQ_FLAT_API void CollisionObjectCapsuleV3GetPointB(KQCollisionObjectCapsule* capsule, KQVec3* p1);
KQ_FLAT_API float CollisionObjectCapsuleGetRadius(KQCollisionObjectCapsule* capsule);

/* ---- Line list --------------------------------------------------------------------------------------------------
 * n lines, each six floats (start x, y, z, end x, y, z) or two vectors. A negative n, or a null array with a
 * positive n, changes nothing; SetLine with an index outside the list changes nothing. When the number of lines
 * changes, the host tells the body that holds the list. */
KQ_FLAT_API void CollisionObjectLineListInitialise(KQCollisionObjectLineList* list, const float* lines, int n);
KQ_FLAT_API void CollisionObjectLineListV3Initialise(KQCollisionObjectLineList* list, const KQVec3* points, int n);
KQ_FLAT_API void CollisionObjectLineListSetLine(KQCollisionObjectLineList* list, int i, float x0, float y0, float z0,
                                                float x1, float y1, float z1);
KQ_FLAT_API void CollisionObjectLineListV3SetLine(KQCollisionObjectLineList* list, int i, const KQVec3* start,
                                                  const KQVec3* end);
KQ_FLAT_API int CollisionObjectLineListGetNumLines(KQCollisionObjectLineList* list);

/* ---- Polygon mesh -----------------------------------------------------------------------------------------------
 * Initialise reserves room for the counts (a hint); polygons name vertices already added, run clockwise seen from
 * their front and take at most 31 corners. A polygon's surface attribute must be one the world knows, from 0 to
 * its count of surface attributes; any other (and every one while there is no world) becomes 0, and the polygon
 * is still added. FinishedAddingGeometry builds the tree that collisions and line queries search. */
KQ_FLAT_API void CollisionObjectAABBMeshInitialise(KQCollisionObjectAABBMesh* mesh, int numVertices,
                                                   int numPolygons, int numIndices);
KQ_FLAT_API void CollisionObjectAABBMeshAddVertex(KQCollisionObjectAABBMesh* mesh, float x, float y, float z);
KQ_FLAT_API void CollisionObjectAABBMeshV3AddVertex(KQCollisionObjectAABBMesh* mesh, const KQVec3* v);
KQ_FLAT_API void CollisionObjectAABBMeshAddPolygon(KQCollisionObjectAABBMesh* mesh, int n, const int* indices,
                                                   int attribute);
KQ_FLAT_API void CollisionObjectAABBMeshFinishedAddingGeometry(KQCollisionObjectAABBMesh* mesh);
KQ_FLAT_API void CollisionObjectAABBMeshSetUserData(KQCollisionObjectAABBMesh* mesh, void* data);
KQ_FLAT_API void* CollisionObjectAABBMeshGetUserData(KQCollisionObjectAABBMesh* mesh);
KQ_FLAT_API void CollisionObjectAABBMeshRender(KQCollisionObjectAABBMesh* mesh); /* draws nothing */

/* ---- Surface attributes -----------------------------------------------------------------------------------------
 * The world's table of surface attributes, which mesh polygons name by index: friction (multiplied with a body's),
 * restitution (for a mesh side), host data. An index outside the table addresses the world's default attribute, so
 * a change made through one changes the default. Add appends a default attribute and returns its index (-1 when the
 * table cannot grow); removing one moves the later entries down a place, and indexes already stored in polygons
 * keep their numbers. Friction is stored as |f|, restitution clamped to [-1, 1] (a NaN as it is). Without a world
 * nothing changes, the getters report 0 or null, and Add returns -1. */
KQ_FLAT_API int PhysicsAddSurfaceAttribute(void);
KQ_FLAT_API void PhysicsRemoveSurfaceAttribute(int i);
KQ_FLAT_API int PhysicsGetNumSurfaceAttributes(void);
KQ_FLAT_API void SurfaceAttributeSetCollisionFriction(int i, float f);
KQ_FLAT_API float SurfaceAttributeGetCollisionFriction(int i);
KQ_FLAT_API void SurfaceAttributeSetRestitution(int i, float e);
KQ_FLAT_API float SurfaceAttributeGetRestitution(int i);
KQ_FLAT_API void SurfaceAttributeSetUserData(int i, void* data);
KQ_FLAT_API void* SurfaceAttributeGetUserData(int i);
