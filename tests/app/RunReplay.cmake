# A session recorded in a real window under the virtual X server, the mouse driven by xdotool,
# replays headless (fanus sim --replay) and in a window (fanus play --replay) to the lines the
# window printed, with no drift. Which level lines there are depends on how fast the frames ran
# against the clicks; that they match does not.
#   cmake -DFANUS=... -DXVFB_RUN=... -DDATA=... -DWORK=... -P RunReplay.cmake
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

# The level lines and the totals of a run's output.
function(level_lines out var)
  string(REGEX MATCHALL "(level [0-9]+ \"[^\n]*|[0-9]+ levels?: [^\n]*)" lines "${out}")
  set(${var} "${lines}" PARENT_SCOPE)
endfunction()

function(run what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${what} exited with ${rc}:\n${out}${err}")
  endif()
  set(out "${out}" PARENT_SCOPE)
endfunction()

# A tap on the level-start screen once it is up, then a drag to the right. The game has booted
# and closed the curtain over its first level when it prints so: waited for in its output rather
# than for a fixed time after the window shows, which a loaded machine's boot outlasts (a minute at
# most; then the tap comes anyway). Lines, not semicolons: CMake would split the script at them.
function(mouse out var)
  string(CONCAT script "W=$(xdotool search --sync --name 'Fanus Run' | head -1)\n"
         "for i in $(seq 600)\ndo grep -q 'Curtain is closed!' '${out}' && break\nsleep 0.1\ndone\n"
         "sleep 1\n"
         "xdotool mousemove --window $W 270 640 click 1\n"
         "sleep 0.4\n"
         "xdotool mousedown 1\n"
         "for i in 1 2 3 4 5 6\ndo xdotool mousemove_relative 12 0\nsleep 0.05\ndone\n"
         "xdotool mouseup 1\n")
  set(${var} "${script}" PARENT_SCOPE)
endfunction()
function(record file frames)
  file(REMOVE ${file}.out)
  mouse(${file}.out script)
  execute_process(COMMAND ${XVFB_RUN} -a -s "-screen 0 1280x1024x24" bash -c
      "(\n${script}) > /dev/null 2>&1 &\nexec ${FANUS} play --record ${file} --frames ${frames} --data ${DATA} --save ${WORK}/save.db > ${file}.out"
      RESULT_VARIABLE rc ERROR_VARIABLE err)
  file(READ ${file}.out out)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "fanus play --record exited with ${rc}:\n${out}${err}")
  endif()
  level_lines("${out}" lines)
  set(lines "${lines}" PARENT_SCOPE)
endfunction()

# Long enough for the first level to end when the tap comes early.
record(${WORK}/long.replay 1000)
set(window "${lines}")
file(READ ${WORK}/long.replay text)
if(NOT text MATCHES "\ninput [0-9]+ touch down 0 ")
  message(FATAL_ERROR "the recording holds no touch of the mouse:\n${text}")
endif()
run("fanus sim --replay" ${FANUS} sim --replay ${WORK}/long.replay --data ${DATA})
level_lines("${out}" headless)
if(NOT headless STREQUAL window)
  message(FATAL_ERROR "the headless replay printed\n${headless}\nthe window printed\n${window}")
endif()

# A window replay runs at its recorded pace: a short one.
record(${WORK}/short.replay 200)
set(window "${lines}")
run("fanus play --replay" ${XVFB_RUN} -a -s "-screen 0 1280x1024x24"
    ${FANUS} play --replay ${WORK}/short.replay --data ${DATA})
level_lines("${out}" shown)
if(NOT shown STREQUAL window OR NOT shown MATCHES "200 frames, 3.33 s")
  message(FATAL_ERROR "the window replay printed\n${shown}\nthe recording printed\n${window}")
endif()
message("replayed: ${headless}")
