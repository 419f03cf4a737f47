# Subsystem 4: rigid-body dynamics.
target_sources(kqcore PRIVATE
    src/dynamics/ArticulationMatrix.cpp
    src/dynamics/ArticulationMatrixBlocks.cpp
    src/dynamics/PhysicsSolver.cpp
    src/dynamics/PhysicsSolverConstraintMgr.cpp
    src/dynamics/PhysicsSolverDense.cpp
    src/dynamics/PhysicsSolverJacobian.cpp
    src/dynamics/PhysicsSolverPivot.cpp
)
