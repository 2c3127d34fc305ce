/*
 * Turns key presses, touches and window focus changes into pausing, full screen, screenshots and
 * frame captures, and draws a frame rate label in debug builds. Update polls the input and sends
 * pause changes through SetPaused, which keeps the time scale to restore and sets the status text.
 * A screenshot waits in a routine for the end of the frame. A capture is handed to a shooter
 * component on the main camera, and capture_ refers to it so that the same key can stop it.
 */
#include "game/tools/DesktopControls.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <limits>
#include <system_error>

#include "engine/camera/Camera.h"
#include "engine/core/Engine.h"
#include "engine/data/Reflect.h"
#include "engine/input/KeyInput.h"
#include "engine/input/TouchInputSystem.h"
#include "engine/render/RenderWorld.h"
#include "engine/services/Analytics.h"
#include "engine/storage/SqliteStore.h"
#include "engine/ui/Overlay.h"
#include "game/tools/TransparentBackgroundShooter.h"

void DesktopControls::SetPaused(bool paused) {
    // Without this return a second pause would remember the scale 0, and resuming would leave time
    // stopped.
    if (paused == paused_) return;
    paused_ = paused;
    engine::TimeState& time = engine().time;
    if (paused) {
        scaleBeforePause_ = time.timeScale;
        time.timeScale = 0.0f;
    } else {
        time.timeScale = scaleBeforePause_;
    }
    auto& world = engine().GetService<engine::RenderWorld>();
    world.statusText = paused ? "Paused" : "";
    world.statusHint = paused ? "Tap to resume" : "";
}

void DesktopControls::OnCreate() {
    engine::KeepAcrossLoads(sceneObject());
}

void DesktopControls::Update() {
    const engine::KeyInput& keys = engine().GetService<engine::KeyInput>();
    engine::ApplicationState& app = engine().application;
    if (keys.GetKeyDown(engine::KeyCode::Escape)) {
        SetPaused(!paused_);
    } else if (paused_) {
        // A touch is how a player comes back to a game that paused itself.
        for (const engine::Finger& f : engine().GetService<engine::TouchInputSystem>().fingers())
            if (f.down) SetPaused(false);
    }
    // The window going to the background pauses the game; coming back leaves it paused until
    // the player resumes.
    if (app.focused != focused_) {
        focused_ = app.focused;
        if (!focused_) SetPaused(true);
    }
    if (keys.GetKeyDown(engine::KeyCode::F)) app.fullScreen = !app.fullScreen;
    if (keys.GetKeyDown(engine::KeyCode::F12)) StartRoutine(SaveAtEndOfFrame(ScreenshotPath()));
    if (keys.GetKeyDown(engine::KeyCode::F11)) ToggleCapture();
    // A pause or a lost focus may be the last the game sees: buffered analytics go out now.
    if (const bool away = paused_ || !app.focused; away != away_) {
        // Pause and lost focus count as one state: losing focus after an Escape pause changes
        // nothing here, so no second report goes out.
        away_ = away;
        engine().GetService<engine::AnalyticsService>().OnApplicationPause(away);
    }
}

void DesktopControls::OnGUI() {
    // Real time, so a pause shows the frames still drawn.
    ++framesCounted_;
    countedSeconds_ += engine().time.unscaledDeltaTime;
    // The rate is an average over at least half a second: 31 frames in 0.5 s show as 62.
    if (countedSeconds_ >= 0.5f) {
        frameRate_ = static_cast<int>(std::lround(framesCounted_ / countedSeconds_));
        framesCounted_ = 0;
        countedSeconds_ = 0.0f;
        // Short enough to stay in the string's own buffer: no allocation.
        char text[16];
        // format_to_n writes no terminator and returns the full length even when it had to cut the
        // text, so the length is passed on, limited to the buffer.
        const auto out = fmt::format_to_n(text, sizeof text, "{} fps", frameRate_);
        frameRateText_.assign(text, std::min(out.size, sizeof text));
    }
    const engine::ApplicationState& app = engine().application;
    if (!app.isDebugBuild || frameRateText_.empty()) return;
    engine::GUIStyle style;
    style.fontSize = 18;
    style.textColor = engine::Color(1.0f, 1.0f, 1.0f, 0.85f);
    engine::GUI::Label({8.0f, 6.0f, 120.0f, 24.0f}, frameRateText_, style);
}

