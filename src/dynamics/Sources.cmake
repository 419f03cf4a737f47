# Subsystem 4: rigid-body dynamics.
target_sources(kqcore PRIVATE
    src/dynamics/ArticulationMatrix.cpp
    src/dynamics/ArticulationMatrixBlocks.cpp
    src/dynamics/CollisionGroup.cpp
    src/dynamics/CollisionGroupEnclosure.cpp
    src/dynamics/CollisionGroupMgr.cpp
    src/dynamics/CollisionGroupMgrBuild.cpp
    src/dynamics/CollisionGroupMgrClear.cpp
    src/dynamics/CollisionGroupMgrGroups.cpp
    src/dynamics/DynamicObject.cpp
    src/dynamics/DynamicObjectFilter.cpp
    src/dynamics/DynamicObjectJoints.cpp
    src/dynamics/DynamicObjectLines.cpp
    src/dynamics/DynamicObjectMotion.cpp
    src/dynamics/DynamicObjectPairs.cpp
    src/dynamics/DynamicObjectPlacement.cpp
    src/dynamics/DynamicObjectShape.cpp
    src/dynamics/ImpulseFunctions.cpp
    src/dynamics/Physics.cpp
    src/dynamics/PhysicsJoint.cpp
<<<<<<< HEAD
    src/dynamics/PhysicsMovingList.cpp
=======
    src/dynamics/PhysicsJointSetUps.cpp
>>>>>>> main
    src/dynamics/PhysicsObject.cpp
    src/dynamics/PhysicsObjects.cpp
    src/dynamics/PhysicsQueries.cpp
    src/dynamics/PhysicsRest.cpp
    src/dynamics/PhysicsSetup.cpp
    src/dynamics/PhysicsSolver.cpp
    src/dynamics/PhysicsSolverConstraintMgr.cpp
    src/dynamics/PhysicsSolverDense.cpp
    src/dynamics/PhysicsSolverJacobian.cpp
    src/dynamics/PhysicsSolverPivot.cpp
<<<<<<< HEAD
    src/dynamics/PhysicsSurfaceAttributes.cpp
=======
    src/dynamics/StaticObject.cpp
>>>>>>> main
)
