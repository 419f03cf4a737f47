# Subsystem 3: spatial partitioning.
target_sources(kqcore PRIVATE
    src/spatial/CollisionCOctree.cpp
    src/spatial/CollisionCOctreeQueries.cpp
    src/spatial/CollisionGrid.cpp
    src/spatial/CollisionOctree.cpp
    src/spatial/CollisionOctreeQuery.cpp
    src/spatial/SpaceDivisionSelect.cpp
)
