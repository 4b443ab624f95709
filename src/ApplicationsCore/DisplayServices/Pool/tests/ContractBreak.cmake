# Shows that the pool's contract holds the build: the pool's sources, changed
# as CHANGE says, are generated again and the contract is compiled against the
# new header; that compile must fail and name the object concerned. The
# sources as they are must pass the same steps first.
#
# cmake -DPOOLGEN=... -DCXX=... -DSOURCE_DIR=... -DINCLUDE_DIR=... -DWORK=...
#       -DCHANGE=delete-1143|container-1006 -P ContractBreak.cmake
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
file(READ ${SOURCE_DIR}/Shared.xml shared)

function(build label xml result_var output_var)
  file(WRITE ${WORK}/${label}/Shared.xml "${xml}")
  execute_process(COMMAND ${POOLGEN} --content ${WORK}/${label}/content
                    --header ${WORK}/${label}/include/DisplayServices/CormiraKX3Pool.hpp
                    --texts ${SOURCE_DIR}/Text.en.xml --texts ${SOURCE_DIR}/Text.de.xml ${WORK}/${label}/Shared.xml
                  RESULT_VARIABLE generated ERROR_VARIABLE generate_errors)
  if(NOT generated EQUAL 0)
    message(FATAL_ERROR "${label}: poolgen refused the sources:\n${generate_errors}")
  endif()
  execute_process(COMMAND ${CXX} -std=c++20 -fsyntax-only -I${WORK}/${label}/include -I${INCLUDE_DIR}
                    ${SOURCE_DIR}/tests/CormiraKX3PoolContract.cpp
                  RESULT_VARIABLE compiled ERROR_VARIABLE errors OUTPUT_VARIABLE out)
  set(${result_var} ${compiled} PARENT_SCOPE)
  set(${output_var} "${out}${errors}" PARENT_SCOPE)
endfunction()

build(control "${shared}" result output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the contract does not compile against the pool as it is:\n${output}")
endif()

if(CHANGE STREQUAL "delete-1143")
  # The button goes; what pointed at it points at the cancel button instead.
  string(REGEX REPLACE "<Button name=\"OkButton\" id=\"1143\"[^<]*<OutputString[^>]*/>[ \n]*</Button>" "" changed
         "${shared}")
  string(REPLACE "value=\"OkButton\"" "value=\"CancelButton\"" changed "${changed}")
  set(named OkButton)
elseif(CHANGE STREQUAL "container-1006")
  string(REGEX MATCH "<DataMask name=\"GenericPopupMask\" id=\"1006\" background=\"white\">.*" tail "${shared}")
  string(FIND "${tail}" "</DataMask>" end)
  string(SUBSTRING "${tail}" 0 ${end} block)
  string(REPLACE "<DataMask name=\"GenericPopupMask\" id=\"1006\" background=\"white\">"
         "<Container name=\"GenericPopupMask\" id=\"1006\" width=\"480\" height=\"480\">" container "${block}")
  string(REPLACE "${block}</DataMask>" "${container}</Container>" changed "${shared}")
  set(named GenericPopupMask)
else()
  message(FATAL_ERROR "unknown CHANGE '${CHANGE}'")
endif()
if(changed STREQUAL shared)
  message(FATAL_ERROR "${CHANGE}: the sources did not change")
endif()

build(changed "${changed}" result output)
if(result EQUAL 0)
  message(FATAL_ERROR "${CHANGE}: the contract still compiles")
endif()
string(FIND "${output}" "${named}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "${CHANGE}: the contract fails, but not on ${named}:\n${output}")
endif()
message(STATUS "${CHANGE}: the contract fails on ${named}, as it should")
