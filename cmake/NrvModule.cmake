# nrv_module(<name> [DEPS libs...] [PRIVATE_DEPS libs...] [TEST_DEPS libs...] [TEST_LABELS labels...]
#            [TSAN_PROCESSORS n])
#
# One static library per module folder: every .cpp of the folder is compiled
# into it, and the folder's parent is the include root, so a header is included
# by its module ("OSWrapper/MsgQ.hpp"). The tests/ folder, when present, builds
# one GoogleTest program linked with the module, its TEST_DEPS and TestMain.
# Both are compiled in batches (cmake/NrvUnity.cmake).
# TSAN_PROCESSORS: the cores each of its tests takes under ThreadSanitizer, for
# tests that run a whole program (see the tests' own CMakeLists).
function(nrv_module name)
  cmake_parse_arguments(M "" "TSAN_PROCESSORS" "DEPS;PRIVATE_DEPS;TEST_DEPS;TEST_LABELS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  file(GLOB hdrs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.hpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  if(srcs)
    nrv_unity_sources(srcs ${name} SOURCES ${srcs})
    add_library(${name} STATIC ${srcs} ${hdrs})
    target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/..)
    target_link_libraries(${name} PUBLIC ${M_DEPS} PRIVATE ${M_PRIVATE_DEPS})
    set_property(GLOBAL APPEND PROPERTY NRV_MODULE_LIBS ${name})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_CURRENT_SOURCE_DIR}/..)
    target_link_libraries(${name} INTERFACE ${M_DEPS})
  endif()

  file(GLOB test_srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
  if(test_srcs AND BUILD_TESTING)
    nrv_unity_sources(test_srcs ${name}_tests SOURCES ${test_srcs})
    add_executable(${name}_tests ${test_srcs})
    target_link_libraries(${name}_tests PRIVATE ${name} ${M_TEST_DEPS} TestMain)
    nrv_test_program_flags(${name}_tests)
    if(TARGET TestPrecompiledHeaders)
      target_precompile_headers(${name}_tests REUSE_FROM TestPrecompiledHeaders)
    endif()
    nrv_build_paths(${name}_tests NRV_CONTENT_DIR ${NRV_CONTENT_DIR} NRV_BINARY_DIR ${CMAKE_BINARY_DIR})
    set(processors 1)
    if(NRV_SANITIZE STREQUAL "thread" AND M_TSAN_PROCESSORS)
      set(processors ${M_TSAN_PROCESSORS})
    endif()
    gtest_discover_tests(${name}_tests
      DISCOVERY_MODE PRE_TEST
      DISCOVERY_TIMEOUT 60
      PROPERTIES LABELS ${name} TIMEOUT 300 PROCESSORS ${processors})
    # Further labels go on the folder: a list does not survive the trip through
    # gtest_discover_tests' properties.
    if(M_TEST_LABELS)
      set_property(DIRECTORY APPEND PROPERTY LABELS ${M_TEST_LABELS})
    endif()
  endif()
endfunction()

# nrv_test_program_flags(<target>): what a test program's files are compiled
# with, which the precompiled test headers share.
function(nrv_test_program_flags target)
  # The undefined-behaviour checks stay on the module's own code; on a test
  # file, whose assertions expand into thousands of checked pointer uses, they
  # made its compile a third slower, a quarter of a cold two-core CI's time.
  if(NRV_SANITIZE STREQUAL "address")
    target_compile_options(${target} PRIVATE -fno-sanitize=undefined)
  endif()
  # A library's -fPIC and a program's -fPIE would part the two; the
  # compiler's own default serves both, a test program being linked whole.
  set_property(TARGET ${target} PROPERTY POSITION_INDEPENDENT_CODE OFF)
  # The compiler cache takes a file compiled with a precompiled header only
  # when told that no file of the target reads the time of its compile.
  if(NRV_CCACHE)
    set_property(TARGET ${target} PROPERTY CXX_COMPILER_LAUNCHER
      ${CMAKE_COMMAND} -E env ${NRV_CCACHE_ENV} CCACHE_SLOPPINESS=pch_defines,time_macros ${NRV_CCACHE})
  endif()
endfunction()
