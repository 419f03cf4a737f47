# Subsystem 3: spatial partitioning.
