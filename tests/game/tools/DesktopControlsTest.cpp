/*
 * Drives DesktopControls through scripted keys, touches and focus changes, and checks the effects:
 * time scale, status text, analytics flushes, the full-screen flag, the frame-rate label and the
 * image files written. The fixture adds the component to a FlowWorld and swaps in a counting
 * analytics backend before the first frame runs. Each test sets some input, advances frames so
 * that the component can see it, and only then checks. The two tests that write images point
 * XDG_DATA_HOME at a temporary folder first and put it back before they look at the files.
 */
#include "game/tools/DesktopControls.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/camera/Camera.h"
#include "engine/input/InputBackend.h"
#include "engine/input/KeyInput.h"
#include "engine/input/TouchInputSystem.h"
#include "engine/render/RenderWorld.h"
#include "engine/ui/Overlay.h"
#include "tests/template/FlowWorld.h"

namespace {

namespace fs = std::filesystem;
using engine::KeyCode;
using flowtest::FlowWorld;

// Counts the analytics' requests to write what they buffer.
struct FlushCounter : engine::AnalyticsBackend {
    void Write(const engine::AnalyticsCall&) override {}
    void RequestFlush() override { ++flushes; }
    int flushes = 0;
};

// A drawn frame of 2x2 pixels, as the window's renderer would give it back.
struct TwoByTwo : engine::FrameSource {
    bool ReadFrame(engine::RgbaImage& out) override {
        // Four bytes for each of the 2 x 2 pixels make the 16 assigned below, so the buffer agrees
        // with the size given.
        out.width = 2;
        out.height = 2;
        out.pixels.assign(16, 200);
        return true;
    }
    // The camera is ignored, so a capture receives the same image as a screenshot.
    bool RenderCamera(engine::Camera&, engine::RgbaImage& out) override { return ReadFrame(out); }
};

// The order of the members matters: keys and controls are references taken out of w while the
// fixture is built, so w has to be declared first.
struct DesktopControlsTest : ::testing::Test {
    FlowWorld w;
    engine::KeyInput& keys = w.engine.GetService<engine::KeyInput>();
    DesktopControls& controls = w.Object("DesktopControls").AddComponent<DesktopControls>();
    // Does not own the counter: the analytics service holds it once the constructor has handed it
    // over.
    FlushCounter* analytics = nullptr;

