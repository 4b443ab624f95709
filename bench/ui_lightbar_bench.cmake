# The user interface's commands go to a recording terminal, as in its tests.
target_compile_definitions(${name} PRIVATE NRV_CONTENT_DIR="${NRV_CONTENT_DIR}")
target_link_libraries(${name} PRIVATE TestSupportRecordingClient TestMain)
target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src/ApplicationsCore/DisplayServices/UISupport/tests)
