# The terminal's two stages run as its tests run them.
target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src/PlatformCore/VT/PlatformVT/tests)
