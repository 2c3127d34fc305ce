/*
 * Writes the game controller's Money into a text label below this object, once at the start and
 * again whenever the money change event fires.
 */
#include "game/levelend/LevelGoldShower.h"

#include <charconv>

#include "engine/data/Reflect.h"
#include "engine/text/Text3D.h"
#include "engine/ui/Label.h"
#include "template/controllers/GameController.h"

using TamselTemplate::Controllers::GameController;

void LevelGoldShower::Start() {
    UpdateMonies(0);
    if (auto game = GameController::Request())
        game->OnMoneyChanged.Subscribe(this, &LevelGoldShower::UpdateMonies);
}

// The amount is read from the controller and not from the argument, which is why Start can pass 0
// without a zero being shown.
void LevelGoldShower::UpdateMonies(int) {
    auto game = GameController::Instance();
    if (!game) return;
    // Written in place: the wallet changes at every step of the end-game run's count.
    char buffer[16];
    // to_chars adds no terminating zero, so the text is assigned from the range up to end.
    char* end = std::to_chars(buffer, buffer + sizeof buffer, game->Money).ptr;
    // A Label takes precedence; Text3D is looked for only when there is none.
    if (auto* label = GetComponentInChildren<engine::Label>()) {
        label->text.assign(buffer, end);
    } else if (auto* text = GetComponentInChildren<engine::Text3D>()) {
        text->text.assign(buffer, end);
    } else {
        engine::Log::Error("The wallet label '" + name() + "' has no text label below it");
    }
}

void LevelGoldShower::Reflect(engine::Reflector<LevelGoldShower>& r) {
    r.Method("UpdateMonies", &LevelGoldShower::UpdateMonies);
}

ENGINE_REFLECT(LevelGoldShower)
