# Builds a tree with one include of every kind, runs the layer check on it and compares its report
# line for line; then the same tree without the faults must pass.
#   cmake -DCHECK=scripts/ci.d/layers -DTREE=<scratch folder> -P LayersCheck.cmake
file(REMOVE_RECURSE ${TREE})
function(source path)
  string(REPLACE ";" "\n" text "${ARGN}")
  file(WRITE ${TREE}/${path} "// fixture\n${text}\n")
endfunction()
file(WRITE ${TREE}/CMakeLists.txt "set(FANUS_MODULES\n  engine/core engine/storage engine/render\n  template game idle app)\n")
source(engine/core/Engine.h "#include <vector>" "#include \"engine/core/Ref.h\"" "#include \"engine/storage/Store.h\"")
source(engine/storage/Store.cpp "#include \"engine/storage/Store.h\"" "#include \"engine/core/Engine.h\"")
source(engine/render/gl/Window.cpp "#include <SDL.h>" "#include \"engine/render/Mesh.h\"" "  #  include \"template/ui/Screen.h\"")
source(template/helper/Haptics.cpp "#include \"template/helper/Singleton.h\"" "#include \"template/data/Tuning.h\"" "#include <SDL.h>")
source(template/ui/Screen.cpp "#include \"template/managers/Levels.h\"" "#include \"template/controllers/Game.h\"")
source(template/controllers/Game.cpp "#include \"template/managers/Levels.h\"")
source(template/controllers/Game.h "#include \"engine/data/ReflectFwd.h\"" "#include \"engine/data/Reflect.h\"" "#include <nlohmann/json.hpp>")
source(template/controllers/Tuning.cpp "#include \"engine/data/Reflect.h\"" "#include <nlohmann/json.hpp>")
source(template/extra/Tool.h "#include \"template/helper/Singleton.h\"")
source(game/flow/Player.cpp "#include \"template/ui/Screen.h\"" "#include \"idle/Joystick.h\"" "#include \"tests/Fixture.h\"" "#include <btBulletDynamicsCommon.h>")
source(idle/Joystick.cpp "#include \"game/flow/Player.h\"" "#include \"engine/render/Mesh.h\"")
source(app/main.cpp "#include <SDL.h>" "#include \"game/flow/Player.h\"" "#include \"idle/Joystick.h\"" "#include \"template/ui/Screen.h\"")
source(tests/PlayerTest.cpp "#include \"app/Boot.h\"" "#include <SDL.h>")
source(bench/Bench.cpp "#include \"idle/Joystick.h\"")

set(expected
  "engine/core/Engine.h:4: includes \"engine/storage/Store.h\": engine/core may not include engine/storage, a later layer"
  "engine/render/gl/Window.cpp:4: includes \"template/ui/Screen.h\": engine/render may not include template, a later layer"
  "game/flow/Player.cpp:3: includes \"idle/Joystick.h\": game/ and idle/ never include each other"
  "game/flow/Player.cpp:4: includes \"tests/Fixture.h\": game may not include the tests, benchmarks or fuzzers"
  "game/flow/Player.cpp:5: includes <btBulletDynamicsCommon.h>: game code sees only the engine, never SDL, OpenGL or Bullet"
  "idle/Joystick.cpp:2: includes \"game/flow/Player.h\": game/ and idle/ never include each other"
  "template/controllers/Game.cpp:2: includes \"template/managers/Levels.h\": template/controllers may not include template/managers, a later layer"
  "template/controllers/Game.h:3: includes \"engine/data/Reflect.h\": a game-code header declares the reflector (engine/data/ReflectFwd.h); its source includes the reflection"
  "template/controllers/Game.h:4: includes <nlohmann/json.hpp>: a game-code header leaves the JSON library to its source"
  "template/extra/Tool.h:2: includes \"template/helper/Singleton.h\": template/extra is not one of the template layers (helper data controllers managers ui sdk)"
  "template/helper/Haptics.cpp:3: includes \"template/data/Tuning.h\": template/helper may not include template/data, a later layer"
  "template/helper/Haptics.cpp:4: includes <SDL.h>: game code sees only the engine, never SDL, OpenGL or Bullet")
execute_process(COMMAND env FANUS_LAYERS_ROOT=${TREE} ${CHECK} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
string(REGEX REPLACE "\n$" "" out "${out}")
string(REPLACE "\n" ";" lines "${out}")
if(rc EQUAL 0 OR NOT lines STREQUAL expected OR NOT err MATCHES "^layers: FAILED")
  string(REPLACE ";" "\n" want "${expected}")
  message(FATAL_ERROR "the check found (exit ${rc}):\n${out}\n${err}\nexpected:\n${want}")
endif()

# Without the faults the same tree passes.
source(engine/core/Engine.h "#include \"engine/core/Ref.h\"")
source(engine/render/gl/Window.cpp "#include <SDL.h>")
source(template/helper/Haptics.cpp "#include \"template/helper/Singleton.h\"")
source(template/controllers/Game.cpp "#include \"template/data/Tuning.h\"")
source(template/controllers/Game.h "#include \"engine/data/ReflectFwd.h\"")
file(REMOVE ${TREE}/template/extra/Tool.h)
source(game/flow/Player.cpp "#include \"template/ui/Screen.h\"")
source(idle/Joystick.cpp "#include \"template/ui/Screen.h\"")
execute_process(COMMAND env FANUS_LAYERS_ROOT=${TREE} ${CHECK} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT out STREQUAL "layers: every include points down the layers\n")
  message(FATAL_ERROR "a clean tree failed the check (exit ${rc}):\n${out}${err}")
endif()
