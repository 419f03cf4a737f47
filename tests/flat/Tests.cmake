# Tests of src/flat.
kq_add_test_program(kqtests_flat
    tests/flat/FlatAABBTest.cpp
    tests/flat/FlatBodyLifeTest.cpp
    tests/flat/FlatBodyLinesTest.cpp
    tests/flat/FlatBodyMotionTest.cpp
    tests/flat/FlatBodyNullTest.cpp
    tests/flat/FlatBodyPoseTest.cpp
    tests/flat/FlatBodyPropertiesTest.cpp
    tests/flat/FlatCarTemplateTest.cpp
    tests/flat/FlatCarTest.cpp
    tests/flat/FlatCarTemplateWheelTest.cpp
    tests/flat/FlatCarWheelTest.cpp
    tests/flat/FlatBoxFormsTest.cpp
    tests/flat/FlatCallBacksTest.cpp
    tests/flat/FlatContactsTest.cpp
    tests/flat/FlatConvertTest.cpp
    tests/flat/FlatConvexTest.cpp
    tests/flat/FlatGeometryTest.cpp
    tests/flat/FlatGroundTest.cpp
    tests/flat/FlatJointTest.cpp
    tests/flat/FlatLineListMeshTest.cpp
    tests/flat/FlatLineQueriesTest.cpp
    tests/flat/FlatMat33Test.cpp
    tests/flat/FlatMFrameTest.cpp
    tests/flat/FlatNoWorldTest.cpp
    tests/flat/FlatPhysicsSettingsTest.cpp
    tests/flat/FlatPhysicsTest.cpp
    tests/flat/FlatRoundShapesTest.cpp
    tests/flat/FlatScalarsTest.cpp
    tests/flat/FlatShapeHandlesTest.cpp
    tests/flat/FlatStaticObjectTest.cpp
    tests/flat/FlatSurfaceAttributesTest.cpp
    tests/flat/FlatTankAndTemplateBodyTest.cpp
    tests/flat/FlatVec3Test.cpp
)

# The OpenGL matrix output, one file per build: x86-64 records the glMultMatrixf calls in a function of its own,
# which the library's call resolves to; i386 has no OpenGL, and the call must do nothing.
if(KQ_I386)
    target_sources(kqtests_flat PRIVATE tests/flat/FlatOpenGlNoneTest.cpp)
else()
    target_sources(kqtests_flat PRIVATE tests/flat/FlatOpenGlTest.cpp)
endif()

# The registers as the library leaves them at load, before any flat function writes them.
kq_add_test_program(kqtests_flat_load tests/flat/FlatRegistersAtLoadTest.cpp)

# The flat names this build's deliverable exports, against the list of every flat name and the public headers.
file(GLOB KQ_FLAT_FAMILY_HEADERS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/include/kq/flat/*.h)
add_test(NAME FlatNames.MatchTheListAndTheHeaders
         COMMAND ${CMAKE_SOURCE_DIR}/tests/flat/check-flat-names.sh $<TARGET_FILE:${KQ_LIBRARY}>
                 ${CMAKE_SOURCE_DIR}/tests/flat/FlatNames.txt ${CMAKE_SOURCE_DIR}/include/kq/kqflat.h
                 ${KQ_FLAT_FAMILY_HEADERS})

# A host in C that does not link the library: it loads this build's deliverable by name and calls through dlsym,
# then drives a whole scene. It exports its own glMultMatrixf (-rdynamic), which the x86-64 library's OpenGL calls
# resolve to and the i386 library never calls.
add_executable(kqflat_dlopen_host tests/flat/FlatDlopenHost.c tests/flat/FlatDlopenScene.c)
target_include_directories(kqflat_dlopen_host PRIVATE include tests)
target_link_options(kqflat_dlopen_host PRIVATE -rdynamic)
target_compile_options(kqflat_dlopen_host PRIVATE -ffp-contract=off)
target_link_libraries(kqflat_dlopen_host PRIVATE kqwarnings m ${CMAKE_DL_LIBS})
add_dependencies(kqflat_dlopen_host ${KQ_LIBRARY})
add_test(NAME FlatDlopenHost.CallsTheFlatFunctionsThroughDlsym
         COMMAND kqflat_dlopen_host $<TARGET_FILE:${KQ_LIBRARY}>)

# The random program over every flat family, with calls from inside the host callbacks (RandomProgram.h).
kq_add_test_program(kqtests_flat_random
    tests/flat/FlatRandomFaultsTest.cpp
    tests/flat/FlatRandomProgramTest.cpp
    tests/flat/RandomCallbacks.cpp
    tests/flat/RandomCallsBodies.cpp
    tests/flat/RandomCallsHost.cpp
    tests/flat/RandomCallsMaths.cpp
    tests/flat/RandomCallsShapes.cpp
    tests/flat/RandomCallsVehicles.cpp
    tests/flat/RandomCallsWorld.cpp
    tests/flat/RandomDescribe.cpp
    tests/flat/RandomDraws.cpp
    tests/flat/RandomProgram.cpp
    tests/flat/RandomScene.cpp
    tests/flat/RandomShrink.cpp
)
if(NOT KQ_I386)
    target_sources(kqtests_flat_random PRIVATE tests/flat/RandomOpenGlStub.cpp)
endif()
