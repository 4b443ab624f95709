# The auxiliary screen's logic runs against the unit tests' recording host;
# its pool is read from the generated content. The test support it needs is
# built into the bench itself, so that it builds without the tests as well.
target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src/PlatformCore/VT/PlatformVT/VTAuxControl/tests
                           ${PROJECT_SOURCE_DIR}/src)
target_sources(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src/TestSupport/HistoryText.cpp)
nrv_build_paths(${name} NRV_GENERATED_CONTENT_DIR ${NRV_GENERATED_CONTENT_DIR})
add_dependencies(${name} KX3AuxControlsPool)
if(NOT TARGET GTest::gtest)
  find_package(GTest REQUIRED)
endif()
target_link_libraries(${name} PRIVATE GTest::gtest DebugHistory)
