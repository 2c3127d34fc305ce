/*
 * Carries one work table from waiting on the track, through its time in the stack, to its removal.
 * SetFollowRules puts it in the chain, after which Update trails the transform it follows and
 * OnTriggerEnter reacts to doors, piles, pads, obstacles and other tables. Stack membership
 * belongs to the front stack controller, reached through the player, so joins and removals are
 * passed on to it. Removal has several routes (dissolved, catapulted, grabbed and thrown, or
 * cashed in), each of which sends the coins off before the object is destroyed.
 */
#include "game/track/WorkTableObject.h"

#include <fmt/format.h>

#include "engine/core/Engine.h"
#include "engine/data/Instantiate.h"
#include "engine/data/Reflect.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/ParticleEffect.h"
#include "engine/text/Text3D.h"
#include "engine/tween/Tween.h"
#include "game/flow/ActiveLevel.h"
#include "game/player/Coin.h"
#include "game/player/CollectibleObjectScript.h"
#include "game/player/PlayerController.h"
#include "game/track/DoorScript.h"
#include "game/track/DownPadScript.h"
#include "game/track/FrontStackController.h"
#include "game/track/JumpPadScript.h"
#include "game/track/Obstacle.h"
#include "template/controllers/HapticTimerController.h"
#include "template/controllers/SimpleRunnerController.h"

using TamselTemplate::Controllers::HapticTimerController;

namespace {

void PlayHaptic(engine::HapticPreset preset) {
    if (auto haptics = HapticTimerController::Request()) haptics->PlayPreset(preset);
}

// The most coins a table carries at once: a pile's whole stream (60 at most in the game's piles)
// landing on it, with room to spare.
constexpr int kMostCoins = 64;

}  // namespace

void WorkTableObject::OnCreate() {
    // The coins hopping onto the table hang under its work place on the way, and are gathered
    // when the table hands them on: room for them as the table is made, with its level.
    if (engine::Transform* place = workPlace.Get()) place->ReserveChildren(kMostCoins);
    coins_.reserve(kMostCoins);
}

void WorkTableObject::Start() {
    _playerController = PlayerController::Request();
    engine::LogDataProblems(*this);
}

// One buffer is refilled at every call, so the returned list is good only until the next call and
// shows just the coins under the table at that moment.
const std::vector<Coin*>& WorkTableObject::Coins() {
    sceneObject().GetComponentsInChildren<Coin>(coins_);
    return coins_;
}

// Null when there is no player, which is why each caller tests the result before using it.
FrontStackController* WorkTableObject::Stack() const {
    if (PlayerController* player = _playerController.Get()) return player->frontStack();
    return nullptr;
}

void WorkTableObject::CheckData(std::vector<std::string>& problems) const {
    if (!workPlace) problems.push_back("the table has no work place, so no coin can land on it");
}

// The upgrade flags come before the operation, and isUpgrade wins if both are set. Otherwise an
// addition of 5 reads "+5" and a multiplication by 3 reads "x3".
std::string WorkTableObject::LabelText() const {
    if (isUpgrade) return "Upgrade";
    if (isDownGrade) return "Downgrade";
    const char* prefix = mathOperation == mathSystem::Additive   ? "+"
                         : mathOperation == mathSystem::Multiply ? "x"
                                                                 : "-";
    return fmt::format("{}{}", prefix, mathNumber);
}

// Swaps the first upgrade model for the second by toggling their parents, or the models themselves
// when they have none. jumpObject must follow the swap, or the jump animation would move the
// hidden model. A table without two valid models only has its text refreshed.
void WorkTableObject::StartFunctions() {
    if ((isUpgrade || isDownGrade) && UpgradePaths.size() >= 2 && UpgradePaths[0] &&
        UpgradePaths[1]) {
        auto holder = [](engine::SceneObject& model) -> engine::SceneObject& {
            engine::Transform* parent = model.transform().parent();
            return parent ? parent->sceneObject() : model;
        };
        holder(*UpgradePaths[0]).SetActive(false);
        holder(*UpgradePaths[1]).SetActive(true);
        jumpObject = UpgradePaths[1];
    }
    UpdateTexts();
}

