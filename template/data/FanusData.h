#pragma once
// One entry of the fanus catalogue.
#include <string>

#include "engine/data/ReflectFwd.h"
#include "engine/data/Template.h"

namespace TamselTemplate::Data {

struct FanusData {
    std::string Name;
    // The fanus object to instantiate.
    engine::Template Template;
    // Counted from 1.
    int ActivationLevel = 0;
    int ValueCapacity = 100;
    int NumberOfMoneyCapacity = 0;

    static void Reflect(engine::RecordReflector<FanusData>& r);
};

}  // namespace TamselTemplate::Data
