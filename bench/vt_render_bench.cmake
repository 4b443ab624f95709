# The working screen the render benchmark draws is the one of the screen
# manager's golden image, built by the pool record writer.
target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src/PlatformCore/VT/PlatformVT/VTScreens/tests)
