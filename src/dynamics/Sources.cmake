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
    src/dynamics/PhysicsFindCollisions.cpp
    src/dynamics/PhysicsFindCollisionsIntake.cpp
    src/dynamics/PhysicsFindCollisionsPairs.cpp
    src/dynamics/PhysicsGroupResolutionFriction.cpp
    src/dynamics/PhysicsGroupResolutionLayers.cpp
    src/dynamics/PhysicsGroupResolutionMatrix.cpp
    src/dynamics/PhysicsGroupResolutionSorted.cpp
    src/dynamics/PhysicsJoint.cpp
    src/dynamics/PhysicsJointConstrain.cpp
    src/dynamics/PhysicsJointRows.cpp
    src/dynamics/PhysicsJointRowsAngles.cpp
    src/dynamics/PhysicsJointSetUps.cpp
    src/dynamics/PhysicsMovingList.cpp
    src/dynamics/PhysicsObject.cpp
    src/dynamics/PhysicsObjects.cpp
    src/dynamics/PhysicsQueries.cpp
    src/dynamics/PhysicsRest.cpp
    src/dynamics/PhysicsSeparatingSpeed.cpp
    src/dynamics/PhysicsSetup.cpp
    src/dynamics/PhysicsSolver.cpp
    src/dynamics/PhysicsStaticObjects.cpp
    src/dynamics/PhysicsSolverConstraintMgr.cpp
    src/dynamics/PhysicsSolverDense.cpp
    src/dynamics/PhysicsSolverJacobian.cpp
    src/dynamics/PhysicsSolverPivot.cpp
    src/dynamics/PhysicsSurfaceAttributes.cpp
    src/dynamics/PhysicsUpdate.cpp
    src/dynamics/PhysicsUpdateGrouped.cpp
    src/dynamics/PhysicsUpdateJointOrder.cpp
    src/dynamics/PhysicsUpdateObjects.cpp
    src/dynamics/PhysicsUpdatePostProcess.cpp
    src/dynamics/PhysicsUpdateScratch.cpp
    src/dynamics/StaticObject.cpp
)

# The step's phase clock, only in a build configured for the step-cost breakdown (bench/run-scenes.sh).
if(KQ_STEP_TIMERS)
    target_sources(kqcore PRIVATE src/dynamics/StepTimers.cpp)
    target_compile_definitions(kqcore PUBLIC KQ_STEP_TIMERS)
endif()
