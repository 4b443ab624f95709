# The simulated sprayer configures the sprayer before the frames are timed.
target_link_libraries(${name} PRIVATE TestSupportImplementPipe)
target_compile_definitions(${name} PRIVATE NRV_CONTENT_DIR="${NRV_CONTENT_DIR}")
