# Start-up: the controller's helpers and diagnostics with a real context, the
# platform's views and shared contexts, and the real program under its own X server.
tiltwell_test(startup_test
  SOURCES startup_test.cpp
  LIBS tiltwell-test-gl tiltwell-app)

tiltwell_test(startup_views_test
  SOURCES startup_views_test.cpp
  LIBS GTest::gtest tiltwell-platform-app)

find_package(X11 REQUIRED)
add_executable(close_window support/close_window.cpp)
target_link_libraries(close_window PRIVATE X11::X11)
tiltwell_warnings(close_window)

add_test(NAME startup_e2e
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/startup_e2e.sh ${TILTWELL_BUNDLE_DIR}
          $<TARGET_FILE:close_window> ${CMAKE_BINARY_DIR}/test-output/startup)
set_tests_properties(startup_e2e PROPERTIES TIMEOUT 180)
