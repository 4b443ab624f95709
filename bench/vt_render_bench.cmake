# The working screen the render benchmark draws is the one of the screen
# manager's golden image.
target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src/PlatformCore/VT/PlatformVT/VTScreens/tests)
target_link_libraries(${name} PRIVATE TestSupportVTPool)
