# The frame bench over fixed poses, and the picture comparison beside it; run by hand under
# Xvfb (see the sources, and frame_compare.sh for a run against another tree).
include(frame_bench.cmake)
tiltwell_frame_bench(frame-bench ${PROJECT_SOURCE_DIR}/resources)

add_executable(image-compare image_compare.cpp)
target_link_libraries(image-compare PRIVATE Qt6::Gui)
tiltwell_warnings(image-compare)
