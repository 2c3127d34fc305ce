// The first minute of a new player, in the game scene of the data folder: level 1 on screen soon
// after start-up, the tutorial's hand sweeping until the player drags, the first money pile and
// door pair within five seconds of the start and the level won in under a minute by a finger that
// only ever drags.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

#include "app/Boot.h"
#include "engine/core/Engine.h"
#include "engine/input/InputBackend.h"
#include "engine/input/TouchInputSystem.h"
#include "engine/physics/Collider.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "game/player/CollectibleObjectScript.h"
#include "game/track/DoorScript.h"
#include "template/controllers/GameController.h"
#include "template/managers/LevelManager.h"
#include "template/ui/TutorialHand.h"
#include "tests/app/TempSave.h"

namespace {

using TamselTemplate::Controllers::GameController;
using TamselTemplate::Managers::LevelManager;
using TamselTemplate::UI::TutorialHand;

constexpr double kStep = 1.0 / 60.0;

struct FirstMinute : ::testing::Test {
    engine::Engine e{engine::EngineOptions{.consoleLog = false}};
    apptest::TempSave save{"first_minute"};
    engine::ScriptedInput* finger = nullptr;
    GameController* gc = nullptr;
    double seconds = 0.0;

    void SetUp() override {
        std::string error;
        ASSERT_TRUE(fanus::app::Boot(
            e, {.dataDir = FANUS_SOURCE_DIR "/data", .savePath = save.path()}, error))
            << error;
        finger = e.GetService<engine::TouchInputSystem>().scripted();
        gc = e.FindObjectOfType<GameController>();
        ASSERT_TRUE(finger && gc);
    }
    void Step() {
        e.Step(kStep);
        seconds += kStep;
    }
    // A door taken (or passed by, as its pair was taken) turns its colliders off.
    int OpenDoors() {
        int n = 0;
        for (auto* door : e.FindObjectsOfType<DoorScript>()) {
            for (auto* c : door->sceneObject().GetComponentsInChildren<engine::Collider>())
                n += c->enabled();
        }
        return n;
    }
    int PickedPiles() {
        int n = 0;
        for (auto* pile : e.FindObjectsOfType<CollectibleObjectScript>()) n += pile->isPicked;
        return n;
    }
};

TEST_F(FirstMinute, LevelOneIsWonInUnderAMinuteByAFingerThatOnlyDrags) {
    // Announced once the curtain has opened; the loading screen fades out over it.
    std::optional<double> announced;
    gc->OnNewLevelLoaded.Subscribe(gc, [&] { announced = seconds; });
    while (!announced && seconds < 5.0) Step();
    ASSERT_TRUE(announced) << "level 1 never came";
    EXPECT_LE(*announced, 0.75) << "level 1 takes too long to appear";
    auto* lm = e.FindObjectOfType<LevelManager>();
    ASSERT_TRUE(lm && lm->ActiveLevelData);
    EXPECT_EQ(lm->ActiveLevelData->levelName, "Level 1");

    // The finger goes down (that starts the level) and does not lift: it sweeps from side to
    // side, a third of the screen each way, every three seconds.
    const int doors = OpenDoors();
    ASSERT_GT(doors, 0);
    const engine::Vec2 start{270.0f, 300.0f};
    finger->Down(0, start);
    Step();
    ASSERT_TRUE(gc->IsGameStarted);
    const double started = seconds;
    auto* hand = e.FindObjectOfType<TutorialHand>();
    ASSERT_TRUE(hand != nullptr) << "the tutorial shows on level 1";
    EXPECT_FALSE(hand->dragged());

    std::optional<double> firstPile, firstDoor, won;
    gc->OnGameWin.Subscribe(gc, [&] { won = seconds - started; });
    while (!won && seconds - started < 60.0) {
        const double t = seconds - started;
        finger->Move(0, {start.x + 180.0f * static_cast<float>(std::sin(t * 2.0944)), start.y});
        Step();
        if (!firstPile && PickedPiles() > 0) firstPile = seconds - started;
        if (!firstDoor && OpenDoors() < doors) firstDoor = seconds - started;
    }
    finger->Up(0, start);
    Step();
    EXPECT_TRUE(hand->dragged());
    ASSERT_TRUE(firstPile) << "no money pile was reached";
    ASSERT_TRUE(firstDoor) << "no door was taken";
    ASSERT_TRUE(won) << "level 1 was not won within a minute";
    EXPECT_LT(*firstPile, 5.0);
    EXPECT_LT(*firstDoor, 5.0);
    EXPECT_LT(*won, 60.0);
    RecordProperty("first_pile_s", std::to_string(*firstPile));
    RecordProperty("first_door_s", std::to_string(*firstDoor));
    RecordProperty("won_s", std::to_string(*won));
}

TEST_F(FirstMinute, TheTutorialHandSweepsUntilTheFirstDragAndThenFades) {
    while (!e.FindObjectOfType<LevelManager>()->ActiveLevelData || seconds < 1.6) Step();
    const engine::Vec2 tap{270.0f, 300.0f};
    finger->Down(0, tap);
    Step();
    finger->Up(0, tap);
    Step();
    auto* hand = e.FindObjectOfType<TutorialHand>();
    ASSERT_TRUE(hand && hand->hand);
    const auto graphics = hand->sceneObject().GetComponentsInChildren<engine::Graphic>();
    ASSERT_GT(graphics.size(), 10u) << "the hint, its bar and the drawn hand";

    // A tap is no drag: the hand goes on sweeping across the middle of the screen.
    float left = 1e9f, right = -1e9f;
    for (int i = 0; i < 120; ++i) {
        Step();
        const float x = hand->hand->anchoredPosition().x;
        left = std::min(left, x);
        right = std::max(right, x);
    }
    EXPECT_FALSE(hand->dragged());
    EXPECT_NEAR(left, -hand->sweepWidth, 5.0f);
    EXPECT_NEAR(right, hand->sweepWidth, 5.0f);
    for (auto* g : graphics) EXPECT_GT(g->color.a, 0.5f) << g->sceneObject().name;

    // A drag of a few pixels less than the threshold does not count; one past it does, and the
    // whole hint fades out.
    finger->Down(0, tap);
    finger->Move(0, {tap.x + hand->dragDistance - 4.0f, tap.y});
    Step();
    EXPECT_FALSE(hand->dragged());
    finger->Move(0, {tap.x + hand->dragDistance + 4.0f, tap.y});
    Step();
    EXPECT_TRUE(hand->dragged());
    for (int i = 0; i < 30; ++i) Step();
    for (auto* g : graphics) EXPECT_EQ(g->color.a, 0.0f) << g->sceneObject().name;
    finger->Up(0, tap);
    Step();
}

}  // namespace
