#pragma once
// A small table that carries a math operation and a number. It stands on the track until the
// player or a stacked table picks it up; in the front stack it follows the table (or the player)
// ahead of it, hands its contacts to the stack, and changes the coins that land on it.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/data/DataCheck.h"
#include "engine/data/ReflectFwd.h"
#include "engine/data/Template.h"
#include "template/controllers/LevelTable.h"

namespace engine {
template <class T>
class Reflector;
class Collider;
class ParticleEffect;
class SceneObject;
class Transform;
}  // namespace engine

class Coin;
class FrontStackController;
class JumpPadScript;
class PlayerController;

class WorkTableObject : public engine::Component,
                        public TamselTemplate::Controllers::LevelTable,
                        public engine::DataChecked {
public:
    static void Reflect(engine::Reflector<WorkTableObject>& r);

    enum class mathSystem { Additive = 0, Multiply = 1, Substract = 2 };

    // The visible model that does the landing punch.
    engine::Ref<engine::SceneObject> jumpObject;
    float jumpDuration = 0.1f;
    float yMoveAmount = 0.1f;
    bool isPunching = false;
    bool isPickable = true;
    // In (or once in) the front stack: trigger contacts are handled only while set.
    bool isPicked = false;
    engine::Ref<engine::Transform> followTransform;
    // Kept ahead of followTransform along world forward.
    float followDistance = 0.0f;
    // Share of the remaining way covered each frame, clamped to [0, 1] at use.
    float lerpSpeed = 0.0f;
    // Optional effect created where the table hits an obstacle.
    engine::Template deathPartcile;
    // Where coins land; landed coins become its children.
    engine::Ref<engine::Transform> workPlace;
    float yHeight = 0.0f;
    mathSystem mathOperation = mathSystem::Additive;
    int mathNumber = 3;
    bool isUpgrade = false;
    bool isDownGrade = false;
    // 0: the plain model, 1: the upgrade/downgrade model, each under its own holder object.
    std::vector<engine::Ref<engine::SceneObject>> UpgradePaths;
    float maxMoveRange = 5.0f;
    float minMoveRange = -5.0f;
    bool isPLayerConstantTable = false;
    engine::Ref<engine::ParticleEffect> levelUpParticle;
    // Editor aid: editor validation rewrites the labels.
    bool updateMoneyText = false;

    // "Upgrade", "Downgrade" or the operation's prefix and the number ("+3", "x2", "-1").
    std::string LabelText() const;

    void StartFunctions();
    void IncreaseTableNumber();
    void SetFollowRules(engine::Transform* follow, float distance, float lerp);
    engine::Transform* ReturnCurrentlyFollowingTransform() const { return followTransform.Get(); }
    // The table this one follows towards the player; null when it follows the player itself.
    WorkTableObject* ReturnNextTable() const;
    void TriggerJumpAnimation();
    // Rises by the pad's height (narrowing the player's range to the pad, unless it spans the
    // road).
    void JumppadJumpFunction(engine::Collider& padCollider, JumpPadScript& pad);
    void JumpPadPosFix(float startY, float change, bool isUP);
    void LockObjectMovementRange(bool isRight, float lockOffset, float moveDuration);
    void ClampMovement(bool isRight, float clampValue);
    void RemoveMovementRangeLock();
    void StartThrowTableRoutine(const engine::Vec3& tableForce, float coinForce, float torqueForce);
    void GetGrabbed(engine::Transform& hand);
    void GetThrown(const engine::Vec3& throwForce);
    void GetDestroyed();
    void UpdateTexts();
    void ThrowMoniesToPlayerAndDestroyThisTable() override;
    void LevelUpParticle();

    void CheckData(std::vector<std::string>& problems) const override;
    void OnCreate() override;
    void Start() override;
    void Update() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnValidate() override;

private:
    FrontStackController* Stack() const;
    void Join(WorkTableObject& joining);
    void DisableColliders();
    void ShrinkAndDestroy();
    void ThrowCoinsOff();
    // The coins on the table now, gathered into coins_.
    const std::vector<Coin*>& Coins();
    engine::Routine ThrowTable(engine::Vec3 tableForce, float coinForce, float torqueForce);

    engine::Ref<PlayerController> _playerController;
    std::vector<Coin*> coins_;
};

ENGINE_ENUM(WorkTableObject::mathSystem, Additive, Multiply, Substract)
