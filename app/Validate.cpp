/*
 * Checks a whole data folder from the command line and turns the findings into printed lines and
 * an exit code. RunValidate settles on the folder, then builds a list of extra checks, each
 * pairing a file's path with a function that appends to a shared error list. SoundFiles supplies
 * the paths for the audio part of that list. The list goes to ValidateDataFolder, whose report
 * decides the outcome: errors make the run fail, warnings are only printed.
 */
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/Commands.h"
#include "app/DataFolder.h"
#include "engine/audio/AudioClip.h"
#include "engine/data/Validate.h"
#include "engine/physics/PhysicsSettings.h"

namespace fanus::app {

namespace {

// The .json files under sounds/ and music/ of the data folder dir, relative to it.
std::vector<std::string> SoundFiles(const std::string& dir) {
    namespace fs = std::filesystem;
    std::vector<std::string> paths;
    for (const char* folder : {"sounds", "music"}) {
        std::error_code ec;
        // The error code overloads keep a missing or unreadable folder from throwing: the walk
        // just ends, so a data folder without music/ adds no paths for it.
        for (fs::recursive_directory_iterator it(fs::path(dir) / folder, ec), end; !ec && it != end;
             it.increment(ec)) {
            // With dir "data", the file data/sounds/ui/tap.json becomes "sounds/ui/tap.json", with
            // forward slashes on every platform.
            if (it->is_regular_file(ec) && it->path().extension() == ".json")
                paths.push_back(it->path().lexically_relative(dir).generic_string());
        }
    }
    return paths;
}

}  // namespace

int RunValidate(const std::vector<std::string>& args) {
    std::string dir;
    for (const auto& a : args) {
        if (a == "--help" || a == "-h") {
            std::printf(
                "usage: fanus validate [DATA_DIR]\n"
                "  loads every scene and template of DATA_DIR, resolves every reference, checks\n"
                "  every sound recipe and music score, and prints one line per problem; exits 1\n"
                "  when there is any. Without DATA_DIR: FANUS_DATA_DIR, else the data folder\n"
                "  installed beside the program, else the source tree's.\n");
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
    std::vector<engine::FileCheck> checks = {
        {"physics.json", [](const engine::FileDoc& doc, std::vector<engine::DataError>& errors) {
             // The settings are loaded only for the errors this adds and are then dropped.
             engine::PhysicsSettings settings;
             settings.Load(doc, errors);
         }}};
    // Sound recipes and music scores, named by path or not: each must render.
    for (const std::string& path : SoundFiles(dir)) {
        checks.push_back({path, [](const engine::FileDoc& doc, std::vector<engine::DataError>& e) {
                              engine::AudioClip::Check(doc.root, doc.path, e);
                          }});
    }
    engine::ValidationReport r = engine::ValidateDataFolder(dir, checks);
    for (const auto& w : r.warnings) std::printf("%s/%s (warning)\n", dir.c_str(), w.c_str());
    for (const auto& e : r.errors) {
        // An error without a file concerns no single path, so its message is printed without the
        // folder in front.
        if (e.file.empty()) {
            std::printf("%s\n", e.message.c_str());
        } else {
            std::printf("%s/%s\n", dir.c_str(), e.ToString().c_str());
        }
    }
    // Only errors count here, so a folder with nothing but warnings still exits 0. The problem
    // lines go to stdout and this total to stderr, which keeps a redirected list free of it.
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
