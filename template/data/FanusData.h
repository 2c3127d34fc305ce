#pragma once
// One entry of the fanus catalogue.
#include <string>

#include "engine/data/Reflect.h"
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

    static void Reflect(engine::RecordReflector<FanusData>& r) {
        r.Field("Name", &FanusData::Name);
        r.Field("Template", &FanusData::Template);
        r.Field("ActivationLevel", &FanusData::ActivationLevel);
        r.Field("ValueCapacity", &FanusData::ValueCapacity, engine::NonNegative);
        r.Field("NumberOfMoneyCapacity", &FanusData::NumberOfMoneyCapacity, engine::NonNegative);
    }
};

}  // namespace TamselTemplate::Data
