#pragma once
// Plays the road as a good player would: it looks at the track ahead of the stack (free tables,
// math doors, money piles and their operations) and steers with scripted finger drags towards the
// choice that earns the most on the piles still to come, and onto every pile. The straight bot
// keeps the runner on the centre line.
#include <vector>

#include "app/PieceSteering.h"
#include "engine/core/Math.h"

namespace engine {
class Engine;
class ScriptedInput;
}  // namespace engine

namespace fanus::app {

class AutoplayBot {
public:
    enum class Mode { Smart, Straight };

    AutoplayBot(engine::Engine& e, Mode mode) : e_(e), mode_(mode), pieces_(e) {}

    // Puts the finger down for a level that has started.
    void BeginLevel();
    // Before each frame: moves the finger for this frame.
    void Step(float dt);
    // Lifts the finger.
    void EndLevel();

    // The world x the bot steers towards now.
    float target() const { return target_; }

    // One operation of a table, as the coins meet it.
    struct Op {
        int kind = 0;  // 0 add, 1 multiply, 2 subtract, 3 upgrade, 4 downgrade
        int number = 0;
    };
    // The money a pile of coins brings through tables met in order, with the coin's amounts per
    // tier and the booster.
    static float PileValue(int coins, const std::vector<Op>& tables,
                           const std::vector<int>& amounts, float booster);

private:
    float ChooseTarget();
    engine::ScriptedInput* Input() const;

    engine::Engine& e_;
    Mode mode_;
    bool down_ = false;
    engine::Vec2 finger_{270, 300};
    float target_ = 0.0f;
    PieceSteering pieces_;
};

}  // namespace fanus::app
