# The program started away from the source tree: run from an empty folder it validates the source
# tree's data; installed under a prefix it validates the data installed beside it; FANUS_DATA_DIR
# outranks both; and it tells its version.
#   cmake -DFANUS=... -DWORK=<scratch folder> -DBUILD=<build tree> -DVERSION=x.y.z
#         -P RunFromAnywhere.cmake
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/elsewhere)
get_filename_component(source_data ${CMAKE_CURRENT_LIST_DIR}/../../data ABSOLUTE)

function(run expected_rc expected_out)
  execute_process(COMMAND ${ARGN} WORKING_DIRECTORY ${WORK}/elsewhere RESULT_VARIABLE rc
                  OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL expected_rc OR NOT "${out}${err}" MATCHES "${expected_out}")
    message(FATAL_ERROR "${ARGN}\nexited with ${rc} (expected ${expected_rc}) and said:\n${out}${err}"
                        "\nexpected it to say: ${expected_out}")
  endif()
endfunction()

run(0 "^fanus ${VERSION}\n$" ${FANUS} --version)
run(0 "validate: ${source_data} is clean" ${FANUS} validate)
run(1 "sim: no data folder at '${WORK}/nowhere'" ${CMAKE_COMMAND} -E env
    FANUS_DATA_DIR=${WORK}/nowhere ${FANUS} sim --levels 0)

execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${WORK}/prefix
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the install failed (${rc}):\n${out}${err}")
endif()
foreach(f bin/fanus share/fanus-run/data/build.json share/applications/fanus-run.desktop
          share/icons/hicolor/scalable/apps/fanus-run.svg)
  if(NOT EXISTS ${WORK}/prefix/${f})
    message(FATAL_ERROR "the install put no ${f} under the prefix")
  endif()
endforeach()
run(0 "validate: ${WORK}/prefix/share/fanus-run/data is clean" ${WORK}/prefix/bin/fanus validate)
