# nrv_pool(<target> HEADER <include path> TEXTS files... SOURCES files...
#          [CHECK_CODE dirs... [KNOWN_GAPS file]])
#
# One object pool built from its sources by poolgen whenever a source, a
# text file or the generator changes. The pool's files go below the
# generated content folder, laid out as content/ is (the sources name the
# install folder); the header of typed ids goes below the generated include
# folder. <target> is an interface library: linking it makes the header
# reachable and builds the pool first.
set(NRV_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)
set(NRV_GENERATED_CONTENT_DIR ${CMAKE_BINARY_DIR}/content)

function(nrv_pool target)
  cmake_parse_arguments(P "" "HEADER;KNOWN_GAPS" "SOURCES;TEXTS;CHECK_CODE" ${ARGN})
  set(header ${NRV_GENERATED_DIR}/${P_HEADER})
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${target}.stamp)
  set(sources)
  foreach(source IN LISTS P_SOURCES)
    list(APPEND sources ${CMAKE_CURRENT_SOURCE_DIR}/${source})
  endforeach()
  set(texts)
  set(text_args)
  foreach(text IN LISTS P_TEXTS)
    list(APPEND texts ${CMAKE_CURRENT_SOURCE_DIR}/${text})
    list(APPEND text_args --texts ${CMAKE_CURRENT_SOURCE_DIR}/${text})
  endforeach()
  add_custom_command(OUTPUT ${stamp}
    BYPRODUCTS ${header}
    COMMAND poolgen --content ${NRV_GENERATED_CONTENT_DIR} --header ${header} ${text_args} ${sources}
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS poolgen ${sources} ${texts}
    COMMENT "Building the object pool of ${target}"
    VERBATIM)
  add_custom_target(${target}_files ALL DEPENDS ${stamp})
  # The code that writes the pool's objects by number is held against the
  # pool: an object it writes that the pool lacks, or has with another type,
  # fails the build (tools/poolgen/PoolCodeCheck.hpp).
  if(P_CHECK_CODE)
    set(check_stamp ${CMAKE_CURRENT_BINARY_DIR}/${target}.code-check.stamp)
    set(check_args)
    set(code_files)
    foreach(dir IN LISTS P_CHECK_CODE)
      get_filename_component(dir ${dir} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
      list(APPEND check_args --check-code ${dir})
      file(GLOB_RECURSE dir_files CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.hpp)
      list(APPEND code_files ${dir_files})
    endforeach()
    set(gaps)
    if(P_KNOWN_GAPS)
      set(gaps ${CMAKE_CURRENT_SOURCE_DIR}/${P_KNOWN_GAPS})
      list(APPEND check_args --known-missing ${gaps})
    endif()
    add_custom_command(OUTPUT ${check_stamp}
      COMMAND poolgen ${check_args} ${text_args} ${sources}
      COMMAND ${CMAKE_COMMAND} -E touch ${check_stamp}
      DEPENDS poolgen ${sources} ${texts} ${code_files} ${gaps}
      COMMENT "Checking the objects the code of ${target} writes against the pool"
      VERBATIM)
    add_custom_target(${target}_code_check ALL DEPENDS ${check_stamp})
    add_dependencies(${target}_files ${target}_code_check)
  endif()
  add_library(${target} INTERFACE)
  add_dependencies(${target} ${target}_files)
  target_include_directories(${target} INTERFACE ${NRV_GENERATED_DIR})
  target_link_libraries(${target} INTERFACE VTPoolWriter)
  set_property(GLOBAL APPEND PROPERTY NRV_POOL_TARGETS ${target}_files)
endfunction()
