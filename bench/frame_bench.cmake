# The frame bench, built against the game code that tiltwell-app holds; its resources are
# read from the given folder.
function(tiltwell_frame_bench target resources)
  add_executable(${target} ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/frame_bench.cpp)
  set_target_properties(${target} PROPERTIES OUTPUT_NAME frame-bench)
  target_link_libraries(${target} PRIVATE tiltwell-app Qt6::Widgets Qt6::OpenGL)
  target_compile_definitions(${target} PRIVATE TILTWELL_RESOURCES_DIR="${resources}")
  tiltwell_warnings(${target})
endfunction()
