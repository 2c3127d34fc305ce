/*
 * Drives the UI through a FlowWorld: which views show during a won and a lost level, the debug
 * panel's level field and reset, the curtain's callbacks, the loading screen's fade and a sliding
 * banner. A screen is an object with a separate view child listed in its uiObjects, and visibility
 * is read from that view. Touches pass through scripted input and need frames, while controller
 * calls such as WinGame switch the views before they return. Animations are checked part of the
 * way through and again after their end.
 */
#include <gtest/gtest.h>

#include "engine/tween/Tween.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "template/ui/DebugPanelController.h"
#include "template/ui/InGameUIController.h"
#include "template/ui/LevelEndUIController.h"
#include "template/ui/LevelStartUIController.h"
#include "template/ui/LoadingScreen.h"
#include "template/ui/TextSwipeController.h"
#include "template/ui/TutorialUIController.h"
#include "tests/template/FlowWorld.h"

namespace {

using flowtest::FlowWorld;
using TamselTemplate::Controllers::GameController;
using namespace TamselTemplate::UI;

// Declaration order is build order: world, parameters, input and controller, then the canvas under
// which the screens are placed.
struct ScreensTest : ::testing::Test {
    FlowWorld w;
    TamselTemplate::Data::RemoteParameters& params = w.Params();
    GameController& gc = [this]() -> GameController& {
        w.Input();
        return w.Controller([](GameController& g) { g.autoStart = false; });
    }();
    UIManager& canvas = w.Canvas();

