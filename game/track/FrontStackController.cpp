/*
 * Keeps the file of work tables in a vector whose order is also the follow order: a table is told
 * to follow the one before it, and element 0 follows this object. Joining and leaving also refresh
 * the label fading and the field of view. A removal leaves the follow targets alone, so
 * RearrangeStack has to run after it. A level change destroys the tables, empties the vector and
 * builds element 0 anew.
 */
#include "game/track/FrontStackController.h"

#include <algorithm>

#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/data/Instantiate.h"
#include "engine/data/Reflect.h"
#include "engine/physics/BoxCollider.h"
#include "engine/text/Text3D.h"
#include "game/economy/LevelStartUpgradeSystem.h"
#include "game/track/JumpPadScript.h"
#include "template/controllers/FovIncreaser.h"
#include "template/controllers/GameController.h"
#include "template/controllers/HapticTimerController.h"

using TamselTemplate::Controllers::FovIncreaser;
using TamselTemplate::Controllers::GameController;
using TamselTemplate::Controllers::HapticTimerController;

int FrontStackController::TableUpgradeLevel() const {
    return LevelStartUpgradeSystem::ReturnCurrentLevel(
        LevelStartUpgradeSystem::LevelStartUpgradeTypes::PlayerTableUpgrade);
}

bool FrontStackController::Contains(const WorkTableObject& table) const {
    return std::any_of(frontStack.begin(), frontStack.end(),
                       [&](const engine::Ref<WorkTableObject>& t) { return t == &table; });
}

void FrontStackController::Start() {
    // The stack of a good run, with room to spare: a table joining grows no list.
    frontStack.reserve(kTablesAtOnce);
    gameController_ = GameController::Request();
    if (gameController_) {
        // The constant table may be older than the latest purchase, so its number is worked out
        // again when the game starts.
        gameController_->OnGameStarted.Subscribe(this,
                                                 &FrontStackController::SetBeginningStackValue);
    }
    if (isFOV) {
        currentFov = minFov;
        AskForFov();
    }
}

// A scene without the field-of-view rig still plays; it is said once.
void FrontStackController::AskForFov() {
    if (auto fov = FovIncreaser::Instance()) {
        fov->SetFOVAmount(currentFov);
    } else if (!warnedNoFov_) {
        warnedNoFov_ = true;
        engine::Log::Warning(
            "There is no FovIncreaser in the scene; the front stack leaves the "
            "field of view as it is");
    }
}

void FrontStackController::CreateBeginningStack() {
    const engine::Vec3 here = transform().position();
    engine::SceneObject* copy = engine::Instantiate(
        playerConstantTable, here + engine::Vec3(0, 0, followDistance), engine::math::Identity());
    WorkTableObject* table = copy ? copy->GetComponent<WorkTableObject>() : nullptr;
    if (table == nullptr) {
        engine::Log::Error("The front stack's constant table template has no WorkTableObject");
        // A copy without a WorkTableObject is of no use to the stack, so it is destroyed rather
        // than left standing in the scene.
        if (copy != nullptr) engine().Destroy(*copy);
        return;
    }
    table->SetFollowRules(&transform(), followDistance + firstStackExtraDistance, lerpSpeed);
    frontStack.emplace_back(table);
    table->mathOperation = WorkTableObject::mathSystem::Additive;
    // The level is 0 when never bought, so the table starts at 1; level 3 gives 4.
    table->mathNumber = TableUpgradeLevel() + 1;
    table->StartFunctions();
    // Placed last, at the table's own yHeight instead of the height it was instantiated at.
    table->transform().SetPosition({here.x, table->yHeight, here.z + followDistance});
}

void FrontStackController::LevelChangeClear() {
    for (auto& t : frontStack)
        if (t) engine().Destroy(t->sceneObject());
    // CreateBeginningStack appends, so the list must be empty first for the new constant table to
    // land at index 0.
    frontStack.clear();
    CreateBeginningStack();
}

void FrontStackController::SetBeginningStackValue() {
    if (frontStack.empty() || !frontStack[0]) return;
    frontStack[0]->mathNumber = TableUpgradeLevel() + 1;
    frontStack[0]->UpdateTexts();
}

void FrontStackController::CollisionHappened(WorkTableObject& collidedObj) {
    // A table can be touched more than once. Without this test it would be listed twice and, if it
    // was the last one, be told to follow itself.
    if (Contains(collidedObj)) return;
    if (auto* source = GetComponent<engine::AudioSource>(); source && stackIncreaseSound) {
        source->PlayOneShot(stackIncreaseSound);
    }
    if (auto haptics = HapticTimerController::Request()) {
        haptics->PlayPreset(engine::HapticPreset::SoftImpact);
    }
    // Picked before the append below, otherwise the table would be its own target. Without a
    // usable last table it follows this object.
    engine::Transform* target =
        frontStack.empty() || !frontStack.back() ? &transform() : &frontStack.back()->transform();
    collidedObj.SetFollowRules(target, followDistance, lerpSpeed);
    if (isFOV) {
        // With the default 40, 70 and 5, the sixth table to join brings the view to 70 and later
        // ones add nothing. The constant table does not count, as it never passes through here.
        currentFov = engine::math::Clamp(currentFov + changeBetweenStacks, minFov, maxFov);
        AskForFov();
    }
    frontStack.emplace_back(&collidedObj);
    FadeFarLabels();
}

