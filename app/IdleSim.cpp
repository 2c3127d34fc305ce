/*
 * Plays the idle scene without a window by steering the real joystick through scripted touches,
 * and tallies what happens to the money. SimulateIdle boots the scene, attaches an IdleTally,
 * steps until the game has started, then alternates one IdleBot decision with one engine step
 * until the time is used up. The tally listens to the game manager's money changes during the
 * steps and reads the areas once at the end. RunSceneSim is the command line in front of this: it
 * picks the scene, checks the options and turns the result into an exit code.
 */
#include "app/IdleSim.h"

#include <fmt/format.h>

#include <cmath>
#include <cstdio>
#include <limits>

#include "app/Args.h"
#include "app/Boot.h"
#include "app/Commands.h"
#include "app/DataFolder.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/input/InputBackend.h"
#include "engine/input/TouchInputSystem.h"
#include "engine/storage/SqliteStore.h"
#include "idle/CollectableMoney.h"
#include "idle/DepositMoneyArea.h"
#include "idle/IdleLevelEndController.h"
#include "idle/JoystickController.h"
#include "idle/MoneyStack.h"
#include "template/controllers/GameController.h"
#include "template/managers/GameManager.h"

namespace fanus::app {

namespace {

using ActionIdleMovement::CollectableMoney;
using ActionIdleMovement::DepositMoneyArea;
using ActionIdleMovement::JoystickController;
using ActionIdleMovement::MoneyStack;

// Counted in game time, not wall time.
constexpr double kStartPatienceSeconds = 10.0;
// Bills gathered before a walk to an area that needs more than that.
constexpr int kBatch = 25;

// Walks the character with one scripted finger held on the joystick.
class IdleBot {
public:
    IdleBot(engine::Engine& e, engine::ScriptedInput& input) : e_(e), input_(input) {}

