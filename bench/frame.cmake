# Whole-frame timing of the drawing passes; run by hand under Xvfb (see the source).
add_executable(frame-bench frame_bench.cpp)
target_link_libraries(frame-bench PRIVATE tiltwell-app Qt6::Gui Qt6::OpenGL)
target_compile_definitions(frame-bench PRIVATE
  TILTWELL_RESOURCES_DIR="${TILTWELL_RESOURCES_DIR}")
add_dependencies(frame-bench tiltwell-resources)
tiltwell_warnings(frame-bench)
