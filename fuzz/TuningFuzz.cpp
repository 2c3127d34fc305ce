// Tuning JSON from the fuzzer, read into the tuning record. Reading must not crash; a refused
// text names its problem, and an accepted one writes out and reads back to the same record.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzCheck.h"
#include "engine/core/Engine.h"
#include "template/data/RemoteParameters.h"

using fuzzcheck::Check;
using TamselTemplate::Data::RemoteParameters;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    engine::Engine e({.consoleLog = false});
    auto& tuning = e.CreateObject("Tuning").AddComponent<RemoteParameters>();
    std::string error;
    if (!tuning.FromJson(text, &error)) {
        Check(!error.empty());
        return 0;
    }
    std::string written = tuning.ToJson();
    auto& copy = e.CreateObject("Copy").AddComponent<RemoteParameters>();
    Check(copy.FromJson(written, &error));
    Check(fuzzcheck::Same(engine::Json::parse(copy.ToJson()), engine::Json::parse(written)));
    return 0;
}
