# Fuzz targets. Each target's entry point is built into a replay program on every build, which ctest runs over the
# target's kept corpus (tests/fuzz/corpus/<name>: the seeds and every input that once broke the library); with
# KQ_FUZZ (clang only, `make fuzz`) each is also built into a coverage-guided libFuzzer program.
add_library(kqfuzzsupport STATIC tests/support/KQTest.cpp)
target_include_directories(kqfuzzsupport PUBLIC src tests)
target_link_libraries(kqfuzzsupport PUBLIC kqcore GTest::gtest PRIVATE kqwarnings)

# kq_add_fuzz_target(name source): kqreplay_<name> and its ctest entry, and kqfuzz_<name> with KQ_FUZZ.
function(kq_add_fuzz_target name source)
    add_executable(kqreplay_${name} tests/fuzz/FuzzReplay.cpp ${source})
    target_compile_options(kqreplay_${name} PRIVATE -ffp-contract=off)
    target_link_libraries(kqreplay_${name} PRIVATE kqfuzzsupport kqwarnings)
    add_test(NAME Fuzz.Replay.${name} COMMAND kqreplay_${name} ${CMAKE_SOURCE_DIR}/tests/fuzz/corpus/${name})
    set_tests_properties(Fuzz.Replay.${name} PROPERTIES TIMEOUT 300)
    if(KQ_FUZZ)
        add_executable(kqfuzz_${name} ${source})
        target_compile_options(kqfuzz_${name} PRIVATE -ffp-contract=off)
        target_link_libraries(kqfuzz_${name} PRIVATE kqfuzzsupport kqwarnings)
        target_link_options(kqfuzz_${name} PRIVATE -fsanitize=fuzzer)
    endif()
endfunction()

kq_add_fuzz_target(hull tests/fuzz/FuzzHull.cpp)
kq_add_fuzz_target(mesh tests/fuzz/FuzzMesh.cpp)
kq_add_fuzz_target(compound tests/fuzz/FuzzCompound.cpp)
kq_add_fuzz_target(world tests/fuzz/FuzzWorld.cpp)
