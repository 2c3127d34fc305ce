#include <gtest/gtest.h>

#include <string>

#include "engine/data/AssetDatabase.h"
#include "engine/data/SceneManager.h"
#include "tests/template/FlowWorld.h"

namespace {

using flowtest::FlowWorld;
using TamselTemplate::Controllers::GameController;
using TamselTemplate::Managers::LevelManager;

// A build of five scenes: a splash, the managers' scene, then three level scenes.
struct MultiScene : ::testing::Test {
    FlowWorld w;
    engine::SceneManager& scenes = w.engine.GetService<engine::SceneManager>();
    engine::Ref<GameController> gc;
    engine::Ref<LevelManager> lm;
    int announced = 0;

    MultiScene() {
        w.engine.GetService<engine::AssetDatabase>().SetRoot(
            FANUS_SOURCE_DIR "/tests/template/managers/fixtures/multiscene");
    }
    void Load(int buildIndex) {
        ASSERT_TRUE(scenes.LoadScene(buildIndex));
        gc = GameController::Instance();
        lm = LevelManager::Instance();
        ASSERT_TRUE(gc && lm);
        gc->OnNewLevelLoaded.Subscribe([this] { ++announced; });
    }
    // The name of the level scene's root, or "" when none is loaded.
    std::string Level() const {
        for (const char* name : {"Level A", "Level B", "Level C"})
            if (w.engine.Find(name) != nullptr) return name;
        return "";
    }
};

TEST_F(MultiScene, LevelIndexIPlaysBuildSceneIPlusTwoAndTheManagersStay) {
    Load(1);
    w.Frames(2);
    EXPECT_EQ(lm->NumberOfTotalLevels, 3);
    EXPECT_EQ(scenes.activeSceneBuildIndex(), 2);
    EXPECT_EQ(Level(), "Level A");
    EXPECT_EQ(announced, 1);
    EXPECT_EQ(w.engine.Find("Menu"), nullptr);  // the rest of the managers' scene is gone
    EXPECT_FALSE(lm->LevelIsLoaded());          // a level scene has no record
    const auto infos = w.Lines(engine::LogLevel::Info);
    EXPECT_EQ(std::count(infos.begin(), infos.end(), "new scene is laoded!"), 1);

    // repeat_level_start 1 of 3 levels: past the end the tail B, C repeats.
    const std::pair<int, const char*> steps[] = {
        {1, "Level B"}, {2, "Level C"}, {3, "Level B"}, {4, "Level C"}, {5, "Level B"}};
    for (auto [level, expected] : steps) {
        gc->SetLevel(level);
        ASSERT_TRUE(gc && lm) << "the managers must survive the load of level " << level;
        EXPECT_EQ(Level(), expected) << "level " << level;
        EXPECT_EQ(scenes.activeSceneBuildIndex(), std::string(expected) == "Level B" ? 3 : 4);
    }
    EXPECT_EQ(announced, 6);
    EXPECT_TRUE(w.Errors().empty());
}

TEST_F(MultiScene, StartedFromALevelSceneItAnnouncesAtOnce) {
    scenes.SetBuildList(
        {"scenes/splash.json", "scenes/splash.json", "scenes/game.json", "scenes/level_a.json"});
    Load(2);
    w.Frames(2);
    EXPECT_EQ(lm->NumberOfTotalLevels, 2);
    EXPECT_EQ(announced, 1);
    EXPECT_EQ(scenes.activeSceneBuildIndex(), 2);
    EXPECT_NE(w.engine.Find("Menu"), nullptr);  // no load happened
    gc->IncreaseLevel();                        // level 1 lives in scene 3
    EXPECT_EQ(Level(), "Level A");
    EXPECT_EQ(announced, 2);
}

TEST_F(MultiScene, AutoLoadOffLoadsNothingAndIgnoresLevelChanges) {
    Load(1);
    lm->AutoLoad = false;
    w.Frames(3);
    gc->IncreaseLevel();
    w.Frames(1);
    EXPECT_EQ(scenes.activeSceneBuildIndex(), 1);
    EXPECT_EQ(announced, 0);
    lm->LoadLevel(2);  // a direct call still loads
    EXPECT_EQ(Level(), "Level C");
    EXPECT_EQ(announced, 1);
}

}  // namespace
