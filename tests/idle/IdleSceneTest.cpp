// The idle scene of the data folder, booted as the program boots it: reached from the runner's
// level-start screen and left for the runner again with the save untouched, heard with its own
// music; a data folder with bad idle data; and the headless autoplay, two runs on one store.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "app/Boot.h"
#include "app/IdleSim.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/data/SceneManager.h"
#include "engine/data/Validate.h"
#include "engine/input/InputBackend.h"
#include "engine/input/KeyInput.h"
#include "engine/input/TouchInputSystem.h"
#include "engine/services/Analytics.h"
#include "engine/storage/SqliteStore.h"
#include "engine/ui/RectTransform.h"
#include "game/tools/DesktopControls.h"
#include "idle/DepositMoneyArea.h"
#include "idle/JoystickController.h"
#include "idle/MoneySpawner.h"
#include "idle/MoneyStack.h"
#include "template/controllers/GameController.h"
#include "template/managers/LevelManager.h"
#include "tests/app/TempSave.h"

namespace {

using ActionIdleMovement::DepositMoneyArea;
using ActionIdleMovement::MoneySpawner;
using ActionIdleMovement::MoneyStack;
using TamselTemplate::Controllers::GameController;

struct IdleScene : ::testing::Test {
    engine::Engine e{engine::EngineOptions{.consoleLog = false}};
    engine::RecordingSink& log = e.log.AddSink<engine::RecordingSink>();
    engine::RecordingAnalytics& analytics = e.GetService<engine::AnalyticsService>().Record();
    apptest::TempSave save{"idle_scene"};

    void Boot(const std::string& scene, const std::string& data = FANUS_SOURCE_DIR "/data") {
        std::string error;
        ASSERT_TRUE(
            fanus::app::Boot(e, {.dataDir = data, .savePath = save.path(), .scene = scene}, error))
            << error;
    }
    void Seconds(double t) {
        for (int i = 0; i < static_cast<int>(t * 60 + 0.5); ++i) e.Step(1.0 / 60.0);
    }
    engine::ScriptedInput& Input() { return *e.GetService<engine::TouchInputSystem>().scripted(); }
    void TapOn(const std::string& name) {
        engine::SceneObject* o = e.Find(name);
        ASSERT_NE(o, nullptr) << name;
        ASSERT_TRUE(o->ActiveInHierarchy()) << name;
        const engine::Rect r = o->GetComponent<engine::RectTransform>()->ScreenRect();
        ASSERT_TRUE(r.x >= 0 && r.y >= 0 && r.x + r.width <= 540 && r.y + r.height <= 960)
            << name << " lies off the 540x960 screen";
        const engine::Vec2 at{r.x + r.width / 2, r.y + r.height / 2};
        Input().Down(0, at);
        e.Step(1.0 / 60.0);
        Input().Up(0, at);
        e.Step(1.0 / 60.0);
    }
    std::string Scene() { return e.GetService<engine::SceneManager>().activeScene().name; }
    std::vector<std::string> Errors() const {
        std::vector<std::string> out;
        for (const auto& entry : log.entries())
            if (entry.level == engine::LogLevel::Error) out.push_back(entry.text);
        return out;
    }
};

TEST_F(IdleScene, ReachedFromTheRunnerAndLeftForItWithTheSaveUntouched) {
    {
        auto store = engine::SqliteStore::Open(save.path());
        store->SetString("last_save_version", e.application.version);
        store->SetInt("game_level", 2);
        store->SetInt("main_money", 345);
    }
    Boot("");
    Seconds(1.7);
    ASSERT_EQ(Scene(), "game");
    TapOn("IdleButton");
    ASSERT_EQ(Scene(), "idle");
    const size_t callsBefore = analytics.calls.size();
    auto* game = e.FindObjectOfType<GameController>();
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->Level, 2);
    EXPECT_EQ(game->Money, 345);

    // The idle area starts by itself; bills lie about and three areas wait for them.
    Seconds(0.5);
    EXPECT_TRUE(game->IsGameStarted);
    std::vector<DepositMoneyArea*> areas = e.FindObjectsOfType<DepositMoneyArea>();
    ASSERT_EQ(areas.size(), 3u);
    for (DepositMoneyArea* a : areas) {
        EXPECT_EQ(a->CurrentLevel(), 0);
        EXPECT_GE(a->levels.size(), 3u) << a->SaveId;
    }
    auto* spawner = e.FindObjectOfType<MoneySpawner>();
    ASSERT_NE(spawner, nullptr);
    EXPECT_EQ(spawner->LyingCount(), spawner->startCount);

