// JSON text of component fields from the fuzzer, read into a component of every reflected type.
// Reading must not crash; what it accepts must write out and read back to the same text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzCheck.h"
#include "engine/core/Engine.h"
#include "engine/data/Reflect.h"

using fuzzcheck::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    engine::Engine e({.consoleLog = false});
    // References in JSON text are "@index:generation" handles of live objects.
    engine::SceneObject& other = e.CreateObject("Other");
    for (const std::string& name : engine::TypeRegistry::Instance().Names()) {
        const engine::ComponentType* type = engine::TypeRegistry::Instance().Find(name);
        other.AddComponent(type->create());
    }
    for (const std::string& name : engine::TypeRegistry::Instance().Names()) {
        const engine::ComponentType* type = engine::TypeRegistry::Instance().Find(name);
        engine::Component& c = e.CreateObject(name).AddComponent(type->create());
        std::string error;
        if (!engine::FromJson(text, c, &error)) {
            Check(!error.empty());
            continue;
        }
        fuzzcheck::CheckRoundTrip(c);
    }
    return 0;
}