void DesktopControls::OnDestroy() {
    // Going away while paused must give the time scale back and clear the status text; when not
    // paused this does nothing.
    SetPaused(false);
}

// The path is taken by value because the routine outlives the call: it needs its own copy after
// the caller's temporary string is gone.
engine::Routine DesktopControls::SaveAtEndOfFrame(std::string path) {
    co_await engine::EndOfFrame();
    SaveFrame(engine(), path);
}

bool DesktopControls::SaveFrame(engine::Engine& e, const std::string& path) {
    engine::RgbaImage frame;
    if (!e.GetService<engine::RenderWorld>().ReadFrame(frame)) {
        engine::Log::Error("screenshot: no frame was drawn");
        return false;
    }
    std::string error;
    if (!engine::WritePng(path, frame, &error)) {
        engine::Log::Error("screenshot: {}", error);
        return false;
    }
    engine::Log::Info("screenshot: {} ({}x{})", path, frame.width, frame.height);
    return true;
}

std::string DesktopControls::ScreenshotPath() {
    namespace fs = std::filesystem;
    const fs::path dir = engine::UserDataFolder() / "screenshots";
    std::error_code ec;
    fs::create_directories(dir, ec);
    const std::time_t now = std::time(nullptr);  // wall clock: a file name, not play
    std::tm tm{};
    localtime_r(&now, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
    fs::path p = dir / (std::string("fanus-") + stamp + ".png");
    // Stamps have a resolution of one second, so a second shot within it gets the suffix -2 and a
    // third -3.
    for (int n = 2; fs::exists(p, ec); ++n) {
        p = dir / (std::string("fanus-") + stamp + "-" + std::to_string(n) + ".png");
    }
    return p.string();
}

engine::Ref<TransparentBackgroundShooter> DesktopControls::StartCapture(const std::string& folder,
                                                                        int frames,
                                                                        bool quitWhenDone) {
    engine::Camera* cam = engine::Camera::main();
    if (cam == nullptr) {
        engine::Log::Error("capture: the scene has no main camera to capture");
        return {};
    }
    {
        // The fields are set before the shooter's creation, which makes its folder.
        engine::Engine::CreationBatch batch(engine());
        auto& s = cam->sceneObject().AddComponent<TransparentBackgroundShooter>();
        s.folderBaseName = folder;
        // Zero or less means no limit, expressed as the largest int so that the shooter needs no
        // special case.
        s.framesToCapture = frames > 0 ? frames : std::numeric_limits<int>::max();
        s.quitWhenDone = quitWhenDone;
        capture_ = &s;
    }
    // The shooter's creation has run by now; it marks itself done when it could not set up, and
    // then there is no folder to announce.
    if (capture_ && !capture_->done)
        engine::Log::Info("capture: frames go to {}", capture_->folderName);
    return capture_;
}

void DesktopControls::ToggleCapture() {
    if (capture_ && !capture_->done) {
        engine::Log::Info("capture: stopped after {} frames in {}", capture_->videoFrame,
                          capture_->folderName);
        // Destroying the shooter runs its OnDestroy, which restores the capture frame rate. The
        // reference is reset at once so that the next press starts a new capture.
        engine().Destroy(*capture_);
        capture_.Reset();
        return;
    }
    // A capture that ended by itself leaves its component on the camera, so that one is removed
    // before another is added.
    if (capture_) engine().Destroy(*capture_);
    const std::filesystem::path dir = engine::UserDataFolder() / "captures";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    StartCapture((dir / "capture").string(), 0, false);
}

void DesktopControls::Reflect(engine::Reflector<DesktopControls>& r) {
    r.Method("SetPaused", &DesktopControls::SetPaused);
}

ENGINE_REFLECT(DesktopControls)
