#include "app/PieceSteering.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/physics/BoxCollider.h"
#include "game/player/CoinPhysicActivator.h"
#include "game/player/CollectibleObjectScript.h"
#include "game/player/PlayerController.h"
#include "game/player/VacuumController.h"
#include "game/track/BarricadeCollisionManager.h"
#include "game/track/DoorScript.h"
#include "game/track/FrontStackController.h"
#include "game/track/MidSeperateEndCollider.h"
#include "game/track/Obstacle.h"
#include "game/track/SpinningHandGrabber.h"
#include "game/track/SpringObstacle.h"
#include "game/track/StackBooster.h"
#include "template/helper/DynamicObstacle.h"
#include "template/helper/RotateAround.h"

namespace fanus::app {

namespace {

// Half a table's width and a little room: a table whose middle is this close to a band touches it.
constexpr float kTableHalf = 0.75f;
// How far ahead of the head of the stack the bot looks.
constexpr float kLookAhead = 6.0f;

Band Widen(const engine::Bounds& b, float dx0, float dx1) {
    return {b.min().x - kTableHalf - dx0, b.max().x + kTableHalf + dx1, b.min().z - 0.5f,
            b.max().z + 0.5f};
}

// Whether some x in [-limit, limit] lies outside every band.
bool Room(const std::vector<Band>& bands, float limit) {
    std::vector<float> edges{-limit, limit};
    for (const Band& b : bands) {
        edges.push_back(b.x0 - 0.01f);
        edges.push_back(b.x1 + 0.01f);
    }
    return std::any_of(edges.begin(), edges.end(), [&](float x) {
        return x >= -limit && x <= limit &&
               std::none_of(bands.begin(), bands.end(),
                            [x](const Band& b) { return x > b.x0 && x < b.x1; });
    });
}

}  // namespace

void PieceSteering::CollectHazards(float fromZ, float toZ) {
    hazards_.clear();
    auto add = [&](const Band& b) {
        if (b.z1 >= fromZ && b.z0 <= toZ) hazards_.push_back(b);
    };
    for (Obstacle* o : e_.FindObjectsOfType<Obstacle>()) {
        auto* box = o->GetComponent<engine::Collider>();
        if (box == nullptr || !box->enabled()) continue;
        // A sliding obstacle covers its whole slide.
        float lo = 0.0f, hi = 0.0f;
        if (auto* slide = o->GetComponent<TamselTemplate::Helper::DynamicObstacle>();
            slide &&
            slide->movementType == TamselTemplate::Helper::DynamicObstacle::Types::Movement) {
            const float half = 0.5f * slide->movementDistance * std::abs(slide->movementAxis.x);
            const float t = slide->movementRatio;
            // From the slide's place between its ends to the two ends.
            lo = half * 2.0f * (1.0f - t);
            hi = half * 2.0f * t;
            if (slide->movementAxis.x < 0) std::swap(lo, hi);
        }
        add(Widen(box->bounds(), lo, hi));
    }
    for (SpringObstacle* s : e_.FindObjectsOfType<SpringObstacle>()) {
        auto* box = s->GetComponent<engine::Collider>();
        if (box != nullptr && !s->_isTriggered) add(Widen(box->bounds(), 0, 0));
    }
    for (SpinningHandGrabber* hand : e_.FindObjectsOfType<SpinningHandGrabber>()) {
        if (hand->isFull) continue;
        auto* pivot = hand->GetComponentInParent<TamselTemplate::Helper::RotateAround>();
        auto* box = hand->GetComponent<engine::BoxCollider>();
        if (pivot == nullptr || box == nullptr) continue;
        // Every place the hand passes on its sweep (the whole turn without limits).
        const engine::Vec3 centre = pivot->transform().position();
        const engine::Vec3 offset =
            pivot->transform().InverseTransformPoint(hand->transform().position());
        const float a0 = pivot->useLimits ? pivot->limits.x : 0.0f;
        const float a1 = pivot->useLimits ? pivot->limits.y : 360.0f;
        Band b{1e9f, -1e9f, 1e9f, -1e9f};
        for (int i = 0; i <= 24; ++i) {
            const float a = a0 + (a1 - a0) * static_cast<float>(i) / 24.0f;
            const engine::Vec3 p = centre + engine::math::Euler(0, a, 0) * offset;
            b = {std::min(b.x0, p.x), std::max(b.x1, p.x), std::min(b.z0, p.z),
                 std::max(b.z1, p.z)};
        }
        const float r = 0.5f * std::max(box->size.x, box->size.z);
        add({b.x0 - r - kTableHalf, b.x1 + r + kTableHalf, b.z0 - r, b.z1 + r});
    }
    // Zones that take coins off the tables.
    auto zone = [&](engine::Component& c) {
        if (auto* box = c.GetComponent<engine::Collider>(); box && box->enabled())
            add(Widen(box->bounds(), 0, 0));
    };
    for (VacuumController* v : e_.FindObjectsOfType<VacuumController>()) zone(*v);
    for (CoinPhysicActivator* a : e_.FindObjectsOfType<CoinPhysicActivator>()) zone(*a);
}

float PieceSteering::Avoid(float target, const std::vector<Band>& all, float limit) {
    // The nearest bands first; a band that would leave no room beside the nearer ones waits
    // until they are passed.
    std::vector<Band> bands;
    std::vector<Band> sorted = all;
    std::sort(sorted.begin(), sorted.end(),
              [](const Band& a, const Band& b) { return a.z0 < b.z0; });
    for (const Band& b : sorted) {
        bands.push_back(b);
        if (!Room(bands, limit)) bands.pop_back();
    }
    auto free = [&](float x) {
        return std::none_of(bands.begin(), bands.end(),
                            [x](const Band& b) { return x > b.x0 && x < b.x1; });
    };
    target = std::clamp(target, -limit, limit);
    if (free(target)) return target;
    float best = target;
    float bestDistance = 1e9f;
    auto consider = [&](float x) {
        x = std::clamp(x, -limit, limit);
        if (free(x) && std::abs(x - target) < bestDistance) {
            bestDistance = std::abs(x - target);
            best = x;
        }
    };
    consider(-limit);
    consider(limit);
    for (const Band& b : bands) {
        consider(b.x0 - 0.01f);
        consider(b.x1 + 0.01f);
    }
    return best;
}

float PieceSteering::Steer(float target, float laneLimit) {
    auto player = PlayerController::Instance();
    FrontStackController* stack = player ? player->frontStack() : nullptr;
    if (stack == nullptr) return target;
    const float playerZ = player->transform().position().z;
    float headZ = playerZ;
    for (const auto& t : stack->frontStack)
        if (t) headZ = std::max(headZ, t->transform().position().z);

    // The door the stack meets next: the target already chose between the doors of its pair, and
    // a piece behind it must not pull the stack through the other one.
    float doorZ = 1e9f;
    for (DoorScript* d : e_.FindObjectsOfType<DoorScript>()) {
        auto* gate = d->GetComponent<engine::Collider>();
        const float z = d->transform().position().z;
        if (gate != nullptr && gate->enabled() && z > headZ - 0.4f) doorZ = std::min(doorZ, z);
    }
    // A booster in reach is worth a detour when nothing covers its arch.
    for (StackBooster* b : e_.FindObjectsOfType<StackBooster>()) {
        const engine::Vec3 p = b->transform().position();
        if (p.z > headZ - 0.5f && p.z < headZ + kLookAhead && p.z < doorZ) {
            target = p.x;
            break;
        }
    }
    // A divider ahead: the lane on the side of the target; one chosen: that lane.
    for (BarricadeCollisionManager* d : e_.FindObjectsOfType<BarricadeCollisionManager>()) {
        const engine::Vec3 p = d->transform().position();
        auto* end = d->GetComponentInChildren<MidSeperateEndCollider>();
        auto* endBox = end ? end->GetComponent<engine::Collider>() : nullptr;
        const float endZ = endBox ? endBox->bounds().max().z : p.z;
        if (p.z > headZ + kLookAhead || endZ < playerZ) continue;
        const bool rightOpen = d->rightBlock && d->rightBlock->activeSelf();
        const bool leftOpen = d->leftBlock && d->leftBlock->activeSelf();
        // Both open: the lane with the richer piles, else the side of the target.
        int coins[2] = {0, 0};
        for (CollectibleObjectScript* pile : e_.FindObjectsOfType<CollectibleObjectScript>()) {
            const engine::Vec3 q = pile->transform().position();
            if (!pile->isPicked && q.z > p.z && q.z < endZ)
                coins[q.x >= 0.0f ? 1 : 0] += static_cast<int>(pile->moneyStacks.size());
        }
        // Both open behind a door: the lane of the chosen door.
        const bool richerRight =
            coins[1] != coins[0] && doorZ > p.z ? coins[1] > coins[0] : target >= 0.0f;
        const bool right = rightOpen && (!leftOpen || richerRight);
        const float inner = d->offsetFromCenter + 0.15f;
        target =
            right ? std::clamp(target, inner, laneLimit) : std::clamp(target, -laneLimit, -inner);
    }
    CollectHazards(playerZ - 0.5f, headZ + kLookAhead);
    return Avoid(target, hazards_, laneLimit);
}

}  // namespace fanus::app