    // A walk down with the joystick into the bills picks some up.
    auto* stack = e.FindObjectOfType<MoneyStack>();
    Input().Down(0, {270, 500});
    e.Step(1.0 / 60.0);
    for (int i = 0; i < 90; ++i) {
        Input().Move(0, {270, 430});
        e.Step(1.0 / 60.0);
    }
    Input().Up(0, {270, 430});
    Seconds(0.5);
    EXPECT_LT(stack->transform().position().z, -2.0f);
    EXPECT_GT(stack->NumberOfMoney(), 0);

    // The idle area itself reports nothing; its game controller's start reports the level
    // started, as every start of the game does.
    std::vector<std::string> calls;
    for (size_t i = callsBefore; i < analytics.calls.size(); ++i)
        calls.push_back(analytics.calls[i].call + analytics.calls[i].args.dump());
    EXPECT_EQ(calls, (std::vector<std::string>{"LevelStarted{\"level\":3}", "GameplayStarted{}"}));

    // Back to the runner at the saved level, with the wallet as it was.
    TapOn("BackButton");
    ASSERT_EQ(Scene(), "game");
    Seconds(1.7);
    game = e.FindObjectOfType<GameController>();
    auto* levels = e.FindObjectOfType<TamselTemplate::Managers::LevelManager>();
    ASSERT_TRUE(game && levels && levels->ActiveLevelData);
    EXPECT_EQ(game->Level, 2);
    EXPECT_EQ(game->Money, 345);
    EXPECT_EQ(levels->ActiveLevelData->levelName, "Level 3");
    EXPECT_EQ(e.store().GetInt("game_level"), 2);
    EXPECT_EQ(e.store().GetInt("main_money"), 345);
    EXPECT_TRUE(Errors().empty()) << Errors().front();
}

// The desktop's keys are the program's, not a scene's: they still pause after the idle area
// replaced the game scene, and after the way back.
TEST_F(IdleScene, TheDesktopKeysWorkInEveryScene) {
    Boot("");
    DesktopControls& controls = fanus::app::AddDesktopControls(e);
    engine::KeyInput& keys = e.GetService<engine::KeyInput>();
    const auto escape = [&] {
        keys.Press(engine::KeyCode::Escape);
        e.Step(1.0 / 60.0);
        keys.Release(engine::KeyCode::Escape);
        e.Step(1.0 / 60.0);
    };
    Seconds(1.7);
    TapOn("IdleButton");
    ASSERT_EQ(Scene(), "idle");
    ASSERT_EQ(e.FindObjectOfType<DesktopControls>(), &controls);
    escape();
    EXPECT_TRUE(controls.paused());
    EXPECT_EQ(e.time.timeScale, 0.0f);
    escape();
    EXPECT_FALSE(controls.paused());

    TapOn("BackButton");
    ASSERT_EQ(Scene(), "game");
    ASSERT_EQ(e.FindObjectOfType<DesktopControls>(), &controls);
    escape();
    EXPECT_TRUE(controls.paused());
}

TEST_F(IdleScene, OpenedDirectlyItPlaysItsOwnMusic) {
    auto device = std::make_unique<engine::RecordingAudioOutput>();
    engine::RecordingAudioOutput& out = *device;
    e.GetService<engine::AudioSystem>().SetOutput(std::move(device));
    Boot("idle");
    Seconds(0.5);
    std::vector<std::string> started;
    for (const auto& c : out.calls)
        if (c.kind == engine::RecordingAudioOutput::Call::Kind::Start) started.push_back(c.clip);
    EXPECT_EQ(started, std::vector<std::string>{"music/idle.json"});
    ASSERT_EQ(e.GetService<engine::AudioSystem>().voices().size(), 1u);
    EXPECT_TRUE(e.GetService<engine::AudioSystem>().voices()[0].sent.loop);
    EXPECT_TRUE(Errors().empty()) << Errors().front();
}

TEST_F(IdleScene, ANameTheBuildListLacksIsRefused) {
    std::string error;
    EXPECT_FALSE(fanus::app::Boot(
        e, {.dataDir = FANUS_SOURCE_DIR "/data", .savePath = save.path(), .scene = "moon"}, error));
    EXPECT_EQ(error, "the build list has no scene 'moon' (it has game, idle)");
}

