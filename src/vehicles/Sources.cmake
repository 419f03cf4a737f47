# Subsystem 5: vehicles.
target_sources(kqcore PRIVATE
    src/vehicles/CarSubStep.cpp
    src/vehicles/CarTemplate.cpp
    src/vehicles/CarTemplateCurves.cpp
    src/vehicles/DynamicObjectCar.cpp
    src/vehicles/DynamicObjectCarUpdate.cpp
    src/vehicles/VehicleSubSteps.cpp
)
