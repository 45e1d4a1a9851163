# The physics step of a frame, doPhysics on the game's maze. Built, not run by ctest.
add_executable(play-step-bench play_step_bench.cpp)
target_link_libraries(play-step-bench PRIVATE tiltwell-app benchmark::benchmark)
target_compile_definitions(play-step-bench PRIVATE
  TILTWELL_RESOURCES_DIR="${TILTWELL_RESOURCES_DIR}")
tiltwell_warnings(play-step-bench)
add_dependencies(play-step-bench tiltwell-resources)
