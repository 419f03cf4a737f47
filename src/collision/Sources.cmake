# Subsystem 2: collision geometry.
target_sources(kqcore PRIVATE
    src/collision/ConvexHull.cpp
    src/collision/ConvexHullPlanes.cpp
    src/collision/ConvexHullPointAttempt.cpp
)
