# Subsystem 5: vehicles.
target_sources(kqcore PRIVATE
    src/vehicles/CarTemplate.cpp
    src/vehicles/CarTemplateCurves.cpp
)
