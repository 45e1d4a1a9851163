# Model readers and the platform core they stand on.
add_library(tiltwell-test-images STATIC platform_image_fixtures.cpp)
target_link_libraries(tiltwell-test-images PUBLIC PNG::PNG TIFF::TIFF JPEG::JPEG)
tiltwell_warnings(tiltwell-test-images)

tiltwell_test(model_vector_test SOURCES model_vector_test.cpp
  LIBS tiltwell-model GTest::gtest_main)
tiltwell_test(platform_text_test SOURCES platform_text_test.cpp
  LIBS tiltwell-platform-core GTest::gtest_main)
tiltwell_test(platform_bitmap_test SOURCES platform_bitmap_test.cpp
  LIBS tiltwell-platform-core tiltwell-test-images GTest::gtest_main)
tiltwell_test(model_obj_test SOURCES model_obj_test.cpp
  LIBS tiltwell-model GTest::gtest_main)
tiltwell_test(model_mtl_test SOURCES model_mtl_test.cpp
  LIBS tiltwell-model tiltwell-test-images tiltwell-test-gl)
tiltwell_test(model_texture_test SOURCES model_texture_test.cpp
  LIBS tiltwell-model tiltwell-test-images tiltwell-test-gl)

if(TILTWELL_FUZZ AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  add_subdirectory(fuzz)
endif()
