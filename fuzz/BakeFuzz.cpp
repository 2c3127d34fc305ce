// A level file from the fuzzer, baked as `fanus bake` bakes one: every component of the game is
// registered and the rest of the data folder is the real one, so the file's edit-time tools (the
// pattern and row spawners, hollow squares, jump-pad areas, pools and vacuums) may stand beside the
// real track pieces and place the real templates. Whatever the file holds, the bake must end
// without a crash, a refused bake names its problems, and what a bake makes bakes again to itself.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "FuzzCheck.h"
#include "engine/core/Engine.h"
#include "engine/data/AssetDatabase.h"
#include "engine/data/Bake.h"
#include "engine/data/JsonFormat.h"

using fuzzcheck::Check;

namespace {

constexpr const char* kPath = "templates/levels/fuzz.json";

bool Verbose() {
    static const bool verbose = std::getenv("FANUS_FUZZ_VERBOSE") != nullptr;
    return verbose;
}

// The file baked in an engine of its own; every object built for it is gone when it returns.
engine::BakeResult Bake(const std::string& text) {
    engine::Engine e({.consoleLog = false});
    auto& db = e.GetService<engine::AssetDatabase>();
    db.SetRoot(FANUS_FUZZ_DATA);
    db.AddFile(kPath, text);
    engine::BakeResult r = engine::BakeFile(e, db, kPath);
    Check(e.AllObjects().empty());
    return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const engine::BakeResult first = Bake(std::string(reinterpret_cast<const char*>(data), size));
    for (const auto& x : first.errors) {
        if (Verbose()) std::fprintf(stderr, "%s\n", x.ToString().c_str());
        Check(!x.message.empty());
    }
    if (!first.ok) Check(!first.errors.empty());
    if (!first.ok) return 0;
    // The file as fanus bake writes it is baked already.
    const engine::BakeResult second = Bake(engine::FormatJson(first.output));
    Check(second.ok);
    Check(!second.changed);
    return 0;
}
