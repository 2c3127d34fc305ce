/*
 * Plays the game without a window at a fixed step and prints how its levels went. RunSim reads the
 * options and then makes a report from bot runs, plays a replay, or has Simulate start a fresh
 * run. In a fresh run PlayLevels boots the scene and takes it from level to level through a
 * Player, while a LevelLog fills in the levels; a replay feeds the same kind of log from
 * PlayReplay's callbacks. Failures travel as text in the result's error beside the levels played
 * so far. RunSim returns 2 for options it refuses and 1 for a failure after that.
 */
#include "app/Sim.h"

#include <fmt/format.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>

#include "app/Args.h"
#include "app/AutoplayBot.h"
#include "app/Boot.h"
#include "app/Commands.h"
#include "app/DataFolder.h"
#include "app/EconomyReport.h"
#include "app/IdleSim.h"
#include "app/LevelLog.h"
#include "app/Replay.h"
#include "app/SaveLog.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/input/InputBackend.h"
#include "engine/input/TouchInputSystem.h"
#include "engine/pool/PoolService.h"
#include "engine/services/Analytics.h"
#include "engine/storage/SqliteStore.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/RectTransform.h"
#include "game/economy/LevelStartUpgradeSystem.h"
#include "game/economy/UpgradeButtonController.h"
#include "game/flow/DummyPlayerController.h"
#include "template/controllers/GameController.h"

namespace fanus::app {

namespace {

using TamselTemplate::Controllers::GameController;

// Frames of waiting before the run gives up on a screen or an announcement.
constexpr double kPatienceSeconds = 10.0;
// Game time a level may take before the run gives up on it.
constexpr double kLevelSeconds = 180.0;

// Moves the bot, the engine, the log and the frame counters on together, so the code that plays
// levels should pass frames only through it. It keeps references: the engine, options, result and
// log must outlive it.
class Player {
public:
    Player(engine::Engine& e, const SimOptions& o, SimResult& r, LevelLog& log)
        : e_(e), o_(o), r_(r), log_(log) {}

    void Step() {
        // The bot acts before the frame and the log looks after it, so the log sees the state that
        // the bot's move led to.
        if (bot_ != nullptr) bot_->Step(static_cast<float>(o_.dt));
        // A step function in the options takes the place of the engine's own step and has to
        // advance the engine itself; the frame is counted either way.
        if (o_.step)
            o_.step(e_, o_.dt);
        else
            e_.Step(o_.dt);
        log_.AfterStep();
        ++r_.frames;
        r_.gameSeconds += o_.dt;
    }
    // Steps until done() holds; false when it does not within the patience.
    bool StepUntil(const std::function<bool()>& done) {
        // The patience is turned into frames: 10 seconds at a step of 0.125 are 80. The condition
        // is asked before each step, so one that already holds costs no frame, and once more after
        // the last step.
        for (int i = 0; i < static_cast<int>(kPatienceSeconds / o_.dt); ++i) {
            if (done()) return true;
            Step();
        }
        return done();
    }
    void Tap(engine::Vec2 at) {
        engine::ScriptedInput* input = e_.GetService<engine::TouchInputSystem>().scripted();
        // Without scripted input no touch is made and no frame passes. The method reports nothing,
        // so callers must look at the game to learn whether a tap worked.
        if (input == nullptr) return;
        input->Down(0, at);
        // Press and release each get a frame of their own, so the game sees the finger down before
        // it sees it lifted. A tap therefore takes two frames.
        Step();
        input->Up(0, at);
        Step();
    }
    // Taps the centre of the named button; false when it is not on screen.
    bool TapButton(const std::string& name) {
        engine::SceneObject* button = e_.Find(name);
        // True means only that a tap was made at an active button, not that the button did
        // anything; PlayLevels checks the effect through the game's events and flags.
        if (button == nullptr || !button->ActiveInHierarchy()) return false;
        auto* rect = button->GetComponent<engine::RectTransform>();
        if (rect == nullptr) return false;
        engine::Rect r = rect->ScreenRect();
        // The middle of the rectangle: with x 100 and width 40 the touch lands at x 120.
        Tap({r.x + r.width * 0.5f, r.y + r.height * 0.5f});
        return true;
    }