    // Makes one decision and turns it into at most one finger action, so it is called once before
    // each step. A deposit, once begun, is kept up across calls by depositing_ and area_;
    // otherwise the goal is chosen afresh, which lets the bot turn to a nearer bill at any call.
    void Drive() {
        MoneyStack* stack = MoneyStack::Instance().Get();
        JoystickController* joystick = JoystickController::Instance().Get();
        if (stack == nullptr || joystick == nullptr) return;
        const engine::Vec3 at = stack->transform().position();
        const int carried = stack->NumberOfMoney();

        DepositMoneyArea* open = NearestOpenArea(at);
        if (depositing_) {
            DepositMoneyArea* area = area_.Get();
            // When the deposit ends here, the code falls through and picks the next goal in the
            // same call.
            if (carried == 0 || area == nullptr || area->IsMaxLevel() || !area->HasLevel()) {
                depositing_ = false;
            } else if (area->_isInside) {
                // Lifting the finger stops the push on the joystick while the carried bills are
                // paid in.
                Release();
                return;
            } else {
                WalkTo(at, area->transform().position(), *joystick);
                return;
            }
        }
        CollectableMoney* bill = NearestBill(at);
        // The cap keeps a costly area from delaying the first deposit: one that needs 100 bills is
        // visited with 25, one that needs 8 with 8. When no bill is left to gather, any carried
        // number is enough.
        const int need = open ? std::min(open->requiredMoneyToNextLevel(), kBatch) : 0;
        if (open != nullptr && carried > 0 && (carried >= need || bill == nullptr)) {
            depositing_ = true;
            area_ = open;
            WalkTo(at, open->transform().position(), *joystick);
        } else if (bill != nullptr) {
            WalkTo(at, bill->transform().position(), *joystick);
        } else {
            Release();
        }
    }

private:
    // Null when no area can level up. The test matches the one that ends a deposit in Drive, so an
    // area chosen here is not dropped for its level before something changes. On equal distances
    // the first one found wins.
    DepositMoneyArea* NearestOpenArea(const engine::Vec3& at) {
        e_.FindObjectsOfType(areas_);
        DepositMoneyArea* best = nullptr;
        float bestDistance = std::numeric_limits<float>::max();
        for (DepositMoneyArea* a : areas_) {
            if (a->IsMaxLevel() || !a->HasLevel()) continue;
            const float d = engine::math::Distance(at, a->transform().position());
            if (d < bestDistance) {
                bestDistance = d;
                best = a;
            }
        }
        return best;
    }
    CollectableMoney* NearestBill(const engine::Vec3& at) {
        e_.FindObjectsOfType(bills_);
        CollectableMoney* best = nullptr;
        float bestDistance = std::numeric_limits<float>::max();
        for (CollectableMoney* m : bills_) {
            // A collected bill can still be found in the scene; without this the bot would walk to
            // it.
            if (m->_isCollected) continue;
            const float d = engine::math::Distance(at, m->transform().position());
            if (d < bestDistance) {
                bestDistance = d;
                best = m;
            }
        }
        return best;
    }
    // Holds the knob just inside the rim towards goal: screen x is world x, screen y world z.
    void WalkTo(const engine::Vec3& from, const engine::Vec3& goal, JoystickController& joystick) {
        const engine::Vec2 centre{engine::Application::screenWidth() * 0.5f,
                                  engine::Application::screenHeight() * 0.5f};
        // The first call only presses at the screen centre; the knob is pulled from there by the
        // next call, so a walk starts one decision late.
        if (!down_) {
            input_.Down(0, centre);
            down_ = true;
            return;
        }
        // Height is left out: the walk is in the x-z plane.
        engine::Vec2 d{goal.x - from.x, goal.z - from.z};
        const float length = glm::length(d);
        // Avoids dividing by zero when already at the goal; the finger then stays where it was.
        if (length < 1e-4f) return;
        // maximumRange is a fraction of the centre's width. With 0.5 and a width of 200 the range
        // is 100, and the finger is held 90 from the centre; without a centre it is held 45 away.
        const float range =
            joystick.center ? joystick.maximumRange * joystick.center->sizeDelta().x : 50.0f;
        input_.Move(0, centre + d / length * (range * 0.9f));
    }
    // Does nothing when the finger is already up, so Drive may call it at every step.
    void Release() {
        if (!down_) return;
        input_.Up(0, engine::Vec2{engine::Application::screenWidth() * 0.5f,
                                  engine::Application::screenHeight() * 0.5f});
        down_ = false;
    }

