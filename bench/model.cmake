# Loading a 3000-face model, neighbour search included.
add_executable(model_load_bench model_load_bench.cpp)
target_link_libraries(model_load_bench PRIVATE tiltwell-model benchmark::benchmark)
target_include_directories(model_load_bench PRIVATE ${PROJECT_SOURCE_DIR})
tiltwell_warnings(model_load_bench)
