# Subsystem 4: rigid-body dynamics.
