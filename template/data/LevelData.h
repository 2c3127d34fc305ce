#pragma once
// One level record of the catalogue.
#include <string>

#include "engine/data/ReflectFwd.h"
#include "engine/data/Template.h"

namespace TamselTemplate::Data {

struct LevelData {
    std::string levelName;
    int price = 100;
    // The level root; empty for a record without a level object.
    engine::Template levelTemplate;
    bool hasTutorial = false;

    static void Reflect(engine::RecordReflector<LevelData>& r);
};

}  // namespace TamselTemplate::Data
