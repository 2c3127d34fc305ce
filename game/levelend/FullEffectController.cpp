/*
 * Runs a repeating grow, shrink and rest cycle on the object's local scale. Each frame Update
 * first handles the conditions that force the effect off, then compares the fanus's fullness with
 * _isActive, and only after that advances the animation. SetActive does the switching and resets
 * scale, timer and direction together, so a new activation starts growing from zero.
 */
#include "game/levelend/FullEffectController.h"

#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/data/Reflect.h"
#include "game/player/FanusController.h"
#include "game/player/PlayerController.h"
#include "template/controllers/LevelController.h"
#include "template/managers/LevelManager.h"

void FullEffectController::Start() {
    _playerController = PlayerController::Request();
    transform().SetLocalScale(engine::Vec3(0.0f));
}

void FullEffectController::Update() {
    // The level's completion switches the effect off, and it stays off while the full fanus is
    // poured; so does the end-game run, whose fanus is tipped out at the money doors.
    auto levels = TamselTemplate::Managers::LevelManager::Instance();
    PlayerController* runner = _playerController.Get();
    if ((levels && levels->ActiveLevelController &&
         levels->ActiveLevelController->LevelEndSequenceActive) ||
        (runner != nullptr && runner->isInEndGame)) {
        SetActive(false);
        return;
    }
    // Without a player or a fanus the switch is left as it is, and a pulse already running goes
    // on.
    if (runner != nullptr) {
        if (FanusController* fanus = runner->fanusController.Get()) {
            if (!_isActive && fanus->IsFull()) {
                SetActive(true);
            } else if (_isActive && !fanus->IsFull()) {
                SetActive(false);
            }
        }
    }
    if (!_isActive) return;
    const float dt = engine::Time::deltaTime();
    // The frame that uses up the rest still returns here, so growth resumes on the following
    // frame.
    if (silenceTimer > 0.0f) {
        silenceTimer -= dt;
        return;
    }
    const engine::Vec3 target = _isIncreasing ? engine::Vec3(1.0f) : engine::Vec3(0.0f);
    const engine::Vec3 scale =
        engine::math::MoveTowards(transform().localScale(), target, _speed * dt);
    transform().SetLocalScale(scale);
    if (engine::math::Distance(scale, target) < 0.00001f) {
        // Only the end of the shrink starts a rest; at full size the direction just turns round.
        if (_isIncreasing) {
            _isIncreasing = false;
        } else {
            _isIncreasing = true;
            silenceTimer = _silentDelay;
        }
    }
}

void FullEffectController::SetActive(bool activate) {
    // A call that changes nothing returns before the reset. Update relies on this, as it asks for
    // the off state on every frame of the level end.
    if (activate == _isActive) return;
    transform().SetLocalScale(engine::Vec3(0.0f));
    silenceTimer = 0.0f;
    _isIncreasing = true;
    _isActive = activate;
    if (additionalTextObject) additionalTextObject->SetActive(activate);
}

void FullEffectController::Reflect(engine::Reflector<FullEffectController>& r) {
    using C = FullEffectController;
    r.Field("_speed", &C::_speed, engine::NonNegative);
    r.Field("_silentDelay", &C::_silentDelay, engine::NonNegative);
    r.Field("additionalTextObject", &C::additionalTextObject);
    r.Method("SetActive", &C::SetActive);
}

ENGINE_REFLECT(FullEffectController)
