# nrv_language_file(<target> SOURCE file FOLDER folder [CHECK_CODE dirs...])
#
# One language file of the emulated older display built by lantool from its
# readable source into the generated content folder below FOLDER, whenever
# the source, the tool or (with CHECK_CODE) the code naming its texts
# changes. A text number the code names that the source lacks fails the build.
function(nrv_language_file target)
  cmake_parse_arguments(L "" "SOURCE;FOLDER;NAME" "CHECK_CODE" ${ARGN})
  set(source ${CMAKE_CURRENT_SOURCE_DIR}/${L_SOURCE})
  set(output ${NRV_GENERATED_CONTENT_DIR}/${L_FOLDER}/${L_NAME})
  set(check_args)
  set(code_files)
  foreach(dir IN LISTS L_CHECK_CODE)
    get_filename_component(dir ${dir} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    list(APPEND check_args --check-code ${dir})
    file(GLOB dir_files CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.hpp)
    list(APPEND code_files ${dir_files})
  endforeach()
  add_custom_command(OUTPUT ${output}
    COMMAND lantool build ${source} ${output} ${check_args}
    DEPENDS lantool ${source} ${code_files}
    COMMENT "Building the language file ${L_NAME}"
    VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${output})
  # The program installs the generated content, so it is built after it.
  set_property(GLOBAL APPEND PROPERTY NRV_POOL_TARGETS ${target})
endfunction()
