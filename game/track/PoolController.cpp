/*
 * Builds the pool at edit time and takes in what falls into it during play. Baking first creates
 * the parts whose references are empty, then lays out new and designer-placed parts alike from the
 * same sizes. In play, a tagged object that enters the trigger changes layer and physics at once
 * and is parented to the pool a moment later. The layer read from MaskToChange ties the two halves
 * together: the solid parts are created on it and the fallen objects move to it.
 */
#include "game/track/PoolController.h"

#include <algorithm>
#include <bit>

#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/data/Reflect.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/pool/Pool.h"
#include "engine/render/MeshRenderer.h"
#include "engine/tween/Tween.h"

namespace {

// An empty reference is skipped, so the layout can run on a pool that lacks some of its parts.
void Place(engine::Transform* part, const engine::Vec3& position, const engine::Vec3& scale) {
    if (part == nullptr) return;
    part->SetLocalPosition(position);
    part->SetLocalScale(scale);
}

void Turn(engine::Transform* part, float yDegrees) {
    if (part != nullptr) part->SetLocalRotation(engine::math::Euler(0, yDegrees, 0));
}

}  // namespace

// The highest set bit wins: a mask of 256 has a bit width of 9 and gives layer 8, and a mask of 6
// (bits 1 and 2) gives layer 2. Zero is handled first so that callers can test for a negative
// result.
int PoolController::LayerToChange() const {
    if (MaskToChange == 0) return -1;
    return std::bit_width(MaskToChange) - 1;
}

void PoolController::Start() {
    engine::LogDataProblems(*this);
}

void PoolController::OnTriggerEnter(engine::Collider& other) {
    if (!other.CompareTag(Tag)) return;
    const int layer = LayerToChange();
    // With no layer selected the object is left entirely as it was: its body and its parent don't
    // change either.
    if (layer < 0) return;
    engine::SceneObject& fallen = other.sceneObject();
    fallen.SetLayer(layer);
    if (engine::Rigidbody* body = other.attachedRigidbody()) {
        // Without constraints the body can drift and turn freely, and without gravity it is not
        // pulled down to the bottom.
        body->constraints = engine::RigidbodyConstraints::None;
        body->useGravity = false;
    }
    // A pooled object may go back and come out again within the delay: only the life that fell in
    // is kept under the pool.
    engine::Ref<engine::SceneObject> target = &fallen;
    const uint32_t life = engine::Pool::SpawnCount(fallen);
    engine::tween::DelayedCall(
        *this, 0.1f,
        [this, target, life] {
            // The reference covers an object destroyed during the delay, the count one that was
            // reused. If the count was 3 at the fall and is 4 now, the object is in a new life and
            // must not be pulled under the pool.
            if (target && engine::Pool::SpawnCount(*target) == life)
                target->transform().SetParent(&transform(), true);
        },
        true);
}

// Edits to the sizes show at once in the editor; during play the parts stay where they are.
void PoolController::OnValidate() {
    if (!engine().application.isPlaying) UpdateWalls();
}