void WorkTableObject::UpdateTexts() {
    const std::string text = LabelText();
    // A door's labels and its table's all show the table's text.
    DoorScript* door = GetComponentInParent<DoorScript>();
    engine::SceneObject& scope = door ? door->sceneObject() : sceneObject();
    for (engine::Text3D* label : scope.GetComponentsInChildren<engine::Text3D>())
        label->text = text;
}

void WorkTableObject::OnValidate() {
    if (updateMoneyText) UpdateTexts();
}

void WorkTableObject::IncreaseTableNumber() {
    // A subtraction of 5 becomes 4, so the boost works in the player's favour there too.
    mathNumber += mathOperation == mathSystem::Substract ? -1 : 1;
    UpdateTexts();
}

// Clearing isPickable keeps the table from being joined a second time; setting isPicked is what
// switches on Update and the trigger handling.
void WorkTableObject::SetFollowRules(engine::Transform* follow, float distance, float lerp) {
    followTransform = follow;
    followDistance = distance;
    lerpSpeed = lerp;
    isPickable = false;
    isPicked = true;
}

// Null both when nothing is followed and when the followed object is not itself a table.
WorkTableObject* WorkTableObject::ReturnNextTable() const {
    engine::Transform* follow = followTransform.Get();
    return follow ? follow->sceneObject().GetComponent<WorkTableObject>() : nullptr;
}

// The factor is applied once per frame, not scaled by the frame time; height changes come only
// from pad jumps and joins.
void WorkTableObject::Update() {
    if (!isPicked) return;
    engine::Transform* follow = followTransform.Get();
    if (follow == nullptr) return;
    const engine::Vec3 target = follow->position() + engine::Vec3(0, 0, followDistance);
    // With a factor of 0.2, a table at x 0 whose target is x 2 moves to 0.4 and in the next frame
    // to 0.72, so it closes in without overshooting. The clamp to 0..1 is what rules overshoot
    // out.
    const float t = engine::math::Clamp01(lerpSpeed);
    engine::Vec3 p = transform().position();
    // Only x is held to the range. A change of either bound takes effect in the very next frame,
    // as a jump if the table is then outside it.
    p.x = engine::math::Clamp(p.x + (target.x - p.x) * t, minMoveRange, maxMoveRange);
    p.z = p.z + (target.z - p.z) * t;
    transform().SetPosition(p);
}

void WorkTableObject::TriggerJumpAnimation() {
    // A second punch during the first would start from a displaced position, so requests are
    // dropped until the running one completes.
    if (isPunching || !jumpObject) return;
    isPunching = true;
    engine::tween::PunchPosition(jumpObject->transform(), {0, -yMoveAmount, 0}, jumpDuration, 10,
                                 1.0f)
        .OnComplete([this] { isPunching = false; });
}

// Takes over this table's height first, because Update never changes y: a table picked up while
// the stack is raised would otherwise stay at its old level.
void WorkTableObject::Join(WorkTableObject& joining) {
    engine::Vec3 p = joining.transform().position();
    p.y = transform().position().y;
    joining.transform().SetPosition(p);
    if (FrontStackController* stack = Stack()) stack->CollisionHappened(joining);
}