    // The bot is not owned. It must be taken off with null before it is destroyed, as the next
    // Step would call it.
    void Drive(AutoplayBot* bot) { bot_ = bot; }

private:
    engine::Engine& e_;
    const SimOptions& o_;
    SimResult& r_;
    LevelLog& log_;
    AutoplayBot* bot_ = nullptr;
};

// The level-start screen: the upgrade buttons are pressed, the cheaper first, as long as the
// wallet pays the next level of one; returns the gold spent.
int BuyUpgrades(Player& p, engine::Engine& e, GameController& game) {
    auto system = LevelStartUpgradeSystem::Instance();
    if (!system) return 0;
    // The gold spent is measured as the difference in the wallet, so a press that bought nothing
    // adds nothing.
    const int before = game.Money;
    // The limit ends the loop when presses have no effect: wallet and prices would stay the same
    // and the same button would be picked again and again.
    for (int presses = 0; presses < 64; ++presses) {
        const char* pick = nullptr;
        int cheapest = 0;
        // Prices and levels are asked anew before each press, because the last purchase may have
        // changed both.
        for (UpgradeButtonController* button : e.FindObjectsOfType<UpgradeButtonController>()) {
            const auto type = button->upgradeType;
            const int cost = system->ReturnCurrentUpgradeCost(type);
            // Two conditions must hold: the table has a next price, and the level reached is still
            // below the number of upgrades.
            const bool forSale =
                system->HasNextPrice(type) && LevelStartUpgradeSystem::ReturnCurrentLevel(type) <
                                                  system->ReturnUpgradeCount(type);
            // A price equal to the wallet can still be paid, and on a tie the first button found
            // stays. With 100 in the wallet and prices 80, 50, 50 and 120, the first 50 is picked:
            // the second is not cheaper and 120 is too much.
            if (!forSale || cost > game.Money || (pick != nullptr && cost >= cheapest)) continue;
            pick = button->name().c_str();
            cheapest = cost;
        }
        if (pick == nullptr || !p.TapButton(pick)) break;
    }
    return before - game.Money;
}

// The win screen: the convert button counts the level money into gold, and the next-level
// button shows once the gold is in the wallet.
bool ConvertWinnings(Player& p, engine::Engine& e, std::string& error) {
    if (!p.TapButton("ConvertButton")) {
        error = "the win screen's convert button did not show";
        return false;
    }
    engine::SceneObject* next = e.Find("NextLevelButton");
    // The button's scale serves as the sign that it is fully shown, since the conversion takes
    // frames to run. If there is no such button the condition stays false, and the error comes
    // only after the whole patience is spent.
    if (!p.StepUntil([next] { return next && next->transform().localScale().x >= 1.0f; })) {
        error = "the win screen's next-level button did not show after the conversion";
        return false;
    }
    return true;
}

// Takes each level through the same stages: wait for its announcement, buy upgrades when the bot
// plays, start it with a touch, play it until it is won or lost, and leave the end screen by its
// button. The first stage that fails ends the run with result.error set, and the levels noted
// until then stay in the result.
SimResult PlayLevels(engine::Engine& e, const SimOptions& options, Recording* recording) {
    SimResult result;
    // Autoplay keeps out of the player's own save unless told otherwise.
    const std::string save = options.savePath.empty()
                                 ? (engine::UserDataFolder() / "sim.db").string()
                                 : options.savePath;
    BootOptions boot{.dataDir = options.dataDir, .savePath = save, .player = options.player};
    if (!options.saveLog.empty()) {
        // The log goes around the store that Boot hands in. Open's null and its reason are passed
        // straight back, so a log that cannot be opened is reported in Boot's own error string.
        boot.wrapStore = [&options](std::unique_ptr<engine::KeyValueStore> store,
                                    std::string& error) -> std::unique_ptr<engine::KeyValueStore> {
            return LoggedStore::Open(std::move(store), options.saveLog, error);
        };
    }
    // The recording must note the save before the scene works with it, so Start is tied to the
    // store being ready and is not called after Boot has returned.
    if (recording != nullptr)
        boot.onStoreReady = [recording](engine::Engine& g) { recording->Start(g); };
    if (!Boot(e, boot, result.error)) return result;
    if (options.prepare) options.prepare(e);

    // Held as a Ref and tested again after frames have passed, because the controller can go away
    // while the game runs.
    engine::Ref<GameController> game = e.FindObjectOfType<GameController>();
    if (!game) {
        result.error = "the game scene has no game controller";
        return result;
    }
    AddDesktopControls(e);
    // Only the stand-in needs its player: the bot's runs add nothing more to the scene than a
    // window's.
    const bool standIn = options.driver == SimOptions::Driver::StandIn || options.lose;
    engine::Ref<DummyPlayerController> player;
    if (standIn) player = &e.CreateObject("DummyPlayer").AddComponent<DummyPlayerController>();

    bool announced = false;
    // Subscribed before the Player steps its first frame, so an announcement made in that frame is
    // not missed.
    game->OnNewLevelLoaded.Subscribe([&announced] { announced = true; });
    // The levels are noted from the game's events, as a replay notes them.
    LevelLog log(e, options.dt, result.levels);
    if (options.stats) log.KeepStats();
    Player p(e, options, result, log);
    const engine::Vec2 screenCentre{engine::Application::screenWidth() * 0.5f,
                                    engine::Application::screenHeight() * 0.5f};

    for (int i = 0; i < options.levels; ++i) {
        // A missing controller also ends the wait, and with success. The failure branch is thus
        // reached only while the controller is there, and may read its Level.
        if (!p.StepUntil([&] { return announced || !game; })) {
            result.error = fmt::format("level {} was not announced within {:g} s", game->Level,
                                       kPatienceSeconds);
            return result;
        }
        if (!game) {
            result.error = "the game controller is gone";
            return result;
        }
        // Cleared at the start of the level and not at its end: the tap that leaves the end screen
        // may already announce the next level, and that must still count when the loop comes
        // round.
        announced = false;
        const int index = game->Level;
        // Bought before the touch that starts the level, because the upgrade buttons belong to the
        // level-start screen.
        if (!standIn) BuyUpgrades(p, e, *game);

        // The level-start screen starts the game on a touch away from any button.
        if (!game->IsGameStarted) p.Tap(screenCentre);
        // The game's own flag is read again, as Tap does not say whether the touch arrived.
        if (!game->IsGameStarted) {
            result.error = fmt::format("a touch did not start level {}", index);
            return result;
        }
        bool won = false;
        if (standIn) {
            for (int f = 0; f < static_cast<int>(options.runSeconds / options.dt); ++f) p.Step();
            if (!player || !game) {
                result.error = "the dummy player or the game controller is gone";
                return result;
            }
            if (options.lose) {
                player->LostGame();
            } else {
                player->WinGame();
            }
            won = !options.lose;
            // A frame passes after the call before the end screen's buttons are looked for.
            p.Step();
        } else {
            // The runner plays the level to its end, steered by the bot.
            AutoplayBot bot(e, options.driver == SimOptions::Driver::Straight
                                   ? AutoplayBot::Mode::Straight
                                   : AutoplayBot::Mode::Smart);
            bool lost = false;
            // Both callbacks write to locals of this pass of the loop, so they are unsubscribed
            // below before those go out of scope. When the controller itself is gone there is
            // nothing left to unsubscribe from.
            const uint64_t winToken = game->OnGameWin.Subscribe([&won] { won = true; });
            const uint64_t lostToken = game->OnGameLost.Subscribe([&lost] { lost = true; });
            bot.BeginLevel();
            p.Drive(&bot);
            // The limit counts game time and not real time: 180 seconds at a step of 0.125 are
            // 1440 frames. It ends levels in which the runner gets stuck.
            const int limit = static_cast<int>(kLevelSeconds / options.dt);
            for (int f = 0; f < limit && !won && !lost && game; ++f) p.Step();
            bot.EndLevel();
            // The bot lives only in this block, so the player lets go of it here; the frame after
            // that is played without steering.
            p.Drive(nullptr);
            p.Step();
            if (!game) {
                result.error = "the game controller is gone";
                return result;
            }
            game->OnGameWin.Unsubscribe(winToken);
            game->OnGameLost.Unsubscribe(lostToken);
            if (!won && !lost) {
                result.error = fmt::format("level {} did not end within {:g} s of game time", index,
                                           kLevelSeconds);
                return result;
            }
        }
        // Only a won level has winnings to convert; after a loss the code goes straight to the
        // retry button.
        if (won && !ConvertWinnings(p, e, result.error)) {
            // The level has an outcome by now, so this exit and the one below finish the log
            // before they leave. The earlier exits, where the level did not end, do not.
            log.Finish();
            return result;
        }

        const char* button = won ? "NextLevelButton" : "RetryButton";
        bool changed = false;
        // Listens only during the tap, so the level has to change within the tap's two frames to
        // count.
        uint64_t token = game->OnLevelChanged.Subscribe([&changed](int) { changed = true; });
        const bool tapped = p.TapButton(button);
        game->OnLevelChanged.Unsubscribe(token);
        // Two failures share this branch, and the message tells them apart: no button to tap, or a
        // tap that did not change the level.
        if (!tapped || !changed) {
            result.error = fmt::format("the level-end screen's {} did not {}", button,
                                       tapped ? "change the level" : "show");
            log.Finish();
            return result;
        }
    }
    return result;
}

}  // namespace

SimResult Simulate(const SimOptions& options) {
    engine::Engine e{
        engine::EngineOptions{.consoleLevel = engine::LogLevel::Warning, .seed = options.seed}};
    // RunSim refuses --lose with --record too; the test here holds the same rule for callers that
    // fill in SimOptions themselves.
    if (!options.record.empty() &&
        (options.driver == SimOptions::Driver::StandIn || options.lose)) {
        SimResult refused;
        refused.error =
            "a replay cannot carry the stand-in player's wins and losses, which are not input: "
            "record the bot's runs";
        return refused;
    }
    std::optional<Recording> recording;
    if (!options.record.empty())
        recording.emplace(options.record, options.dataDir, options.seed, options.dt, "");
    SimResult result = PlayLevels(e, options, recording ? &*recording : nullptr);
    // A run that failed is worth a replay too.
    if (recording && recording->started()) {
        std::string error;
        // Finish comes first in the condition, so the file is written even when the run has
        // already failed. Its own error is kept only if there is no earlier one, which is nearer
        // to the cause.
        if (!recording->Finish(e, error) && result.error.empty()) result.error = error;
    }
    return result;
}

namespace {

// Boots the replay's scene as it was recorded and plays its frames, calling booted() once the
// scene stands and step() after each frame; false (with error) when the scene cannot be booted.
bool PlayReplay(engine::Engine& e, const engine::Replay& replay, const std::string& dataDir,
                const std::function<void()>& booted, const std::function<void()>& step,
                std::string& error) {
    // A replay is no session of the player's: its analytics are kept in memory.
    e.GetService<engine::AnalyticsService>().Record();
    // Must come before Boot: the scene has to find the recorded save and screen when it is built.
    // keepStore then makes Boot leave that store in place, which is why savePath stays empty.
    StartReplay(e, replay);
    BootOptions boot{.dataDir = dataDir, .savePath = {}, .scene = replay.scene, .keepStore = true};
    if (!Boot(e, boot, error)) return false;
    // PlayLevels adds the same controls after its boot. GameStateHash covers each object of the
    // scene, so leaving them out here would show up as drift.
    AddDesktopControls(e);
    booted();
    // The number of frames comes from the recording and not from the state of the game, so
    // playback stops at the frame whose state was hashed.
    for (int64_t f = 0; f < replay.frames; ++f) {
        e.Step(replay.step);
        step();
    }
    return true;
}

}  // namespace

SimResult SimulateReplay(const engine::Replay& replay, const std::string& dataDir) {
    SimResult result;
    engine::Engine e{
        engine::EngineOptions{.consoleLevel = engine::LogLevel::Warning, .seed = replay.seed}};
    // Optional because the log needs the booted scene; the booted callback creates it, before the
    // first step callback uses it.
    std::optional<LevelLog> log;
    const bool played = PlayReplay(
        e, replay, dataDir, [&] { log.emplace(e, replay.step, result.levels); },
        [&] {
            // Keeps the same counts as Player::Step, so a replay's totals are made up like those
            // of the recorded run.
            log->AfterStep();
            ++result.frames;
            result.gameSeconds += replay.step;
        },
        result.error);
    if (!played) return result;
    // A replay stops at a frame count, wherever the game is by then, so the log is finished by
    // hand before the levels are read.
    log->Finish();
    result.error = CheckReplayEnd(e, replay);
    return result;
}

IdleSimResult SimulateIdleReplay(const engine::Replay& replay, const std::string& dataDir) {
    engine::Engine e{
        engine::EngineOptions{.consoleLevel = engine::LogLevel::Warning, .seed = replay.seed}};
    // Works like SimulateReplay with a tally in place of the level log. The result lives inside
    // the tally, which exists only once the scene is booted, so a failed boot needs a result of
    // its own.
    std::optional<IdleTally> tally;
    std::string error;
    const bool played = PlayReplay(
        e, replay, dataDir, [&] { tally.emplace(e); }, [&] { tally->AfterStep(replay.step); },
        error);
    if (!played) {
        IdleSimResult failed;
        failed.error = error;
        return failed;
    }
    tally->Finish(e);
    tally->result.error = CheckReplayEnd(e, replay);
    return tally->result;
}

// An empty ending takes its comma with it: 12.5 seconds and 30 gold print "12.50 s, gold +30",
// with no gap where the ending would stand.
std::string FormatLevel(const SimLevel& level) {
    return fmt::format(
        "level {} \"{}\" {}, money {}, fanus {} \"{}\", {:.2f} s, {}gold +{}, wallet {}, "
        "upgrades table {} gold {}",
        level.index, level.record, level.won ? "won" : "lost", level.money, level.fanus,
        level.fanusName, level.seconds, level.ending.empty() ? "" : level.ending + ", ",
        level.goldEarned, level.wallet, level.tableUpgrade, level.goldMultiplier);
}

std::string FormatStats(const SimStats& s) {
    return fmt::format(
        "  stats: objects {} ({} active, {} in the pool), pooled {} (waiting {}), tweens {} of {}, "
        "resident {} kB",
        s.objects, s.active, s.inPool, s.pooled, s.poolWaiting, s.tweens, s.tweenCapacity,
        s.residentKb);
}

SimStats TakeStats(engine::Engine& e) {
    SimStats s;
    const auto& pool = e.GetService<engine::PoolService>();
    for (const engine::SceneObject* obj : e.AllObjects()) {
        ++s.objects;
        if (obj->ActiveInHierarchy()) ++s.active;
        const engine::SceneObject* root = obj;
        // Climbs to the topmost object, since the pool is asked about whole trees: a waiting root
        // with four children adds 5 to inPool, not 1.
        while (root->transform().parent() != nullptr)
            root = &root->transform().parent()->sceneObject();
        if (pool.IsWaiting(*root)) ++s.inPool;
    }
    s.pooled = pool.MemberCount();
    s.poolWaiting = pool.WaitingCount();
    const auto& tweens = e.GetService<engine::tween::TweenManager>();
    s.tweens = tweens.ActiveCount();
    s.tweenCapacity = tweens.capacity();
    // The second figure of statm: resident pages.
    if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
        long size = 0, resident = 0;
        // Pages are turned into kB by dividing the page size first: 2500 pages of 4096 bytes are
        // 2500 * 4 = 10000 kB.
        if (std::fscanf(f, "%ld %ld", &size, &resident) == 2)
            s.residentKb = resident * (sysconf(_SC_PAGESIZE) / 1024);
        std::fclose(f);
    }
    return s;
}