// Everything is in the pool's local space, with y 0 at the basin's edge and the walls reaching
// down to -Height. In the examples below, width, depth and height are 1 and the wall thickness is
// 0.2.
void PoolController::UpdateWalls() {
    if (Walls.size() != 4) return;
    const float W = Width, D = Depth, H = Height, T = WallDepth, A = WallAddition;
    // The centre is half a height below HoleOffset, which puts the top face at HoleOffset itself:
    // with 0.2 the centre is at -0.3 and the surface at 0.2.
    Place(HoleMesh.Get(), {0, HoleOffset - H / 2, 0}, {W, H, D});
    // Only the scale is set, so the trigger keeps its position. An offset of 0.2 leaves it 0.8
    // wide and deep, 0.1 clear of the walls on each side.
    if (engine::Transform* trigger = Trigger.Get())
        trigger->SetLocalScale({W - TriggerOffset, 1, D - TriggerOffset});
    // Both come to 0.6, so a wall 0.2 thick spans 0.5 to 0.7 and its inner face meets the basin's
    // edge at 0.5 without covering the opening.
    const float side = (W + T) / 2, end = (D + T) / 2;
    const engine::Vec3 sideScale{D, H, T}, endScale{W, H, T};
    // After the quarter turn a side wall's local x runs along the pool's z, which is why its x
    // scale is the depth.
    Turn(Walls[0].Get(), 90);
    Place(Walls[0].Get(), {side, -H / 2, 0}, sideScale);
    Turn(Walls[1].Get(), 90);
    Place(Walls[1].Get(), {-side, -H / 2, 0}, sideScale);
    Turn(Walls[2].Get(), 0);
    Place(Walls[2].Get(), {0, -H / 2, -end}, endScale);
    Turn(Walls[3].Get(), 0);
    Place(Walls[3].Get(), {0, -H / 2, end}, endScale);
    Turn(BackSupport.Get(), 0);
    // The supports stand on the edge: a centre at half of WallAddition puts their underside at y 0
    // and their top at WallAddition.
    Place(BackSupport.Get(), {0, A / 2, -D / 2 - T / 2}, {W, A, T});
    // The side supports sit a whole wall thickness outside the basin's edge.
    Turn(RightSupport.Get(), 90);
    Place(RightSupport.Get(), {W / 2 + T, A / 2, 0}, {T + D, A, T});
    Turn(LeftSupport.Get(), 90);
    Place(LeftSupport.Get(), {-W / 2 - T, A / 2, 0}, {T + D, A, T});
    // The centre at -1.1 puts the top face at -1, level with the lower ends of the walls.
    Place(Bottom.Get(), {0, -T / 2 - H, 0}, {W, T, D});
}

// The trigger belongs to the pool's own kinematic body, so that its contacts reach the pool and it
// meets what the pool's layer meets; each solid part is a body of its own on the layer what fell in
// moves to, so that it holds that.
void PoolController::MakeMissingParts() {
    // With no layer selected the result is -1, which is no layer to build on, so the solid parts
    // go to layer 0.
    const int solidLayer = std::max(LayerToChange(), 0);
    auto part = [this, solidLayer](engine::Ref<engine::Transform>& slot, const char* name,
                                   const engine::Material& material, bool solid) {
        // A part that is already set is kept with its mesh, material and layer, so baking again
        // makes no duplicates.
        if (slot) return;
        engine::SceneObject& o = engine().CreateObject(name, &transform());
        auto& mesh = o.AddComponent<engine::MeshRenderer>();
        mesh.mesh = engine::PrimitiveType::Cube;
        mesh.material = material;
        mesh.castShadows = solid;
        if (solid) {
            o.SetLayer(solidLayer);
            auto& body = o.AddComponent<engine::Rigidbody>();
            body.isKinematic = true;
            body.useGravity = false;
            o.AddComponent<engine::BoxCollider>();
        }
        slot = &o.transform();
    };
    engine::Material water(engine::Color(0.24f, 0.62f, 0.86f, 0.7f), "Pool water");
    water.transparent = true;
    const engine::Material tile(engine::Color(0.82f, 0.93f, 0.96f, 1.0f), "Pool tile");
    const engine::Material rim(engine::Color(0.95f, 0.95f, 0.92f, 1.0f), "Pool rim");
    part(HoleMesh, "Water", water, false);
    // Made apart from the others because it needs neither a mesh nor a body of its own. Its height
    // is set only here, as UpdateWalls changes just its scale.
    if (!Trigger) {
        engine::SceneObject& o = engine().CreateObject("Trigger", &transform());
        o.transform().SetLocalPosition({0, -0.5f, 0});
        o.AddComponent<engine::BoxCollider>().isTrigger = true;
        Trigger = &o.transform();
    }
    // Only an empty list is brought to four. A list of another length gets its empty slots filled,
    // but UpdateWalls then leaves the whole pool as it is.
    if (Walls.empty()) Walls.resize(4);
    for (auto& wall : Walls) part(wall, "Wall", tile, true);
    part(Bottom, "Bottom", tile, true);
    part(BackSupport, "BackSupport", rim, true);
    part(RightSupport, "RightSupport", rim, true);
    part(LeftSupport, "LeftSupport", rim, true);
}

