// A whole data folder from the fuzzer, checked as `fanus validate` checks one. The input is split
// at NUL bytes into the build list, a scene, the physics settings, a catalogue and twelve templates
// that may name each other ("templates/t0.json" .. "templates/t11.json"), written to a real folder
// so that the file reading is fuzzed too. Chains, cycles and fan-outs across files come within
// reach: whatever the files hold, the check must end without a crash, in bounded time and memory,
// and every problem must say what it is. Each file is also read by nlohmann alone: the fast reader
// of the data layer must take what it takes, give the same tree, and refuse what it refuses.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzCheck.h"
#include "engine/data/JsonText.h"
#include "engine/data/Validate.h"
#include "engine/physics/PhysicsSettings.h"

using fuzzcheck::Check;

namespace {

namespace fs = std::filesystem;

std::vector<std::string> FileNames() {
    std::vector<std::string> names{"build.json", "scenes/s.json", "physics.json",
                                   "catalogues/c.json"};
    for (int i = 0; i < 12; ++i) names.push_back("templates/t" + std::to_string(i) + ".json");
    return names;
}

const fs::path& Folder() {
    static const fs::path dir = [] {
        const fs::path& d = fuzzcheck::ScratchFolder("data");
        fs::create_directories(d / "scenes");
        fs::create_directories(d / "catalogues");
        fs::create_directories(d / "templates");
        return d;
    }();
    return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::vector<std::string> names = FileNames();
    std::string_view in(reinterpret_cast<const char*>(data), size);
    const fs::path& dir = Folder();
    // Files past the last part are missing.
    bool more = true;
    for (const std::string& name : names) {
        std::error_code ec;
        fs::remove(dir / name, ec);
        if (!more) continue;
        size_t end = in.find('\0');
        const std::string_view text = in.substr(0, end);
        std::ofstream(dir / name, std::ios::binary) << text;
        std::vector<engine::DataError> errors;
        auto doc = engine::ParseDoc(name, std::string(text), errors);
        engine::Json plain = engine::Json::parse(text.begin(), text.end(), nullptr, false);
        Check((doc != nullptr) == !plain.is_discarded());
        if (doc) Check(doc->root == plain);
        more = end != std::string_view::npos;
        if (more) in.remove_prefix(end + 1);
    }

    const engine::FileCheck checks[] = {
        {"physics.json", [](const engine::FileDoc& doc, std::vector<engine::DataError>& errors) {
             engine::PhysicsSettings settings;
             settings.Load(doc, errors);
         }}};
    engine::ValidationReport report = engine::ValidateDataFolder(dir.string(), checks);
    static const bool verbose = std::getenv("FANUS_FUZZ_VERBOSE") != nullptr;
    for (const auto& x : report.errors) {
        if (verbose) std::fprintf(stderr, "%s\n", x.ToString().c_str());
        Check(!x.message.empty());
    }
    return 0;
}
