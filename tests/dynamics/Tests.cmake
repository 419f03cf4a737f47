# Tests of src/dynamics.
kq_add_test_program(kqtests_dynamics
    tests/dynamics/ArticulationMatrixTest.cpp
    tests/dynamics/PhysicsSolverBoundsTest.cpp
    tests/dynamics/PhysicsSolverDenseTest.cpp
    tests/dynamics/PhysicsSolverLimitsTest.cpp
    tests/dynamics/PhysicsSolverTest.cpp
)
