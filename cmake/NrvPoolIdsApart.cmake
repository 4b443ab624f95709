# A pool sent as a further transfer to another application's working set
# must not define any of that working set's ids, except those it is meant to
# replace: the terminal would take the later object in place of the first.
#
#   nrv_pool_ids_apart(<pool target> HEADER <its header> OTHER <pool target>
#                      OTHER_HEADER <its header> [ALLOW id...])
#
# makes the target <pool target>_ids, which compares the typed id headers of both pools after they are built and fails
# the build on an id they share. Run as a script (-P) it does the comparison.
if(CMAKE_SCRIPT_MODE_FILE)
  cmake_policy(SET CMP0057 NEW)
  function(read_ids header out)
    file(STRINGS ${header} lines REGEX "PoolObject<[^>]*> [A-Za-z0-9_]+\\{[0-9]+\\};")
    set(ids)
    foreach(line IN LISTS lines)
      string(REGEX REPLACE ".*> ([A-Za-z0-9_]+)\\{([0-9]+)\\};.*" "\\2 \\1" entry "${line}")
      list(APPEND ids "${entry}")
    endforeach()
    set(${out} ${ids} PARENT_SCOPE)
  endfunction()
  read_ids(${POOL} pool)
  read_ids(${OTHER} other)
  set(other_ids)
  foreach(entry IN LISTS other)
    string(REGEX REPLACE " .*" "" id "${entry}")
    list(APPEND other_ids ${id})
  endforeach()
  string(REPLACE "," ";" allowed "${ALLOW}")
  set(clashes)
  foreach(entry IN LISTS pool)
    string(REGEX REPLACE " .*" "" id "${entry}")
    if(NOT id IN_LIST allowed AND id IN_LIST other_ids)
      list(APPEND clashes "${entry}")
    endif()
  endforeach()
  if(clashes)
    string(REPLACE ";" ", " text "${clashes}")
    message(FATAL_ERROR "${POOL} defines ids of ${OTHER}: ${text}")
  endif()
  return()
endif()

function(nrv_pool_ids_apart target)
  cmake_parse_arguments(P "" "OTHER;HEADER;OTHER_HEADER" "ALLOW" ${ARGN})
  string(REPLACE ";" "," allowed "${P_ALLOW}")
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${target}_ids.stamp)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DPOOL=${NRV_GENERATED_DIR}/${P_HEADER} -DOTHER=${NRV_GENERATED_DIR}/${P_OTHER_HEADER}
            -DALLOW=${allowed} -P ${PROJECT_SOURCE_DIR}/cmake/NrvPoolIdsApart.cmake
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS ${target}_files ${P_OTHER}_files ${PROJECT_SOURCE_DIR}/cmake/NrvPoolIdsApart.cmake
            ${NRV_GENERATED_DIR}/${P_HEADER} ${NRV_GENERATED_DIR}/${P_OTHER_HEADER}
    COMMENT "Checking that ${target} keeps apart from the ids of ${P_OTHER}"
    VERBATIM)
  add_custom_target(${target}_ids ALL DEPENDS ${stamp})
endfunction()