    engine::Engine& e_;
    engine::ScriptedInput& input_;
    std::vector<DepositMoneyArea*> areas_;
    std::vector<CollectableMoney*> bills_;
    // A Ref, since the area may be destroyed between two calls; Drive then sees null and gives up
    // the deposit.
    engine::Ref<DepositMoneyArea> area_;
    bool depositing_ = false;
    bool down_ = false;
};

}  // namespace

// Without a game manager nothing is subscribed, and only frames and time are counted. The starting
// amount is read first, so money already there does not count as picked up.
IdleTally::IdleTally(engine::Engine& e)
    : money_(e.FindObjectOfType<TamselTemplate::Managers::GameManager>()) {
    if (!money_) return;
    last_ = money_->LevelMoney();
    // A rise counts as picked up and a fall as deposited: 10 to 13 adds 3 to picked, then 13 to 9
    // adds 4 to deposited. The callback holds this, so the tally must stay at its address while
    // subscribed.
    token_ = money_->levelMoneyChanged.Subscribe([this](int now) {
        if (now > last_) result.picked += now - last_;
        if (now < last_) result.deposited += last_ - now;
        last_ = now;
    });
}

IdleTally::~IdleTally() {
    // The manager may be gone before the tally, hence the test.
    if (money_) money_->levelMoneyChanged.Unsubscribe(token_);
}

void IdleTally::AfterStep(double dt) {
    ++result.frames;
    result.gameSeconds += dt;
}

// Reads the end state, so it must run while the scene still exists. The level end controller's own
// list is preferred, without its empty entries; a search of the scene serves when there is no
// controller. Clearing result.areas first keeps a second call from doubling the entries.
void IdleTally::Finish(engine::Engine& e) {
    std::vector<DepositMoneyArea*> areas;
    if (auto end = ActionIdleMovement::IdleLevelEndController::Instance()) {
        for (const auto& a : end->areas)
            if (a) areas.push_back(a.Get());
    } else {
        e.FindObjectsOfType(areas);
    }
    result.areas.clear();
    for (const DepositMoneyArea* a : areas) {
        result.areas.push_back({a->SaveId, a->level, static_cast<int>(a->levels.size()),
                                a->_currentDepositedMoney, a->requiredMoneyToNextLevel()});
    }
    if (auto stack = MoneyStack::Instance()) result.carried = stack->NumberOfMoney();
}

void PrintIdle(const char* command, const IdleSimResult& result) {
    for (const auto& a : result.areas) std::printf("%s\n", FormatArea(a).c_str());
    std::printf("%s\n", FormatIdleTotals(result).c_str());
    // Flushed so that the totals come out before the error text when both streams go to the same
    // place.
    std::fflush(stdout);
    if (!result.ok()) std::fprintf(stderr, "%s: %s\n", command, result.error.c_str());
}

// Failures up to the controller check return the local result; from then on tally.result is the
// one that is filled and returned. The tally is declared after the engine and so destroyed first,
// while its subscription can still be removed.
IdleSimResult SimulateIdle(const IdleSimOptions& options) {
    IdleSimResult result;
    engine::Engine e{
        engine::EngineOptions{.consoleLevel = engine::LogLevel::Warning, .seed = options.seed}};
    const std::string save = options.savePath.empty()
                                 ? (engine::UserDataFolder() / "sim.db").string()
                                 : options.savePath;
    BootOptions boot{.dataDir = options.dataDir, .savePath = save, .scene = "idle"};
    if (!Boot(e, boot, result.error)) return result;

    engine::Ref<TamselTemplate::Controllers::GameController> game =
        e.FindObjectOfType<TamselTemplate::Controllers::GameController>();
    engine::Ref<TamselTemplate::Managers::GameManager> money =
        e.FindObjectOfType<TamselTemplate::Managers::GameManager>();
    engine::ScriptedInput* input = e.GetService<engine::TouchInputSystem>().scripted();
    if (!game || !money || input == nullptr) {
        result.error = "the idle scene has no game controller or game manager";
        return result;
    }
    // Made before the wait for the start, so those frames and their time count too.
    IdleTally tally(e);
    auto step = [&] {
        e.Step(options.dt);
        tally.AfterStep(options.dt);
    };
    // With a dt of 0.02 this is at most 500 steps. The Ref is tested again each time because a
    // step may destroy the controller.
    for (int i = 0;
         i < static_cast<int>(kStartPatienceSeconds / options.dt) && game && !game->IsGameStarted;
         ++i)
        step();
    if (!game || !game->IsGameStarted) {
        tally.result.error =
            fmt::format("the idle area did not start within {:g} s", kStartPatienceSeconds);
        // Returned without Finish, so the area list stays empty.
        return tally.result;
    }

    IdleBot bot(e, *input);
    // Half a step of slack absorbs rounding in the summed time: for 1 s at 0.02 it stops after 50
    // steps even if the sum falls just short of 1. The wait for the start has already used part of
    // the seconds.
    while (tally.result.gameSeconds + options.dt * 0.5 < options.seconds) {
        // Before the step, so that the step sees the new finger position.
        bot.Drive();
        step();
    }
    tally.Finish(e);
    return tally.result;
}

// Levels are stored from 0 and printed from 1: level 1 with 3 levels reads "level 2 of 3", and
// level 2 is the top.
std::string FormatArea(const IdleArea& area) {
    const bool top = area.level == area.levels - 1;
    return fmt::format(
        "area {}: level {} of {}, {} bills deposited, {}", area.saveId, area.level + 1, area.levels,
        area.deposited,
        top ? std::string("at the top level") : fmt::format("{} still needed", area.required));
}

std::string FormatIdleTotals(const IdleSimResult& result) {
    return fmt::format("idle: {} bills picked up, {} deposited, {} carried; {} frames, {:.2f} s",
                       result.picked, result.deposited, result.carried, result.frames,
                       result.gameSeconds);
}

namespace {

void PrintIdleSimHelp() {
    std::printf(
        "usage: fanus sim --scene idle [--seconds T] [--save PATH] [--seed S] [--data DIR]\n"
        "  plays the idle area headless with a fixed step for T seconds of game time (default\n"
        "  60): a bot walks the character with the joystick to the bills lying about, then into\n"
        "  a deposit area that can still level up, and stays until it has paid in what it\n"
        "  carried. Prints each area's level and deposited bills, then the totals.\n"
        "  --scene game plays the levels instead, as fanus sim does without --scene.\n"
        "  --save PATH  the save store (default: sim.db in the user data folder); runs against\n"
        "               the same store carry on from the areas' saved progress\n"
        "  --seed S     the random generator's seed\n"
        "  --data DIR   the data folder (default: FANUS_DATA_DIR, else the one installed beside\n"
        "               the program, else the source tree's)\n");
}

}  // namespace

bool HasSceneOption(const std::vector<std::string>& args) {
    for (const std::string& a : args)
        if (a == "--scene") return true;
    return false;
}

int RunSceneSim(const std::vector<std::string>& args) {
    // The scene first: the options that follow depend on it.
    std::string scene;
    // Everything but --scene, in its order, so RunSim does not meet that option again. When
    // --scene is given more than once, the last one counts.
    std::vector<std::string> rest;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] != "--scene") {
            rest.push_back(args[i]);
            continue;
        }
        const std::string* v = OptionValue("sim", args, i, "a scene name");
        if (v == nullptr) return 2;
        scene = *v;
    }
    if (scene == "game") return RunSim(rest);
    if (scene != "idle") {
        std::fprintf(stderr,
                     "sim: there is no autoplay for the scene '%s' (there is for game and idle)\n",
                     scene.c_str());
        // Exit code 2 stands for a wrong command line, 1 for a run that failed or had no data
        // folder.
        return 2;
    }
    IdleSimOptions o;
    for (size_t i = 0; i < rest.size(); ++i) {
        const std::string& a = rest[i];
        auto value = [&](const char* what) { return OptionValue("sim", rest, i, what); };
        const std::string* v = nullptr;
        if (a == "--help" || a == "-h") {
            PrintIdleSimHelp();
            return 0;
        } else if (a == "--seconds") {
            if ((v = value("a number of seconds")) == nullptr) return 2;
            // NaN compares false with both bounds and would pass without the isfinite test. Both 0
            // and 86400 are accepted.
            if (!ParseNumber(*v, o.seconds) || !std::isfinite(o.seconds) || o.seconds < 0 ||
                o.seconds > 86400) {
                std::fprintf(stderr, "sim: --seconds needs a number from 0 to 86400, got '%s'\n",
                             v->c_str());
                return 2;
            }
        } else if (a == "--seed") {
            if ((v = value("a number")) == nullptr) return 2;
            if (!ParseNumber(*v, o.seed)) {
                std::fprintf(stderr, "sim: --seed needs an unsigned number, got '%s'\n",
                             v->c_str());
                return 2;
            }
        } else if (a == "--save") {
            if ((v = value("a path")) == nullptr) return 2;
            o.savePath = *v;
        } else if (a == "--data") {
            if ((v = value("a folder")) == nullptr) return 2;
            o.dataDir = *v;
        } else {
            std::fprintf(stderr, "sim: unknown option '%s' for the idle scene\n", a.c_str());
            return 2;
        }
    }
    std::string error;
    // Goes in as the --data value, perhaps empty, and comes back as the folder to use.
    o.dataDir = FindDataFolder(ProgramDataPlaces(o.dataDir), error);
    if (o.dataDir.empty()) {
        std::fprintf(stderr, "sim: %s\n", error.c_str());
        return 1;
    }
    const IdleSimResult r = SimulateIdle(o);
    PrintIdle("sim", r);
    return r.ok() ? 0 : 1;
}

}  // namespace fanus::app
