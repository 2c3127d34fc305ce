// fanus play: the game scene in a portrait window, driven by real time, with the mouse or a touch
// screen as the finger. Without a display the same scene is played headless by fanus sim.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/Args.h"
#include "app/Boot.h"
#include "app/Commands.h"
#include "app/DataFolder.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/sdl/SdlAudioOutput.h"
#include "engine/core/Engine.h"
#include "engine/render/gl/GlRenderer.h"
#include "engine/render/gl/SdlPlatform.h"
#include "engine/render/gl/Window.h"
#include "game/tools/DesktopControls.h"
#include "game/tools/TransparentBackgroundShooter.h"

namespace fanus::app {
namespace {

struct PlayOptions {
    int width = 540;
    int height = 960;
    bool fullscreen = false;
    int frames = 0;  // 0: until the window is closed
    std::string screenshot;
    std::string capture;  // the base of the capture folder; empty: no capture
    std::string dataDir;  // empty: looked for (app/DataFolder.h)
    std::string savePath;
    std::string seed;
    std::string scene;  // empty: the game
};

void PrintPlayHelp() {
    std::printf(
        "usage: fanus play [--size WxH] [--fullscreen] [--frames N] [--screenshot FILE]\n"
        "                  [--capture DIR] [--data DIR] [--save PATH] [--seed S]\n"
        "                  [--scene NAME]\n"
        "  opens the game scene in a portrait window (540x960 by default); the left mouse\n"
        "  button or a touch screen is the finger, Escape pauses, F12 saves a screenshot,\n"
        "  F11 starts and stops a capture. Drag to steer the runner.\n"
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
        "  With no display the scene is played headless by 'fanus sim'.\n");
}

bool ParseSize(const std::string& text, int& w, int& h) {
    const size_t x = text.find('x');
    if (x == std::string::npos) return false;
    const std::string_view s(text);
    return ParseNumber(s.substr(0, x), w) && ParseNumber(s.substr(x + 1), h) && w > 0 && h > 0 &&
           w <= 16384 && h <= 16384;
}

// 0 to go on, else the exit code (2 for a bad command line, 0 after --help).
int ParseOptions(const std::vector<std::string>& args, PlayOptions& o, bool& done) {
    done = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](const char* what) { return OptionValue("play", args, i, what); };
        const std::string* v = nullptr;
        if (a == "--help" || a == "-h") {
            PrintPlayHelp();
            done = true;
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
        } else if (a == "--scene") {
            if ((v = value("a scene name")) == nullptr) return 2;
            o.scene = *v;
        } else if (a == "--seed") {
            if ((v = value("a number")) == nullptr) return 2;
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
    if (!o.screenshot.empty() && o.frames == 0) o.frames = 1;
    done = false;
    return 0;
}

// The options fanus sim shares with play.
std::vector<std::string> SimArgs(const PlayOptions& o) {
    std::vector<std::string> args{"--data", o.dataDir};
    if (!o.savePath.empty()) args.insert(args.end(), {"--save", o.savePath});
    if (!o.seed.empty()) args.insert(args.end(), {"--seed", o.seed});
    if (!o.scene.empty()) args.insert(args.end(), {"--scene", o.scene});
    return args;
}

int PlayInWindow(const PlayOptions& o, std::unique_ptr<engine::gl::Window> window) {
    engine::EngineOptions eo;
    if (!o.seed.empty()) ParseNumber(std::string_view(o.seed), eo.seed);
    engine::Engine e{eo};

    auto& renderer = e.GetService<engine::gl::GlRenderer>();
    std::string error;
    if (!renderer.Attach(*window, &error)) {
        std::fprintf(stderr, "play: cannot draw: %s\n", error.c_str());
        return 1;
    }
    engine::Log::Info("window {}x{} on {} ({})", window->width(), window->height(),
                      window->driver(), window->rendererName());
    engine::gl::SdlPlatform platform(e, *window);
    std::string audioProblem;
    if (auto audio = engine::SdlAudioOutput::Open(&audioProblem)) {
        e.GetService<engine::AudioSystem>().SetOutput(std::move(audio));
    } else {
        engine::Log::Info("audio: {}; the game runs silent", audioProblem);
    }

    BootOptions boot{.dataDir = o.dataDir, .savePath = o.savePath, .scene = o.scene};
    if (!Boot(e, boot, error)) {
        std::fprintf(stderr, "play: %s\n", error.c_str());
        return 1;
    }
    // The keys of the desktop.
    auto& controls = e.CreateObject("DesktopControls").AddComponent<DesktopControls>();
    if (!o.capture.empty()) {
        auto capture = controls.StartCapture(o.capture, o.frames, o.frames > 0);
        if (!capture || capture->done) return 1;
    }

    engine::gl::FrameLoopOptions loop;
    loop.frames = o.frames;
    const bool ok = platform.Run(loop, [&](int frame) {
        const bool last = o.frames > 0 && frame >= o.frames;
        return !last || o.screenshot.empty() || DesktopControls::SaveFrame(e, o.screenshot);
    });
    renderer.Detach();
    return ok ? 0 : 1;
}

}  // namespace

int RunPlay(const std::vector<std::string>& args) {
    PlayOptions o;
    bool done = false;
    if (int code = ParseOptions(args, o, done); code != 0 || done) return code;
    std::string error;
    o.dataDir = FindDataFolder(ProgramDataPlaces(o.dataDir), error);
    if (o.dataDir.empty()) {
        std::fprintf(stderr, "play: %s\n", error.c_str());
        return 1;
    }

    const bool display = engine::gl::HasDisplay();
    if (!display && o.screenshot.empty() && o.capture.empty()) {
        std::printf(
            "fanus play: no display (DISPLAY is not set); playing headless with fanus sim\n");
        std::fflush(stdout);
        return RunSim(SimArgs(o));
    }
    engine::gl::WindowOptions wo;
    // A capture needs no screen: SDL draws it through its offscreen driver.
    wo.offscreen = !display;
    wo.width = o.width;
    wo.height = o.height;
    wo.fullscreen = o.fullscreen;
    wo.vsync = o.frames == 0;
    auto window = engine::gl::Window::Open(wo, &error);
    if (!window) {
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
    if (o.frames == 0 && (driver == "offscreen" || driver == "dummy")) {
        window.reset();
        std::printf(
            "fanus play: the display cannot be reached (SDL fell back to its %s driver); "
            "playing headless with fanus sim\n",
            driver.c_str());
        std::fflush(stdout);
        return RunSim(SimArgs(o));
    }
    return PlayInWindow(o, std::move(window));
}

}  // namespace fanus::app
