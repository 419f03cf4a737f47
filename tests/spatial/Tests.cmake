# Tests of src/spatial.
kq_add_test_program(kqtests_spatial
    tests/spatial/CollisionGridCheck.cpp
    tests/spatial/CollisionOctreeCheck.cpp
    tests/spatial/IndexConformanceSupport.cpp
    tests/spatial/IndexConformanceTest.cpp
)
