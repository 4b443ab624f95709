# The season is imported through the test support's reader; the floor speaks
# to SQLite itself.
find_package(SQLite3 REQUIRED)
target_sources(${name} PRIVATE ${CMAKE_SOURCE_DIR}/src/TestSupport/TaskDataXml.cpp)
target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(${name} PRIVATE SQLite::SQLite3)
