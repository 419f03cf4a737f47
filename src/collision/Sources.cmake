# Subsystem 2: collision geometry.
target_sources(kqcore PRIVATE
    src/collision/AABBTree.cpp
    src/collision/Collision.cpp
    src/collision/CollisionObject.cpp
    src/collision/CollisionObjectAABBMesh.cpp
    src/collision/CollisionObjectCachedPolyData.cpp
    src/collision/CollisionObjectCapsule.cpp
    src/collision/CollisionObjectCombo.cpp
    src/collision/CollisionObjectComboConvexBuilders.cpp
    src/collision/CollisionObjectConvex.cpp
    src/collision/CollisionObjectConvexQueries.cpp
    src/collision/CollisionObjectCylinder.cpp
    src/collision/CollisionObjectLineList.cpp
    src/collision/CollisionObjectSphere.cpp
    src/collision/CollisionShared.cpp
    src/collision/ConvexHull.cpp
    src/collision/ConvexHullPlanes.cpp
    src/collision/ConvexHullPointAttempt.cpp
    src/collision/LineListPairTests.cpp
    src/collision/NarrowPhase.cpp
    src/collision/PairTestTables.cpp
    src/collision/PolygonContactFilter.cpp
    src/collision/RoundShapes.cpp
    src/collision/SphereCapsulePairTests.cpp
)
