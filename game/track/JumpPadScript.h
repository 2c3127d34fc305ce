#pragma once
// A jump pad: how high and how fast the player and the stacked tables that cross it rise, and how
// the player's sideways range is narrowed to the pad's box while it is up there. The movement
// itself is done by the player and the tables; the pad only holds the numbers.
#include "engine/core/Component.h"
#include "engine/data/DataCheck.h"
#include "engine/render/Gizmos.h"

namespace engine {
template <class T>
class Reflector;
class BoxCollider;
}  // namespace engine

class JumpPadScript : public engine::Component,
                      public engine::GizmoDrawer,
                      public engine::DataChecked {
public:
    static void Reflect(engine::Reflector<JumpPadScript>& r);

    float jumpHeight = 10.0f;
    float jumpDuration = 0.5f;
    // Margin kept from each side edge of the pad's box when the player's range is narrowed to it.
    float rightLeftOffset = 0.5f;
    // The pad spans the whole road: the range is left as it is.
    bool isFullArea = false;
    // Cleared by the first contact of the player or a stacked table.
    bool isFirst = true;

    // The pad's box collider on its own object; null when it has none.
    engine::BoxCollider* box() const;

    void Start() override;
    void OnDrawGizmos() override;
    void CheckData(std::vector<std::string>& problems) const override;
};
