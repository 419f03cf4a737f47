# Tests of src/dynamics.
kq_add_test_program(kqtests_dynamics
    tests/dynamics/ArticulationMatrixTest.cpp
    tests/dynamics/CollisionGroupBuildTest.cpp
    tests/dynamics/CollisionGroupClearTest.cpp
    tests/dynamics/CollisionGroupMgrTest.cpp
    tests/dynamics/CollisionGroupPathTest.cpp
    tests/dynamics/CollisionGroupRandomTest.cpp
    tests/dynamics/CollisionGroupSortTest.cpp
    tests/dynamics/DynamicObjectFilterTest.cpp
    tests/dynamics/DynamicObjectJointsTest.cpp
    tests/dynamics/DynamicObjectLinesTest.cpp
    tests/dynamics/DynamicObjectMotionTest.cpp
    tests/dynamics/DynamicObjectPairsTest.cpp
    tests/dynamics/DynamicObjectTest.cpp
    tests/dynamics/ImpulseFunctionsTest.cpp
    tests/dynamics/PairWorld.cpp
    tests/dynamics/PhysicsFindCollisionsTest.cpp
    tests/dynamics/PhysicsGroupLayersTest.cpp
    tests/dynamics/PhysicsGroupResolutionFrictionTest.cpp
    tests/dynamics/PhysicsGroupResolutionMatrixTest.cpp
    tests/dynamics/PhysicsGroupSortedTest.cpp
    tests/dynamics/PhysicsJointBreakTest.cpp
    tests/dynamics/PhysicsJointConstrainTest.cpp
    tests/dynamics/PhysicsJointRowsTest.cpp
    tests/dynamics/PhysicsJointTest.cpp
    tests/dynamics/PhysicsMovingListTest.cpp
    tests/dynamics/PhysicsNewCollisionTest.cpp
    tests/dynamics/PhysicsObjectsTest.cpp
    tests/dynamics/PhysicsQueriesTest.cpp
    tests/dynamics/PhysicsRestTest.cpp
    tests/dynamics/PhysicsSetupTest.cpp
    tests/dynamics/PhysicsSolverBoundsTest.cpp
    tests/dynamics/PhysicsSolverDenseTest.cpp
    tests/dynamics/PhysicsSolverLimitsTest.cpp
    tests/dynamics/PhysicsSolverSparsityTest.cpp
    tests/dynamics/PhysicsSolverTest.cpp
    tests/dynamics/PhysicsStaticObjectsTest.cpp
    tests/dynamics/PhysicsSurfaceAttributesTest.cpp
    tests/dynamics/PhysicsTest.cpp
    tests/dynamics/PhysicsUpdateGroupedTest.cpp
    tests/dynamics/PhysicsUpdateObjectsTest.cpp
    tests/dynamics/PhysicsUpdatePostProcessTest.cpp
    tests/dynamics/PhysicsUpdateTest.cpp
    tests/dynamics/StaticObjectTest.cpp
)

# The object numbers count from the first body the process ever initialises.
kq_add_test_program(kqtests_dynamics_first_object tests/dynamics/FirstObjectNumberTest.cpp)

# The user groups count from the first CreateUserGroup of the process.
kq_add_test_program(kqtests_dynamics_first_user_group tests/dynamics/UserGroupFirstTest.cpp)

# Whole scenes through many steps, on both solver paths: slower than the rest, so a program of their own.
kq_add_test_program(kqtests_dynamics_scenes
    tests/dynamics/CylinderScenesTest.cpp
    tests/dynamics/SceneContactTest.cpp
    tests/dynamics/SceneJointTest.cpp
    tests/dynamics/SceneReplayTest.cpp
)
