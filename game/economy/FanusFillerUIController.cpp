/*
 * Animates the win screen's progress bar through a delayed coroutine that hands over to a tween.
 * StartFill clears the previous run and starts the routine, which copies the active level's
 * progress range, waits a second and then tweens fillPercent. Each tween update redraws image and
 * label from that one field, and completion reveals the notice if the flag read at the start
 * allows it.
 */
#include "game/economy/FanusFillerUIController.h"

#include <charconv>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/data/Reflect.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "template/controllers/GameController.h"
#include "template/controllers/LevelController.h"
#include "template/managers/LevelManager.h"

using TamselTemplate::Controllers::GameController;
using TamselTemplate::Managers::LevelManager;

void FanusFillerUIController::Start() {
    StartFill();
    if (auto game = GameController::Request())
        game->OnGameWin.Subscribe(this, &FanusFillerUIController::StartFill);
}

void FanusFillerUIController::StartFill() {
    if (newFanusText) newFanusText->SetActive(false);
    // The previous run may still be in its one-second wait or already tweening, so both handles
    // are stopped; either one left alive would write fillPercent against the new fill.
    StopRoutine(fill_);
    fillTween_.Kill();
    fill_ = StartRoutine(StartIncreasingBarPercent());
}

engine::Routine FanusFillerUIController::StartIncreasingBarPercent() {
    float start = 0.0f;
    float end = 0.0f;
    isNewFanusUnlocked = false;
    auto levels = LevelManager::Instance();
    if (levels && levels->ActiveLevelController) {
        start = levels->ActiveLevelController->progressStart;
        end = levels->ActiveLevelController->progressEnd;
        isNewFanusUnlocked = levels->ActiveLevelController->newFanusUnlocked;
    }
    // A start at or above 1 begins from an empty bar: 0.4 stays 0.4, while 1.0 becomes 0.
    fillPercent = start < 1.0f ? start : 0.0f;
    UpdateTextAndBar();
    co_await engine::Seconds(1.0f);
    fillTween_ = engine::tween::ToFloat(
                     *this, [this] { return fillPercent; }, [this](float v) { fillPercent = v; },
                     end, fillDuration)
                     .OnUpdate([this] { UpdateTextAndBar(); })
                     .OnComplete([this] { CheckIfNewFanusUnlocked(); });
}

void FanusFillerUIController::UpdateTextAndBar() {
    if (fillImage) fillImage->fillAmount = fillPercent;
    if (fillPercentText) {
        char buffer[24] = {'%'};
        // Floor keeps the label from running ahead of the bar: 0.999 reads %99.
        const auto percent = static_cast<long long>(std::floor(fillPercent * 100.0f));
        fillPercentText->text.assign(
            buffer, std::to_chars(buffer + 1, buffer + sizeof buffer, percent).ptr);
    }
}

void FanusFillerUIController::CheckIfNewFanusUnlocked() {
    if (isNewFanusUnlocked && newFanusText) newFanusText->SetActive(true);
}

void FanusFillerUIController::Reflect(engine::Reflector<FanusFillerUIController>& r) {
    using C = FanusFillerUIController;
    r.Field("fillImage", &C::fillImage);
    r.Field("fillPercentText", &C::fillPercentText);
    r.Field("newFanusText", &C::newFanusText);
    r.Field("fillDuration", &C::fillDuration, engine::NonNegative);
    r.Method("StartFill", &C::StartFill);
}

ENGINE_REFLECT(FanusFillerUIController)