    // Builds a screen with one view child and hands the view back through the pointer reference.
    // The world owns both objects, so the pointer is valid only as long as the view exists.
    template <class T>
    T& Screen(const char* name, engine::SceneObject*& view) {
        // The batch stays open until the function returns, so the component, its view and the
        // uiObjects entry are put together inside it.
        engine::Engine::CreationBatch batch(w.engine);
        auto& obj = w.Object(name, &canvas.sceneObject());
        auto& s = obj.AddComponent<T>();
        auto& v = w.Object(std::string(name) + "/view", &obj);
        s.uiObjects.push_back(&v.AddComponent<engine::RectTransform>());
        view = &v;
        return s;
    }
    // Down and up fall into separate frames, so the press is processed before the release arrives.
    void Touch(engine::Vec2 at) {
        auto* input = w.engine.GetService<engine::TouchInputSystem>().scripted();
        input->Down(0, at);
        w.Frames(1);
        input->Up(0, at);
        w.Frames(1);
    }
};

TEST_F(ScreensTest, OneWonAndOneLostLevelWithoutAutoStart) {
    w.Object("GameManager").AddComponent<TamselTemplate::Managers::GameManager>();
    auto& lm = w.Levels(2);
    // Only level 0 asks for the tutorial; level 1 later shows the in-game view alone.
    lm.Levels[0].hasTutorial = true;
    engine::SceneObject *startView, *inGameView, *endView, *tutorialView;
    auto& start = Screen<LevelStartUIController>("LevelStart", startView);
    Screen<InGameUIController>("InGame", inGameView);
    auto& end = Screen<LevelEndUIController>("LevelEnd", endView);
    Screen<TutorialUIController>("Tutorial", tutorialView);
    auto& win = w.Object("Win", endView);
    auto& fail = w.Object("Fail", endView);
    end.levelWinPanel = &win;
    end.levelFailPanel = &fail;
    win.SetActive(false);
    fail.SetActive(false);
    // A button in the middle of the level-start screen.
    auto& button = w.Object("Button", startView);
    // The button reaches 100 units to each side of its centre, so it covers the point at 270, 480
    // and leaves 40, 40 free.
    button.AddComponent<engine::RectTransform>().SetSizeDelta({200, 200});
    button.AddComponent<engine::Image>();
    button.AddComponent<engine::Button>();
    const engine::Vec2 onButton{270, 480}, elsewhere{40, 40};

    auto shown = [&] {
        std::string s;
        for (auto [name, v] : {std::pair{"start", startView},
                               {"inGame", inGameView},
                               {"end", endView},
                               {"tutorial", tutorialView},
                               {"win", &win},
                               {"fail", &fail}}) {
            // Tests the whole parent chain: win and fail hang under the end view and are listed
            // only while that view is active too.
            if (v->ActiveInHierarchy()) s += std::string(s.empty() ? "" : " ") + name;
        }
        return s;
    };

    w.Frames(3);
    EXPECT_EQ(shown(), "start");
    EXPECT_FALSE(gc.IsGameStarted);
    // The button takes this touch, so the level-start screen must not treat it as the signal to
    // begin.
    Touch(onButton);
    EXPECT_FALSE(gc.IsGameStarted);
    Touch(elsewhere);
    ASSERT_TRUE(gc.IsGameStarted);
    EXPECT_EQ(shown(), "inGame tutorial");
    start.OnFingerTouch(engine::Finger{});  // while playing: nothing
    EXPECT_TRUE(w.Errors().empty());

    gc.WinGame();
    EXPECT_EQ(shown(), "end win");
    fail.SetActive(true);  // shown by someone else: the deactivation hides it too
    // With no curtain in this world the next level is loaded before the call returns, so the
    // checks need no frames.
    end.NextLevel();
    EXPECT_FALSE(win.activeSelf());
    EXPECT_FALSE(fail.activeSelf());
    EXPECT_EQ(gc.Level, 1);
    EXPECT_EQ(lm.ActiveLevelData->levelName, "L1");
    EXPECT_EQ(shown(), "start");

    Touch(elsewhere);
    ASSERT_TRUE(gc.IsGameStarted);
    EXPECT_EQ(shown(), "inGame");  // no tutorial on this level
    gc.LostGame();
    EXPECT_EQ(shown(), "end fail");
    // Unlike NextLevel, this leaves the level index at 1.
    end.RestartLevel();
    EXPECT_EQ(gc.Level, 1);
    EXPECT_EQ(shown(), "start");

    // While the level-start screen is hidden a touch does nothing.
    start.Deactivate();
    Touch(elsewhere);
    EXPECT_FALSE(gc.IsGameStarted);
    EXPECT_TRUE(w.Errors().empty());
}

TEST_F(ScreensTest, TutorialNeedsALevelRecordThatAsksForIt) {
    engine::SceneObject* view;
    Screen<TutorialUIController>("Tutorial", view);
    w.Frames(2);
    gc.StartGame();  // no level manager at all
    EXPECT_FALSE(view->activeSelf());
}

TEST_F(ScreensTest, InGameScreenShowsAtOnceWhenInitialisedDuringGameplay) {
    // The game starts before the screen exists, so the screen misses the start event and has to
    // look at the running state when it is initialised.
    gc.StartGame();
    engine::SceneObject* view;
    Screen<InGameUIController>("InGame", view);
    w.Frames(1);
    EXPECT_TRUE(view->activeSelf());
}

// Adds a debug panel with its label and three levels to the screens fixture. The base members are
// built first, so w and gc are ready for the initialisers here.
struct DebugPanelTest : ScreensTest {
    engine::Label& label = w.Object("Field").AddComponent<engine::Label>();
    DebugPanelController& panel = [this]() -> DebugPanelController& {
        auto& p = w.Object("Debug").AddComponent<DebugPanelController>();
        p.debugLevelLabel = &label;
        return p;
    }();
    TamselTemplate::Managers::LevelManager& lm = w.Levels(3);
    std::vector<int> changes;
    void SetUp() override {
        // Set before the first frames, so the label starts at 2. The subscription comes after
        // them, which keeps the start-up out of changes.
        gc.Level = 2;
        w.Frames(3);
        gc.OnLevelChanged.Subscribe([this](int l) { changes.push_back(l); });
    }
};

TEST_F(DebugPanelTest, FieldStepsAndJumps) {
    EXPECT_EQ(label.text, "2");
    // Stepping down does not stop at 0: 2 goes to 1, 0 and -1. Only the jump checks whether the
    // level exists.
    panel.DecreaseDebugLevelField();
    panel.DecreaseDebugLevelField();
    panel.DecreaseDebugLevelField();
    EXPECT_EQ(label.text, "-1");
    panel.GoDebugLevelField();  // refused: no such level
    EXPECT_TRUE(changes.empty());
    // Text that is not a number is left as it is, not replaced by a default.
    label.text = "level";
    panel.IncreaseDebugLevelField();
    EXPECT_EQ(label.text, "level");
    label.text = "0";
    panel.IncreaseDebugLevelField();

    gc.StartGame();
    // The running game is ended as a win before the level changes to 1, and the new index is
    // saved. The analytics show LevelStarted:3 because the game was started at index 2.
    panel.GoDebugLevelField();
    EXPECT_FALSE(gc.IsGameStarted);  // ended as a win first
    EXPECT_EQ(changes, (std::vector<int>{1}));
    EXPECT_EQ(lm.ActiveLevelData->levelName, "L1");
    EXPECT_EQ(w.engine.store().GetInt("game_level", -1), 1);
    EXPECT_EQ(w.AnalyticsCalls(),
              (std::vector<std::string>{"LevelStarted:3", "GameplayStarted", "LevelCompleted"}));
}

TEST_F(DebugPanelTest, FieldStaysPutAtTheEndsOfTheIntRange) {
    struct Case {
        const char* text;
        bool increase;
        const char* expected;
    };
    // A step that would leave the int range keeps the text: 2147483647 + 1 stays 2147483647.
    // Surrounding spaces and a plus sign are accepted and dropped, so " +7 " becomes 6.
    for (const Case& c :
         {Case{"2147483647", true, "2147483647"}, Case{"2147483646", true, "2147483647"},
          Case{"-2147483648", false, "-2147483648"}, Case{" +7 ", false, "6"}}) {
        label.text = c.text;
        if (c.increase) {
            panel.IncreaseDebugLevelField();
        } else {
            panel.DecreaseDebugLevelField();
        }
        EXPECT_EQ(label.text, c.expected) << c.text;
    }
}

TEST_F(DebugPanelTest, ResetWinsTheRunningLevelThenWipesTheSave) {
    gc.EarnMoney(90);
    std::vector<std::string> order;
    // Records whether the save still exists while the win handlers run, which proves that the wipe
    // comes after the win.
    gc.OnGameWin.Subscribe([&] {
        order.push_back(w.engine.store().HasKey("main_money") ? "win:saved" : "win:wiped");
    });
    gc.StartGame();
    panel.ResetGameData();
    EXPECT_EQ(order, (std::vector<std::string>{"win:saved"}));
    EXPECT_FALSE(w.engine.store().HasKey("main_money"));
    EXPECT_FALSE(w.engine.store().HasKey("last_save_version"));
    // The reset clears the store and loads level 0, but leaves the controller's fields alone:
    // Money keeps 90 and Level keeps 2 while L0 is on show.
    EXPECT_EQ(gc.Money, 90);  // in memory untouched
    EXPECT_EQ(gc.Level, 2);
    EXPECT_EQ(lm.ActiveLevelData->levelName, "L0");
    EXPECT_EQ(label.text, "0");
}

TEST_F(ScreensTest, CurtainRequestsInTheCurrentDirectionCallBackAtOnce) {
    auto& curtain = w.Curtain(canvas);
    w.Frames(1);
    int calls = 0;
    curtain.CloseCurtain([&] { ++calls; });  // already closed
    EXPECT_EQ(calls, 1);
    // An empty callback is accepted in both directions, whether or not the curtain has to move.
    curtain.CloseCurtain({});
    // A real change of direction calls back only when the movement is over, so the count is still
    // 1 right after the request.
    curtain.OpenCurtain([&] { ++calls; }, 0.0f);
    EXPECT_EQ(calls, 1);
    w.Seconds(0.6);
    EXPECT_EQ(calls, 2);
    // The curtain is already open, so the 3 s delay is ignored and the callback runs inside the
    // call.
    curtain.OpenCurtain([&] { ++calls; }, 3.0f);  // already open
    curtain.OpenCurtain({}, 0.0f);
    EXPECT_EQ(calls, 3);
    EXPECT_FALSE(engine::tween::IsTweening(*curtain.leftCurtain));
}

TEST_F(ScreensTest, LoadingScreenFadesOnlyWhenItChangesState) {
    // Pointers carry the components out of the inner scope, which has to end so that the batch
    // closes before the first frame.
    LoadingScreen* made = nullptr;
    engine::Image* imageMade = nullptr;
    engine::Label* labelMade = nullptr;
    {
        engine::Engine::CreationBatch batch(w.engine);
        made = &w.Object("Loading", &canvas.sceneObject()).AddComponent<LoadingScreen>();
        made->fadeDuration = 0.5f;
        imageMade = &w.Object("A", &made->sceneObject()).AddComponent<engine::Image>();
        labelMade = &w.Object("B", &made->sceneObject()).AddComponent<engine::Label>();
        // The first frame lifts the alpha of 0.2 to 1 and keeps the red, so the screen begins
        // fully shown whatever was set here.
        imageMade->color = engine::Color(1, 0, 0, 0.2f);
    }
    LoadingScreen& screen = *made;
    engine::Image& a = *imageMade;
    engine::Label& b = *labelMade;
    w.Frames(1);
    EXPECT_EQ(a.color, engine::Color(1, 0, 0, 1));
    EXPECT_FLOAT_EQ(b.color.a, 1.0f);

    screen.FadeIn();  // already shown
    EXPECT_FALSE(engine::tween::IsTweening(screen));
    screen.FadeOut();
    // The repeated request must not restart the fade: 0.25 s is halfway through the 0.5 s, and at
    // 0.55 s the alpha has reached 0.
    screen.FadeOut();
    w.Seconds(0.25);
    EXPECT_GT(a.color.a, 0.0f);
    EXPECT_LT(a.color.a, 1.0f);
    EXPECT_FLOAT_EQ(a.color.a, b.color.a);
    w.Seconds(0.3);
    EXPECT_EQ(a.color, engine::Color(1, 0, 0, 0));
    screen.FadeIn();
    // Fading in continues from alpha 0, without a jump on the call itself.
    EXPECT_FLOAT_EQ(b.color.a, 0.0f);
    w.Seconds(0.6);
    EXPECT_FLOAT_EQ(a.color.a, 1.0f);
    EXPECT_FLOAT_EQ(b.color.a, 1.0f);
}

TEST_F(ScreensTest, SlideOutEndsInactiveAtHome) {
    w.engine.application.screenWidth = 541;  // halved by integer division
    auto& obj = w.Object("Banner", &canvas.sceneObject());
    auto& rt = obj.AddComponent<engine::RectTransform>();
    rt.SetAnchoredPosition({30, 40});
    auto& swipe = obj.AddComponent<TextSwipeController>();
    swipe.swipeSpeed = 2.0f;
    swipe.Swipe();  // in from the right
    // The call itself moves the banner to its start on the right, before any frame; y stays at its
    // home value of 40.
    EXPECT_EQ(rt.anchoredPosition(), engine::Vec2(280, 40));
    w.Seconds(0.6);
    EXPECT_EQ(rt.anchoredPosition(), engine::Vec2(30, 40));
    swipe.swipeIn = false;
    swipe.swipdeDirection = TextSwipeController::SwipeDirections::Up;
    swipe.Swipe();
    w.Seconds(0.25);
    EXPECT_GT(rt.anchoredPosition().y, 40.0f);
    w.Seconds(0.3);
    // A swipe out switches the object off at its end and puts it back at 30, 40, not where the
    // movement stopped.
    EXPECT_FALSE(obj.activeSelf());
    EXPECT_EQ(rt.anchoredPosition(), engine::Vec2(30, 40));
}

}  // namespace
