# The server's tasks run under the system manager's stand-in on task threads
# and the client is the tests' scripted one. Their sources are built into the
# bench itself, so that it builds without the tests as well.
set(fs_bench_support ScriptedFileServerClient.cpp ScriptedNode.cpp SystemManagerStandIn.cpp TaskThread.cpp)
list(TRANSFORM fs_bench_support PREPEND ${PROJECT_SOURCE_DIR}/src/TestSupport/)
target_sources(${name} PRIVATE ${fs_bench_support})
target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src)
if(NOT TARGET GTest::gtest)
  find_package(GTest REQUIRED)
endif()
target_link_libraries(${name} PRIVATE GTest::gtest)
