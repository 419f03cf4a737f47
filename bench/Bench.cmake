# Benchmarks (x86-64 only). kq_add_benchmark(name source...) builds bench/<name>; `make bench` runs them all.
function(kq_add_benchmark name)
    add_executable(${name} ${ARGN})
    target_include_directories(${name} PRIVATE src bench)
    target_link_libraries(${name} PRIVATE kqcore kqwarnings benchmark::benchmark)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endfunction()

kq_add_benchmark(kqbench_solver bench/SolverBench.cpp)
kq_add_benchmark(kqbench_spatial bench/SpatialIndexBench.cpp)
kq_add_benchmark(kqbench_aabbmesh bench/AABBMeshBench.cpp)
kq_add_benchmark(kqbench_convexhull bench/ConvexHullBench.cpp)
