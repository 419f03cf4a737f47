# Subsystem 2: collision geometry.
target_sources(kqcore PRIVATE
    src/collision/AABBTree.cpp
)
