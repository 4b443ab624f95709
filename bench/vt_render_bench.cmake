# The working screen the render benchmark draws is the one of the screen
# manager's golden image, built by the tests' record writer.
target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src/PlatformCore/VT/PlatformVT/VTScreens/tests)
if(TARGET TestSupportVTPool)
  target_link_libraries(${name} PRIVATE TestSupportVTPool)
else()
  # A build without tests has no test-support libraries: the writer is
  # compiled into the benchmark.
  target_sources(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src/TestSupport/VTPoolWriter.cpp
    ${PROJECT_SOURCE_DIR}/src/TestSupport/VTPoolWriterGraphics.cpp)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src)
endif()
