add_library(tiltwell-play-test-support STATIC play_support.cpp)
target_include_directories(tiltwell-play-test-support PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(tiltwell-play-test-support PUBLIC Qt6::Core PkgConfig::SNDFILE)
tiltwell_warnings(tiltwell-play-test-support)

# The game's world driven frame by frame at chosen frame times, on a level floor and
# on the committed maze.
add_library(tiltwell-play-ball STATIC play_ball.cpp)
target_include_directories(tiltwell-play-ball PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(tiltwell-play-ball PUBLIC tiltwell-app)
target_compile_definitions(tiltwell-play-ball PRIVATE
  TILTWELL_MAZE_PATH="${PROJECT_SOURCE_DIR}/resources/puzzle2.obj")
tiltwell_warnings(tiltwell-play-ball)

tiltwell_test(play_steps_test
  SOURCES play_steps_test.cpp
  LIBS tiltwell-play-ball GTest::gtest_main)
tiltwell_test(play_maze_test
  SOURCES play_maze_test.cpp
  LIBS tiltwell-play-ball GTest::gtest_main)

tiltwell_test(play_tilt_test
  SOURCES play_tilt_test.cpp
  LIBS tiltwell-app GTest::gtest_main)

tiltwell_test(play_media_test
  SOURCES play_sound_test.cpp play_runner_test.cpp play_qt_main.cpp
  LIBS tiltwell-app tiltwell-play-test-support GTest::gtest)

# The world, its callbacks and the physics step, with plain objects for the controls
# (the pointer is read from the test's display).
tiltwell_test(play_world_test
  SOURCES play_world_test.cpp
  LIBS tiltwell-play-ball tiltwell-play-test-support tiltwell-test-gl)

add_test(NAME play_e2e
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/play_e2e.sh ${TILTWELL_BUNDLE_DIR}
          ${CMAKE_CURRENT_BINARY_DIR}/play-e2e)
set_tests_properties(play_e2e PROPERTIES TIMEOUT 120 SKIP_RETURN_CODE 77)

# End to end with the real game: the ball rolls down the start corridor at a gentle
# tilt, and its knocks on the walls are heard through a sound server of the test's own.
add_test(NAME play_roll_e2e
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/play_roll_e2e.sh ${TILTWELL_BUNDLE_DIR}
          ${CMAKE_CURRENT_BINARY_DIR}/play-roll-e2e)
set_tests_properties(play_roll_e2e PROPERTIES TIMEOUT 180 SKIP_RETURN_CODE 77)

add_executable(sound-levels support/sound_levels.cpp)
target_link_libraries(sound-levels PRIVATE PkgConfig::SNDFILE)
tiltwell_warnings(sound-levels)
add_test(NAME play_sound_e2e
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/play_sound_e2e.sh ${TILTWELL_BUNDLE_DIR}
          $<TARGET_FILE:sound-levels> ${CMAKE_CURRENT_BINARY_DIR}/play-sound-e2e)
set_tests_properties(play_sound_e2e PROPERTIES TIMEOUT 240 SKIP_RETURN_CODE 77)

# These stop the running game with gdb to read the ball, and what the game catches up
# on afterwards grows with the time gdb takes: one at a time, gdb is quick.
set_tests_properties(play_e2e play_roll_e2e play_sound_e2e PROPERTIES RESOURCE_LOCK game-under-gdb)
