# Subsystem 6: the flat interface. The OpenGL matrix file is chosen per build in the top-level CMakeLists.txt.
target_sources(kqcore PRIVATE
    src/flat/FlatAABB.cpp
    src/flat/FlatCollisionLastQuery.cpp
    src/flat/FlatCollisionObject.cpp
    src/flat/FlatCollisionObjectAABBMesh.cpp
    src/flat/FlatCollisionObjectCapsule.cpp
    src/flat/FlatCollisionObjectCombo.cpp
    src/flat/FlatCollisionObjectConvex.cpp
    src/flat/FlatCollisionObjectCylinder.cpp
    src/flat/FlatCollisionObjectLineList.cpp
    src/flat/FlatCollisionObjectSphere.cpp
    src/flat/FlatCollisionPostProcess.cpp
    src/flat/FlatCollisionPreProcess.cpp
    src/flat/FlatConvert.cpp
    src/flat/FlatGeometry.cpp
    src/flat/FlatMat33.cpp
    src/flat/FlatMFrame.cpp
    src/flat/FlatPhysics.cpp
    src/flat/FlatPhysicsCallBacks.cpp
    src/flat/FlatPhysicsLineQueries.cpp
    src/flat/FlatPhysicsQueries.cpp
    src/flat/FlatPhysicsSettings.cpp
    src/flat/FlatRegisters.cpp
    src/flat/FlatScalars.cpp
    src/flat/FlatSurfaceAttributes.cpp
    src/flat/FlatVec3.cpp
)
