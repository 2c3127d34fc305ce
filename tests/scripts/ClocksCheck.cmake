# Builds a tree with a wall-clock or unseeded random read in each kind of game code, beside the
# engine's own time and a file name stamped with a "wall clock:" comment, runs the clock check on it
# and compares its report line for line; then the tree without the reads must pass.
#   cmake -DCHECK=scripts/ci.d/clocks -DTREE=<scratch folder> -P ClocksCheck.cmake
# The fixture's lines have no semicolons: CMake would split them there.
file(REMOVE_RECURSE ${TREE})
function(source path)
  string(REPLACE ";" "\n" text "${ARGN}")
  file(WRITE ${TREE}/${path} "// fixture\n${text}\n")
endfunction()
set(clean
  "float t = engine::Time::time()"
  "double now = engine().RealNow()"
  "// std::time(nullptr) would differ on every run"
  "auto stamp = std::time(nullptr)  // wall clock: a file name, not play")
source(template/helper/Timer.cpp ${clean} "auto t = std::chrono::steady_clock::now()")
source(game/flow/Spawner.cpp "int r = rand() % 3" "std::random_device seed")
source(idle/Area.h "long s = time(nullptr)")
source(engine/core/Clock.h "auto t = std::chrono::steady_clock::now()")
set(suffix "  <- game code reads time or chance only through the engine")
set(expected
  "game/flow/Spawner.cpp:2:int r = rand() % 3${suffix}"
  "game/flow/Spawner.cpp:3:std::random_device seed${suffix}"
  "idle/Area.h:2:long s = time(nullptr)${suffix}"
  "template/helper/Timer.cpp:6:auto t = std::chrono::steady_clock::now()${suffix}")
execute_process(COMMAND env FANUS_CLOCKS_ROOT=${TREE} ${CHECK} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
string(REGEX REPLACE "\n$" "" err "${err}")
string(REPLACE "\n" ";" lines "${err}")
if(rc EQUAL 0 OR NOT lines STREQUAL expected)
  string(REPLACE ";" "\n" want "${expected}")
  message(FATAL_ERROR "the check found (exit ${rc}):\n${out}${err}\nexpected:\n${want}")
endif()

# Without the reads the same tree passes.
source(template/helper/Timer.cpp ${clean})
source(game/flow/Spawner.cpp "int r = engine().random.Range(0, 3)")
source(idle/Area.h "float s = engine::Time::deltaTime()")
execute_process(COMMAND env FANUS_CLOCKS_ROOT=${TREE} ${CHECK} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT out STREQUAL "clocks: no wall-clock or unseeded random read in game code\n")
  message(FATAL_ERROR "a clean tree failed the check (exit ${rc}):\n${out}${err}")
endif()
