/*
 * Keeps the debt of one money door and what the player sees of it. Start restores the debt from
 * the store, and DecreaseHealth counts currentHealth down to an end value fixed in advance, with
 * UpdateText refreshing label and bar at each step. When the count ends, HealthDecreaseCompleted
 * opens the door if nothing is owed and saves the debt unless a held step has already taken it.
 * OpenDoor also makes the parent block show its last marker.
 */
#include "game/levelend/HeavenDoorScript.h"

#include <fmt/format.h>

#include <algorithm>
#include <limits>

#include "engine/core/Engine.h"
#include "engine/data/Reflect.h"
#include "engine/physics/Collider.h"
#include "engine/services/Analytics.h"
#include "engine/text/Text3D.h"
#include "engine/tween/Tween.h"
#include "game/levelend/LevelEndBuildingBlock.h"
#include "template/controllers/GameController.h"
#include "template/helper/SoundController.h"

using TamselTemplate::Controllers::GameController;

const std::map<int, std::string> HeavenDoorScript::abbrevations = {
    {1000, "K"}, {1000000, "M"}, {1000000000, "B"}};

// Tries the suffixes from the largest amount down and takes the first that fits. For 2500000, the
// billion is too large and the million fits, so the integer division gives 2 and the result is
// "2M". Below 1000 the plain number is returned.
std::string HeavenDoorScript::AbbreviateNumber(int64_t number) {
    const int64_t size = number < 0 ? -number : number;
    for (auto it = abbrevations.rbegin(); it != abbrevations.rend(); ++it) {
        if (it->first <= size) return fmt::format("{}{}", number / it->first, it->second);
    }
    return fmt::format("{}", number);
}

void HeavenDoorScript::Start() {
    parentBuildingBlock = GetComponentInParent<LevelEndBuildingBlock>();
    // The last marker is hidden before the debt is read, because OpenDoor further down shows it
    // again when the door is already paid.
    if (parentBuildingBlock) parentBuildingBlock->SetLastObjectOpen(false);
    if (saveID.empty()) {
        engine::Log::Error("The money door '" + name() +
                           "' has no saveID: what is paid into it is not kept");
    }
    engine::KeyValueStore& store = engine().store();
    // The full price is owed when there is no key or nothing has been saved under it yet.
    currentHealth =
        !saveID.empty() && store.HasKey(saveID) ? store.GetInt(saveID, moneyHealth) : moneyHealth;
    healthText = GetComponentInChildren<engine::Text3D>();
    // A door priced at 0 with nothing saved also opens here, right at the start.
    if (currentHealth <= 0) OpenDoor(true);
    UpdateText();
}

void HeavenDoorScript::UpdateText() {
    // Widened before the subtraction, since currentHealth may be far below zero and the difference
    // could overflow an int.
    const int64_t paid = int64_t{moneyHealth} - currentHealth;
    if (healthText) {
        // Built in place: the label changes at every step of a count-down.
        char buffer[64];
        // The returned size is the length of the whole text, even if it did not fit, so the
        // assignment below caps it at the buffer size.
        const auto end = fmt::format_to_n(buffer, sizeof buffer, "${}/ ${}", AbbreviateNumber(paid),
                                          AbbreviateNumber(moneyHealth));
        healthText->text.assign(buffer, std::min<size_t>(end.size, sizeof buffer));
    }
    if (objectToSlide) {
        // A door of no price counts as paid rather than dividing by zero.
        const double p = moneyHealth > 0 ? static_cast<double>(paid) / moneyHealth : 1.0;
        // With a price of 400 and 300 still owed, 100 is paid, p is 0.25 and x is -5.45 * 0.75 =
        // -4.0875. Overpayment stays at 0, and a negative paid amount keeps the bar empty.
        const float x =
            p >= 0.0 ? kEmptyFillX * static_cast<float>(1.0 - std::min(p, 1.0)) : kEmptyFillX;
        objectToSlide->SetLocalPosition({x, 0.0f, 0.0f});
    }
}