void WorkTableObject::OnTriggerEnter(engine::Collider& other) {
    // Only a table in the stack reacts, so the meeting of a stacked and a waiting table is handled
    // from one side.
    if (!isPicked) return;
    engine::SceneObject& obj = other.sceneObject();
    if (obj.CompareTag("WorkTable")) {
        WorkTableObject* table = obj.GetComponentInParent<WorkTableObject>();
        if (table != nullptr && table->isPickable) {
            Join(*table);
            return;
        }
    }
    if (obj.CompareTag("Door")) {
        DoorScript* door = obj.GetComponent<DoorScript>();
        if (door == nullptr) return;
        WorkTableObject* joining = door->table.Get();
        if (joining == nullptr) {
            engine::Log::Error("The door '" + obj.name + "' has no work table to hand over");
            door->ScaleDownAndGetDestroyed();
            return;
        }
        // The table is moved under the level's root before the door starts to shrink; as a child
        // of the door it would shrink and vanish with it.
        joining->transform().SetParent(ActiveLevelRoot(), true);
        door->ScaleDownAndGetDestroyed();
        Join(*joining);
        return;
    }
    if (obj.CompareTag("Document")) {
        PlayHaptic(engine::HapticPreset::LightImpact);
        if (auto* pile = obj.GetComponentInParent<CollectibleObjectScript>())
            pile->GetPicked(workPlace.Get());
        return;
    }
    if (obj.CompareTag("Obstacle") && !isPLayerConstantTable) {
        if (FrontStackController* stack = Stack()) stack->ObstacleCollisionHappened(*this);
        if (auto* obstacle = obj.GetComponentInParent<Obstacle>()) obstacle->GetDestroyed();
        if (deathPartcile) {
            // The effect hangs under the level's root and not under this table, which is on its
            // way out.
            engine::SceneObject* effect = engine::Instantiate(
                deathPartcile, transform().position(), engine::math::Identity(), ActiveLevelRoot());
            if (effect != nullptr) {
                if (auto* particles = effect->GetComponentInChildren<engine::ParticleEffect>())
                    particles->Play();
            }
        }
        return;
    }
    if (obj.CompareTag("JumpPad")) {
        JumpPadScript* pad = obj.GetComponentInParent<JumpPadScript>();
        if (pad == nullptr) return;
        // The stack hears of a pad once, from the first to touch it, while the jump below is made
        // by every table that arrives.
        if (pad->isFirst) {
            pad->isFirst = false;
            if (FrontStackController* stack = Stack())
                stack->JumppadFirstCollisionHappened(this, *pad);
        }
        PlayHaptic(engine::HapticPreset::RigidImpact);
        JumppadJumpFunction(other, *pad);
        return;
    }
    if (obj.CompareTag("DownPad")) {
        DownPadScript* pad = obj.GetComponentInParent<DownPadScript>();
        if (pad == nullptr) return;
        // Start height and drop are copied now and captured by value, so the final correction
        // needs neither the pad nor the height reached by then.
        const float y0 = transform().position().y;
        const float drop = pad->jumpHeight;
        engine::tween::MoveY(transform(), y0 - drop, pad->jumpDuration)
            .SetEase(engine::Ease::InCubic)
            .OnComplete([this, y0, drop] { JumpPadPosFix(y0, drop, false); });
    }
}

void WorkTableObject::JumppadJumpFunction(engine::Collider& padCollider, JumpPadScript& pad) {
    const float y0 = transform().position().y;
    const float rise = pad.jumpHeight;
    if (PlayerController* player = _playerController.Get())
        player->LockUnlockInput(true, dynamic_cast<engine::BoxCollider*>(&padCollider));
    engine::tween::MoveY(transform(), y0 + rise, pad.jumpDuration)
        .SetEase(engine::Ease::OutCubic)
        .OnComplete([this, y0, rise] { JumpPadPosFix(y0, rise, true); });
}

// Sets the exact end height: a table that starts at 1 with a rise of 10 ends at 11, and a later
// drop of 10 brings it back to 1. The position is read afresh because Update has gone on moving x
// and z during the tween.
void WorkTableObject::JumpPadPosFix(float startY, float change, bool isUP) {
    engine::Vec3 p = transform().position();
    p.y = isUP ? startY + change : startY - change;
    transform().SetPosition(p);
}

