# The catalog of one field the prescription is written into.
target_link_libraries(${name} PRIVATE TestSupportSpatialCatalog)
target_compile_definitions(${name} PRIVATE NRV_CONTENT_DIR="${NRV_CONTENT_DIR}")
