# A run recorded by one fanus sim process replays in another, with its own address layout and its
# own start-up: the same level lines, and (exit 0) the final state the recording ended in. The
# recording starts from a save an earlier run left, which the replays never touch. A cut-short copy
# is refused on the command line with its reason.
#   cmake -DFANUS=... -DDATA=... -DWORK=... -P RunSimReplay.cmake
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

function(level_lines out var)
  string(REGEX MATCHALL "(level [0-9]+ \"[^\n]*|[0-9]+ levels?: [^\n]*)" lines "${out}")
  set(${var} "${lines}" PARENT_SCOPE)
endfunction()

function(run what expected_rc)
  execute_process(COMMAND ${FANUS} sim ${ARGN} --data ${DATA} RESULT_VARIABLE rc
                  OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL expected_rc)
    message(FATAL_ERROR "${what} exited with ${rc} (expected ${expected_rc}):\n${out}${err}")
  endif()
  set(out "${out}" PARENT_SCOPE)
  set(err "${err}" PARENT_SCOPE)
endfunction()

run("the first run" 0 --levels 1 --save ${WORK}/save.db --seed 3)
run("the recorded run" 0 --levels 2 --save ${WORK}/save.db --seed 11 --record ${WORK}/run.replay)
level_lines("${out}" recorded)
if(NOT recorded MATCHES "^level 1 \"[^;]*;level 2 \"[^;]*;2 levels: ")
  message(FATAL_ERROR "the recorded run did not play levels 1 and 2 from the save:\n${out}")
endif()
file(SHA256 ${WORK}/save.db saved)

run("the replay" 0 --replay ${WORK}/run.replay)
level_lines("${out}" replayed)
if(NOT replayed STREQUAL recorded)
  message(FATAL_ERROR "the replay printed\n${replayed}\nthe recording printed\n${recorded}")
endif()
file(SHA256 ${WORK}/save.db after)
if(NOT after STREQUAL saved)
  message(FATAL_ERROR "a replay changed the save")
endif()

# Its first 20 lines: the header, the save and some inputs, and no end line.
file(STRINGS ${WORK}/run.replay lines)
list(SUBLIST lines 0 20 head)
list(JOIN head "\n" text)
file(WRITE ${WORK}/cut.replay "${text}\n")
run("the cut-short replay" 1 --replay ${WORK}/cut.replay)
set(expected "sim: cannot replay ${WORK}/cut.replay: it ends after line 20 without its end line: the file is cut short\n")
if(NOT err STREQUAL expected OR NOT out STREQUAL "")
  message(FATAL_ERROR "the cut-short replay said\n${out}${err}\ninstead of\n${expected}")
endif()
message("replayed: ${recorded}")
