# Tests of src/vehicles.
kq_add_test_program(kqtests_vehicles
    tests/vehicles/CarSubStepTest.cpp
    tests/vehicles/CarSceneTest.cpp
    tests/vehicles/CarTemplateCurvesTest.cpp
    tests/vehicles/CarTemplateTest.cpp
    tests/vehicles/DynamicObjectCarTest.cpp
    tests/vehicles/DynamicObjectCarUpdateTest.cpp
    tests/vehicles/DynamicObjectTankTest.cpp
    tests/vehicles/DynamicObjectTemplateTest.cpp
    tests/vehicles/TankSceneTest.cpp
    tests/vehicles/TankSubStepTest.cpp
    tests/vehicles/VehicleSubStepsTest.cpp
)
