/*
 * Boosts each passing table once and remembers it in boostedTables, which is never emptied here.
 * Haptics come before that test and the number, burst and punch after it.
 */
#include "game/track/StackBooster.h"

#include <algorithm>

#include "engine/data/Reflect.h"
#include "engine/physics/Collider.h"
#include "engine/render/ParticleEffect.h"
#include "engine/tween/Tween.h"
#include "game/track/WorkTableObject.h"
#include "template/controllers/HapticTimerController.h"

void StackBooster::Start() {
    // Room is taken up front so that the list need not grow during play until it holds more than
    // 64 tables.
    boostedTables.reserve(kTablesAtOnce);
}

void StackBooster::OnTriggerEnter(engine::Collider& other) {
    if (!other.CompareTag("WorkTable")) return;
    // Every touch is felt, also by a table boosted already.
    if (auto haptics = TamselTemplate::Controllers::HapticTimerController::Request())
        haptics->PlayPreset(engine::HapticPreset::SoftImpact);
    WorkTableObject* table = other.GetComponentInParent<WorkTableObject>();
    if (table == nullptr) return;
    // A table that comes back, or that enters with a second collider, is found here and keeps its
    // number.
    if (std::any_of(boostedTables.begin(), boostedTables.end(),
                    [table](const engine::Ref<WorkTableObject>& t) { return t == table; }))
        return;
    boostedTables.emplace_back(table);
    table->IncreaseTableNumber();
    if (engine::ParticleEffect* burst = boostParticle.Get()) {
        // One burst effect serves every table, so it is moved to the current one before it plays.
        burst->transform().SetPosition(table->transform().position());
        burst->Play();
    }
    engine::tween::PunchScale(table->transform(), engine::Vec3(0.1f), 0.5f, 10, 1.0f);
}

void StackBooster::Reflect(engine::Reflector<StackBooster>& r) {
    r.Field("boostParticle", &StackBooster::boostParticle);
}

ENGINE_REFLECT(StackBooster)
