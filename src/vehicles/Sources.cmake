# Subsystem 5: vehicles.
target_sources(kqcore PRIVATE
    src/vehicles/CarSubStep.cpp
    src/vehicles/CarTemplate.cpp
    src/vehicles/CarTemplateCurves.cpp
    src/vehicles/DynamicObjectCar.cpp
    src/vehicles/DynamicObjectCarUpdate.cpp
    src/vehicles/DynamicObjectTank.cpp
    src/vehicles/DynamicObjectTankUpdate.cpp
    src/vehicles/DynamicObjectTemplate.cpp
    src/vehicles/TankSubStep.cpp
    src/vehicles/VehicleSubSteps.cpp
)
