#pragma once
// A sunken basin beside or across the track. Its parts (the hole, the trigger, four walls, the
// bottom and three raised supports) are laid out from its sizes at edit time; objects of the given
// tag that fall into its trigger move to the pool's physics layer, lose gravity and constraints,
// and are kept under the pool.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/data/Bakeable.h"
#include "engine/data/DataCheck.h"

namespace engine {
template <class T>
class Reflector;
class Transform;
}  // namespace engine

class PoolController : public engine::Component,
                       public engine::Bakeable,
                       public engine::DataChecked {
public:
    static void Reflect(engine::Reflector<PoolController>& r);

    // A mask of one layer: what fell in moves to it.
    uint32_t MaskToChange = 0;
    // The tag of the objects the pool takes in.
    std::string Tag;
    float Width = 1.0f;
    float Depth = 1.0f;
    float Height = 1.0f;
    float WallDepth = 0.2f;
    float HoleOffset = 0.2f;
    float TriggerOffset = 0.2f;
    float WallAddition = 1.0f;
    engine::Ref<engine::Transform> Trigger;
    engine::Ref<engine::Transform> HoleMesh;
    // Exactly four: the two x sides, then the back and the front.
    std::vector<engine::Ref<engine::Transform>> Walls;
    engine::Ref<engine::Transform> Bottom;
    engine::Ref<engine::Transform> BackSupport;
    engine::Ref<engine::Transform> RightSupport;
    engine::Ref<engine::Transform> LeftSupport;

    // The layer MaskToChange selects (the base-2 logarithm of the mask, truncated); -1 for none.
    int LayerToChange() const;
    // Lays the parts out from the sizes; nothing unless Walls holds exactly four.
    void UpdateWalls();

    void Start() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnValidate() override;
    // Makes the parts that are missing, then lays them all out.
    void OnBake() override;
    std::vector<std::string> BakedFields() const override;
    // The parts placed by the designer are written back where the layout put them.
    std::vector<engine::SceneObject*> BakedObjects() const override;
    void CheckData(std::vector<std::string>& problems) const override;

private:
    void MakeMissingParts();
};
