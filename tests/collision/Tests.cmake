# Tests of src/collision.
kq_add_test_program(kqtests_collision
    tests/collision/AABBTreeTest.cpp
)
