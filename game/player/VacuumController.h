#pragma once
// A box area that pulls flying coins out of the stream: they leave their pile and the tables, are
// drawn to the area's origin and despawned there, uncounted.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/data/Bakeable.h"
#include "engine/data/DataCheck.h"
#include "game/player/CoinZone.h"

namespace engine {
template <class T>
class Reflector;
class BoxCollider;
}  // namespace engine

class Coin;

class VacuumController : public CoinZone, public engine::Bakeable, public engine::DataChecked {
public:
    static void Reflect(engine::Reflector<VacuumController>& r);

    // The pull area: its own box collider.
    engine::Ref<engine::BoxCollider> _collider;
    // Length of the area along the local z axis.
    float forceAreaLength = 1.0f;
    std::vector<engine::Ref<Coin>> catchedMoneys;
    // Units per second.
    float vacuuumStrength = 1.0f;

    void Start() override;
    void Update() override;
    void OnCoinEnter(Coin& coin) override;
    // Sizes the box collider (added when missing) to a 1 x 1 x forceAreaLength area that starts
    // at the origin and reaches forward.
    void OnValidate() override;
    void OnBake() override { OnValidate(); }
    std::vector<engine::SceneObject*> BakedObjects() const override;
    void CheckData(std::vector<std::string>& problems) const override;
};
