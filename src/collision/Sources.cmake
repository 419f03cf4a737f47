# Subsystem 2: collision geometry.
target_sources(kqcore PRIVATE
    src/collision/Collision.cpp
    src/collision/CollisionObject.cpp
    src/collision/CollisionObjectLineList.cpp
)
