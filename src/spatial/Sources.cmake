# Subsystem 3: spatial partitioning.
target_sources(kqcore PRIVATE
    src/spatial/CollisionCOctree.cpp
    src/spatial/CollisionCOctreeQueries.cpp
)
