tiltwell_test(amstracker_test
  SOURCES amstracker_test.cpp amstracker_process_test.cpp amstracker_fake_tree.cpp
          amstracker_evdev_test.cpp amstracker_recorded_device.cpp
  LIBS amstracker-core GTest::gtest_main)
target_compile_definitions(amstracker_test PRIVATE AMSTRACKER_PATH="$<TARGET_FILE:amstracker>")
add_dependencies(amstracker_test amstracker)
