# The recorder measures in units of the shipped unit catalogue.
target_compile_definitions(${name} PRIVATE NRV_CONTENT_DIR="${NRV_CONTENT_DIR}")
