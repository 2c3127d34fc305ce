#pragma once
// A track piece: when the first work table touches it, a pipe comes down over the player and,
// following the player, drops a prepared set of coins worth a fixed prize one by one into the
// fanus; then the pipe goes back up and the piece switches itself off for good.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/data/Template.h"

namespace engine {
template <class T>
class Reflector;
class Collider;
class SceneObject;
class Transform;
}  // namespace engine

class PlayerController;

class MoneyShower : public engine::Component {
public:
    static void Reflect(engine::Reflector<MoneyShower>& r);

    engine::Ref<PlayerController> _playerController;
    // Hidden until the shower starts.
    engine::Ref<engine::Transform> pipeVisual;
    // The pipe is moving: no coins drop meanwhile.
    bool _isPipeAnimating = false;
    bool _isActive = false;
    // Time over which all the prepared coins drop.
    float activeDuration = 3.0f;
    // Height above its rest from which the pipe comes down and to which it goes back.
    float pipeActivationOffset = 5.0f;
    float pipeAnimationDuration = 1.0f;
    // The drop point, relative to the shower.
    engine::Vec3 _spawnOffset{0.0f};
    // Money value to prepare.
    float totalPrize = 1000.0f;
    float spawnRadius = 0.0f;
    // Shrink away when the shower starts.
    std::vector<engine::Ref<engine::SceneObject>> objectsToDisable;
    float _spawnTimer = 0.0f;
    engine::Template moneyTemplate;
    // Prepared and not yet dropped, in drop order.
    std::vector<engine::Ref<engine::SceneObject>> preparedObjects;
    // Between drops; computed as the shower starts.
    float spawnRate = 1.0f;

    void SetActive(bool activate);
    // Spawns coins of the fanus's tiers until they are worth totalPrize together.
    void PrepareObjects();

    void Start() override;
    void Update() override;
    void OnTriggerEnter(engine::Collider& other) override;
    // Coins never dropped go back to the pool with the level.
    void OnDestroy() override;

private:
    void Drop();
    float pipeRestY_ = 0.0f;
    // How fast the pipe follows the player: what a dropped coin leaves it with.
    engine::Vec3 pipeVelocity_{0.0f};
};
