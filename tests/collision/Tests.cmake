# Tests of src/collision.
kq_add_test_program(kqtests_collision
    tests/collision/AABBTreeTest.cpp
    tests/collision/CollisionObjectAABBMeshTest.cpp
    tests/collision/CollisionObjectCachedPolyDataTest.cpp
    tests/collision/CollisionObjectComboConvexBuildersTest.cpp
    tests/collision/CollisionObjectComboTest.cpp
    tests/collision/CollisionObjectLineListTest.cpp
    tests/collision/CollisionObjectConvexTest.cpp
    tests/collision/CollisionTest.cpp
    tests/collision/ConvexHullTest.cpp
    tests/collision/PairTestTablesTest.cpp
    tests/collision/RoundShapesTest.cpp
    tests/collision/ShapeMathsTest.cpp
)
