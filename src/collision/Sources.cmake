# Subsystem 2: collision geometry.
