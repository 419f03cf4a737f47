# Subsystem 1: maths and core utilities.
target_sources(kqcore PRIVATE
    src/maths/AABB.cpp
    src/maths/Constants.cpp
    src/maths/EulerAngles.cpp
    src/maths/Geometry.cpp
    src/maths/GeometrySwept.cpp
    src/maths/Mat33.cpp
    src/maths/MemoryMgr.cpp
    src/maths/MFrame.cpp
    src/maths/NumberText.cpp
    src/maths/PhysicsRender.cpp
    src/maths/RandFunc.cpp
    src/maths/RefCount.cpp
    src/maths/String.cpp
    src/maths/Vec3.cpp
)
