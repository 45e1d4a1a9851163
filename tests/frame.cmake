tiltwell_test(frame_geometry_test
  SOURCES frame_geometry_test.cpp
  LIBS tiltwell-app GTest::gtest_main)

tiltwell_test(frame_gl_test
  SOURCES frame_gl_test.cpp
  LIBS tiltwell-app tiltwell-test-gl)

# The real game under X servers of its own; needs the program and its bundle.
tiltwell_test(frame_e2e_test
  SOURCES frame_e2e_test.cpp
  LIBS GTest::gtest_main)
target_compile_definitions(frame_e2e_test PRIVATE
  TILTWELL_BUNDLE_DIR="${TILTWELL_BUNDLE_DIR}" TILTWELL_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
add_dependencies(frame_e2e_test Tiltwell)
