// RandomCallsShapes.cpp
//
// The random program's shape family: every flat shape and surface-attribute function. New shapes go into free
// slots; point lists, line lists and polygons take counts that their scratch arrays hold, or negative ones, and
// polygons mostly name vertices that exist. The shapes acted on include those that bodies in the world hold, the
// ground mesh among them.
#include "flat/RandomCall.h"

namespace FlatRandom
{
namespace
{
// The limit counts points, not floats. At 160 points the float form asks for 3 * 160 = 480 floats
// and the V3 form for 160 vectors, so the scratch arrays behind PointFloats and PointVectors must
// hold at least that many before this is raised. Lowering it to 128 or less would stop the hull
// functions from getting lists longer than a hull may have.
constexpr int k_nMaxHullPoints = 160;   // past the 128 vertices a hull may have
// A line is two points, so 40 lines ask for 6 * 40 = 240 floats or 2 * 40 = 80 vectors. Both are
// below what the hull limit asks of the same scratch arrays, 480 and 160, so it is the hull limit
// that sets their least size. Past 80 lines this one would take over.
constexpr int k_nMaxLines = 40;

// Custom entries are for functions whose count must agree with an array. The count is drawn once
// into n and used for both; two separate draws could announce more points than the array has. For
// n = -2 the float forms ask for 0 floats but still pass -2, so the function meets the negative
// count. The V3 hull form and the polygon entry hand n on unchanged, so PointVectors and Indices
// must accept a negative count. Braces do not shield commas from the preprocessor: outside
// parentheses, a comma in a body splits the macro argument.
const Call k_shapesCalls[] = {
    KQR_CREATE(CollisionObjectComboCreateNew, m_combos, CollisionObjectComboRelease),
    KQR_CREATE(CollisionObjectConvexCreateNew, m_convexes, CollisionObjectConvexRelease),
    KQR_CREATE(CollisionObjectSphereCreateNew, m_spheres, CollisionObjectSphereRelease),
    KQR_CREATE(CollisionObjectCylinderCreateNew, m_cylinders, CollisionObjectCylinderRelease),
    KQR_CREATE(CollisionObjectCapsuleCreateNew, m_capsules, CollisionObjectCapsuleRelease),
    KQR_CREATE(CollisionObjectLineListCreateNew, m_lineLists, CollisionObjectLineListRelease),
    KQR_CREATE(CollisionObjectAABBMeshCreateNew, m_meshes, CollisionObjectAABBMeshRelease),
    KQR_CUSTOM(CollisionObjectConvexInitialiseFromPointList, {
        KQCollisionObjectConvex* convex = p.Pick(p.m_handles.m_convexes);
        const int n = p.Count(k_nMaxHullPoints);
        CallWith(p, "CollisionObjectConvexInitialiseFromPointList", &CollisionObjectConvexInitialiseFromPointList,
                 convex, p.PointFloats(n > 0 ? 3 * n : 0), n);
    }),
    KQR_CUSTOM(CollisionObjectConvexV3InitialiseFromPointList, {
        KQCollisionObjectConvex* convex = p.Pick(p.m_handles.m_convexes);
        const int n = p.Count(k_nMaxHullPoints);
        CallWith(p, "CollisionObjectConvexV3InitialiseFromPointList", &CollisionObjectConvexV3InitialiseFromPointList,
                 convex, p.PointVectors(n), n);
    }),
    // A null array with a positive count is refused by the line list, so it is passed too.
    KQR_CUSTOM(CollisionObjectLineListInitialise, {
        KQCollisionObjectLineList* list = p.Pick(p.m_handles.m_lineLists);
        const int n = p.Count(k_nMaxLines);
        const float* lines = p.Random().OneIn(10) ? nullptr : p.PointFloats(n > 0 ? 6 * n : 0);
        CallWith(p, "CollisionObjectLineListInitialise", &CollisionObjectLineListInitialise, list, lines, n);
    }),
    KQR_CUSTOM(CollisionObjectLineListV3Initialise, {
        KQCollisionObjectLineList* list = p.Pick(p.m_handles.m_lineLists);
        const int n = p.Count(k_nMaxLines);
        const KQVec3* points = p.Random().OneIn(10) ? nullptr : p.PointVectors(n > 0 ? 2 * n : 0);
        CallWith(p, "CollisionObjectLineListV3Initialise", &CollisionObjectLineListV3Initialise, list, points, n);
    }),
    KQR_CUSTOM_W(CollisionObjectAABBMeshAddPolygon, 4, {
        KQCollisionObjectAABBMesh* mesh = p.Pick(p.m_handles.m_meshes);
        const int n = p.Count(Program::k_nIndices);
        CallWith(p, "CollisionObjectAABBMeshAddPolygon", &CollisionObjectAABBMeshAddPolygon, mesh, n, p.Indices(n),
                 p.Int());
    }),
    KQR_CALL(CollisionObjectGetCollisionObjectType), KQR_CALL(CollisionObjectComboRelease),
    KQR_CALL(CollisionObjectConvexRelease), KQR_CALL(CollisionObjectSphereRelease),
    KQR_CALL(CollisionObjectCylinderRelease), KQR_CALL(CollisionObjectCapsuleRelease),
    KQR_CALL(CollisionObjectLineListRelease), KQR_CALL(CollisionObjectAABBMeshRelease),
    KQR_CALL(CollisionObjectComboInitialiseAsACube), KQR_CALL(CollisionObjectComboV3InitialiseAsACube),
    KQR_CALL(CollisionObjectComboInitialiseAsABox), KQR_CALL(CollisionObjectComboV3InitialiseAsABox),
    KQR_CALL(CollisionObjectComboAABBInitialiseAsABox), KQR_CALL(CollisionObjectComboInitialiseAsAnOrientedCube),
    KQR_CALL(CollisionObjectComboV3InitialiseAsAnOrientedCube),
    KQR_CALL(CollisionObjectComboInitialiseAsAnOrientedBox),
    KQR_CALL(CollisionObjectComboV3InitialiseAsAnOrientedBox),
    KQR_CALL(CollisionObjectComboAABBInitialiseAsAnOrientedBox), KQR_CALL(CollisionObjectConvexInitialiseAsACube),
    KQR_CALL(CollisionObjectConvexV3InitialiseAsACube), KQR_CALL(CollisionObjectConvexInitialiseAsABox),
    KQR_CALL(CollisionObjectConvexV3InitialiseAsABox), KQR_CALL(CollisionObjectConvexAABBInitialiseAsABox),
    KQR_CALL(CollisionObjectConvexInitialiseAsAnOrientedCube),
    KQR_CALL(CollisionObjectConvexV3InitialiseAsAnOrientedCube),
    KQR_CALL(CollisionObjectConvexInitialiseAsAnOrientedBox),
    KQR_CALL(CollisionObjectConvexV3InitialiseAsAnOrientedBox),
    KQR_CALL(CollisionObjectConvexAABBInitialiseAsAnOrientedBox), KQR_CALL(CollisionObjectComboInitialise),
    KQR_CALL(CollisionObjectComboInitialiseAsASphere), KQR_CALL(CollisionObjectComboV3InitialiseAsASphere),
    KQR_CALL(CollisionObjectComboInitialiseAsACylinder), KQR_CALL(CollisionObjectComboV3InitialiseAsACylinder),
    KQR_CALL(CollisionObjectComboInitialiseAsACapsule), KQR_CALL(CollisionObjectComboV3InitialiseAsACapsule),
    KQR_CALL(CollisionObjectComboAddCollisionObject), KQR_CALL(CollisionObjectComboGetNumCollisionObjects),
    KQR_CALL(CollisionObjectComboRemoveCollisionObject), KQR_CALL(CollisionObjectConvexTransform),
    KQR_CALL(CollisionObjectV3ConvexTransform), KQR_CALL(CollisionObjectConvexTransformD),
    KQR_CALL(CollisionObjectV3ConvexTransformD), KQR_CALL(CollisionObjectSphereInitialise),
    KQR_CALL(CollisionObjectSphereV3Initialise), KQR_CALL(CollisionObjectSphereGetPoint),
    KQR_CALL(CollisionObjectSphereV3GetPoint), KQR_CALL(CollisionObjectSphereGetRadius),
    KQR_CALL(CollisionObjectCylinderInitialise), KQR_CALL(CollisionObjectCylinderV3Initialise),
    KQR_CALL(CollisionObjectCylinderGetPointA), KQR_CALL(CollisionObjectCylinderV3GetPointA),
    KQR_CALL(CollisionObjectCylinderGetPointB), KQR_CALL(CollisionObjectCylinderV3GetPointB),
    KQR_CALL(CollisionObjectCylinderGetRadius), KQR_CALL(CollisionObjectCapsuleInitialise),
    KQR_CALL(CollisionObjectCapsuleV3Initialise), KQR_CALL(CollisionObjectCapsuleGetPointA),
    KQR_CALL(CollisionObjectCapsuleV3GetPointA), KQR_CALL(CollisionObjectCapsuleGetPointB),
    KQR_CALL(CollisionObjectCapsuleV3GetPointB), KQR_CALL(CollisionObjectCapsuleGetRadius),
    KQR_CALL(CollisionObjectLineListSetLine), KQR_CALL(CollisionObjectLineListV3SetLine),
    KQR_CALL(CollisionObjectLineListGetNumLines), KQR_CALL(CollisionObjectAABBMeshInitialise),
    KQR_CALL_W(CollisionObjectAABBMeshAddVertex, 4), KQR_CALL(CollisionObjectAABBMeshV3AddVertex),
    KQR_CALL(CollisionObjectAABBMeshFinishedAddingGeometry), KQR_CALL(CollisionObjectAABBMeshSetUserData),
    KQR_CALL(CollisionObjectAABBMeshGetUserData), KQR_CALL(CollisionObjectAABBMeshRender),
    KQR_CALL(PhysicsAddSurfaceAttribute), KQR_CALL(PhysicsRemoveSurfaceAttribute),
    KQR_CALL(PhysicsGetNumSurfaceAttributes), KQR_CALL(SurfaceAttributeSetCollisionFriction),
    KQR_CALL(SurfaceAttributeGetCollisionFriction), KQR_CALL(SurfaceAttributeSetRestitution),
    KQR_CALL(SurfaceAttributeGetRestitution), KQR_CALL(SurfaceAttributeSetUserData),
    KQR_CALL(SurfaceAttributeGetUserData),
};
} // namespace

// Shapes and surface attributes share this one number, 4. The steps of building a mesh,
// initialise, add vertices, add polygons and finish, are separate entries of the table, so nothing
// in the family keeps them in order and a mesh can be given a polygon before it has vertices or
// after it was finished. The 4 on AddVertex and AddPolygon inside the table belongs to those
// entries alone and is not tied to the 4 here.
const Family k_shapesFamily = KQR_FAMILY("shapes", k_shapesCalls, 4);
} // namespace FlatRandom
