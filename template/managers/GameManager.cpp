/*
 * Keeps the level money and the per-level booster factors, and reacts to the game controller's
 * events. Start launches a routine that requests the controller and subscribes the win, loss and
 * new-level handlers. A new level sets the money back to 0 and picks its booster through the level
 * manager's clamped index; a win reports the money to analytics.
 */
#include "template/managers/GameManager.h"

#include <charconv>
#include <string>

#include "engine/data/Reflect.h"
#include "engine/services/Analytics.h"
#include "template/controllers/GameController.h"
#include "template/controllers/HapticTimerController.h"
#include "template/managers/LevelManager.h"

namespace TamselTemplate::Managers {

using Controllers::GameController;

void GameManager::SetLevelMoney(int value) {
    _levelMoney = value;
    // The field is written before the event is raised, so a handler that calls LevelMoney()
    // already reads the new value.
    levelMoneyChanged.Invoke(value);
}

void GameManager::Start() {
    engine::LogDataProblems(*this);
    StartRoutine(StartUp());
}

engine::Routine GameManager::StartUp() {
    gameController_ = GameController::Request();
    if (gameController_) {
        gameController_->OnGameWin.Subscribe(this, &GameManager::GameIsWin);
        gameController_->OnGameLost.Subscribe(this, &GameManager::GameIsLost);
        gameController_->OnNewLevelLoaded.Subscribe(this, &GameManager::NewLevelLoaded);
    }
    co_await engine::NextFrame();
    RetrieveHiddenBoosters();
}

void GameManager::RetrieveHiddenBoosters() {
    // No remote source provides the booster text, so the authored boosters stay.
    engine::Log::Warning("No remote funnel!");
}

// Splits the text at each '-' and replaces levelBoosters with the numbers found: with three
// levels, "1-1.5-2" gives 1, 1.5 and 2. As '-' is the separator, a negative factor cannot be
// written.
void GameManager::ApplyBoosterText(std::string_view text) {
    std::vector<std::string_view> parts;
    size_t from = 0;
    while (true) {
        const size_t dash = text.find('-', from);
        // For "10-25" the first pass finds the dash at 2 and takes two characters from 0; the
        // second starts at 3, finds no dash and takes the rest.
        parts.push_back(text.substr(from, dash == std::string_view::npos ? dash : dash - from));
        if (dash == std::string_view::npos) break;
        from = dash + 1;
    }
    auto levels = LevelManager::Instance();
    // Without a level manager the expected count is 0. Splitting yields at least one part, even
    // for an empty text, so the text is then refused and the present boosters stay.
    const int expected = levels ? levels->NumberOfTotalLevels : 0;
    if (static_cast<int>(parts.size()) != expected) {
        engine::Log::Error("The booster remote key is not applicable");
        return;
    }
    levelBoosters.assign(parts.size(), 0.0f);
    for (size_t i = 0; i < parts.size(); ++i) {
        float value = 0.0f;
        const std::string_view p = parts[i];
        auto [end, ec] = std::from_chars(p.data(), p.data() + p.size(), value);
        // from_chars stops at the first character it cannot use, so the end must also be the end
        // of the part; "1.5x" is refused.
        if (ec != std::errc() || end != p.data() + p.size() || p.empty()) {
            engine::Log::Error("parse is not success");
            return;
        }
        levelBoosters[i] = value;
    }
}

void GameManager::NewLevelLoaded() {
    // Comes before the early returns, so the money is reset even when no booster can be chosen.
    SetLevelMoney(0);
    if (levelBoosters.empty()) return;
    auto levels = LevelManager::Instance();
    if (!levels) return;
    const int i = levels->CalculateClamedLevel();
    // The index is -1 when the level manager cannot name a fixed level. The factor then keeps its
    // last value, which is 1 at the start.
    if (i >= 0 && i < static_cast<int>(levelBoosters.size())) {
        hiddenBoosterv003_ = levelBoosters[static_cast<size_t>(i)];
    }
}

void GameManager::GameIsWin() {
    if (auto haptics = Controllers::HapticTimerController::Request()) {
        haptics->PlayPreset(engine::HapticPreset::Success);
    }
    // The money still belongs to the level just won; NewLevelLoaded sets it to 0 later.
    engine::Analytics::DesignEvent("money", static_cast<float>(_levelMoney));
}

void GameManager::GameIsLost() {
    if (auto haptics = Controllers::HapticTimerController::Request()) {
        haptics->PlayPreset(engine::HapticPreset::Failure);
    }
}

void GameManager::CheckData(std::vector<std::string>& problems) const {
    for (size_t i = 0; i < FanusDatas.size(); ++i) {
        if (!FanusDatas[i].Template) {
            problems.push_back("fanus catalogue entry " + std::to_string(i) + " ('" +
                               FanusDatas[i].Name + "') has no template");
        }
    }
}

// Level is a 0-based index, so Level 2 counts as level 3 reached. With activation levels 3, 5 and
// 5, the 3 is skipped and the first 5 is returned, as the strict comparison keeps the earlier
// entry. The pointer leads into FanusDatas and must not be kept across changes to that vector.
const Data::FanusData* GameManager::GetNextFanusData() const {
    auto game = GameController::Instance();
    if (!game) return nullptr;
    const int reached = game->Level + 1;
    const Data::FanusData* best = nullptr;
    for (const auto& entry : FanusDatas) {
        if (entry.ActivationLevel <= reached) continue;
        if (!best || entry.ActivationLevel < best->ActivationLevel) best = &entry;
    }
    return best;
}

void GameManager::Reflect(engine::Reflector<GameManager>& r) {
    using C = GameManager;
    r.Field("FanusDatas", &C::FanusDatas);
    r.Field("levelBoosters", &C::levelBoosters);
}

}  // namespace TamselTemplate::Managers

ENGINE_REFLECT(TamselTemplate::Managers::GameManager)
