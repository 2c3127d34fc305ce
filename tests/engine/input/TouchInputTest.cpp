/*
 * Drives the touch system through its scripted backend and checks which finger notifications reach
 * a component, in what order and with what state. A test queues Down, Move and Up events, calls
 * Frame to step the engine, which delivers them, and then reads what the Listener kept.
 * Notifications depend on the TouchInput component the fixture creates, while the tracking of
 * fingers goes on without it being enabled.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/input/TouchInput.h"
#include "engine/input/TouchInputSystem.h"

namespace engine {
namespace {

// What one notification delivered.
struct Seen {
    std::string kind;
    // A copy, so it keeps the finger's state as it was at that notification.
    Finger finger;
};

class Listener : public Component {
public:
    std::vector<Seen> seen;
    void OnEnable() override {
        TouchInput::OnFingerDown().Subscribe(this, &Listener::Down);
        TouchInput::OnFingerUpdate().Subscribe(this, &Listener::Update_);
        TouchInput::OnFingerUp().Subscribe(this, &Listener::Up);
    }
    void Down(const Finger& f) { seen.push_back({"down", f}); }
    // Component has a virtual Update(), which a member of the same name with another parameter
    // would hide.
    void Update_(const Finger& f) { seen.push_back({"update", f}); }
    void Up(const Finger& f) { seen.push_back({"up", f}); }
    // Shortens the log to texts such as "down:3", so that order and finger index can be compared
    // in one go.
    std::vector<std::string> Kinds() const {
        std::vector<std::string> out;
        for (const Seen& s : seen) out.push_back(s.kind + ":" + std::to_string(s.finger.index));
        return out;
    }
};

class TouchInputTest : public ::testing::Test {
protected:
    TouchInputTest() : engine_(EngineOptions{.consoleLog = false}) {
        central_ = &engine_.CreateObject("Touch").AddComponent<TouchInput>();
        listener_ = &engine_.CreateObject("Listener").AddComponent<Listener>();
        input_ = engine_.GetService<TouchInputSystem>().scripted();
    }
    void Frame() { engine_.Step(0.02); }

    Engine engine_;
    // This pointer and the two below refer to things reached through engine_ and must not be used
    // after what they point to is gone.
    TouchInput* central_;
    Listener* listener_;
    ScriptedInput* input_;
};

// The frames give down and update, then update, update, and finally update and up: six
// notifications. The fifth frame adds none.
TEST_F(TouchInputTest, ADragRaisesDownUpdatesAndUpWithDeltasAndStart) {
    input_->Down(3, {100, 200});
    Frame();
    input_->Move(3, {110, 195});
    Frame();
    Frame();  // held still
    input_->Up(3, {130, 190});
    Frame();
    Frame();  // gone

    // Stops the test on a mismatch, which also keeps the indexing in the loop below within range.
    ASSERT_EQ(listener_->Kinds(), (std::vector<std::string>{"down:3", "update:3", "update:3",
                                                            "update:3", "update:3", "up:3"}));
    struct Expect {
        Vec2 position, delta;
        bool down, up;
    };
    // The delta is measured from the previous frame: moving from {100, 200} to {110, 195} gives
    // {10, -5}, and holding still gives {0, 0}. Down and up flags last for the whole frame, so its
    // update carries them too.
    const Expect want[] = {
        {{100, 200}, {0, 0}, true, false},  // down
        {{100, 200}, {0, 0}, true, false},  // its update
        {{110, 195}, {10, -5}, false, false}, {{110, 195}, {0, 0}, false, false},
        {{130, 190}, {20, -5}, false, true},  // the up frame's update
        {{130, 190}, {20, -5}, false, true},  // up
    };
    for (size_t i = 0; i < std::size(want); ++i) {
        SCOPED_TRACE(i);
        const Finger& f = listener_->seen[i].finger;
        EXPECT_EQ(f.screenPosition, want[i].position);
        EXPECT_EQ(f.screenDelta, want[i].delta);
        EXPECT_EQ(f.startScreenPosition, Vec2(100, 200));
        EXPECT_EQ(f.down, want[i].down);
        EXPECT_EQ(f.up, want[i].up);
        EXPECT_FALSE(f.startedOverUI);
    }
    EXPECT_TRUE(TouchInput::Fingers().empty());
}

// In the second frame finger 1 is lifted, yet it still gets its update, and its up comes after
// finger 2's update.
TEST_F(TouchInputTest, SeveralFingersAreNotifiedDownsFirstThenUpdatesThenUps) {
    input_->Down(1, {10, 10});
    Frame();
    input_->Down(2, {20, 20});
    input_->Up(1, {10, 10});
    Frame();
    EXPECT_EQ(listener_->Kinds(), (std::vector<std::string>{"down:1", "update:1", "down:2",
                                                            "update:1", "update:2", "up:1"}));
}

// Each tap needs two frames, down and then up, so two taps take four; the fifth frame shows that
// nothing is left over.
TEST_F(TouchInputTest, ATapWithinOneFrameStillGetsADownFrameBeforeItsUpFrame) {
    input_->Down(5, {50, 60});
    input_->Up(5, {50, 60});
    input_->Down(5, {70, 80});  // a second tap of the same finger id, also in this poll
    input_->Up(5, {70, 80});
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_EQ(listener_->Kinds(),
              (std::vector<std::string>{"down:5", "update:5", "update:5", "up:5", "down:5",
                                        "update:5", "update:5", "up:5"}));
    // Entry 4 is the second tap's down, which must start at its own position and not at the first
    // tap's {50, 60}.
    EXPECT_EQ(listener_->seen[4].finger.startScreenPosition, Vec2(70, 80));
}

TEST_F(TouchInputTest, StrayEventsOfUnknownFingersAreIgnored) {
    input_->Move(9, {1, 1});
    input_->Up(9, {1, 1});
    Frame();
    EXPECT_TRUE(listener_->seen.empty());
    EXPECT_TRUE(TouchInput::Fingers().empty());
}

TEST_F(TouchInputTest, NoNotificationsWhileTheCentralComponentIsDisabledOrInactiveOrMissing) {
    input_->Down(1, {0, 0});
    Frame();
    const size_t before = listener_->seen.size();

    central_->SetEnabled(false);
    input_->Move(1, {5, 0});
    Frame();
    EXPECT_EQ(listener_->seen.size(), before);

    central_->SetEnabled(true);
    // The component is enabled again here, so it is the inactive object alone that silences it.
    central_->sceneObject().SetActive(false);
    Frame();
    EXPECT_EQ(listener_->seen.size(), before);

    // The finger kept being tracked meanwhile: re-enabled, its next delta is a real one.
    central_->sceneObject().SetActive(true);
    input_->Move(1, {8, 0});
    Frame();
    ASSERT_EQ(listener_->seen.size(), before + 1);
    // The move to x = 5 came while the component was disabled. A delta of 8 - 5 = 3 proves it was
    // tracked; otherwise it would be 8.
    EXPECT_EQ(listener_->seen.back().finger.screenDelta, Vec2(3, 0));

    // Leaves central_ dangling, so nothing below may use it.
    engine_.DestroyImmediate(central_->sceneObject());
    input_->Up(1, {8, 0});
    Frame();
    EXPECT_EQ(listener_->seen.size(), before + 1);
}

TEST_F(TouchInputTest, OverUIIsDecidedWhenTheFingerGoesDown) {
    // Everything left of x = 100 counts as UI.
    engine_.GetService<TouchInputSystem>().SetOverUITest([](Vec2 p) { return p.x < 100; });
    input_->Down(1, {50, 0});
    input_->Down(2, {150, 0});
    Frame();
    input_->Move(1, {150, 0});  // leaving the UI does not change where it went down
    input_->Move(2, {50, 0});
    Frame();
    for (const Seen& s : listener_->seen) {
        SCOPED_TRACE(s.kind);
        // Holds for the downs and for the updates after both fingers have crossed the border.
        EXPECT_EQ(s.finger.startedOverUI, s.finger.index == 1);
    }
}

}  // namespace
}  // namespace engine
