# Benchmarks (x86-64 only).
#   kq_add_benchmark(name source...)  a Google Benchmark program bench/<name>, when libbenchmark-dev is found.
#   The scene programs bench/kqscene_<engine>, plain programs built on SceneBench.h that step one standard scene:
#   kqscene_bullet and kqscene_ode when pkg-config finds `bullet` and `ode`, built only by the kqscenes target
#   (so the tests never need the peers), and kqscene_kq from KqSceneBench.cpp once that file exists.
#   `make bench` builds them and runs them all.
function(kq_add_benchmark name)
    add_executable(${name} ${ARGN})
    target_include_directories(${name} PRIVATE src bench)
    target_link_libraries(${name} PRIVATE kqcore kqwarnings benchmark::benchmark)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endfunction()

find_package(benchmark QUIET)
if(benchmark_FOUND)
    kq_add_benchmark(kqbench_solver bench/SolverBench.cpp)
    kq_add_benchmark(kqbench_spatial bench/SpatialIndexBench.cpp)
    kq_add_benchmark(kqbench_aabbmesh bench/AABBMeshBench.cpp)
    kq_add_benchmark(kqbench_convexhull bench/ConvexHullBench.cpp)
else()
    message(STATUS "Google Benchmark not found: the bench/ micro-benchmarks are skipped")
endif()

add_custom_target(kqscenes)

# kq_add_scene(name source...): a scene program bench/<name>, a dependency of kqscenes.
function(kq_add_scene name)
    add_executable(${name} ${ARGN})
    target_include_directories(${name} PRIVATE bench)
    target_compile_options(${name} PRIVATE -ffp-contract=off)
    target_link_libraries(${name} PRIVATE kqwarnings)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
    add_dependencies(kqscenes ${name})
endfunction()

if(EXISTS ${CMAKE_CURRENT_LIST_DIR}/KqSceneBench.cpp)
    kq_add_scene(kqscene_kq bench/KqSceneBench.cpp bench/AllocationCount.cpp)
    target_include_directories(kqscene_kq PRIVATE src)
    target_link_libraries(kqscene_kq PRIVATE kqcore)
endif()

# kq_add_peer_scene(name package source): a scene program linking the peer engine pkg-config knows as package,
# built only by kqscenes; skipped when pkg-config does not find it.
function(kq_add_peer_scene name package source)
    pkg_check_modules(KQ_PEER_${package} QUIET IMPORTED_TARGET ${package})
    if(NOT KQ_PEER_${package}_FOUND)
        message(STATUS "pkg-config finds no ${package}: bench/${name} is skipped (make bench installs it)")
        return()
    endif()
    kq_add_scene(${name} ${source})
    set_target_properties(${name} PROPERTIES EXCLUDE_FROM_ALL ON)
    target_link_libraries(${name} PRIVATE PkgConfig::KQ_PEER_${package})
endfunction()

find_package(PkgConfig QUIET)
if(PkgConfig_FOUND)
    kq_add_peer_scene(kqscene_bullet bullet bench/BulletSceneBench.cpp)
    kq_add_peer_scene(kqscene_ode ode bench/OdeSceneBench.cpp)
else()
    message(STATUS "pkg-config not found: the peer scene programs are skipped (make bench installs it)")
endif()
