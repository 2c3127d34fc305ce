// fanus play: the game scene in a portrait window, driven by real time, with the mouse or a touch
// screen as the finger. Without a display the same scene is played headless by fanus sim.
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/Args.h"
#include "app/Boot.h"
#include "app/Commands.h"
#include "app/DataFolder.h"
#include "app/IdleSim.h"
#include "app/LevelLog.h"
#include "app/Replay.h"
#include "app/Sim.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/sdl/SdlAudioOutput.h"
#include "engine/core/Engine.h"
#include "engine/input/InputReplayer.h"
#include "engine/render/RgbaImage.h"
#include "engine/render/gl/GlRenderer.h"
#include "engine/render/gl/SdlPlatform.h"
#include "engine/render/gl/Window.h"
#include "engine/services/Analytics.h"
#include "game/tools/DesktopControls.h"
#include "game/tools/TransparentBackgroundShooter.h"

namespace fanus::app {
namespace {

// The command line as ParseOptions leaves it. Empty strings and a frames of 0 mean that the option
// was not given, and the code that reads them turns on that, so a new option needs a value that
// can stand for its absence.
struct PlayOptions {
    int width = 540;
    int height = 960;
    bool fullscreen = false;
    int frames = 0;  // 0: until the window is closed
    std::string screenshot;
    std::string capture;  // the base of the capture folder; empty: no capture
    std::string dataDir;  // empty: looked for (app/DataFolder.h)
    std::string savePath;
    // Kept as text so that empty can mean no seed. ParseOptions has checked that it is a number,
    // PlayInWindow turns it into one, and SimArgs hands it on unchanged.
    std::string seed;
    std::string scene;   // empty: the game
    std::string record;  // app/Replay.h
    std::string replay;
    std::string player;  // empty: the scene's own player
};

// The whole text is the format string of one printf without arguments, so a percent sign added to
// it has to be doubled.
void PrintPlayHelp() {
    std::printf(
        "usage: fanus play [--size WxH] [--fullscreen] [--frames N] [--screenshot FILE]\n"
        "                  [--capture DIR] [--data DIR] [--save PATH] [--seed S]\n"
        "                  [--scene NAME] [--player TEMPLATE] [--record FILE]\n"
        "       fanus play --replay FILE [--fullscreen] [--screenshot FILE] [--data DIR]\n"
        "  opens the game scene in a portrait window (540x960 by default); the left mouse\n"
        "  button or a touch screen is the finger: tap to start a level, drag to steer the\n"
        "  runner. Escape pauses and resumes (so does leaving the window; a tap resumes too),\n"
        "  F switches to the full screen and back, F12 saves a screenshot to screenshots/ and\n"
        "  F11 starts and stops a capture into captures/ of the user data folder.\n"
        "  settings: the data folder is --data, else FANUS_DATA_DIR, else the installed one;\n"
        "  the save is --save, else save.db in $XDG_DATA_HOME/fanus-run (~/.local/share/\n"
        "  fanus-run without it); the window is --size and --fullscreen; the sound goes to\n"
        "  SDL's audio device (SDL_AUDIODRIVER picks the driver, 'dummy' for none) and the\n"
        "  button at the top left mutes it; the level and the wallet live in the save.\n"
        "  --size WxH         the window's size in pixels\n"
        "  --fullscreen       fill the screen\n"
        "  --frames N         run N frames of 1/60 s and quit\n"
        "  --screenshot FILE  write the last frame as a PNG file\n"
        "  --capture DIR      write every frame (all N with --frames) as a PNG with a\n"
        "                     transparent background, \"DIR/0000 shot.png\" on, at 24 frames\n"
        "                     per second of game time; DIR taken, DIR1, DIR2 ... instead\n"
        "  --data DIR         the data folder (default: FANUS_DATA_DIR, else the one installed\n"
        "                     beside the program, else the source tree's)\n"
        "  --save PATH        the save store (default: save.db in the user data folder)\n"
        "  --seed S           the random generator's seed\n"
        "  --scene NAME       start in this scene of the build list: game (the default) or\n"
        "                     idle (the idle area, walked with a joystick: drag anywhere)\n"
        "  --player TEMPLATE  play the levels with this character instead of the runner, e.g.\n"
        "                     templates/player/locomotion_player.json (animated, steered by\n"
        "                     how far the finger is from where it went down)\n"
        "  --record FILE      write a replay of the session: its seed, save and every input by\n"
        "                     frame; its frames are 1/60 s each, paced to real time, and F11\n"
        "                     and F12 are off meanwhile. Prints the levels played at the end\n"
        "  --replay FILE      show a replay in a window of its size, at its pace, and print its\n"
        "                     levels; 'fanus sim --replay' plays it headless\n"
        "  With no display the scene is played headless by 'fanus sim'.\n");
}

// Splits at the first x, so "540x960" gives 540 and 960. Text without an x, and a side outside 1
// to 16384, give false. w and h may already be written by then, which does no harm because
// ParseOptions gives up on false.
bool ParseSize(const std::string& text, int& w, int& h) {
    const size_t x = text.find('x');
    if (x == std::string::npos) return false;
    const std::string_view s(text);
    return ParseNumber(s.substr(0, x), w) && ParseNumber(s.substr(x + 1), h) && w > 0 && h > 0 &&
           w <= 16384 && h <= 16384;
}

// 0 to go on, else the exit code (2 for a bad command line, 0 after --help).
int ParseOptions(const std::vector<std::string>& args, PlayOptions& o, bool& done) {
    // A return of 0 stands both for going on and for having printed the help; done is what tells
    // the two apart for RunPlay.
    done = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Looks for the argument behind the option at i. A null result ends the parsing with code
        // 2, and what names the expected value.
        auto value = [&](const char* what) { return OptionValue("play", args, i, what); };
        const std::string* v = nullptr;
        if (a == "--help" || a == "-h") {
            PrintPlayHelp();
            done = true;
            // Returns at once: options after --help are not looked at, while a bad one before it
            // has already ended with 2.
            return 0;
        } else if (a == "--fullscreen") {
            o.fullscreen = true;
        } else if (a == "--size") {
            if ((v = value("a size WxH")) == nullptr) return 2;
            if (!ParseSize(*v, o.width, o.height)) {
                std::fprintf(stderr, "play: --size needs WIDTHxHEIGHT in pixels, got '%s'\n",
                             v->c_str());
                return 2;
            }
        } else if (a == "--frames") {
            if ((v = value("a count")) == nullptr) return 2;
            // 0 is refused here because a frames of 0 stands for a run without an end.
            if (!ParseNumber(std::string_view(*v), o.frames) || o.frames < 1) {
                std::fprintf(stderr, "play: --frames needs a count of 1 or more, got '%s'\n",
                             v->c_str());
                return 2;
            }
        } else if (a == "--screenshot") {
            if ((v = value("a file")) == nullptr) return 2;
            o.screenshot = *v;
        } else if (a == "--capture") {
            if ((v = value("a folder")) == nullptr) return 2;
            o.capture = *v;
        } else if (a == "--data") {
            if ((v = value("a folder")) == nullptr) return 2;
            o.dataDir = *v;
        } else if (a == "--save") {
            if ((v = value("a path")) == nullptr) return 2;
            o.savePath = *v;
        } else if (a == "--record") {
            if ((v = value("a file")) == nullptr) return 2;
            o.record = *v;
        } else if (a == "--replay") {
            if ((v = value("a file")) == nullptr) return 2;
            o.replay = *v;
        } else if (a == "--scene") {
            if ((v = value("a scene name")) == nullptr) return 2;
            o.scene = *v;
        } else if (a == "--player") {
            if ((v = value("a template")) == nullptr) return 2;
            o.player = *v;
        } else if (a == "--seed") {
            if ((v = value("a number")) == nullptr) return 2;
            // Parsed only to refuse a bad number now, before a window opens; the text is what is
            // kept.
            uint64_t seed = 0;
            if (!ParseNumber(std::string_view(*v), seed)) {
                std::fprintf(stderr, "play: --seed needs an unsigned number, got '%s'\n",
                             v->c_str());
                return 2;
            }
            o.seed = *v;
        } else {
            std::fprintf(stderr, "play: unknown option '%s'\n", a.c_str());
            return 2;
        }
    }
    // A capture runs game time at its own rate, and a replay is the recorded run as it was.
    if (!o.record.empty() || !o.replay.empty()) {
        // A replay plays the scene's own player, so a run with another one is no replay.
        const char* clash = !o.capture.empty()  ? "--capture"
                            : !o.player.empty() ? "--player"
                                                : nullptr;
        // Comes after the choice above so that it wins over it: with both given the message reads
        // "--record cannot go with --replay".
        if (!o.record.empty() && !o.replay.empty()) clash = "--record";
        // For a replay the raw arguments are searched, since the options alone cannot show whether
        // a size was given: --size 540x960 leaves the same values as the default. It is refused
        // all the same, because the size, length, save, seed and scene come from the replay. With
        // several clashes the last one is named.
        for (const std::string& a : args) {
            if (!o.replay.empty() && (a == "--size" || a == "--frames" || a == "--save" ||
                                      a == "--seed" || a == "--scene" || a == "--player"))
                clash = a.c_str();
        }
        if (clash != nullptr) {
            std::fprintf(stderr, "play: %s cannot go with %s\n", clash,
                         o.replay.empty() ? "--record" : "--replay");
            return 2;
        }
    }
    // A screenshot without a count takes the first frame. With a replay this 1 is not the length,
    // which PlayInWindow takes from the replay, but it still counts in RunPlay: a frames above 0
    // lets the run go on in a window that nobody sees.
    if (!o.screenshot.empty() && o.frames == 0) o.frames = 1;
    done = false;
    return 0;
}

// The options fanus sim shares with play.
std::vector<std::string> SimArgs(const PlayOptions& o) {
    // The folder is the one RunPlay has already found, so the headless run reads the same data.
    std::vector<std::string> args{"--data", o.dataDir};
    // A replay goes alone with its data folder: ParseOptions has refused the options that would
    // change the run.
    if (!o.replay.empty()) return {"--replay", o.replay, "--data", o.dataDir};
    if (!o.record.empty()) args.insert(args.end(), {"--record", o.record});
    if (!o.savePath.empty()) args.insert(args.end(), {"--save", o.savePath});
    if (!o.seed.empty()) args.insert(args.end(), {"--seed", o.seed});
    if (!o.scene.empty()) args.insert(args.end(), {"--scene", o.scene});
    if (!o.player.empty()) args.insert(args.end(), {"--player", o.player});
    return args;
}

// Sets up the engine, its outputs and the recording or replay, boots the scene, runs the frame
// loop and prints what was played. replay is null for an ordinary session and must outlive the
// call. The window is a parameter, so it is destroyed after the engine and the platform made here,
// which use it.
int PlayInWindow(const PlayOptions& o, std::unique_ptr<engine::gl::Window> window,
                 const engine::Replay* replay) {
    engine::EngineOptions eo;
    if (!o.seed.empty()) ParseNumber(std::string_view(o.seed), eo.seed);
    // The recorded run's seed has to be in place before the engine is made from these options.
    if (replay != nullptr) eo.seed = replay->seed;
    engine::Engine e{eo};
    engine::gl::FrameLoopOptions loop;

    auto& renderer = e.GetService<engine::gl::GlRenderer>();
    std::string error;
    if (!renderer.Attach(*window, &error)) {
        std::fprintf(stderr, "play: cannot draw: %s\n", error.c_str());
        return 1;
    }
    engine::Log::Info("window {}x{} on {} ({})", window->width(), window->height(),
                      window->driver(), window->rendererName());
    engine::RgbaImage icon;
    const std::string iconPath = o.dataDir + "/icon.png";
    // A missing icon is only worth a warning. When reading fails error holds the reason; when only
    // SetIcon fails it is empty and the path is named instead.
    if (!engine::ReadPng(iconPath, icon, &error) || !window->SetIcon(icon))
        engine::Log::Warning("the window has no icon: {}", error.empty() ? iconPath : error);
    // The same string goes to Boot, which must not start with the icon's message in it.
    error.clear();
    engine::gl::SdlPlatform platform(e, *window);
    std::string audioProblem;
    if (auto audio = engine::SdlAudioOutput::Open(&audioProblem)) {
        e.GetService<engine::AudioSystem>().SetOutput(std::move(audio));
    } else {
        engine::Log::Info("audio: {}; the game runs silent", audioProblem);
    }

    BootOptions boot{
        .dataDir = o.dataDir, .savePath = o.savePath, .scene = o.scene, .player = o.player};
    std::optional<Recording> recording;
    if (!o.record.empty()) {
        // Gets eo.seed rather than the option's text, so the seed the engine really runs with is
        // noted even when none was given.
        recording.emplace(o.record, o.dataDir, eo.seed, loop.fixedStep, o.scene);
        // The recording starts from within Boot, at its onStoreReady call. The lambda holds a
        // reference, which is good because recording lives until this function returns.
        boot.onStoreReady = [&recording](engine::Engine& g) { recording->Start(g); };
    }
    if (replay != nullptr) {
        // A replay is no session of the player's: its analytics are kept in memory.
        e.GetService<engine::AnalyticsService>().Record();
        // Goes before Boot, which is then told to keep the store and gets no save path, so that
        // the player's own save is not named for this run. The scene is the replay's too.
        StartReplay(e, *replay);
        boot.savePath.clear();
        boot.scene = replay->scene;
        boot.keepStore = true;
    }
    if (!Boot(e, boot, error)) {
        std::fprintf(stderr, "play: %s\n", error.c_str());
        return 1;
    }
    auto& controls = AddDesktopControls(e);
    if (!o.capture.empty()) {
        // Without --frames the count is 0 and the last argument false. A capture that is null or
        // already done at this point ends the run with 1 before the first frame.
        auto capture = controls.StartCapture(o.capture, o.frames, o.frames > 0);
        if (!capture || capture->done) return 1;
    }

    // A recorded or replayed run prints its levels as fanus sim does; one of the idle area, the
    // areas and bills as fanus sim --scene idle does.
    SimResult played;
    // Declared after the engine and played, and so destroyed before them: the log unsubscribes
    // from the scene's objects and writes into played.levels.
    std::optional<LevelLog> log;
    std::optional<IdleTally> idle;
    if (recording || replay != nullptr) {
        // Asks boot.scene and not the option, since a replay has put its own scene there. Both
        // notetakers come after Boot because they look up objects of the booted scene.
        if (boot.scene == "idle") {
            idle.emplace(e);
        } else {
            log.emplace(e, loop.fixedStep, played.levels);
        }
    }
    // A replay sets the length of the run itself.
    loop.frames = replay != nullptr ? static_cast<int>(replay->frames) : o.frames;
    // Recorded frames each have the same step, so that the frame numbers alone fix the game time.
    loop.fixedSteps = recording.has_value();
    loop.paced = replay != nullptr;
    // A replay of no frames has nothing to show (and 0 frames would be an open-ended run).
    const bool nothing = replay != nullptr && replay->frames == 0;
    // A replay of no frames skips the loop and counts as having gone well.
    const bool ok = nothing || platform.Run(loop, [&](int frame) {
        // The totals are kept only when levels are printed; 3600 frames at a step of 1/60 s make
        // 60 s. The idle tally counts its own.
        if (log) {
            log->AfterStep();
            ++played.frames;
            played.gameSeconds += loop.fixedStep;
        }
        if (idle) idle->AfterStep(loop.fixedStep);
        // An open-ended run has no last frame, hence the test for a count above 0. The screenshot
        // is saved inside the loop, while the renderer is still attached.
        const bool last = loop.frames > 0 && frame >= loop.frames;
        return !last || o.screenshot.empty() || DesktopControls::SaveFrame(e, o.screenshot);
    });
    renderer.Detach();
    // Before the levels are printed, so that one already won or lost whose end screen was not left
    // is in the list.
    if (log) log->Finish();
    // A recording that cannot be finished ends with 1, and no levels are printed.
    if (recording && !recording->Finish(e, played.error)) {
        std::fprintf(stderr, "play: %s\n", played.error.c_str());
        return 1;
    }
    // A replay closed early, say after 120 of 3600 frames, is only reported: its end state is not
    // compared, as the run never got there, and no error is set. A quit once all frames were
    // played still goes to the check below.
    if (replay != nullptr && e.application.quitRequested &&
        e.GetService<engine::InputReplayer>().frame() < replay->frames) {
        std::fprintf(stderr, "play: the replay was closed after %lld of its %lld frames\n",
                     static_cast<long long>(e.GetService<engine::InputReplayer>().frame()),
                     static_cast<long long>(replay->frames));
    } else if (replay != nullptr) {
        played.error = CheckReplayEnd(e, *replay);
    }
    if (log) PrintLevels("play", played);
    if (idle) {
        idle->Finish(e);
        // The outcome of the replay check was put in played, and PrintIdle reads only its own
        // result.
        idle->result.error = played.error;
        PrintIdle("play", idle->result);
    }
    return ok && played.ok() ? 0 : 1;
}

}  // namespace

