# Warnings are errors for the project's own code only.
set(FANUS_WARNINGS -Wall -Wextra -Wpedantic -Wnon-virtual-dtor -Werror)
# clang has no -Wshadow=local, and an unknown warning is an error under -Werror.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  list(APPEND FANUS_WARNINGS -Wshadow=local)
  # GCC 12 at -O2 and above reports overlapping copies inside libstdc++'s string concatenation
  # that cannot happen (GCC bug 105329, fixed in 13); every `"x" + std::string` tripped it.
  if(CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    list(APPEND FANUS_WARNINGS -Wno-restrict)
  endif()
  # The warning guards headers: a class with a member of a file-local type outside the main file.
  # In a unity build every source is included by the batch, so each such class would trip it.
  if(FANUS_UNITY)
    list(APPEND FANUS_WARNINGS -Wno-subobject-linkage)
  endif()
endif()

# fanus_library(NAME [WHOLE] SOURCES... DEPS ...): one module, one static library.
# WHOLE links every object file of the library into each program that uses it: a module whose
# components register themselves at static initialisation needs it, or the linker drops the
# registrations of the types no code names and data could not create them.
function(fanus_library name)
  cmake_parse_arguments(ARG "WHOLE" "" "SOURCES;DEPS" ${ARGN})
  set(lib ${name})
  if(ARG_WHOLE)
    set(lib ${name}_archive)
  endif()
  add_library(${lib} STATIC ${ARG_SOURCES})
  target_include_directories(${lib} PUBLIC ${PROJECT_SOURCE_DIR})
  target_compile_options(${lib} PRIVATE ${FANUS_WARNINGS})
  target_link_libraries(${lib} PUBLIC ${ARG_DEPS})
  if(ARG_WHOLE)
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${lib}>")
  endif()
endfunction()

# fanus_test(NAME SOURCES... DEPS ... [COST SECONDS]): one GoogleTest program registered with CTest.
# COST is about how long its longest test takes: CTest starts the costliest tests first, which a
# fresh clone, with no timings of earlier runs, otherwise learns only after one of them has run
# alone at the end.
function(fanus_test name)
  cmake_parse_arguments(ARG "" "COST" "SOURCES;DEPS;LABELS" ${ARGN})
  # With a data folder of its own per process (tests/OwnDataFolder.cpp), below the build tree's.
  add_executable(${name} ${ARG_SOURCES} ${PROJECT_SOURCE_DIR}/tests/OwnDataFolder.cpp)
  target_compile_options(${name} PRIVATE ${FANUS_WARNINGS})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_compile_definitions(${name} PRIVATE FANUS_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  include(GoogleTest)
  set(properties ENVIRONMENT "XDG_DATA_HOME=${CMAKE_CURRENT_BINARY_DIR}/test-data")
  if(ARG_LABELS)
    list(APPEND properties LABELS "${ARG_LABELS}")
  endif()
  if(ARG_COST)
    list(APPEND properties COST ${ARG_COST})
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ${properties})
endfunction()

# fanus_own_data_folders(): points every test added so far in the calling directory at a data
# folder of its own in the build tree (XDG_DATA_HOME), so that the programs it runs write no
# analytics, saves or screenshots into the user's data folder. Called last in a tests' directory.
function(fanus_own_data_folders)
  get_property(tests DIRECTORY PROPERTY TESTS)
  foreach(t IN LISTS tests)
    set_property(TEST ${t} APPEND PROPERTY ENVIRONMENT
                 "XDG_DATA_HOME=${CMAKE_CURRENT_BINARY_DIR}/test-data/${t}")
  endforeach()
endfunction()

# fanus_missing_tools_test(NAME TOOLS...): registers NAME as a failing test that names the tools
# (xvfb-run, xdotool) whose absence kept the real test out, so that it cannot pass unseen.
function(fanus_missing_tools_test name)
  string(REPLACE ";" "," tools "${ARGN}")
  add_test(NAME ${name}
    COMMAND ${CMAKE_COMMAND} -DTEST=${name} -DTOOLS=${tools}
            -P ${PROJECT_SOURCE_DIR}/cmake/MissingTools.cmake)
endfunction()

function(fanus_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${FANUS_WARNINGS})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark)
  target_compile_definitions(${name} PRIVATE FANUS_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
endfunction()
