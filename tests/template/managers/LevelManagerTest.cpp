/*
 * Pins down which level plays for a given index and when its load is announced. A table test calls
 * the static index choice alone, and the flow tests run a controller and a level manager together
 * in a FlowWorld. With a curtain, a level change closes it, swaps the level, opens it and then
 * announces, which is timed against the engine clock. Without a curtain, swap and announcement are
 * over when the call returns. Listen() records announcements only from the moment it is called, so
 * its place in a test decides what is counted.
 */
#include <gtest/gtest.h>

#include <set>

#include "template/controllers/LevelController.h"
#include "tests/template/FlowWorld.h"

namespace {

using flowtest::FlowWorld;
using TamselTemplate::Controllers::GameController;
using TamselTemplate::Managers::LevelManager;

struct ChoiceCase {
    int levelCount, repeatStart, level, expected;  // -1: drawn at random
};

TEST(LevelChoice, PastTheLastLevelRepeatsATailOrDraws) {
    // Below levelCount the level is its own index. Past the end the result is repeatStart + (level
    // - levelCount) % (levelCount - repeatStart): for {10, 3, 16} that is 3 + 6 % 7 = 9, and for
    // level 17 it wraps to 3 + 7 % 7 = 3. A repeatStart that is negative or not below levelCount
    // leaves no tail to repeat, which gives -1.
    const ChoiceCase cases[] = {
        {5, 2, 0, 0},   {5, 2, 4, 4},   {5, 2, 5, 2},   {5, 2, 6, 3},  {5, 2, 7, 4},
        {5, 2, 8, 2},   {5, 4, 5, 4},   {5, 4, 6, 4},   {5, 4, 99, 4}, {10, 3, 10, 3},
        {10, 3, 16, 9}, {10, 3, 17, 3}, {5, -1, 5, -1}, {5, 5, 7, -1}, {5, 9, 5, -1},
        {5, -7, 6, -1}, {1, 0, 3, 0},
    };
    for (const ChoiceCase& c : cases) {
        EXPECT_EQ(LevelManager::ClampedIndex(c.level, c.levelCount, c.repeatStart), c.expected)
            << "n=" << c.levelCount << " r=" << c.repeatStart << " L=" << c.level;
    }
}

struct LevelFlow : ::testing::Test {
    FlowWorld w;
    TamselTemplate::Data::RemoteParameters& params = w.Params();
    GameController& gc = [this]() -> GameController& {
        w.Input();
        return w.Controller([](GameController& g) { g.autoStart = false; });
    }();
    // Engine times in seconds, one for each announcement heard, so the size counts the loads and
    // the values date them.
    std::vector<double> announced;
    void Listen() {
        gc.OnNewLevelLoaded.Subscribe([this] { announced.push_back(w.engine.time.time); });
    }
};

TEST_F(LevelFlow, CurtainTimelineOfTheFirstLoadAndOfALevelChange) {
    auto& canvas = w.Canvas();
    auto& curtain = w.Curtain(canvas);
    auto& lm = w.Levels(3);
    Listen();
    // The new level stands (and says so) behind the closed curtain, before it is announced.
    std::vector<std::pair<double, std::string>> replaced;
    lm.OnLevelReplaced.Subscribe(
        [&] { replaced.emplace_back(w.engine.time.time, lm.ActiveLevelData->levelName); });
    w.Frames(1);  // first frame: the curtain snaps closed, the manager waits
    EXPECT_TRUE(w.log.Contains(engine::LogLevel::Info, "Curtain is closed!"));
    EXPECT_FALSE(curtain.curtainsOpened());
    EXPECT_EQ(curtain.leftCurtain->rect().width, 270.0f);

    const double firstRequest = w.engine.time.time + 1.0 / 60;  // the load runs next frame
    w.Seconds(2.0);
    ASSERT_EQ(announced.size(), 1u);
    // The tolerance of 0.05 s equals three frames of 1/60 s.
    EXPECT_NEAR(announced[0] - firstRequest, 1.0, 0.05);
    EXPECT_EQ(lm.ActiveLevelData->levelName, "L0");
    EXPECT_EQ(curtain.leftCurtain->rect().width, 0.0f);
    EXPECT_EQ(curtain.rightCurtain->rect().width, 0.0f);

    const double change = w.engine.time.time;
    gc.IncreaseLevel();
    w.Seconds(0.3);
    EXPECT_GT(curtain.leftCurtain->rect().width, 0.0f);  // closing
    // 0.7 s after the change the level is already swapped, yet the panels still have their full
    // closed width of 270.
    w.Seconds(0.4);
    EXPECT_EQ(lm.ActiveLevelData->levelName, "L1");  // swapped behind the closed curtain
    EXPECT_EQ(curtain.rightCurtain->rect().width, 270.0f);
    w.Seconds(1.0);
    ASSERT_EQ(announced.size(), 2u);
    // The first load began behind a closed curtain and took 1.0 s. A change has to close it first,
    // which adds 0.5 s before the swap.
    EXPECT_NEAR(announced[1] - change, 1.5, 0.05);
    ASSERT_EQ(replaced.size(), 2u);
    EXPECT_NEAR(replaced[0].first - firstRequest, 0.0, 0.05);
    EXPECT_EQ(replaced[0].second, "L0");
    EXPECT_NEAR(replaced[1].first - change, 0.5, 0.05);
    EXPECT_EQ(replaced[1].second, "L1");
}

TEST_F(LevelFlow, HandlersAddedWhileTheCurtainOpensWaitForTheNextLevel) {
    auto& canvas = w.Canvas();
    w.Curtain(canvas);
    auto& lm = w.Levels(3);
    // Lets the first load be announced with nobody listening, so the counts below start at the
    // level change.
    w.Seconds(2.0);
    Listen();
    gc.IncreaseLevel();
    w.Seconds(0.75);  // swapped, opening
    ASSERT_EQ(lm.ActiveLevelData->levelName, "L1");
    int late = 0;
    // The handlers to call are fixed when the opening starts. This one joins after that, so it
    // misses L1 and hears only the load after it.
    gc.OnNewLevelLoaded.Subscribe([&] { ++late; });
    w.Seconds(1.0);
    EXPECT_EQ(announced.size(), 1u);
    EXPECT_EQ(late, 0);
    gc.IncreaseLevel();
    w.Seconds(2.0);
    EXPECT_EQ(announced.size(), 2u);
    EXPECT_EQ(late, 1);
}

TEST_F(LevelFlow, WithoutCurtainLoadsAreAnnouncedAtOnce) {
    auto& lm = w.Levels(2);
    Listen();
    w.Frames(2);
    ASSERT_EQ(announced.size(), 1u);
    EXPECT_EQ(lm.ActiveLevelData->levelName, "L0");
    // No frame runs between this call and the checks, so the reload and its announcement must
    // finish inside it.
    gc.ReloadLevel();
    EXPECT_EQ(announced.size(), 2u);
    EXPECT_EQ(lm.ActiveLevelData->levelName, "L0");
}

TEST_F(LevelFlow, RandomChoiceEveryLoadPastTheEnd) {
    auto& lm = w.Levels(3);
    w.Frames(2);
    gc.SetLevel(7);
    EXPECT_EQ(lm.CalculateClamedLevel(), -1);
    std::set<std::string> seen;
    // -1 only marks the draw, which is made anew on each load. If it is uniform, twelve loads all
    // hitting the same one of three levels has a chance of 3 / 3^12, about 1 in 177,000.
    for (int i = 0; i < 12; ++i) {
        gc.ReloadLevel();
        seen.insert(lm.ActiveLevelData->levelName);
    }
    EXPECT_GT(seen.size(), 1u);

    // The parameter is read at each calculation, so the new value counts without rebuilding the
    // manager. Level 8 then gives 1 + (8 - 3) % 2 = 2, hence L2.
    params.repeat_level_start = 1;
    EXPECT_EQ(lm.CalculateClamedLevel(), 1);  // 1 + (7 - 3) % 2
    gc.SetLevel(8);
    EXPECT_EQ(lm.ActiveLevelData->levelName, "L2");
}

TEST_F(LevelFlow, EmptyCatalogueIsReportedAndTheManagerRemoved) {
    auto& lm = w.Levels(0);
    // The Ref turns empty once the object is destroyed. After the frames below lm refers to a
    // removed component, so only obj may be used.
    engine::Ref<engine::SceneObject> obj = &lm.sceneObject();
    Listen();
    w.Frames(3);
    EXPECT_EQ(w.Errors(), (std::vector<std::string>{
                              "There is no level assigned to level manager. You have to assign "
                              "level data to run the game."}));
    EXPECT_FALSE(obj);
    gc.IncreaseLevel();  // nobody loads
    EXPECT_TRUE(announced.empty());
}

TEST_F(LevelFlow, AutoLoadOffWaitsForACall) {
    auto& lm = w.Levels(2);
    // Has to be set before the first frames, because the manager makes its own first load there.
    lm.AutoLoad = false;
    Listen();
    w.Frames(3);
    EXPECT_TRUE(announced.empty());
    gc.IncreaseLevel();
    EXPECT_TRUE(announced.empty());
    // The flag holds back the first load and the reaction to level changes, but not a direct call,
    // which also announces.
    lm.LoadLevel(1);
    EXPECT_EQ(lm.ActiveLevelData->levelName, "L1");
    EXPECT_EQ(announced.size(), 1u);
}

TEST_F(LevelFlow, NegativeLevelIndexIsRefused) {
    auto& lm = w.Levels(2);
    w.Frames(2);
    // As an argument -1 is an error, although CalculateClamedLevel returns the same value to ask
    // for a random draw. The level on show stays in place.
    lm.LoadLevel(-1);
    EXPECT_EQ(w.Errors(),
              (std::vector<std::string>{"Level index -1 has no level; level indices start at 0"}));
    EXPECT_EQ(lm.ActiveLevelData->levelName, "L0");
}

}  // namespace

