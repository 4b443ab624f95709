# The auxiliary screen's logic runs against the unit tests' recording host;
# its pool is read from the generated content.
target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src/PlatformCore/VT/PlatformVT/VTAuxControl/tests)
nrv_build_paths(${name} NRV_GENERATED_CONTENT_DIR ${NRV_GENERATED_CONTENT_DIR})
add_dependencies(${name} KX3AuxControlsPool)
if(NOT TARGET GTest::gtest)
  find_package(GTest REQUIRED)
endif()
target_link_libraries(${name} PRIVATE GTest::gtest TestSupportDebugHistory)
