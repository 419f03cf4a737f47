# Tests of src/maths.
kq_add_test_program(kqtests_maths
    tests/maths/AABBTest.cpp
    tests/maths/ArrayTest.cpp
    tests/maths/ContainerInstancesTest.cpp
    tests/maths/EulerAnglesTest.cpp
    tests/maths/ListTest.cpp
    tests/maths/Mat33Test.cpp
    tests/maths/MemoryMgrTest.cpp
    tests/maths/MFrameTest.cpp
    tests/maths/NumberTextTest.cpp
    tests/maths/PhysicsRenderTest.cpp
    tests/maths/PoolTest.cpp
    tests/maths/RandFuncTest.cpp
    tests/maths/RefCountTest.cpp
    tests/maths/StringTest.cpp
    tests/maths/Vec3Test.cpp
)
