# Start-up: the controller's helpers and diagnostics with a real context, the
# platform's views and shared contexts, and the real program under its own X server.
tiltwell_test(startup_test
  SOURCES startup_test.cpp
  LIBS tiltwell-test-gl tiltwell-app)

# Its windows are read back from the screen, so it runs alone on an X server of its own.
add_executable(startup_views_test startup_views_test.cpp)
target_link_libraries(startup_views_test PRIVATE GTest::gtest tiltwell-platform-app)
tiltwell_warnings(startup_views_test)
add_test(NAME startup_views
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/support/with-xvfb $<TARGET_FILE:startup_views_test>)
set_tests_properties(startup_views PROPERTIES TIMEOUT 120)

find_package(X11 REQUIRED)
add_executable(close_window support/close_window.cpp)
target_link_libraries(close_window PRIVATE X11::X11)
tiltwell_warnings(close_window)

add_test(NAME startup_e2e
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/startup_e2e.sh ${TILTWELL_BUNDLE_DIR}
          $<TARGET_FILE:close_window> ${CMAKE_BINARY_DIR}/test-output/startup)
set_tests_properties(startup_e2e PROPERTIES TIMEOUT 180)

add_test(NAME startup_failures_e2e
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/startup_failures_e2e.sh ${TILTWELL_BUNDLE_DIR}
          $<TARGET_FILE:close_window> ${CMAKE_BINARY_DIR}/test-output/failures)
set_tests_properties(startup_failures_e2e PROPERTIES TIMEOUT 300)

tiltwell_test(platform_log_test
  SOURCES platform_log_test.cpp
  LIBS tiltwell-platform-core GTest::gtest_main)
