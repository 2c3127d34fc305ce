#pragma once
// A road divider: a wall down the middle of the road with a lane piece on each side. The first
// table or player to enter a lane decides it for the whole stack: the other lane's piece goes, and
// every table that enters and the player are held on the chosen side until the divider's end.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/data/DataCheck.h"
#include "engine/render/Gizmos.h"

namespace engine {
template <class T>
class Reflector;
class SceneObject;
}  // namespace engine

class BarricadeCollisionManager : public engine::Component,
                                  public engine::GizmoDrawer,
                                  public engine::DataChecked {
public:
    static void Reflect(engine::Reflector<BarricadeCollisionManager>& r);

    // The lane pieces, each carrying a RoadCollider trigger.
    engine::Ref<engine::SceneObject> rightBlock;
    engine::Ref<engine::SceneObject> leftBlock;
    // Half the distance between the lanes' inner limits.
    float offsetFromCenter = 0.0f;
    float moveTime = 0.2f;
    // The limit handed to the player when a table enters a lane.
    float midMovement = 0.0f;

    // A table or the player (other) entered lane, one of the two lane pieces.
    void CloseOtherColliderAndClampMovement(engine::SceneObject& lane, engine::Collider& other);

    void Start() override;
    void OnDrawGizmos() override;
    void CheckData(std::vector<std::string>& problems) const override;
};
