// The game scene of the data folder, booted as the game boots it, through one won level, the
// next-level button and the debug panel's jump, and what it sounds like.
#include <gtest/gtest.h>

#include <string>

#include "app/Boot.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/core/Engine.h"
#include "engine/input/InputBackend.h"
#include "engine/input/TouchInputSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "template/controllers/CameraController.h"
#include "template/controllers/GameController.h"
#include "template/controllers/LevelController.h"
#include "template/managers/GameManager.h"
#include "template/managers/LevelManager.h"
#include "tests/app/TempSave.h"

namespace {

using TamselTemplate::Controllers::GameController;
using TamselTemplate::Managers::GameManager;
using TamselTemplate::Managers::LevelManager;

struct GameScene : ::testing::Test {
    engine::Engine e{engine::EngineOptions{.consoleLog = false}};
    engine::RecordingSink& log = e.log.AddSink<engine::RecordingSink>();
    apptest::TempSave save{"game_scene"};
    // A developer's build, which has the debug panel.
    bool debugBuild = true;

    void SetUp() override {
        e.application.isDebugBuild = debugBuild;
        std::string error;
        ASSERT_TRUE(fanus::app::Boot(
            e, {.dataDir = FANUS_SOURCE_DIR "/data", .savePath = save.path()}, error))
            << error;
    }
    void Seconds(double t) {
        for (int i = 0; i < static_cast<int>(t * 60 + 0.5); ++i) e.Step(1.0 / 60.0);
    }
    engine::SceneObject& At(const std::string& path) {
        engine::Transform* t = e.Find("Canvas")->transform().Find(path);
        if (t == nullptr) throw std::runtime_error("no object at Canvas/" + path);
        return t->sceneObject();
    }
    std::string Text(const std::string& path) {
        return At(path).GetComponent<engine::Label>()->text;
    }
    bool Shown(const std::string& path) { return At(path).ActiveInHierarchy(); }
    void Tap(engine::Vec2 p) {
        auto* input = e.GetService<engine::TouchInputSystem>().scripted();
        input->Down(0, p);
        e.Step(1.0 / 60.0);
        input->Up(0, p);
        e.Step(1.0 / 60.0);
    }
    void TapOn(const std::string& path) {
        engine::Rect r = At(path).GetComponent<engine::RectTransform>()->ScreenRect();
        ASSERT_GT(r.width, 0.0f) << path;
        ASSERT_TRUE(r.x >= 0 && r.y >= 0 && r.x + r.width <= 540 && r.y + r.height <= 960)
            << path << " lies off the 540x960 screen";
        Tap({r.x + r.width / 2, r.y + r.height / 2});
    }
};

// A player's build shows no debug panel.
struct ReleaseGameScene : GameScene {
    ReleaseGameScene() { debugBuild = false; }
};

TEST_F(ReleaseGameScene, HasNoDebugPanel) {
    Seconds(1.7);
    EXPECT_EQ(e.Find("Canvas")->transform().Find("DebugPanel"), nullptr);
    EXPECT_TRUE(Shown("LevelStartUI/LevelStartView"));
}

TEST_F(GameScene, FirstLevelWonNextLevelAndDebugJump) {
    auto* gc = e.FindObjectOfType<GameController>();
    auto* lm = e.FindObjectOfType<LevelManager>();
    auto* gm = e.FindObjectOfType<GameManager>();
    ASSERT_TRUE(gc && lm && gm);

    // Announced about 0.7 s after start-up behind the closed curtain; the loading screen then
    // fades out.
    Seconds(1.7);
    EXPECT_TRUE(gc->IsFirstSession);
    ASSERT_TRUE(lm->ActiveLevelData.has_value());
    EXPECT_EQ(lm->ActiveLevelData->levelName, "Level 1");
    ASSERT_TRUE(lm->ActiveLevelController);
    EXPECT_EQ(lm->SpawnedLevelObject()->name, "Level 1");
    EXPECT_TRUE(Shown("LevelStartUI/LevelStartView"));
    EXPECT_FALSE(Shown("InGameUI/InGameView"));
    EXPECT_FALSE(Shown("LevelEndUI/LevelEndView"));
    EXPECT_EQ(Text("LevelStartUI/LevelStartView/LevelLabel"), "LEVEL 1");
    EXPECT_EQ(Text("WalletLabel"), "0");
    EXPECT_EQ(Text("DebugPanel/LevelField"), "0");
    EXPECT_FLOAT_EQ(At("LoadingScreen/Background").GetComponent<engine::Image>()->color.a, 0.0f);
    for (const char* panel : {"Curtain/LeftCurtain", "Curtain/RightCurtain"})
        EXPECT_FLOAT_EQ(At(panel).GetComponent<engine::RectTransform>()->rect().width, 0.0f);

    // A touch away from the buttons starts the level; the first level has a tutorial.
    Tap({270, 480});
    ASSERT_TRUE(gc->IsGameStarted);
    EXPECT_FALSE(Shown("LevelStartUI/LevelStartView"));
    EXPECT_TRUE(Shown("InGameUI/InGameView"));
    EXPECT_TRUE(Shown("TutorialUI/TutorialView"));
    gm->SetLevelMoney(35);
    EXPECT_EQ(Text("InGameUI/InGameView/LevelMoneyLabel"), "35");
    EXPECT_EQ(Text("InGameUI/InGameView/LevelLabel"), "LEVEL 1");

    gc->WinGame();
    EXPECT_TRUE(Shown("LevelEndUI/LevelEndView/WinPanel"));
    EXPECT_FALSE(Shown("LevelEndUI/LevelEndView/FailPanel"));
    EXPECT_FALSE(Shown("InGameUI/InGameView"));
    EXPECT_FALSE(Shown("TutorialUI/TutorialView"));
    gc->EarnMoney(120);
    EXPECT_EQ(Text("WalletLabel"), "120");
    // The level money is converted into gold before the next-level button shows.
    EXPECT_EQ(Text("LevelEndUI/LevelEndView/WinPanel/LevelMoney"), "35");
    EXPECT_EQ(At("LevelEndUI/LevelEndView/WinPanel/NextLevelButton").transform().localScale(),
              engine::Vec3(0.0f));
    TapOn("LevelEndUI/LevelEndView/WinPanel/ConvertButton");
    Seconds(0.8);
    EXPECT_FALSE(Shown("LevelEndUI/LevelEndView/WinPanel/ConvertButton"));
    EXPECT_EQ(Text("LevelEndUI/LevelEndView/WinPanel/LevelMoney"), "0");
    EXPECT_EQ(Text("LevelEndUI/LevelEndView/WinPanel/Gold"), "0") << "35 is less than one gold";
    EXPECT_EQ(Text("WalletLabel"), "120");
    TapOn("LevelEndUI/LevelEndView/WinPanel/NextLevelButton");
    EXPECT_FALSE(Shown("LevelEndUI/LevelEndView"));
    EXPECT_EQ(gc->Level, 1);
    EXPECT_EQ(e.store().GetInt("game_level"), 1);
    Seconds(1.6);
    EXPECT_EQ(lm->ActiveLevelData->levelName, "Level 2");
    EXPECT_TRUE(Shown("LevelStartUI/LevelStartView"));
    EXPECT_EQ(Text("LevelStartUI/LevelStartView/LevelLabel"), "LEVEL 2");

    // The debug panel's field steps from the current index and jumps there.
    TapOn("DebugPanel/IncreaseButton");
    EXPECT_EQ(Text("DebugPanel/LevelField"), "1");  // written on its first frame only
    TapOn("DebugPanel/IncreaseButton");
    EXPECT_EQ(Text("DebugPanel/LevelField"), "2");
    EXPECT_FALSE(gc->IsGameStarted);  // a touch on a button starts nothing
    TapOn("DebugPanel/GoButton");
    EXPECT_EQ(gc->Level, 2);
    Seconds(1.6);
    EXPECT_EQ(lm->ActiveLevelData->levelName, "Level 3");

    std::vector<std::string> errors;
    for (const auto& entry : log.entries())
        if (entry.level == engine::LogLevel::Error) errors.push_back(entry.text);
    EXPECT_TRUE(errors.empty()) << errors.front();
}

// A level left in the middle of its completion, by the debug panel's jump, takes its pending win
// with it: the next level is played on until its own end.
TEST_F(GameScene, ACompletionCutShortByALevelChangeDoesNotReachTheNextLevel) {
    auto* gc = e.FindObjectOfType<GameController>();
    auto* lm = e.FindObjectOfType<LevelManager>();
    ASSERT_TRUE(gc && lm);
    int wins = 0, losses = 0;
    gc->OnGameWin.Subscribe([&] { ++wins; });
    gc->OnGameLost.Subscribe([&] { ++losses; });
    Seconds(1.7);
    Tap({270, 480});
    ASSERT_TRUE(gc->IsGameStarted);
    Seconds(0.5);
    ASSERT_TRUE(lm->ActiveLevelController);
    lm->ActiveLevelController->CompleteLevel();
    TapOn("DebugPanel/GoButton");  // wins at once and loads the level at the field's index, 0
    EXPECT_EQ(wins, 1);
    Seconds(1.6);
    ASSERT_TRUE(Shown("LevelStartUI/LevelStartView"));
    EXPECT_FALSE(lm->ActiveLevelController->LevelEndSequenceActive);
    Tap({270, 480});
    ASSERT_TRUE(gc->IsGameStarted);
    Seconds(4.0);  // past the three seconds the cut completion would have waited
    EXPECT_TRUE(gc->IsGameStarted);
    EXPECT_FALSE(lm->ActiveLevelController->LevelEndSequenceActive);
    EXPECT_EQ(wins, 1);
    EXPECT_EQ(losses, 0);
    EXPECT_FALSE(Shown("LevelEndUI/LevelEndView"));
    for (const auto& entry : log.entries())
        EXPECT_NE(entry.level, engine::LogLevel::Error) << entry.text;
}

// The win camera frames the level's end, not the runner wherever it stopped on the road, and
// follows the player again once the level is gone.
TEST_F(GameScene, TheWinCameraFramesTheLevelsEndAndGivesThePlayerBackWithTheLevel) {
    using TamselTemplate::Controllers::CameraController;
    using TamselTemplate::Controllers::CameraStatus;
    auto* lm = e.FindObjectOfType<LevelManager>();
    auto cameras = CameraController::Instance();
    ASSERT_TRUE(lm && cameras);
    engine::VirtualCamera* rig = nullptr;
    for (const auto& entry : cameras->virtualCameras)
        if (entry.cameraStatus == CameraStatus::WinCamera) rig = entry.camera.Get();
    ASSERT_NE(rig, nullptr);
    engine::Transform* player = rig->follow.Get();
    ASSERT_NE(player, nullptr);
    Seconds(1.7);
    Tap({270, 480});
    Seconds(0.5);
    ASSERT_TRUE(lm->ActiveLevelController);
    engine::Transform* end = lm->ActiveLevelController->winCameraTarget.Get();
    ASSERT_NE(end, nullptr) << "level 1 names its win camera's target";
    lm->ActiveLevelController->CompleteLevel();
    EXPECT_EQ(rig->follow.Get(), end);
    EXPECT_EQ(rig->lookAt.Get(), end);
    TapOn("DebugPanel/GoButton");
    Seconds(1.6);
    EXPECT_EQ(rig->follow.Get(), player);
    EXPECT_EQ(rig->lookAt.Get(), player);
}

// With an output standing for a device: the scene's music, the sound button, the buttons'
// clicks, win and fail.
TEST_F(GameScene, MusicButtonsWinAndFailAreHeardAndTheSoundButtonMutesAll) {
    using Call = engine::RecordingAudioOutput::Call;
    auto device = std::make_unique<engine::RecordingAudioOutput>();
    device->wantsSamples = true;
    engine::RecordingAudioOutput& out = *device;
    e.GetService<engine::AudioSystem>().SetOutput(std::move(device));
    // The clips started since the last look, in order.
    auto started = [&] {
        std::vector<std::string> names;
        for (const Call& c : out.calls)
            if (c.kind == Call::Kind::Start) names.push_back(c.clip);
        out.calls.clear();
        return names;
    };
    auto* gc = e.FindObjectOfType<GameController>();
    ASSERT_NE(gc, nullptr);
    Seconds(1.7);
    EXPECT_EQ(started(), std::vector<std::string>{"music/game.json"});
    const auto& voices = e.GetService<engine::AudioSystem>().voices();
    ASSERT_EQ(voices.size(), 1u);
    EXPECT_TRUE(voices[0].sent.loop);
    EXPECT_TRUE(voices[0].clip->rendered());  // before it started, not in the frame

    EXPECT_EQ(engine::AudioListener::volume(), 1.0f);
    EXPECT_TRUE(Shown("SoundButton/SoundOnIcon"));
    EXPECT_FALSE(Shown("SoundButton/SoundOffIcon"));
    TapOn("SoundButton");
    EXPECT_EQ(engine::AudioListener::volume(), 0.0f);
    EXPECT_FALSE(Shown("SoundButton/SoundOnIcon"));
    EXPECT_TRUE(Shown("SoundButton/SoundOffIcon"));
    TapOn("SoundButton");
    EXPECT_EQ(engine::AudioListener::volume(), 1.0f);
    EXPECT_TRUE(Shown("SoundButton/SoundOnIcon"));
    // The first click still counts as playing (30 ms + 1 s): the second is not doubled.
    EXPECT_EQ(started(), std::vector<std::string>{"sounds/button.json"});
    EXPECT_FALSE(gc->IsGameStarted);  // a tap on the button starts nothing

    gc->StartGame();
    gc->WinGame();
    EXPECT_EQ(started(), std::vector<std::string>{"sounds/win.json"});
    Seconds(1.2);
    TapOn("LevelEndUI/LevelEndView/WinPanel/ConvertButton");
    EXPECT_EQ(started(), std::vector<std::string>{"sounds/button.json"});
    Seconds(1.2);
    TapOn("LevelEndUI/LevelEndView/WinPanel/NextLevelButton");
    EXPECT_EQ(started(), std::vector<std::string>{"sounds/button.json"});
    Seconds(1.6);
    gc->StartGame();
    gc->LostGame();
    EXPECT_EQ(started(), std::vector<std::string>{"sounds/fail.json"});
    TapOn("LevelEndUI/LevelEndView/FailPanel/RetryButton");
    EXPECT_EQ(started(), std::vector<std::string>{"sounds/button.json"});

    for (const auto& entry : log.entries())
        EXPECT_NE(entry.level, engine::LogLevel::Error) << entry.text;
}

}  // namespace
