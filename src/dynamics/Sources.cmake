# Subsystem 4: rigid-body dynamics.
target_sources(kqcore PRIVATE
    src/dynamics/ArticulationMatrix.cpp
    src/dynamics/ArticulationMatrixBlocks.cpp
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
    src/dynamics/PhysicsJointSetUps.cpp
    src/dynamics/PhysicsObject.cpp
    src/dynamics/PhysicsSolver.cpp
    src/dynamics/PhysicsSolverConstraintMgr.cpp
    src/dynamics/PhysicsSolverDense.cpp
    src/dynamics/PhysicsSolverJacobian.cpp
    src/dynamics/PhysicsSolverPivot.cpp
    src/dynamics/StaticObject.cpp
)
