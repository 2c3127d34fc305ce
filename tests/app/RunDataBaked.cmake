# The game's own data folder: fanus validate finds it clean with no warning (no stale bake among
# them), and fanus bake on a copy of every level leaves each file as it is.
#   cmake -DFANUS=<program> -DDATA=<data folder> -DWORK=<scratch folder> -P RunDataBaked.cmake
execute_process(COMMAND ${FANUS} validate ${DATA} RESULT_VARIABLE rc OUTPUT_VARIABLE out
                ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT out MATCHES "is clean" OR "${out}${err}" MATCHES "warning")
  message(FATAL_ERROR "fanus validate ${DATA}: exit ${rc}:\n${out}${err}")
endif()

file(REMOVE_RECURSE ${WORK})
file(COPY ${DATA}/ DESTINATION ${WORK})
file(GLOB levels RELATIVE ${DATA} ${DATA}/templates/levels/*.json)
list(LENGTH levels count)
if(count LESS 12)
  message(FATAL_ERROR "only ${count} level files in ${DATA}/templates/levels")
endif()
foreach(level IN LISTS levels)
  execute_process(COMMAND ${FANUS} bake ${WORK}/${level} RESULT_VARIABLE rc OUTPUT_VARIABLE out
                  ERROR_VARIABLE err)
  if(NOT rc EQUAL 0 OR NOT out MATCHES "is up to date")
    message(FATAL_ERROR "fanus bake ${level}: exit ${rc}, the level's bake is not up to date:\n${out}${err}")
  endif()
  file(READ ${DATA}/${level} before)
  file(READ ${WORK}/${level} after)
  if(NOT before STREQUAL after)
    message(FATAL_ERROR "fanus bake changed ${level}")
  endif()
endforeach()
file(REMOVE_RECURSE ${WORK})
