# Tests of src/spatial.
kq_add_test_program(kqtests_spatial
    tests/spatial/COctreeTestObject.cpp
    tests/spatial/CollisionCOctreeCheck.cpp
    tests/spatial/CollisionCOctreeMissRateTest.cpp
    tests/spatial/CollisionCOctreeRandomTest.cpp
    tests/spatial/CollisionCOctreeTest.cpp
    tests/spatial/CollisionGridCheck.cpp
    tests/spatial/CollisionGridTest.cpp
    tests/spatial/CollisionOctreeCheck.cpp
    tests/spatial/CollisionOctreeTest.cpp
    tests/spatial/IndexConformanceLargeTest.cpp
    tests/spatial/IndexConformanceSupport.cpp
    tests/spatial/IndexConformanceTest.cpp
    tests/spatial/SpaceDivisionSelectTest.cpp
)
