# Subsystem 6: the flat interface. The OpenGL matrix file is chosen per build in the top-level CMakeLists.txt.
target_sources(kqcore PRIVATE
    src/flat/FlatAABB.cpp
    src/flat/FlatCollisionObject.cpp
    src/flat/FlatCollisionObjectAABBMesh.cpp
    src/flat/FlatCollisionObjectCapsule.cpp
    src/flat/FlatCollisionObjectCombo.cpp
    src/flat/FlatCollisionObjectConvex.cpp
    src/flat/FlatCollisionObjectCylinder.cpp
    src/flat/FlatCollisionObjectLineList.cpp
    src/flat/FlatCollisionObjectSphere.cpp
    src/flat/FlatConvert.cpp
    src/flat/FlatGeometry.cpp
    src/flat/FlatMat33.cpp
    src/flat/FlatMFrame.cpp
    src/flat/FlatRegisters.cpp
    src/flat/FlatScalars.cpp
    src/flat/FlatVec3.cpp
)