// An area without levels, two areas with one SaveId (one of them a template instance given its
// SaveId by the scene) and a grid with a count of 0.
const char* const kBadData = FANUS_SOURCE_DIR "/tests/idle/fixtures/bad";
const std::vector<std::string> kBadDataProblems = {
    "Grid3D on 'Grid': 'numberOfRow' must be 1 or more, got 0; the grid hands out no cell",
    "DepositMoneyArea on 'EmptyArea': it has no levels: give it at least one, the last is its "
    "maximum",
    "DepositMoneyArea on 'ShopA': the SaveId 'shop' is also the SaveId of the area on 'ShopB'; two "
    "areas with one SaveId share their saved progress",
    "DepositMoneyArea on 'ShopB': the SaveId 'shop' is also the SaveId of the area on 'ShopA'; two "
    "areas with one SaveId share their saved progress"};

TEST(IdleBadData, ValidateTellsEveryProblemWithItsPlace) {
    const engine::ValidationReport report = engine::ValidateDataFolder(kBadData);
    std::vector<std::string> lines;
    for (const auto& x : report.errors) lines.push_back(x.ToString());
    const char* const places[] = {"scenes/idle.json:22:13: ", "scenes/idle.json:42:9: ",
                                  "scenes/idle.json:54:9: ", "scenes/idle.json:57:5: "};
    std::vector<std::string> expected;
    for (size_t i = 0; i < kBadDataProblems.size(); ++i)
        expected.push_back(places[i] + kBadDataProblems[i]);
    EXPECT_EQ(lines, expected);
}

TEST_F(IdleScene, BadDataIsLoggedAtRunTimeAndTheSceneStillPlays) {
    Boot("idle", kBadData);
    Seconds(2.0);
    // As the scene is created, then on each component's first frame.
    std::vector<std::string> expected{"No level: 0"};
    expected.insert(expected.end(), kBadDataProblems.begin(), kBadDataProblems.end());
    expected.push_back(
        "The deposit areas on 'ShopA' and 'ShopB' share the SaveId 'shop': AreaMap keeps the "
        "first");
    EXPECT_EQ(Errors(), expected);
    // The bill the character stands on is picked up, and finds no cell on a grid of no rows.
    auto* stack = e.FindObjectOfType<MoneyStack>();
    ASSERT_NE(stack, nullptr);
    EXPECT_EQ(stack->NumberOfMoney(), 0);
    ASSERT_NE(e.Find("Bill"), nullptr);
    EXPECT_EQ(&e.Find("Bill")->transform().parent()->sceneObject(), &stack->sceneObject());
    EXPECT_TRUE(e.FindObjectOfType<GameController>()->IsGameStarted);
}

TEST(IdleAutoplay, TwoRunsAgainstOneStoreCarryOn) {
    apptest::TempSave save{"idle_sim"};
    fanus::app::IdleSimOptions o;
    o.dataDir = FANUS_SOURCE_DIR "/data";
    o.savePath = save.path();
    o.seconds = 20;
    const fanus::app::IdleSimResult first = fanus::app::SimulateIdle(o);
    ASSERT_TRUE(first.ok()) << first.error;
    ASSERT_EQ(first.areas.size(), 3u);
    EXPECT_GT(first.picked, 0);
    EXPECT_GT(first.deposited, 0);
    EXPECT_EQ(first.picked, first.deposited + first.carried);
    EXPECT_EQ(first.frames, 1200);
    EXPECT_NEAR(first.gameSeconds, 20.0, 1e-6);

    // The second run starts from the first one's saved areas and takes them further.
    const fanus::app::IdleSimResult second = fanus::app::SimulateIdle(o);
    ASSERT_TRUE(second.ok()) << second.error;
    bool further = false;
    for (size_t i = 0; i < 3; ++i) {
        const auto& a = first.areas[i];
        const auto& b = second.areas[i];
        EXPECT_GE(std::pair(b.level, b.deposited), std::pair(a.level, a.deposited)) << a.saveId;
        further = further || std::pair(b.level, b.deposited) > std::pair(a.level, a.deposited);
    }
    EXPECT_TRUE(further);
    EXPECT_EQ(fanus::app::FormatArea({"deposit_area_1", 1, 3, 4, 16}),
              "area deposit_area_1: level 2 of 3, 4 bills deposited, 16 still needed");
    EXPECT_EQ(fanus::app::FormatArea({"deposit_area_1", 2, 3, 0, 0}),
              "area deposit_area_1: level 3 of 3, 0 bills deposited, at the top level");
}

}  // namespace
