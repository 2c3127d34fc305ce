#pragma once
// A price marker of a level-end building block: the amount it stands for and its object.
#include "engine/core/Ref.h"

namespace engine {
template <class R>
class RecordReflector;
class SceneObject;
}  // namespace engine

struct LevelEndObjectsCost {
    static void Reflect(engine::RecordReflector<LevelEndObjectsCost>& r);

    int cost = 0;
    engine::Ref<engine::SceneObject> costObject;
};
