# Tests of src/spatial.
kq_add_test_program(kqtests_spatial
    tests/spatial/COctreeTestObject.cpp
    tests/spatial/CollisionCOctreeMissRateTest.cpp
    tests/spatial/CollisionCOctreeTest.cpp
    tests/spatial/CollisionCOctreeRandomTest.cpp
)
