# Tests of src/vehicles.
kq_add_test_program(kqtests_vehicles
    tests/vehicles/CarSubStepTest.cpp
    tests/vehicles/CarTemplateCurvesTest.cpp
    tests/vehicles/CarTemplateTest.cpp
)