// The parts must exist before the layout, which passes over empty references and needs all four
// wall slots.
void PoolController::OnBake() {
    MakeMissingParts();
    UpdateWalls();
}

std::vector<std::string> PoolController::BakedFields() const {
    return {"Trigger", "HoleMesh", "Walls", "Bottom", "BackSupport", "RightSupport", "LeftSupport"};
}

std::vector<engine::SceneObject*> PoolController::BakedObjects() const {
    std::vector<engine::SceneObject*> out;
    auto add = [&out](const engine::Ref<engine::Transform>& part) {
        if (part) out.push_back(&part->sceneObject());
    };
    for (const auto* part :
         {&Trigger, &HoleMesh, &Bottom, &BackSupport, &RightSupport, &LeftSupport})
        add(*part);
    for (const auto& wall : Walls) add(wall);
    return out;
}

void PoolController::CheckData(std::vector<std::string>& problems) const {
    if (Walls.size() != 4)
        problems.push_back("'Walls' holds " + std::to_string(Walls.size()) +
                           " walls, not 4, so the pool is not laid out");
    if (MaskToChange == 0) {
        problems.push_back("'MaskToChange' selects no layer, so what falls in keeps its layer");
    } else if (!std::has_single_bit(MaskToChange)) {
        problems.push_back("'MaskToChange' selects more than one layer; only layer " +
                           std::to_string(LayerToChange()) + " is used");
    }
    if (Tag.empty()) problems.push_back("'Tag' is empty, so the pool takes nothing in");
    if (TriggerOffset > Width || TriggerOffset > Depth)
        problems.push_back("'TriggerOffset' is larger than the pool, so its trigger has no size");
    if (!Trigger || Trigger->GetComponent<engine::Collider>() == nullptr) {
        // A trigger on the pool's own object needs no body for this; one on another object, as the
        // bake makes it, does.
        problems.push_back("'Trigger' has no collider, so nothing falls in");
    } else if (Trigger.Get() != &transform() && GetComponent<engine::Rigidbody>() == nullptr) {
        problems.push_back(
            "the pool has no rigid body, so the contacts of its trigger never reach it");
    }
}

void PoolController::Reflect(engine::Reflector<PoolController>& r) {
    using C = PoolController;
    r.Field("MaskToChange", &C::MaskToChange);
    r.Field("Tag", &C::Tag);
    r.Field("Width", &C::Width, engine::NonNegative);
    r.Field("Depth", &C::Depth, engine::NonNegative);
    r.Field("Height", &C::Height, engine::NonNegative);
    r.Field("WallDepth", &C::WallDepth, engine::NonNegative);
    // The one size that may be negative: -0.1 puts the water's surface 0.1 below the edge.
    r.Field("HoleOffset", &C::HoleOffset);
    r.Field("TriggerOffset", &C::TriggerOffset, engine::NonNegative);
    r.Field("WallAddition", &C::WallAddition, engine::NonNegative);
    r.Field("Trigger", &C::Trigger);
    r.Field("HoleMesh", &C::HoleMesh);
    r.Field("Walls", &C::Walls);
    r.Field("Bottom", &C::Bottom);
    r.Field("BackSupport", &C::BackSupport);
    r.Field("RightSupport", &C::RightSupport);
    r.Field("LeftSupport", &C::LeftSupport);
    r.Method("UpdateWalls", &C::UpdateWalls);
}

ENGINE_REFLECT(PoolController)