// isRight makes lockOffset the lower bound, otherwise it is the upper one. With isRight and an
// offset of 1, a table at x 0.2 first slides to 1 and gets the bound on arrival, while one at x 2
// gets it at once. Setting the bound before the slide would let Update snap the table across in a
// single frame.
void WorkTableObject::LockObjectMovementRange(bool isRight, float lockOffset, float moveDuration) {
    const float x = transform().position().x;
    if ((!isRight && x > lockOffset) || (isRight && x < lockOffset)) {
        engine::tween::MoveX(transform(), lockOffset, moveDuration)
            .OnComplete([this, isRight, lockOffset] { ClampMovement(isRight, lockOffset); });
        return;
    }
    ClampMovement(isRight, lockOffset);
}

// Changes one bound and leaves the other, so the table can still move freely away from the
// divider.
void WorkTableObject::ClampMovement(bool isRight, float clampValue) {
    if (isRight) {
        minMoveRange = clampValue;
    } else {
        maxMoveRange = clampValue;
    }
}

void WorkTableObject::RemoveMovementRangeLock() {
    PlayerController* player = _playerController.Get();
    auto* runner = player ? player->runner() : nullptr;
    // The runner's range is a full width centred on x 0: the fallback of 10 gives bounds of -5 and
    // 5.
    const float range = runner ? runner->movementRange : 10.0f;
    minMoveRange = -0.5f * range;
    maxMoveRange = 0.5f * range;
}

// Covers the colliders of children too, so a table that is shrinking away sets off no more
// contacts.
void WorkTableObject::DisableColliders() {
    for (engine::Collider* c : GetComponentsInChildren<engine::Collider>()) c->SetEnabled(false);
}

void WorkTableObject::ShrinkAndDestroy() {
    engine::tween::Scale(transform(), engine::Vec3(0.0f), 0.5f).OnComplete([this] {
        engine().Destroy(sceneObject());
    });
}

void WorkTableObject::ThrowCoinsOff() {
    for (Coin* coin : Coins()) {
        // Each coin gets its own random push: -500 to 500 sideways, a fixed 1000 upwards and 0 to
        // 500 forward, so none is thrown backwards.
        coin->ThrowCoinToAir({100.0f * engine().random.Range(-5.0f, 5.0f), 1000.0f,
                              100.0f * engine().random.Range(0.0f, 5.0f)});
    }
}

// The coins leave first, since DisableColliders would also reach coins still under the table. With
// the follow target cleared, Update returns early and the table shrinks where it stands, even if
// isPicked is still set.
void WorkTableObject::GetDestroyed() {
    ThrowCoinsOff();
    DisableColliders();
    followTransform.Reset();
    ShrinkAndDestroy();
}

void WorkTableObject::StartThrowTableRoutine(const engine::Vec3& tableForce, float coinForce,
                                             float torqueForce) {
    StartRoutine(ThrowTable(tableForce, coinForce, torqueForce));
}

// The forces are taken by value because the routine runs on for seconds, after the caller's own
// values, such as a spring's fields, may be gone.
engine::Routine WorkTableObject::ThrowTable(engine::Vec3 tableForce, float coinForce,
                                            float torqueForce) {
    PlayHaptic(engine::HapticPreset::HeavyImpact);
    // Ends following and contact handling at once; otherwise Update would keep writing the
    // position against the physics.
    isPicked = false;
    if (FrontStackController* stack = Stack()) {
        // The table leaves the stack before the rest is rearranged, so that the others close up
        // without it.
        stack->RemoveFromStack(*this);
        stack->RearrangeStack();
    }
    if (auto* body = GetComponent<engine::Rigidbody>()) {
        body->isKinematic = false;
        body->AddForce(tableForce, engine::ForceMode::Force);
        body->AddTorque({0, 0, -torqueForce}, engine::ForceMode::VelocityChange);
    }
    // The coins are thrown one frame after the table. With a coinForce of 100 they get the same
    // spread as in ThrowCoinsOff.
    co_await engine::NextFrame();
    for (Coin* coin : Coins()) {
        coin->ThrowCoinToAir({coinForce * engine().random.Range(-5.0f, 5.0f), 10.0f * coinForce,
                              coinForce * engine().random.Range(0.0f, 5.0f)});
    }
    // The table flies for three seconds and is then destroyed at full size, without the shrinking
    // of the other routes.
    co_await engine::Seconds(3.0f);
    engine().Destroy(sceneObject());
}

