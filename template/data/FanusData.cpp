/*
 * Registers the fields of a catalogue entry under string keys for the reflection layer, marking
 * both capacities as non-negative but leaving the activation level unmarked.
 */
#include "template/data/FanusData.h"

#include "engine/data/Reflect.h"

namespace TamselTemplate::Data {

void FanusData::Reflect(engine::RecordReflector<FanusData>& r) {
    r.Field("Name", &FanusData::Name);
    r.Field("Template", &FanusData::Template);
    r.Field("ActivationLevel", &FanusData::ActivationLevel);
    r.Field("ValueCapacity", &FanusData::ValueCapacity, engine::NonNegative);
    r.Field("NumberOfMoneyCapacity", &FanusData::NumberOfMoneyCapacity, engine::NonNegative);
}

}  // namespace TamselTemplate::Data
