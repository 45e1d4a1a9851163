add_executable(physics_bench physics_update.cpp)
target_link_libraries(physics_bench PRIVATE rolling-friction-object tiltwell-model
  tiltwell-physics benchmark::benchmark)
target_include_directories(physics_bench PRIVATE ${PROJECT_SOURCE_DIR})
target_compile_definitions(physics_bench PRIVATE
  TILTWELL_MAZE_PATH="${PROJECT_SOURCE_DIR}/resources/puzzle2.obj")
tiltwell_warnings(physics_bench)
