# Tests of src/dynamics.
kq_add_test_program(kqtests_dynamics
    tests/dynamics/ArticulationMatrixTest.cpp
    tests/dynamics/DynamicObjectFilterTest.cpp
    tests/dynamics/DynamicObjectJointsTest.cpp
    tests/dynamics/PhysicsJointTest.cpp
    tests/dynamics/PhysicsSolverDenseTest.cpp
    tests/dynamics/PhysicsSolverLimitsTest.cpp
    tests/dynamics/PhysicsSolverTest.cpp
    tests/dynamics/StaticObjectTest.cpp
)
# The process-wide user-group counter from its first call: a program of its own.
kq_add_test_program(kqtests_dynamics_usergroups
    tests/dynamics/UserGroupFirstTest.cpp
)
