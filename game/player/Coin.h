#pragma once
// A coin or banknote. Born in a money pile, it hops from work table to work table along the front
// stack towards the player (the front coin of a stream applies each table's arithmetic to its
// pile), jumps into the fanus the player carries and is counted there. Coins come from the object
// pool and go back into it.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/data/AnimationCurve.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/tween/Tween.h"

namespace engine {
template <class T>
class Reflector;
class Rigidbody;
class Transform;
}  // namespace engine
namespace TamselTemplate::Data {
class RemoteParameters;
}
namespace TamselTemplate::Managers {
class LevelManager;
}

class CollectibleObjectScript;
class FanusController;
class MoneyUpgrade;
class PlayerController;
class WorkTableObject;

class Coin : public engine::Component {
public:
    static void Reflect(engine::Reflector<Coin>& r);

    bool isFirst = false;
    bool isJumping = false;
    engine::Ref<CollectibleObjectScript> coinManager;
    float jumpDuration = 0.3f;
    bool isFlying = false;
    bool isLast = false;
    engine::Ref<FanusController> ownerFanus;
    engine::Ref<WorkTableObject> currentTable;
    bool _throwed = false;
    bool followScaleHeight = false;
    int coinValueMultiplier = 1;
    // Out of the pool; Destroy acts only while set.
    bool isSpawned = true;
    // Counted by a fanus since it was spawned.
    bool counted = false;
    // Trips out of the pool so far: tells a coin taken out again from its earlier self.
    int spawnCount = 0;
    // Eases every hop and its half turn.
    engine::AnimationCurve curve;

    bool IsFlying() const { return isFlying; }
    // The tuning record's scale of coins inside a glass.
    float glassScaleFactor() const;
    MoneyUpgrade* moneyUpgrade();
    // CalculateValue() of the tier times the multiplier: what the fanus counts.
    int Amount();

    void StartFuntions(CollectibleObjectScript* manager, float jumpDur, bool isFirstCoin,
                       bool isLastCoin);
    void JumpToNextSpot(engine::Transform& placeToJump);
    void JumpToPlayer();
    void TriggerJumpToPlayer();
    void PutInFanus();
    void ReleasePhysic();
    // Body and colliders take part in the physics only while on: a coin in a pile or hopping
    // along the tables has no use for them, and every hop would rebuild its shape.
    void SetPhysics(bool on);
    void ThrowCoinToAir(const engine::Vec3& force);
    void RemoveFromStack();
    // Back into the pool (once).
    void Destroy();
    void Destroy(float delay);
    void RejectJump();
    void SetRotationsToZero();
    // Moves the coin onto a physics layer of its own, without swept tests, until it is despawned
    // (a poured coin that passes through the others); its own layer comes back with the despawn.
    void SetPouredLayer(int layer);
    void SetCurrentTable(WorkTableObject* workTable) { currentTable = workTable; }
    void IncreaseCoinMultiplier() { ++coinValueMultiplier; }
    void TableDestroyed();

    void OnCreate() override;
    void Start() override;
    void Update() override;
    // A coin taken from the pool starts as the coin it was when built, whichever way it went
    // back (Destroy, a pile's subtraction, a level's end).
    void OnSpawn() override;
    void OnDespawn() override;

private:
    void JumpFinished();
    void Landing();
    void TrackMotion();
    void PurgeForBug();
    WorkTableObject* LeavingTable() const;
    PlayerController* Player();
    FanusController* CarriedFanus();
    engine::tween::Tween EaseHop(engine::tween::Tween t) const;

    engine::Ref<TamselTemplate::Data::RemoteParameters> _remoteParameters;
    engine::Ref<PlayerController> _playerController;
    engine::Ref<TamselTemplate::Managers::LevelManager> _levelManager;
    engine::Ref<engine::Rigidbody> _rigidbody;
    engine::Ref<MoneyUpgrade> moneyUpgrade_;
    // The motion of the jump into the fanus, handed to the body on landing.
    engine::Vec3 previousPosition_{0.0f};
    engine::Vec3 velocity_{0.0f};
    engine::Quat previousRotation_{1, 0, 0, 0};
    engine::Quat deltaRotation_{1, 0, 0, 0};
    int ownLayer_ = -1;  // the layer SetPouredLayer took it from (-1: none)
    engine::CollisionDetectionMode ownDetection_ = engine::CollisionDetectionMode::Discrete;

    // What play changes on a coin and a fresh copy has as the template made it, kept at creation
    // for a trip out of the pool to start from.
    struct Placement {
        engine::Vec3 position{0.0f};
        engine::Quat rotation{1, 0, 0, 0};
        engine::Vec3 scale{1.0f};
    };
    struct Built {
        int layer = 0;
        float jumpDuration = 0.3f;
        bool physics = false;
        bool kinematic = true;
        bool gravity = true;
        engine::RigidbodyConstraints constraints = engine::RigidbodyConstraints::None;
        engine::CollisionDetectionMode detection = engine::CollisionDetectionMode::Discrete;
        std::vector<Placement> children;  // the visuals, turned by piles and hops
    };
    Built built_;
};