// isPicked must be cleared before the table rides on the hand, or Update would drag it back
// towards its place in the stack. The coins are shed at the grab and not at the later throw.
void WorkTableObject::GetGrabbed(engine::Transform& hand) {
    isPicked = false;
    if (FrontStackController* stack = Stack()) {
        stack->RemoveFromStack(*this);
        stack->RearrangeStack();
    }
    transform().SetParent(&hand, true);
    ThrowCoinsOff();
}

// The table is taken off the hand before its body becomes dynamic, so the hand's motion no longer
// carries it. Half a second of flight follows before GetDestroyed shrinks it.
void WorkTableObject::GetThrown(const engine::Vec3& throwForce) {
    transform().SetParent(nullptr, true);
    if (auto* body = GetComponent<engine::Rigidbody>()) {
        body->isKinematic = false;
        body->AddForce(throwForce, engine::ForceMode::Force);
    }
    engine::tween::DelayedCall(
        *this, 0.5f, [this] { GetDestroyed(); }, true);
}

// The coins start for the player while they can still be found under the table. Unlike a throw or
// a grab, this does not call RearrangeStack itself.
void WorkTableObject::ThrowMoniesToPlayerAndDestroyThisTable() {
    for (Coin* coin : Coins()) coin->TriggerJumpToPlayer();
    if (FrontStackController* stack = Stack()) stack->RemoveFromStack(*this);
    DisableColliders();
    followTransform.Reset();
    ShrinkAndDestroy();
}

void WorkTableObject::LevelUpParticle() {
    if (isPLayerConstantTable && levelUpParticle) levelUpParticle->Play();
}

// Registers the values set in the level's data; the state that SetFollowRules writes, such as the
// follow target and isPicked, is left out, apart from isPickable.
void WorkTableObject::Reflect(engine::Reflector<WorkTableObject>& r) {
    using C = WorkTableObject;
    r.Field("jumpObject", &C::jumpObject);
    r.Field("jumpDuration", &C::jumpDuration, engine::NonNegative);
    r.Field("yMoveAmount", &C::yMoveAmount, engine::NonNegative);
    r.Field("isPickable", &C::isPickable);
    r.Field("deathPartcile", &C::deathPartcile);
    r.Field("workPlace", &C::workPlace);
    r.Field("yHeight", &C::yHeight);
    r.Field("mathOperation", &C::mathOperation);
    r.Field("mathNumber", &C::mathNumber);
    r.Field("isUpgrade", &C::isUpgrade);
    r.Field("isDownGrade", &C::isDownGrade);
    r.Field("UpgradePaths", &C::UpgradePaths);
    r.Field("maxMoveRange", &C::maxMoveRange);
    r.Field("minMoveRange", &C::minMoveRange);
    r.Field("isPLayerConstantTable", &C::isPLayerConstantTable);
    r.Field("levelUpParticle", &C::levelUpParticle);
    r.Field("updateMoneyText", &C::updateMoneyText);
    r.Method("StartFunctions", &C::StartFunctions);
    r.Method("IncreaseTableNumber", &C::IncreaseTableNumber);
    r.Method("UpdateTexts", &C::UpdateTexts);
    r.Method("GetDestroyed", &C::GetDestroyed);
    r.Method("RemoveMovementRangeLock", &C::RemoveMovementRangeLock);
    r.Method("ThrowMoniesToPlayerAndDestroyThisTable", &C::ThrowMoniesToPlayerAndDestroyThisTable);
    r.Method("LevelUpParticle", &C::LevelUpParticle);
}

ENGINE_REFLECT(WorkTableObject)
