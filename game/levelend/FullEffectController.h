#pragma once
// Pulses its object while the player's fanus is full: it grows from nothing to full size, shrinks
// back, rests, and again, with an optional text shown meanwhile.
#include "engine/core/Component.h"

namespace engine {
template <class T>
class Reflector;
class SceneObject;
}  // namespace engine

class PlayerController;

class FullEffectController : public engine::Component {
public:
    static void Reflect(engine::Reflector<FullEffectController>& r);

    // Scale units per second.
    float _speed = 1.0f;
    // Rest between pulses, seconds.
    float _silentDelay = 2.0f;
    bool _isActive = false;
    engine::Ref<PlayerController> _playerController;
    float silenceTimer = 0.0f;
    bool _isIncreasing = false;
    // Shown while active; optional.
    engine::Ref<engine::SceneObject> additionalTextObject;

    void SetActive(bool activate);

    void Start() override;
    void Update() override;
};
