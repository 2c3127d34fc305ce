/*
 * Connects a text field holding a level index to the debug actions. Start fills the field with the
 * current level, the step and jump actions read it through FieldValue, and text that is not a
 * whole number makes them do nothing. Reset and jump both end a running game before they touch the
 * save or the level.
 */
#include "template/ui/DebugPanelController.h"

#include <charconv>
#include <limits>
#include <string>

#include "engine/data/Reflect.h"
#include "engine/ui/Label.h"
#include "template/controllers/GameController.h"
#include "template/managers/LevelManager.h"

namespace TamselTemplate::UI {

void DebugPanelController::Start() {
    gameController_ = Controllers::GameController::Request();
    levelManager_ = Managers::LevelManager::Request();
    if (gameController_) SetField(gameController_->Level);
}

// " +12 " gives 12, while an empty field, "12a" or a number too large for int gives no value.
std::optional<int> DebugPanelController::FieldValue() const {
    if (!debugLevelLabel) return std::nullopt;
    std::string_view text = debugLevelLabel->text;
    // Integer parsing as the platform does it: surrounding blanks and a leading '+' are allowed.
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    // from_chars does not accept a leading '+', so it is removed by hand; a '-' is left for it to
    // read.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    int value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

void DebugPanelController::SetField(int value) {
    if (debugLevelLabel) debugLevelLabel->text = std::to_string(value);
}

void DebugPanelController::ResetGameData() {
    if (gameController_->IsGameStarted) gameController_->WinGame();
    // The save is cleared after WinGame, so whatever that call may store is wiped too.
    gameController_->ClearSaveData();
    if (levelManager_) levelManager_->LoadLevel(0);
    SetField(0);
}

// At the ends of the int range the field stays put rather than overflowing.
void DebugPanelController::IncreaseDebugLevelField() {
    if (auto n = FieldValue(); n && *n < std::numeric_limits<int>::max()) SetField(*n + 1);
}

void DebugPanelController::DecreaseDebugLevelField() {
    if (auto n = FieldValue(); n && *n > std::numeric_limits<int>::min()) SetField(*n - 1);
}

// Both checks come before WinGame, so an unreadable or negative entry leaves a running game
// untouched.
void DebugPanelController::GoDebugLevelField() {
    auto n = FieldValue();
    if (!n) return;
    if (*n < 0) {
        engine::Log::Warning("Level {} does not exist; level numbers start at 0", *n);
        return;
    }
    if (gameController_->IsGameStarted) gameController_->WinGame();
    gameController_->SetLevel(*n);
}

void DebugPanelController::Reflect(engine::Reflector<DebugPanelController>& r) {
    using C = DebugPanelController;
    r.Field("debugLevelLabel", &C::debugLevelLabel);
    r.Method("ResetGameData", &C::ResetGameData);
    r.Method("IncreaseDebugLevelField", &C::IncreaseDebugLevelField);
    r.Method("DecreaseDebugLevelField", &C::DecreaseDebugLevelField);
    r.Method("GoDebugLevelField", &C::GoDebugLevelField);
}

}  // namespace TamselTemplate::UI

ENGINE_REFLECT(TamselTemplate::UI::DebugPanelController)
