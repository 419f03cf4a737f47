# Subsystem 5: vehicles.
