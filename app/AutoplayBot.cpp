/*
 * Plays a level through one scripted touch: Step picks a world x to aim for, turns the gap to the
 * runner into a sideways drag and hands it to the input. ChooseTarget supplies that x by gathering
 * the tables, doors and piles ahead, cutting off the nearest row and scoring its choices with
 * PileValue on the piles beyond. The touch lives on between frames in finger_ and down_, so Step
 * does nothing until BeginLevel has run, nor after EndLevel.
 */
#include "app/AutoplayBot.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/input/InputBackend.h"
#include "engine/input/TouchInputSystem.h"
#include "engine/physics/Collider.h"
#include "game/player/Coin.h"
#include "game/player/CollectibleObjectScript.h"
#include "game/player/MoneyUpgrade.h"
#include "game/player/PlayerController.h"
#include "game/track/DoorScript.h"
#include "game/track/FrontStackController.h"
#include "template/controllers/SimpleRunnerController.h"
#include "template/data/RemoteParameters.h"
#include "template/managers/GameManager.h"

namespace fanus::app {

namespace {

// Things closer in z than this form one row of choices.
constexpr float kRowDepth = 1.2f;
// Free tables at least this far from a lane are missed by a stack in it.
constexpr float kMissDistance = 1.3f;
// The most a finger moves in one frame, in pixels.
constexpr float kMaxDrag = 45.0f;
// Targets stay within this distance of the centre line. It exceeds kMissDistance, so a table at x
// = 0 can be passed in either outer lane.
constexpr float kLaneLimit = 1.45f;

// The upgrade flags win over the math fields. Otherwise the enum value goes through unchanged, so
// its numbering must agree with Op::kind.
AutoplayBot::Op OpOf(const WorkTableObject& t) {
    if (t.isUpgrade) return {3, 0};
    if (t.isDownGrade) return {4, 0};
    return {static_cast<int>(t.mathOperation), t.mathNumber};
}

AutoplayBot::Op OpOf(const DoorScript& d) {
    if (d.isUpgrade) return {3, 0};
    if (d.isDowngrade) return {4, 0};
    return {static_cast<int>(d._mathSystem), d.tableNumber};
}

// One thing on the track, reduced to what the choice needs: op counts for tables and doors, coins
// for piles.
struct Item {
    float x = 0, z = 0;
    enum Kind { Table, Door, Pile } kind = Table;
    AutoplayBot::Op op;
    int coins = 0;
};

}  // namespace

// Runs the count through the tables in order, then prices it once at the final tier. With 10
// coins, tables +5, x2 and upgrade, amounts {1, 5} and booster 1, that is (10 + 5) * 2 = 30 coins
// at 5 each, so 150. With x2 before +5 it would be 25 coins and 125.
float AutoplayBot::PileValue(int coins, const std::vector<Op>& tables,
                             const std::vector<int>& amounts, float booster) {
    float c = static_cast<float>(coins);
    int tier = 0;
    // Zero for an empty list too, which holds tier at 0 and leaves the fallback amount of 1 to
    // price the coins.
    const int last = std::max(static_cast<int>(amounts.size()) - 1, 0);
    for (const Op& op : tables) {
        switch (op.kind) {
            case 0:
                if (op.number > 0) c += static_cast<float>(op.number);
                break;
            case 1:
                if (op.number > 1) c *= static_cast<float>(op.number);
                break;
            case 2:
                // The count stops at zero, and a negative number takes nothing away instead of
                // adding.
                c = std::max(0.0f, c - static_cast<float>(std::max(op.number, 0)));
                break;
            case 3:
                tier = std::min(tier + 1, last);
                break;
            case 4:
                tier = std::max(tier - 1, 0);
                break;
            default:
                break;
        }
    }
    const float amount = amounts.empty() ? 1.0f : static_cast<float>(amounts[size_t(tier)]);
    return c * amount * booster;
}

// Callers test the result for null before using it.
engine::ScriptedInput* AutoplayBot::Input() const {
    return e_.GetService<engine::TouchInputSystem>().scripted();
}

void AutoplayBot::BeginLevel() {
    finger_ = {engine::Application::screenWidth() * 0.5f,
               engine::Application::screenHeight() * 0.3f};
    if (auto* input = Input()) input->Down(1, finger_);
    down_ = true;
}

// A second call sends nothing, because down_ is already false.
void AutoplayBot::EndLevel() {
    if (down_) {
        if (auto* input = Input()) input->Up(1, finger_);
    }
    down_ = false;
}

void AutoplayBot::Step(float dt) {
    auto player = PlayerController::Instance();
    engine::ScriptedInput* input = Input();
    // A zero dt has to leave here, since the drag below divides by it.
    if (!down_ || !player || input == nullptr || dt <= 0.0f) return;
    target_ = mode_ == Mode::Straight ? 0.0f : pieces_.Steer(ChooseTarget(), kLaneLimit);
    auto params = TamselTemplate::Data::RemoteParameters::Instance();
    const float sensitivity = params ? params->sensitivity : 0.8f;
    const float x = player->transform().position().x;
    // Takes one pixel of drag to move the runner by sensitivity * dt. At 0.8 and dt = 1/60 a gap
    // of 0.3 asks for 22.5 pixels; a gap of 1 asks for 75 and is held to 45.
    const float dx = std::clamp((target_ - x) / (sensitivity * dt), -kMaxDrag, kMaxDrag);
    const float width = static_cast<float>(engine::Application::screenWidth());
    if (finger_.x + dx < 10.0f || finger_.x + dx > width - 10.0f) {
        // At the screen's edge: lift and put the finger down again in the middle.
        input->Up(1, finger_);
        finger_.x = width * 0.5f;
        input->Down(1, finger_);
        // No drag is sent in this frame; the next Step measures the gap again from the new finger
        // position.
        return;
    }
    finger_.x += dx;
    input->Move(1, finger_);
}

float AutoplayBot::ChooseTarget() {
    auto player = PlayerController::Instance();
    FrontStackController* stack = player ? player->frontStack() : nullptr;
    if (stack == nullptr) return 0.0f;
    float headZ = player->transform().position().z;
    std::vector<Op> ops;  // as the coins meet them: from the head to the constant table
    for (auto it = stack->frontStack.rbegin(); it != stack->frontStack.rend(); ++it) {
        if (!*it) continue;
        ops.push_back(OpOf(**it));
        // headZ ends at the farthest of the player and the carried tables, so what the front of
        // the stack has passed is no longer a choice.
        headZ = std::max(headZ, (*it)->transform().position().z);
    }

    std::vector<Item> ahead;
    for (WorkTableObject* t : e_.FindObjectsOfType<WorkTableObject>()) {
        // A table under a door is skipped here because the loop below enters the door with its own
        // operation.
        if (!t->isPickable || t->isPicked || t->GetComponentInParent<DoorScript>() != nullptr)
            continue;
        const engine::Vec3 p = t->transform().position();
        if (p.z > headZ - 0.4f) ahead.push_back({p.x, p.z, Item::Table, OpOf(*t)});
    }
    for (DoorScript* d : e_.FindObjectsOfType<DoorScript>()) {
        auto* gate = d->GetComponent<engine::Collider>();
        if (gate == nullptr || !gate->enabled()) continue;
        const engine::Vec3 p = d->transform().position();
        if (p.z > headZ - 0.4f) ahead.push_back({p.x, p.z, Item::Door, OpOf(*d)});
    }
    // Coins count as 1 each unless a pile ahead tells its amounts; with several such piles the
    // last one found is used.
    std::vector<int> amounts{1};
    for (CollectibleObjectScript* c : e_.FindObjectsOfType<CollectibleObjectScript>()) {
        if (c->isPicked) continue;
        const engine::Vec3 p = c->transform().position();
        if (p.z <= headZ - 0.4f) continue;
        ahead.push_back({p.x, p.z, Item::Pile, {}, static_cast<int>(c->moneyStacks.size())});
        if (!c->moneyStacks.empty() && c->moneyStacks[0]) {
            if (MoneyUpgrade* tier = c->moneyStacks[0]->moneyUpgrade())
                amounts = tier->moneyAmounts;
        }
    }
    if (ahead.empty()) return 0.0f;
    // Nearest first, then lowest x. The scoring below replaces its best only on a strictly higher
    // value, so equal choices go to the earlier one.
    std::sort(ahead.begin(), ahead.end(),
              [](const Item& a, const Item& b) { return a.z != b.z ? a.z < b.z : a.x < b.x; });
    auto manager = TamselTemplate::Managers::GameManager::Instance();
    const float booster = manager ? manager->hiddenBoosterv003() : 1.0f;

    // The row is measured from its nearest item: with things at z 10, 11.1 and 11.3 the limit is
    // 11.2, so the third is left for later.
    const float rowZ = ahead.front().z;
    std::vector<Item> row, later;
    for (const Item& i : ahead) (i.z < rowZ + kRowDepth ? row : later).push_back(i);

    // A row of piles: onto the richest one.
    bool onlyPiles =
        std::all_of(row.begin(), row.end(), [](const Item& i) { return i.kind == Item::Pile; });
    if (onlyPiles) {
        const Item* best = &row.front();
        for (const Item& i : row)
            if (i.coins > best->coins) best = &i;
        return std::clamp(best->x, -kLaneLimit, kLaneLimit);
    }
    // A row of choices: the lane whose table earns the most on the piles after it.
    // Ties (no pile left ahead to earn on, or the same on all of them) go to the stack that would
    // do the most for a pile of its own: a good player takes no "-3" for nothing.
    constexpr int kTieBreakCoins = 10;
    // Small enough to settle near-equal scores: a +5 table with amount 1 and booster 1 adds 15 *
    // 0.001 = 0.015.
    constexpr float kTieBreakWeight = 1e-3f;
    auto worth = [&](const std::vector<Op>& tables) {
        float total = kTieBreakWeight * PileValue(kTieBreakCoins, tables, amounts, booster);
        for (const Item& pile : later)
            if (pile.kind == Item::Pile) total += PileValue(pile.coins, tables, amounts, booster);
        return total;
    };
    float bestX = 0.0f;
    // Below zero, so that a choice which leaves no coins, scoring 0, can still be taken.
    float bestValue = -1.0f;
    bool doors = false;
    for (const Item& i : row) {
        if (i.kind == Item::Pile) continue;
        doors = doors || i.kind == Item::Door;
        std::vector<Op> tables{i.op};
        // The new table goes ahead of the carried ones, as it would become the head that coins
        // meet first.
        tables.insert(tables.end(), ops.begin(), ops.end());
        const float v = worth(tables);
        if (v > bestValue) {
            bestValue = v;
            bestX = i.x;
        }
    }
    // Free tables may all be passed by: a lane clear of them keeps the stack as it is.
    if (!doors) {
        // With tables at x = -1 and 1 no lane is 1.3 away from both, so the better table stands. A
        // clear lane must beat the best table outright, and the centre is tried first.
        for (float lane : {0.0f, -kLaneLimit, kLaneLimit}) {
            const bool clear = std::all_of(row.begin(), row.end(), [&](const Item& i) {
                return i.kind == Item::Pile || std::abs(i.x - lane) >= kMissDistance;
            });
            if (clear && worth(ops) > bestValue) {
                bestValue = worth(ops);
                bestX = lane;
            }
        }
    }
    return std::clamp(bestX, -kLaneLimit, kLaneLimit);
}

}  // namespace fanus::app