    DesktopControlsTest() {
        auto backend = std::make_unique<FlushCounter>();
        // Taken before the move below, which leaves backend null.
        analytics = backend.get();
        w.engine.GetService<engine::AnalyticsService>().SetBackend(std::move(backend));
        w.Frames(1);
    }
    // One press of key, seen by the next frame.
    void Tap(KeyCode key) {
        keys.Press(key);
        w.Frames(1);
        // The frame after the release sees the key up, so a second Tap of the same key counts as a
        // new press and not as one long hold.
        keys.Release(key);
        w.Frames(1);
    }
    std::string Status() { return w.engine.GetService<engine::RenderWorld>().statusText; }
};

TEST_F(DesktopControlsTest, EscapePausesAndResumesAtTheScaleItFoundAndTellsTheAnalytics) {
    // Half speed rather than 1, so that a resume which merely set the scale to 1 would fail the
    // check below.
    w.engine.time.timeScale = 0.5f;
    Tap(KeyCode::Escape);
    EXPECT_TRUE(controls.paused());
    EXPECT_EQ(w.engine.time.timeScale, 0.0f);
    EXPECT_EQ(Status(), "Paused");
    EXPECT_EQ(analytics->flushes, 1);  // the game may not come back
    Tap(KeyCode::Escape);
    EXPECT_FALSE(controls.paused());
    EXPECT_EQ(w.engine.time.timeScale, 0.5f);
    EXPECT_EQ(Status(), "");
    EXPECT_EQ(analytics->flushes, 1);

    // Losing the window's focus counts as going away too, once.
    w.engine.application.focused = false;
    // Three frames without focus add a single flush, 1 to 2: the change of focus counts, not each
    // frame spent without it.
    w.Frames(3);
    EXPECT_EQ(analytics->flushes, 2);
    w.engine.application.focused = true;
    w.Frames(1);
    EXPECT_EQ(analytics->flushes, 2);
}

TEST_F(DesktopControlsTest, LosingTheFocusPausesUntilATouchOrEscapeAndFSwitchesTheFullScreen) {
    auto* fingers = w.engine.GetService<engine::TouchInputSystem>().scripted();
    // Both rounds use the same controls, so the second also shows that the game can be paused
    // again after a touch resumed it.
    for (const bool byTouch : {true, false}) {
        w.engine.application.focused = false;
        w.Frames(2);
        EXPECT_TRUE(controls.paused());
        EXPECT_EQ(Status(), "Paused");
        EXPECT_EQ(w.engine.GetService<engine::RenderWorld>().statusHint, "Tap to resume");
        // Coming back to the window leaves the game paused: the player says when to go on.
        w.engine.application.focused = true;
        w.Frames(2);
        EXPECT_TRUE(controls.paused());
        if (byTouch) {
            fingers->Down(0, {100, 100});
            w.Frames(1);
            fingers->Up(0, {100, 100});
            w.Frames(1);
        } else {
            Tap(KeyCode::Escape);
        }
        EXPECT_FALSE(controls.paused()) << (byTouch ? "a touch" : "Escape");
        EXPECT_EQ(w.engine.time.timeScale, 1.0f);
        EXPECT_EQ(Status(), "");
        EXPECT_EQ(w.engine.GetService<engine::RenderWorld>().statusHint, "");
    }

    EXPECT_FALSE(w.engine.application.fullScreen);
    Tap(KeyCode::F);
    EXPECT_TRUE(w.engine.application.fullScreen);
    Tap(KeyCode::F);
    EXPECT_FALSE(w.engine.application.fullScreen);
}

TEST_F(DesktopControlsTest, OnlyADebugBuildShowsTheFrameRate) {
    // Held by reference, so the checks in the loop see the labels as they are at that moment.
    const auto& labels = w.engine.GetService<engine::Overlay>().labels();
    // The build without debug goes first, while no label has been made yet.
    for (const bool debug : {false, true}) {
        w.engine.application.isDebugBuild = debug;
        w.Frames(40);  // fixed steps of 1/60 s
        // Measured in both builds; only the label depends on the flag. The 40 steps cover about
        // 0.67 s.
        EXPECT_EQ(controls.frameRate(), 60);
        if (debug) {
            ASSERT_EQ(labels.size(), 1u);
            EXPECT_EQ(labels[0].text, "60 fps");
        } else {
            EXPECT_TRUE(labels.empty());
        }
    }
}

// Points XDG_DATA_HOME at a folder for a while and gives the earlier one back.
class DataFolderAt {
public:
    explicit DataFolderAt(const fs::path& home) {
        const char* old = std::getenv("XDG_DATA_HOME");
        // Kept apart from the value, because a variable set to an empty string must come back as
        // empty and not be removed.
        hadOld_ = old != nullptr;
        // Copied, since the pointer from getenv may no longer be valid once setenv has changed the
        // variable.
        if (hadOld_) old_ = old;
        ::setenv("XDG_DATA_HOME", home.c_str(), 1);
    }
    ~DataFolderAt() { Restore(); }
    DataFolderAt(const DataFolderAt&) = delete;
    DataFolderAt& operator=(const DataFolderAt&) = delete;
    // Can be called before the end of the scope; the flag then makes the destructor's call do
    // nothing, so a later change of the variable is not overwritten.
    void Restore() {
        if (restored_) return;
        restored_ = true;
        if (hadOld_) {
            ::setenv("XDG_DATA_HOME", old_.c_str(), 1);
        } else {
            ::unsetenv("XDG_DATA_HOME");
        }
    }

private:
    std::string old_;
    bool hadOld_ = false;
    bool restored_ = false;
};

TEST_F(DesktopControlsTest, F12SavesTheDrawnFrameInTheUserDataFolder) {
    // The process id keeps test processes that run at the same time out of each other's folder.
    const fs::path home =
        fs::path(::testing::TempDir()) / ("desktop_controls_" + std::to_string(::getpid()));
    // A folder left by an earlier process with the same id would upset the count of files below.
    fs::remove_all(home);
    DataFolderAt folder(home);

    Tap(KeyCode::F12);  // headless: nothing was drawn
    EXPECT_EQ(w.Errors(), (std::vector<std::string>{"screenshot: no frame was drawn"}));

    TwoByTwo frames;
    w.engine.GetService<engine::RenderWorld>().SetFrameSource(&frames);
    Tap(KeyCode::F12);
    // The render world was given the address of a local, and the fixture's world outlives this
    // function, so the pointer is withdrawn here.
    w.engine.GetService<engine::RenderWorld>().SetFrameSource(nullptr);
    folder.Restore();
    std::vector<fs::path> shots;
    for (const auto& f : fs::directory_iterator(home / "fanus-run/screenshots")) {
        shots.push_back(f.path());
    }
    // An assertion that ends the test, because shots[0] is read next. Exactly one file also means
    // that the first press, which had no frame, wrote none.
    ASSERT_EQ(shots.size(), 1u);
    // rfind with position 0 can only match at the start, so this checks the prefix and leaves the
    // rest of the name open.
    EXPECT_EQ(shots[0].filename().string().rfind("fanus-", 0), 0u);
    EXPECT_EQ(shots[0].extension(), ".png");
    EXPECT_TRUE(
        w.log.Contains(engine::LogLevel::Info, "screenshot: " + shots[0].string() + " (2x2)"));
    fs::remove_all(home);
}

TEST_F(DesktopControlsTest, F11StartsACaptureOfTheMainCameraAndStopsIt) {
    Tap(KeyCode::F11);  // the scene has no camera yet
    EXPECT_EQ(w.Errors(),
              (std::vector<std::string>{"capture: the scene has no main camera to capture"}));

    const fs::path home =
        fs::path(::testing::TempDir()) / ("desktop_capture_" + std::to_string(::getpid()));
    fs::remove_all(home);
    DataFolderAt dataFolder(home);
    auto& cam = w.Object("Main Camera");
    cam.SetTag("MainCamera");
    cam.AddComponent<engine::Camera>();
    TwoByTwo frames;
    w.engine.GetService<engine::RenderWorld>().SetFrameSource(&frames);
    // The failed press above left no capture running, so this one starts one instead of stopping
    // it. Tap runs two frames: the first sees the key and the second is captured, which gives the
    // 1 in the message checked below.
    Tap(KeyCode::F11);  // frames from the next one on, one so far
    const std::string folder = (home / "fanus-run/captures/capture").string();
    EXPECT_TRUE(w.log.Contains(engine::LogLevel::Info, "capture: frames go to " + folder));
    Tap(KeyCode::F11);
    w.engine.GetService<engine::RenderWorld>().SetFrameSource(nullptr);
    dataFolder.Restore();
    EXPECT_TRUE(
        w.log.Contains(engine::LogLevel::Info, "capture: stopped after 1 frames in " + folder));
    EXPECT_TRUE(fs::exists(folder + "/0000 shot.png"));
    // The one error is still that of the first press: starting, writing and stopping the capture
    // added none.
    EXPECT_EQ(w.Errors().size(), 1u);
    fs::remove_all(home);
}

}  // namespace
