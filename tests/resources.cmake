# The committed bundle resources, checked with independent readers, and against the
# generator that wrote them.
tiltwell_test(resources_test
  SOURCES resources_files.cpp resources_model_test.cpp resources_media_test.cpp
          resources_regen_test.cpp
  LIBS GTest::gtest_main PNG::PNG PkgConfig::SNDFILE)
target_compile_definitions(resources_test PRIVATE
  TILTWELL_RESOURCES_DIR="${PROJECT_SOURCE_DIR}/resources"
  RESGEN_PATH="$<TARGET_FILE:resgen>")
add_dependencies(resources_test resgen)
