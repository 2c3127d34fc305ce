#include <cstdio>

#include "app/Commands.h"
#include "app/DataFolder.h"
#include "engine/data/Validate.h"
#include "engine/physics/PhysicsSettings.h"

namespace fanus::app {

int RunValidate(const std::vector<std::string>& args) {
    std::string dir;
    for (const auto& a : args) {
        if (a == "--help" || a == "-h") {
            std::printf(
                "usage: fanus validate [DATA_DIR]\n"
                "  loads every scene and template of DATA_DIR, resolves every reference and\n"
                "  prints one line per problem; exits 1 when there is any. Without DATA_DIR:\n"
                "  FANUS_DATA_DIR, else the data folder installed beside the program, else the\n"
                "  source tree's.\n");
            return 0;
        }
        if (!a.empty() && a[0] == '-') {
            std::fprintf(stderr, "validate: unknown option '%s'\n", a.c_str());
            return 2;
        }
        dir = a;
    }
    std::string error;
    dir = FindDataFolder(ProgramDataPlaces(dir), error);
    if (dir.empty()) {
        std::fprintf(stderr, "validate: %s\n", error.c_str());
        return 1;
    }
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    const engine::FileCheck checks[] = {
        {"physics.json", [](const engine::FileDoc& doc, std::vector<engine::DataError>& errors) {
             engine::PhysicsSettings settings;
             settings.Load(doc, errors);
         }}};
    engine::ValidationReport r = engine::ValidateDataFolder(dir, checks);
    for (const auto& w : r.warnings) std::printf("%s/%s (warning)\n", dir.c_str(), w.c_str());
    for (const auto& e : r.errors) {
        if (e.file.empty()) {
            std::printf("%s\n", e.message.c_str());
        } else {
            std::printf("%s/%s\n", dir.c_str(), e.ToString().c_str());
        }
    }
    if (!r.errors.empty()) {
        std::fprintf(stderr, "validate: %zu problem%s in %s\n", r.errors.size(),
                     r.errors.size() == 1 ? "" : "s", dir.c_str());
        return 1;
    }
    std::printf("validate: %s is clean (%d scenes, %d templates, %d files)\n", dir.c_str(),
                r.scenes, r.templates, r.files);
    return 0;
}

}  // namespace fanus::app
