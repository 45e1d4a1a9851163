tiltwell_test(drawing_shadow_geometry_test
  SOURCES drawing_shadow_geometry_test.cpp
  LIBS tiltwell-model GTest::gtest_main)

tiltwell_test(drawing_render_test
  SOURCES drawing_render_test.cpp
  LIBS tiltwell-model tiltwell-test-gl)

tiltwell_test(drawing_shadow_test
  SOURCES drawing_shadow_test.cpp
  LIBS tiltwell-model tiltwell-test-gl)

tiltwell_test(drawing_cel_test
  SOURCES drawing_cel_test.cpp
  LIBS tiltwell-model tiltwell-test-gl)

tiltwell_test(drawing_maze_test
  SOURCES drawing_maze_test.cpp
  LIBS tiltwell-model tiltwell-test-gl)