void HeavenDoorScript::DecreaseHealth(int decreaseAmount) {
    // Computed in 64 bits and clamped, so a large amount cannot wrap round. The result may be
    // below zero, which counts as paid.
    const int end = static_cast<int>(std::clamp<int64_t>(int64_t{currentHealth} - decreaseAmount,
                                                         std::numeric_limits<int>::min(),
                                                         std::numeric_limits<int>::max()));
    // Inside a held step (the end-game run) the payment is saved with the step alone: at once,
    // even if the step ends before the count-down does, and not at all if it is dropped.
    if (decreaseAmount > 0) TamselTemplate::Helper::SoundController::PlayEffect(paySound);
    auto game = GameController::Instance();
    // Remembered until the count-down completes, because the hold may be over by then and could no
    // longer be asked about.
    savedWithStep_ = game && game->IsHoldingSaves();
    // The end value is saved, not currentHealth, which has not started to move yet.
    if (savedWithStep_ && !saveID.empty()) game->SaveInt(saveID, end);
    engine::tween::ToInt(
        *this, [this] { return currentHealth; },
        [this](int v) {
            currentHealth = v;
            UpdateText();
        },
        end, kCountDownTime)
        .SetEase(engine::Ease::OutQuad)
        .OnComplete([this] { HealthDecreaseCompleted(); });
}

void HeavenDoorScript::HealthDecreaseCompleted() {
    if (currentHealth <= 0) {
        engine::Analytics::DesignEvent("door_unlocked", 0.0f);
        OpenDoor(false);
    }
    if (!savedWithStep_) Save();
    savedWithStep_ = false;
    UpdateText();
}

void HeavenDoorScript::Save() {
    if (saveID.empty()) return;
    if (auto game = GameController::Instance()) {
        game->SaveInt(saveID, currentHealth);
    } else {
        engine().store().SetInt(saveID, currentHealth);
    }
}

void HeavenDoorScript::OnTriggerEnter(engine::Collider& other) {
    if (other.sceneObject().CompareTag("Player") && currentHealth <= 0) OpenDoor(true);
}

void HeavenDoorScript::OpenDoor(bool isMovingPast) {
    if (!isMovingPast) TamselTemplate::Helper::SoundController::PlayEffect(openSound);
    if (parentBuildingBlock) parentBuildingBlock->SetLastObjectOpen(true);
    if (modelObject) {
        // The callback keeps its own reference and tests it, as the model may be gone by the time
        // the scaling ends.
        engine::Ref<engine::SceneObject> model = modelObject;
        engine::tween::Scale(modelObject->transform(), engine::Vec3(0.0f), 0.5f)
            .OnComplete([model] {
                if (model) model->SetActive(false);
            });
    }
    if (objectToSlide && objectToSlide->parent())
        engine::tween::Scale(*objectToSlide->parent(), engine::Vec3(0.0f), 0.5f);
    const engine::Ease ease = isMovingPast ? engine::Ease::OutElastic : engine::Ease::OutSine;
    if (leftDoor) {
        engine::tween::Rotate(leftDoor->transform(), engine::Vec3(0.0f, -doorOpenAmount, 0.0f),
                              1.5f)
            .SetEase(ease);
    }
    // The door's own shrinking hangs on the right wing's rotation, so it starts after 1.5 s and
    // does not happen on a door without a right wing.
    if (rightDoor) {
        engine::tween::Rotate(rightDoor->transform(), engine::Vec3(0.0f, doorOpenAmount, 0.0f),
                              1.5f)
            .SetEase(ease)
            .OnComplete([self = engine::Ref<HeavenDoorScript>(this)] {
                if (self) engine::tween::Scale(self->transform(), engine::Vec3(0.0f), 0.5f);
            });
    }
}

void HeavenDoorScript::Reflect(engine::Reflector<HeavenDoorScript>& r) {
    using C = HeavenDoorScript;
    r.Field("moneyHealth", &C::moneyHealth, engine::NonNegative);
    r.Field("saveID", &C::saveID);
    r.Field("rightDoor", &C::rightDoor);
    r.Field("leftDoor", &C::leftDoor);
    r.Field("doorOpenAmount", &C::doorOpenAmount);
    r.Field("objectToSlide", &C::objectToSlide);
    r.Field("modelObject", &C::modelObject);
    r.Field("paySound", &C::paySound);
    r.Field("openSound", &C::openSound);
    r.Method("DecreaseHealth", &C::DecreaseHealth);
    r.Method("OpenDoor", &C::OpenDoor);
    r.Method("UpdateText", &C::UpdateText);
}

ENGINE_REFLECT(HeavenDoorScript)