// Settles the options, the data folder and the replay first, then looks for somewhere to draw.
// Where there is no display or window and no picture was asked for, the same options go to RunSim
// and its exit code is returned.
int RunPlay(const std::vector<std::string>& args) {
    PlayOptions o;
    bool done = false;
    if (int code = ParseOptions(args, o, done); code != 0 || done) return code;
    std::string error;
    // Overwrites the option with the folder found, which the replay, the icon, Boot and SimArgs
    // then share.
    o.dataDir = FindDataFolder(ProgramDataPlaces(o.dataDir), error);
    if (o.dataDir.empty()) {
        std::fprintf(stderr, "play: %s\n", error.c_str());
        return 1;
    }

    // Lives here because PlayInWindow gets only a pointer to it.
    engine::Replay replay;
    if (!o.replay.empty()) {
        if (!LoadReplay(o.replay, o.dataDir, replay, error)) {
            std::fprintf(stderr, "play: %s\n", error.c_str());
            return 1;
        }
        // The window takes the recorded screen size, which the recorded input belongs to.
        o.width = replay.screenWidth;
        o.height = replay.screenHeight;
    }

    const bool display = engine::gl::HasDisplay();
    // A screenshot or capture needs drawn frames, which the headless run would not give, so those
    // go on to an offscreen window.
    if (!display && o.screenshot.empty() && o.capture.empty()) {
        std::printf(
            "fanus play: no display (DISPLAY is not set); playing headless with fanus sim\n");
        // Flushed so that the notice is out before the headless run starts.
        std::fflush(stdout);
        return RunSim(SimArgs(o));
    }
    engine::gl::WindowOptions wo;
    // A capture needs no screen: SDL draws it through its offscreen driver.
    wo.offscreen = !display;
    wo.width = o.width;
    wo.height = o.height;
    wo.fullscreen = o.fullscreen;
    // Only an open-ended session waits for the screen. The replay is tested apart, since its
    // frames option is normally 0 as well.
    wo.vsync = o.frames == 0 && o.replay.empty();
    auto window = engine::gl::Window::Open(wo, &error);
    if (!window) {
        // A run asked for a picture fails here instead of turning to the headless one, which would
        // leave the file unwritten without a word.
        if (!o.screenshot.empty() || !o.capture.empty()) {
            std::fprintf(stderr, "play: %s; no screenshot can be taken\n", error.c_str());
            return 1;
        }
        std::printf("fanus play: no window (%s); playing headless with fanus sim\n", error.c_str());
        std::fflush(stdout);
        return RunSim(SimArgs(o));
    }
    // SDL falls back to its offscreen driver when the display cannot be reached: nobody would see
    // an open-ended game there.
    const std::string driver = window->driver();
    // A run with a count goes on, as it ends by itself: --frames 60 still draws its 60 frames
    // offscreen.
    if (o.frames == 0 && (driver == "offscreen" || driver == "dummy")) {
        // The window is closed before the headless run begins; driver is a copy of the name and
        // can still be printed.
        window.reset();
        std::printf(
            "fanus play: the display cannot be reached (SDL fell back to its %s driver); "
            "playing headless with fanus sim\n",
            driver.c_str());
        std::fflush(stdout);
        return RunSim(SimArgs(o));
    }
    return PlayInWindow(o, std::move(window), o.replay.empty() ? nullptr : &replay);
}

}  // namespace fanus::app