namespace {

// A level already placed under the manager in the editor is announced as it is, to the handlers
// subscribed when the curtain starts to open, and level changes no longer reload.
TEST_F(LevelFlow, EditorPlacedLevelIsAnnouncedInsteadOfLoaded) {
    w.engine.application.isEditor = true;
    auto& canvas = w.Canvas();
    w.Curtain(canvas);
    auto& lm = w.Levels(2);
    auto& placed = w.Object("PlacedLevel", &lm.sceneObject())
                       .AddComponent<TamselTemplate::Controllers::LevelController>();
    Listen();
    w.Frames(2);  // second frame: the open is requested
    int late = 0;
    gc.OnNewLevelLoaded.Subscribe([&] { ++late; });
    w.Seconds(1.0);
    // The manager turned DesignMode on by itself when it found the placed child. LevelIsLoaded()
    // stays false although a level controller is active, as nothing was loaded from the catalogue.
    EXPECT_TRUE(lm.DesignMode);
    EXPECT_EQ(lm.ActiveLevelController.Get(), &placed);
    EXPECT_FALSE(lm.LevelIsLoaded());
    EXPECT_EQ(announced.size(), 1u);
    EXPECT_EQ(late, 0);
    gc.IncreaseLevel();
    w.Seconds(2.0);
    EXPECT_EQ(announced.size(), 1u);
    EXPECT_EQ(lm.ActiveLevelController.Get(), &placed);
}

}  // namespace
