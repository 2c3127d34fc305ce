/*
 * Checks that a recorded run can be played back from its file alone and ends as it did when
 * recorded. The tests record a bot's run or an idle session to a temporary file, load it with
 * LoadReplay and pass the result to the matching replay function, comparing the formatted lines
 * and the reported error. Damaged or foreign files have to be refused with an exact message, and
 * an altered input has to be noticed at the end of the playback. The last test covers argument
 * combinations that the command line turns down.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/Boot.h"
#include "app/Commands.h"
#include "app/IdleSim.h"
#include "app/Replay.h"
#include "app/Sim.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/services/Analytics.h"
#include "engine/storage/SqliteStore.h"
#include "tests/app/TempSave.h"

namespace {

namespace fs = std::filesystem;
using apptest::TempSave;
using fanus::app::LoadReplay;
using fanus::app::SimOptions;
using fanus::app::SimResult;

const std::string kData = FANUS_SOURCE_DIR "/data";

// The process id keeps test processes running side by side off each other's files. Within one
// process the same name gives the same path, which the check on a file that does not exist relies
// on.
std::string TempPath(const std::string& name) {
    return (fs::path(::testing::TempDir()) / (name + "-" + std::to_string(::getpid()))).string();
}

// Binary mode keeps every byte as stored, so that saves can be compared exactly. A file that
// cannot be opened reads as an empty string.
std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The stream is a temporary, so the text is flushed and the file closed before the function
// returns and a loader opens it.
void Write(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// Compares runs by their printed form, one line for each level and then the totals, so a failure
// shows readable text.
std::vector<std::string> LinesWithTotals(const SimResult& r) {
    std::vector<std::string> out;
    for (const auto& l : r.levels) out.push_back(fanus::app::FormatLevel(l));
    out.push_back(fanus::app::FormatTotals(r));
    return out;
}

// The seed is fixed so that runs with the same save and level count start alike. Callers that want
// a recording set the record path themselves.
SimOptions BotRun(const std::string& save, int levels) {
    SimOptions o;
    o.dataDir = kData;
    o.savePath = save;
    o.levels = levels;
    o.seed = 7;
    return o;
}

// A bot's run from a save with a wallet in it, recorded, replays headless twice to the same lines
// and the recorded final state (frame, time, random state, save, level, wallet and where every
// object is), with no bot and no save file.
TEST(Replay, ARecordedBotRunReplaysTwiceToItsLinesAndItsFinalState) {
    TempSave save("replay_bot");
    engine::SqliteStore::Open(save.path())->SetInt("main_money", 40);
    SimOptions o = BotRun(save.path(), 2);
    o.record = TempPath("bot.replay");
    const SimResult recorded = fanus::app::Simulate(o);
    ASSERT_TRUE(recorded.ok()) << recorded.error;
    ASSERT_EQ(recorded.levels.size(), 2u);

    engine::Replay replay;
    std::string error;
    ASSERT_TRUE(LoadReplay(o.record, kData, replay, error)) << error;
    EXPECT_EQ(replay.frames, recorded.frames);
    // The replay carries the store as it was before the run, so the wallet holds the 40 set above
    // and not what the levels added to it.
    EXPECT_EQ(replay.store,
              (std::vector<std::pair<std::string, engine::StoreValue>>{{"main_money", 40}}));
    // Taken after the recorded run has written its progress and before the replays, so any later
    // difference comes from a replay.
    const std::string saved = Read(save.path());
    // The second pass uses the same loaded replay, which shows that playing it neither uses it up
    // nor leaves state behind that changes the next run.
    for (int i = 0; i < 2; ++i) {
        const SimResult again = fanus::app::SimulateReplay(replay, kData);
        EXPECT_TRUE(again.ok()) << again.error;
        EXPECT_EQ(LinesWithTotals(again), LinesWithTotals(recorded));
    }
    EXPECT_EQ(Read(save.path()), saved) << "a replay touched the save";
    fs::remove(o.record);
}

// A session of the idle area, recorded as fanus play records one, replays to the lines of the idle
// area (its areas and bills), not to "0 levels" of the game scene.
TEST(Replay, AnIdleSessionReplaysToItsAreasAndItsBills) {
    TempSave save("replay_idle");
    const std::string path = TempPath("idle.replay");
    {
        engine::Engine e{engine::EngineOptions{.consoleLog = false, .seed = 5}};
        e.GetService<engine::AnalyticsService>().Record();
        // The seed and the frame length given here have to match the engine's seed above and the
        // steps below, because the playback is driven by the recorded values.
        fanus::app::Recording recording(path, kData, 5, 1.0 / 60.0, "idle");
        fanus::app::BootOptions boot{.dataDir = kData, .savePath = save.path(), .scene = "idle"};
        // Recording starts from inside Boot, once the store is there, so its starting contents can
        // go into the file. The recording is captured by reference and has to outlive the Boot
        // call.
        boot.onStoreReady = [&recording](engine::Engine& g) { recording.Start(g); };
        std::string error;
        ASSERT_TRUE(fanus::app::Boot(e, boot, error)) << error;
        fanus::app::AddDesktopControls(e);  // as fanus play has them
        for (int i = 0; i < 90; ++i) e.Step(1.0 / 60.0);
        ASSERT_TRUE(recording.Finish(e, error)) << error;
    }
    engine::Replay replay;
    std::string error;
    ASSERT_TRUE(LoadReplay(path, kData, replay, error)) << error;
    EXPECT_EQ(replay.scene, "idle");
    const fanus::app::IdleSimResult r = fanus::app::SimulateIdleReplay(replay, kData);
    EXPECT_TRUE(r.ok()) << r.error;
    ASSERT_EQ(r.areas.size(), 3u);
    EXPECT_EQ(fanus::app::FormatArea(r.areas[0]),
              "area deposit_area_1: level 1 of 3, 0 bills deposited, 10 still needed");
    // 90 frames of 1/60 s make the 1.50 s.
    EXPECT_EQ(fanus::app::FormatIdleTotals(r),
              "idle: 0 bills picked up, 0 deposited, 0 carried; 90 frames, 1.50 s");
    fs::remove(path);
}

TEST(Replay, AReplayOfOtherDataAnotherVersionOrNoWholeFileIsRefusedAndADriftIsTold) {
    TempSave save("replay_refused");
    SimOptions o = BotRun(save.path(), 1);
    o.record = TempPath("short.replay");
    ASSERT_TRUE(fanus::app::Simulate(o).ok());
    const std::string text = Read(o.record);
    const std::string file = TempPath("bad.replay");
    const std::string version = engine::BuildVersion();
    // The searched text has to occur in the recording: otherwise find returns npos and replace
    // throws std::out_of_range.
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string t = text;
        t.replace(t.find(from), from.size(), to);
        return t;
    };
    const std::string otherData = (fs::path(FANUS_SOURCE_DIR) / "tests/app/fixtures/bake").string();
    const auto lines = std::count(text.begin(), text.end(), '\n');
    // Drops the final newline and the last 9 of the 16 hex digits, leaving 7 on the last line.
    // That line keeps its number, which equals the newline count of the whole text.
    const std::string cut = text.substr(0, text.size() - 10);
    const std::string lastLine = cut.substr(cut.rfind('\n') + 1);

    struct Case {
        std::string text;
        std::string dataDir;
        std::string message;
    };
    const std::vector<Case> cases = {
        {cut, kData,
         "line " + std::to_string(lines) + ": expected a final state of 16 hex digits, got '" +
             lastLine.substr(lastLine.rfind(' ') + 1) + "' ('" + lastLine + "')"},
        {text.substr(0, text.rfind("end ")), kData,
         "it ends after line " + std::to_string(lines - 1) +
             " without its end line: the file is cut short"},
        {replaced("game \"" + version + "\"", "game \"0.0.1-old\""), kData,
         "it was recorded by version 0.0.1-old of the game; this is version " + version},
        {text, otherData,
         fmt::format("it was recorded with other game data (data {:016x}; the data folder {} is "
                     "{:016x})",
                     fanus::app::DataFolderHash(kData), otherData,
                     fanus::app::DataFolderHash(otherData))},
        {"PK\x03\x04", kData,
         "it is not a replay of this game (it does not begin with 'fanus-replay')"},
    };
    // The cases share one path. Write truncates it, so nothing of a longer earlier case is left
    // behind a shorter one.
    for (const Case& c : cases) {
        Write(file, c.text);
        engine::Replay r;
        std::string error;
        EXPECT_FALSE(LoadReplay(file, c.dataDir, r, error));
        EXPECT_EQ(error, "cannot replay " + file + ": " + c.message);
    }
    engine::Replay r;
    std::string error;
    EXPECT_FALSE(LoadReplay(TempPath("nowhere"), kData, r, error));
    EXPECT_EQ(error, "cannot replay " + TempPath("nowhere") + ": there is no such file");
    EXPECT_FALSE(LoadReplay(::testing::TempDir(), kData, r, error));
    EXPECT_EQ(error, "cannot replay " + ::testing::TempDir() + ": it is not a regular file");

    // The finger steered off by a few pixels for a frame: the run does not end where it did.
    ASSERT_TRUE(LoadReplay(o.record, kData, r, error)) << error;
    // Shifts just the first Move after frame 200. If the recording had none, the replay would stay
    // unchanged and the drift expected below would not be reported.
    for (auto& in : r.inputs) {
        if (auto* t = std::get_if<engine::TouchEvent>(&in.input);
            t != nullptr && t->kind == engine::TouchEvent::Kind::Move && in.frame > 200) {
            t->position.x += 40.0f;
            break;
        }
    }
    EXPECT_EQ(fanus::app::SimulateReplay(r, kData).error,
              "the replay drifted: after its " + std::to_string(r.frames) +
                  " frames the game is not in the state it was recorded in");
    fs::remove(file);
    fs::remove(o.record);
}

TEST(Replay, CommandLineRefusesARunOfItsOwnBesideAReplayAndRecordingTheStandIn) {
    const std::vector<std::vector<std::string>> bad = {{"--replay"},
                                                       {"--record"},
                                                       {"--replay", "x.replay", "--seed", "3"},
                                                       {"--levels", "2", "--replay", "x.replay"},
                                                       {"--record", "x.replay", "--lose"}};
    // Each list is refused with exit code 2: an option without its file name, a run option before
    // or after --replay, or --record together with --lose.
    for (const auto& args : bad) {
        EXPECT_EQ(fanus::app::RunSim(args), 2) << ::testing::PrintToString(args);
    }
}

}  // namespace
