#pragma once
// A booster arch: every work table that passes through it gets its number raised by one (a
// subtraction lowered), once per table, with a punch and an optional burst.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
template <class T>
class Reflector;
class ParticleEffect;
}  // namespace engine

class WorkTableObject;

class StackBooster : public engine::Component {
public:
    static void Reflect(engine::Reflector<StackBooster>& r);

    engine::Ref<engine::ParticleEffect> boostParticle;
    // The tables this booster has boosted already.
    std::vector<engine::Ref<WorkTableObject>> boostedTables;

    void Start() override;
    void OnTriggerEnter(engine::Collider& other) override;

private:
    // Tables a booster meets in a level, with room to spare.
    static constexpr size_t kTablesAtOnce = 64;
};
