#pragma once
// What a component header needs to declare its Reflect function and to name its enums, without
// the reflection itself and the JSON library under it: the source file that defines Reflect
// includes engine/data/Reflect.h.
#include "engine/data/EnumReflector.h"

namespace engine {

template <class T>
class Reflector;
template <class R>
class RecordReflector;

}  // namespace engine
