# fanus bake on a copy of a fixture level: the first run writes the tools' objects, the second
# changes nothing; the baked folder validates, and an edited tool field is reported as stale until
# it is baked again.
#   cmake -DFANUS=<program> -DFIXTURE=<data folder> -DWORK=<scratch folder> -P RunBake.cmake
file(REMOVE_RECURSE ${WORK})
file(COPY ${FIXTURE}/ DESTINATION ${WORK})
set(level ${WORK}/templates/levels/tools.json)

function(fanus expect_rc pattern)
  execute_process(COMMAND ${FANUS} ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL expect_rc OR NOT out MATCHES "${pattern}")
    message(FATAL_ERROR "fanus ${ARGN}: exit ${rc}, wanted ${expect_rc} and '${pattern}':\n${out}${err}")
  endif()
  set(out "${out}" PARENT_SCOPE)
endfunction()

fanus(0 "tools.json: 3 tools, 12 baked objects written" bake ${level})
file(READ ${level} first)
fanus(0 "tools.json is up to date \\(3 tools, 12 baked objects\\)" bake ${level})
file(READ ${level} second)
if(NOT first STREQUAL second)
  message(FATAL_ERROR "the second bake changed the file")
endif()
fanus(0 "is clean" validate ${WORK})
if(out MATCHES "stale")
  message(FATAL_ERROR "a fresh bake is reported stale:\n${out}")
endif()

string(REPLACE "\"numberOfObjectsToCreate\": 3" "\"numberOfObjectsToCreate\": 2" edited "${first}")
file(WRITE ${level} "${edited}")
fanus(0 "templates/levels/tools.json: its baked objects are stale; run fanus bake on it \\(warning\\)"
      validate ${WORK})
fanus(0 "11 baked objects written" bake ${level})
fanus(0 "is clean" validate ${WORK})
if(out MATCHES "stale")
  message(FATAL_ERROR "still stale after baking:\n${out}")
endif()

# A file outside the data folder is refused, and nothing is written.
file(WRITE ${WORK}/../outside.json "{\"name\": \"X\"}")
fanus(1 "" bake ${WORK}/../outside.json --data ${WORK})
