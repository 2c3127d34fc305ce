// The level catalogue, the fanus catalogue and a level file from the fuzzer, read and played as
// the game reads them: the input is split at NUL bytes into catalogues/levels.json (the level
// manager's records), catalogues/fanus.json (an object with the game manager's fanus records)
// and templates/levels/fuzz.json, a level the records may name beside the real ones. Every
// component of the game is registered and the rest of the data folder is the real one, so a
// level may nest the real track pieces. A scene with the game controller, both catalogues and the
// real player (who takes the fanus of the catalogue's records) is loaded and every level of the
// catalogue is loaded in turn, a few frames each; whatever the files hold, nothing may crash, a
// refused load names its problems, and the catalogue's answers (which record a level plays,
// which fanus comes next) stay within the records.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzCheck.h"
#include "engine/core/Engine.h"
#include "engine/data/AssetDatabase.h"
#include "engine/data/SceneManager.h"
#include "template/controllers/GameController.h"
#include "template/managers/GameManager.h"
#include "template/managers/LevelManager.h"

using fuzzcheck::Check;
using TamselTemplate::Controllers::GameController;
using TamselTemplate::Managers::GameManager;
using TamselTemplate::Managers::LevelManager;

namespace {

constexpr const char* kScene = R"({"objects": [
  {"name": "GameController", "components": [{"type": "GameController", "autoStart": false}]},
  {"template": "catalogues/fanus.json"},
  {"id": "levelManager", "template": "catalogues/levels.json"},
  {"id": "player", "template": "templates/player/player.json"}]})";

// Levels loaded past the catalogue's end (repeated or drawn at random) and frames per level.
constexpr int kExtraLevels = 2;
constexpr int kMaxLevels = 8;
constexpr int kFramesPerLevel = 3;
// A catalogue whose levels build more objects than this is not played on: nested templates
// multiply, and a few kilobytes can describe millions of objects, which is slow but not wrong.
constexpr size_t kMaxObjects = 20000;

bool Verbose() {
    static const bool verbose = std::getenv("FANUS_FUZZ_VERBOSE") != nullptr;
    return verbose;
}

void Show(const char* what, const std::vector<engine::DataError>& errors) {
    if (!Verbose()) return;
    for (const auto& x : errors) std::fprintf(stderr, "%s: %s\n", what, x.ToString().c_str());
}

void CheckNextFanus(const GameManager& manager, int level) {
    const TamselTemplate::Data::FanusData* next = manager.GetNextFanusData();
    for (const auto& f : manager.FanusDatas) {
        if (next == nullptr) {
            Check(f.ActivationLevel <= level + 1);
        } else if (f.ActivationLevel > level + 1) {
            Check(next->ActivationLevel <= f.ActivationLevel);
        }
    }
    if (next != nullptr) Check(next->ActivationLevel > level + 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view in(reinterpret_cast<const char*>(data), size);
    engine::Engine e({.consoleLog = false});
    auto& db = e.GetService<engine::AssetDatabase>();
    db.SetRoot(FANUS_FUZZ_DATA);
    const char* names[] = {"catalogues/levels.json", "catalogues/fanus.json",
                           "templates/levels/fuzz.json"};
    // Parts past the last are empty files.
    for (const char* name : names) {
        const size_t end = in.find('\0');
        db.AddFile(name, std::string(in.substr(0, end)));
        in.remove_prefix(end == std::string_view::npos ? in.size() : end + 1);
    }
    db.AddFile("scenes/fuzz.json", kScene);

    auto& scenes = e.GetService<engine::SceneManager>();
    scenes.SetBuildList({"scenes/fuzz.json"});
    std::vector<engine::DataError> errors;
    const bool loaded = scenes.LoadScene(0, errors);
    Show("scene", errors);
    Check(loaded == errors.empty());
    for (const auto& x : errors) Check(!x.message.empty());
    if (!loaded) return 0;

    engine::Ref<GameController> game = e.FindObjectOfType<GameController>();
    engine::Ref<LevelManager> levels = e.FindObjectOfType<LevelManager>();
    engine::Ref<GameManager> manager = e.FindObjectOfType<GameManager>();
    if (!game) return 0;
    auto step = [&] {
        for (int f = 0; f < kFramesPerLevel && e.AllObjects().size() <= kMaxObjects; ++f)
            e.Step(1.0 / 60.0);
    };
    step();
    if (!levels) return 0;
    const int count = static_cast<int>(levels->Levels.size());
    const int played = std::min(count + kExtraLevels, kMaxLevels);
    for (int level = 0; level < played && game && levels; ++level) {
        if (e.AllObjects().size() > kMaxObjects) break;
        game->Level = level;
        const int index = levels->CalculateClamedLevel();
        Check(index >= -1 && index < count);
        if (level < count) Check(index == level);
        if (manager) CheckNextFanus(*manager, level);
        levels->LoadLevel(level);
        step();
        if (Verbose() && levels) {
            std::fprintf(stderr, "level %d: \"%s\", %zu objects\n", level,
                         levels->ActiveLevelData ? levels->ActiveLevelData->levelName.c_str() : "",
                         e.AllObjects().size());
        }
    }
    return 0;
}
