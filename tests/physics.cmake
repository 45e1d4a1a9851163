tiltwell_test(physics_kit_test
  SOURCES physics_kit.cpp physics_rolling.cpp
  LIBS tiltwell-physics GTest::gtest_main)
tiltwell_test(physics_joint_test
  SOURCES physics_joint.cpp
  LIBS rolling-friction-object tiltwell-physics GTest::gtest_main)
tiltwell_test(physics_tree_test
  SOURCES physics_tree.cpp
  LIBS tiltwell-model tiltwell-physics GTest::gtest_main)
target_compile_definitions(physics_tree_test PRIVATE
  TILTWELL_MAZE_PATH="${PROJECT_SOURCE_DIR}/resources/puzzle2.obj")
