target_compile_definitions(${name} PRIVATE NRV_CONTENT_DIR="${NRV_CONTENT_DIR}")