std::string FormatTotals(const SimResult& result) {
    int won = 0;
    for (const auto& l : result.levels) won += l.won ? 1 : 0;
    // The wallet is the one after the last level noted; with no levels there is none to read, and
    // 0 is printed.
    const int wallet = result.levels.empty() ? 0 : result.levels.back().wallet;
    const int played = static_cast<int>(result.levels.size());
    return fmt::format("{} level{}: {} won, {} lost; wallet {}; {} frames, {:.2f} s", played,
                       played == 1 ? "" : "s", won, played - won, wallet, result.frames,
                       result.gameSeconds);
}

void PrintLevels(const char* command, const SimResult& result) {
    for (const auto& l : result.levels) {
        std::printf("%s\n", FormatLevel(l).c_str());
        if (l.stats) std::printf("%s\n", FormatStats(*l.stats).c_str());
    }
    std::printf("%s\n", FormatTotals(result).c_str());
    // Flushed before the error goes to stderr, so that the levels come first when both streams end
    // up in the same place.
    std::fflush(stdout);
    if (!result.ok()) std::fprintf(stderr, "%s: %s\n", command, result.error.c_str());
}

namespace {

// The text is printf's format string itself, so a percent sign in it would have to be written
// twice.
void PrintSimHelp() {
    std::printf(
        "usage: fanus sim [--levels N] [--bot smart|straight] [--lose] [--save PATH] [--seed S]\n"
        "                 [--data DIR] [--player TEMPLATE] [--record FILE] [--report DIR "
        "[--compare straight]]\n"
        "                 [--stats] [--save-log FILE]\n"
        "       fanus sim --replay FILE [--data DIR]\n"
        "  plays N levels (default 3) of the game scene headless with a fixed step: each level\n"
        "  starts with a touch (the bot first buys the level-start upgrades the wallet pays,\n"
        "  cheaper first), the autoplay bot steers the runner with finger drags to the level's\n"
        "  end, the win screen's convert button turns the level money into gold and its\n"
        "  next-level button goes on. Prints per level the result, the level money, the fanus\n"
        "  reached, the level's game time, how it ended, the gold it earned, the wallet and\n"
        "  the upgrade levels it was played with.\n"
        "  --bot smart     steer towards the tables and doors that earn the most on the piles\n"
        "                  ahead, and onto the piles (the default)\n"
        "  --bot straight  keep the runner on the centre line\n"
        "  --lose          a stand-in player loses each level after a short run instead, and the\n"
        "                  fail screen's retry button goes on\n"
        "  --save PATH  the save store (default: sim.db in the user data folder); two runs\n"
        "               against the same store continue from its level and wallet\n"
        "  --seed S     the random generator's seed\n"
        "  --data DIR   the data folder (default: FANUS_DATA_DIR, else the one installed beside\n"
        "               the program, else the source tree's)\n"
        "  --record FILE   write a replay of the run: its seed, save and every input by frame\n"
        "                  (the bot's runs; the stand-in's wins and losses are not input)\n"
        "  --report DIR    also write DIR/economy.csv (per level: the ending, game time, coins\n"
        "                  caught, level money, gold earned, gold spent, wallet, upgrade levels\n"
        "                  and fanus reached) and DIR/economy.png, a chart of the level money\n"
        "                  and the wallet per level with the upgrades bought\n"
        "  --compare straight  with --report, play the same levels again from the same store\n"
        "                  with --bot straight and put both runs in the report\n"
        "  --stats         under each level, what the engine holds once it stands: live objects,\n"
        "                  the pool's objects (and those waiting in it), running tweens (and\n"
        "                  the tween capacity) and the process's resident memory\n"
        "  --save-log FILE append each state of the save to FILE, one line a state, before it\n"
        "                  is written (for tests that kill the program)\n"
        "  --replay FILE   play a replay headless frame for frame and print its levels; fails\n"
        "                  when it was made by another game version, with other data, or when\n"
        "                  the game does not end in the state it was recorded in\n"
        "  --player TEMPLATE  play with this character instead of the scene's runner, e.g.\n"
        "               templates/player/locomotion_player.json (animated, steered by the\n"
        "               finger's offset from where it went down)\n"
        "  --scene idle plays the idle area instead ('fanus sim --scene idle --help')\n");
}

}  // namespace