void FrontStackController::RemoveFromStack(WorkTableObject& workStationToRemove) {
    auto it = std::find_if(frontStack.begin(), frontStack.end(),
                           [&](const auto& t) { return t == &workStationToRemove; });
    // A table that was not in the stack must not narrow the field of view.
    if (it == frontStack.end()) return;
    frontStack.erase(it);
    // The tables behind the gap have moved up one index, so their labels may have to become
    // clearer.
    FadeFarLabels();
    if (isFOV) {
        currentFov = engine::math::Clamp(currentFov - changeBetweenStacks, minFov, maxFov);
        AskForFov();
    }
}

void FrontStackController::FadeFarLabels() {
    // Far down the file the labels pile into one column: the first few are read, the rest fade.
    constexpr size_t kClear = 4, kFading = 3;
    for (size_t i = 0; i < frontStack.size(); ++i) {
        WorkTableObject* t = frontStack[i].Get();
        if (t == nullptr) continue;
        // Indices 0 to 3 stay opaque; 4, 5 and 6 get 0.75, 0.5 and 0.25, and from 7 on the label
        // is invisible. The subtraction is unsigned, but it is reached only when i is at least
        // kClear.
        const float alpha =
            i < kClear ? 1.0f
                       : std::max(0.0f, 1.0f - static_cast<float>(i - kClear + 1) / (kFading + 1));
        for (engine::Text3D* label : t->GetComponentsInChildren<engine::Text3D>(true))
            label->color.a = alpha;
    }
}

void FrontStackController::RearrangeStack() {
    // The index is unsigned, so it is tested before it is lowered; an empty stack skips the loop.
    for (size_t i = frontStack.size(); i-- > 0;) {
        WorkTableObject* t = frontStack[i].Get();
        if (t == nullptr) continue;
        if (i >= 1 && frontStack[i - 1]) {
            t->SetFollowRules(&frontStack[i - 1]->transform(), followDistance, lerpSpeed);
        } else {
            // Element 0 has no table before it and keeps the extra distance that
            // CreateBeginningStack gave it.
            t->SetFollowRules(&transform(), followDistance + firstStackExtraDistance, lerpSpeed);
        }
    }
}

void FrontStackController::ObstacleCollisionHappened(WorkTableObject& workTableToRemove) {
    workTableToRemove.GetDestroyed();
    // The table must be off the list before RearrangeStack, or the one behind it would be linked
    // to it again.
    RemoveFromStack(workTableToRemove);
    RearrangeStack();
}

void FrontStackController::PlayLevelUpParticle() {
    if (!frontStack.empty() && frontStack[0]) frontStack[0]->LevelUpParticle();
    // Reads the bought level again, so the number on the table is brought up to date along with
    // the particle.
    SetBeginningStackValue();
}

void FrontStackController::JumppadFirstCollisionHappened(WorkTableObject* collidedTable,
                                                         JumpPadScript& jumppad) {
    // Stays -1 when collidedTable is not in the stack, and then every table rises, element 0
    // included. With five tables and a hit on index 1, tables 2, 3 and 4 rise.
    int k = -1;
    for (size_t i = 0; i < frontStack.size(); ++i)
        if (frontStack[i] == collidedTable) k = static_cast<int>(i);
    // Also ends the call for an empty stack, where -1 + 1 equals the size of 0.
    if (k + 1 == static_cast<int>(frontStack.size())) return;
    engine::BoxCollider* box = jumppad.box();
    if (box == nullptr) return;
    // Copied: a table's rise may change the stack.
    const std::vector<engine::Ref<WorkTableObject>> ahead(frontStack.begin() + (k + 1),
                                                          frontStack.end());
    for (const auto& table : ahead)
        if (table) table->JumppadJumpFunction(*box, jumppad);
}

void FrontStackController::Reflect(engine::Reflector<FrontStackController>& r) {
    using C = FrontStackController;
    r.Field("followDistance", &C::followDistance, engine::NonNegative);
    r.Field("lerpSpeed", &C::lerpSpeed);
    r.Field("stackIncreaseSound", &C::stackIncreaseSound);
    r.Field("playerConstantTable", &C::playerConstantTable);
    r.Field("firstStackExtraDistance", &C::firstStackExtraDistance, engine::NonNegative);
    r.Field("isFOV", &C::isFOV);
    r.Field("minFov", &C::minFov, engine::NonNegative);
    r.Field("maxFov", &C::maxFov, engine::NonNegative);
    r.Field("changeBetweenStacks", &C::changeBetweenStacks, engine::NonNegative);
    r.Method("LevelChangeClear", &C::LevelChangeClear);
    r.Method("PlayLevelUpParticle", &C::PlayLevelUpParticle);
}

ENGINE_REFLECT(FrontStackController)
