# Tests of src/maths.
kq_add_test_program(kqtests_maths
    tests/maths/AABBTest.cpp
    tests/maths/EulerAnglesTest.cpp
    tests/maths/GeometryTest.cpp
    tests/maths/GeometrySweptTest.cpp
    tests/maths/Mat33Test.cpp
    tests/maths/MemoryMgrTest.cpp
    tests/maths/MFrameTest.cpp
    tests/maths/RefCountTest.cpp
    tests/maths/Vec3Test.cpp
)