int RunSim(const std::vector<std::string>& args) {
    // Must come before the loop, which has no --scene and would refuse it as unknown. The other
    // simulation gets all the arguments, --help among them.
    if (HasSceneOption(args)) return RunSceneSim(args);
    SimOptions o;
    std::string replayPath, reportDir;
    std::optional<SimOptions::Driver> compare;
    // Options that shape a run of its own, which a replay's recorded run would override.
    const char* ownRun = nullptr;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](const char* what) { return OptionValue("sim", args, i, what); };
        // Keeps the first option that does not fit a replay, for the refusal after the loop: with
        // --levels 2 --seed 5 --replay FILE the message names --levels. The options are only
        // remembered here because --replay may come later.
        if (a != "--data" && a != "--replay" && a != "--help" && a != "-h" && ownRun == nullptr)
            ownRun = args[i].c_str();
        if (a == "--help" || a == "-h") {
            PrintSimHelp();
            return 0;
        } else if (a == "--record") {
            const std::string* v = value("a file");
            if (v == nullptr) return 2;
            o.record = *v;
        } else if (a == "--stats") {
            o.stats = true;
        } else if (a == "--save-log") {
            const std::string* v = value("a file");
            if (v == nullptr) return 2;
            o.saveLog = *v;
        } else if (a == "--report") {
            const std::string* v = value("a folder");
            if (v == nullptr) return 2;
            reportDir = *v;
        } else if (a == "--compare") {
            const std::string* v = value("straight");
            if (v == nullptr) return 2;
            if (*v != "straight") {
                std::fprintf(stderr, "sim: --compare needs straight, got '%s'\n", v->c_str());
                return 2;
            }
            compare = SimOptions::Driver::Straight;
        } else if (a == "--replay") {
            const std::string* v = value("a file");
            if (v == nullptr) return 2;
            replayPath = *v;
        } else if (a == "--lose") {
            o.lose = true;
            // --lose wins over --bot in either order: it sets the driver here, and the --bot
            // branch leaves the driver alone once lose is set.
            o.driver = SimOptions::Driver::StandIn;
        } else if (a == "--bot") {
            const std::string* v = value("smart or straight");
            if (v == nullptr) return 2;
            if (*v == "smart") {
                if (!o.lose) o.driver = SimOptions::Driver::Bot;
            } else if (*v == "straight") {
                if (!o.lose) o.driver = SimOptions::Driver::Straight;
            } else {
                std::fprintf(stderr, "sim: --bot needs smart or straight, got '%s'\n", v->c_str());
                return 2;
            }
        } else if (a == "--levels") {
            const std::string* v = value("a count");
            if (v == nullptr) return 2;
            // Zero is allowed: the scene is booted and no level is played.
            if (!ParseNumber(*v, o.levels) || o.levels < 0) {
                std::fprintf(stderr, "sim: --levels needs a count of 0 or more, got '%s'\n",
                             v->c_str());
                return 2;
            }
        } else if (a == "--seed") {
            const std::string* v = value("a number");
            if (v == nullptr) return 2;
            if (!ParseNumber(*v, o.seed)) {
                std::fprintf(stderr, "sim: --seed needs an unsigned number, got '%s'\n",
                             v->c_str());
                return 2;
            }
        } else if (a == "--save") {
            const std::string* v = value("a path");
            if (v == nullptr) return 2;
            o.savePath = *v;
        } else if (a == "--data") {
            const std::string* v = value("a folder");
            if (v == nullptr) return 2;
            o.dataDir = *v;
        } else if (a == "--player") {
            const std::string* v = value("a template");
            if (v == nullptr) return 2;
            o.player = *v;
        } else {
            std::fprintf(stderr, "sim: unknown option '%s'\n", a.c_str());
            return 2;
        }
    }
    // Options that exclude each other are tested after the loop, so their order on the command
    // line does not matter, and before the data folder is searched for.
    if (!replayPath.empty() && ownRun != nullptr) {
        std::fprintf(stderr,
                     "sim: --replay plays the recorded run as it was; %s cannot go with it\n",
                     ownRun);
        return 2;
    }
    if (!o.record.empty() && !o.player.empty()) {
        std::fprintf(stderr,
                     "sim: --record cannot go with --player: a replay plays the scene's own "
                     "player\n");
        return 2;
    }
    if (!o.record.empty() && o.lose) {
        std::fprintf(stderr,
                     "sim: --record needs the bot: the stand-in player's wins and losses of --lose "
                     "are not input, and a replay carries only input\n");
        return 2;
    }
    if (compare && reportDir.empty()) {
        std::fprintf(stderr, "sim: --compare draws its run in the report: it needs --report DIR\n");
        return 2;
    }
    if (!reportDir.empty() && o.lose) {
        std::fprintf(stderr, "sim: --report charts the bot's runs; --lose cannot go with it\n");
        return 2;
    }
    std::string error;
    // The folder given or found replaces dataDir, and this must happen before LoadReplay, which
    // compares the hash of this very folder with the recorded one.
    o.dataDir = FindDataFolder(ProgramDataPlaces(o.dataDir), error);
    if (o.dataDir.empty()) {
        std::fprintf(stderr, "sim: %s\n", error.c_str());
        return 1;
    }
    engine::Replay replay;
    if (!replayPath.empty() && !LoadReplay(replayPath, o.dataDir, replay, error)) {
        std::fprintf(stderr, "sim: %s\n", error.c_str());
        return 1;
    }
    // No replay can be waiting here: --report counts as an option of its own run and was refused
    // together with --replay above.
    if (!reportDir.empty()) {
        const std::vector<EconomyRun> runs = SimulateForReport(o, reportDir, compare);
        bool ok = true;
        for (const EconomyRun& run : runs) {
            if (runs.size() > 1) std::printf("bot %s:\n", run.bot.c_str());
            PrintLevels("sim", run.result);
            // A failed run does not stop the others or the report: all runs are printed, the files
            // are written, and only the exit code tells.
            ok = ok && run.result.ok();
        }
        if (!WriteEconomyReport(reportDir, runs, error)) {
            std::fprintf(stderr, "sim: %s\n", error.c_str());
            return 1;
        }
        std::printf("wrote %s/economy.csv and %s/economy.png\n", reportDir.c_str(),
                    reportDir.c_str());
        return ok ? 0 : 1;
    }
    // The scene's name in the replay chooses the simulation, so an idle replay needs no --scene
    // option.
    if (!replayPath.empty() && replay.scene == "idle") {
        const IdleSimResult idle = SimulateIdleReplay(replay, o.dataDir);
        PrintIdle("sim", idle);
        return idle.ok() ? 0 : 1;
    }
    SimResult r = replayPath.empty() ? Simulate(o) : SimulateReplay(replay, o.dataDir);
    PrintLevels("sim", r);
    return r.ok() ? 0 : 1;
}

}  // namespace fanus::app
