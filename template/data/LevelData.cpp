/*
 * Registers the fields of a level record under string keys for the reflection layer, marking only
 * the price as non-negative.
 */
#include "template/data/LevelData.h"

#include "engine/data/Reflect.h"

namespace TamselTemplate::Data {

void LevelData::Reflect(engine::RecordReflector<LevelData>& r) {
    r.Field("levelName", &LevelData::levelName);
    r.Field("price", &LevelData::price, engine::NonNegative);
    r.Field("levelTemplate", &LevelData::levelTemplate);
    r.Field("hasTutorial", &LevelData::hasTutorial);
}

}  // namespace TamselTemplate::Data
