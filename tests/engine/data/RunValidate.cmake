# Runs `fanus validate DIR` (cmake -DFANUS=... -DDIR=... -DWORKDIR=... -DEXPECT_RC=...
# -DEXPECT_LINES="a|b" -P RunValidate.cmake) and checks its exit code and that every expected line
# is printed whole.
cmake_minimum_required(VERSION 3.25)
execute_process(COMMAND ${FANUS} validate ${DIR} WORKING_DIRECTORY ${WORKDIR}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc STREQUAL EXPECT_RC)
  message(FATAL_ERROR "fanus validate ${DIR} exited ${rc}, expected ${EXPECT_RC}\n${out}${err}")
endif()
# Semicolons would split the lists; the lines are compared with them masked.
string(REPLACE ";" "," out_masked "${out}")
string(REPLACE "\n" ";" printed "${out_masked}")
string(REPLACE ";" "," expected "${EXPECT_LINES}")
string(REPLACE "|" ";" expected "${expected}")
foreach(line IN LISTS expected)
  list(FIND printed "${line}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "fanus validate ${DIR} did not print\n  ${line}\nit printed:\n${out}${err}")
  endif()
endforeach()
