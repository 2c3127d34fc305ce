/*
 * Captures frames with a transparent background by rendering each one over black and over white
 * and working out colour and alpha from the difference. OnCreate sets up two disabled cameras, the
 * output folder, the images and a fixed capture frame rate. LateUpdate then starts a Capture
 * routine per frame, which waits for the end of the frame and writes one PNG. Finish ends a run at
 * its limit or on an error; OnDestroy restores the frame rate for a run stopped earlier.
 */
#include "game/tools/TransparentBackgroundShooter.h"

#include <fmt/format.h>

#include <algorithm>
#include <filesystem>

#include "engine/camera/Camera.h"
#include "engine/core/Engine.h"
#include "engine/data/Reflect.h"
#include "engine/render/RenderWorld.h"

namespace fs = std::filesystem;

// Pads the number to four digits, so 7 gives "0007 shot.png" and the files sort in order; 10000
// and above simply grow longer.
std::string TransparentBackgroundShooter::FramePath(const std::string& folder, int n) {
    return fmt::format("{0}/{1:04} shot.png", folder, n);
}

void TransparentBackgroundShooter::Composite(const engine::RgbaImage& black,
                                             const engine::RgbaImage& white,
                                             engine::RgbaImage& out) {
    out = engine::RgbaImage(black.width, black.height);
    const size_t n = std::min(black.pixels.size(), white.pixels.size());
    // Over white a pixel is brighter than over black by the part of the background that shows
    // through, so red alone gives the alpha. Red 100 over black and 155 over white give alpha 200
    // and the colour (25500 + 100) / 200 = 128.
    for (size_t i = 0; i + 3 < n; i += 4) {
        // In 8-bit steps: alpha = black.r - white.r + 255.
        const int a = std::clamp(int(black.pixels[i]) - int(white.pixels[i]) + 255, 0, 255);
        // A fully transparent pixel has no colour to recover, and the division below needs a
        // nonzero alpha.
        if (a == 0) continue;
        for (size_t c = 0; c < 3; ++c)
            out.pixels[i + c] =
                static_cast<uint8_t>(std::min(255, (int(black.pixels[i + c]) * 255 + a / 2) / a));
        out.pixels[i + 3] = static_cast<uint8_t>(a);
    }
}

void TransparentBackgroundShooter::OnCreate() {
    mainCam = GetComponent<engine::Camera>();
    if (!mainCam) {
        engine::Log::Error("TransparentBackgroundShooter on " + name() +
                           " has no camera to capture; nothing is captured");
        // Both flags are needed: done keeps LateUpdate from starting routines, and finished_ keeps
        // OnDestroy from restoring a frame rate that was never saved.
        done = true;
        finished_ = true;
        return;
    }
    // Each copy is a child of the main camera's object, so it follows its movement, and differs
    // from it in the background colour.
    auto copy = [&](const char* camName, const engine::Color& background) {
        engine::Engine::CreationBatch batch(engine());
        engine::SceneObject& obj = engine().CreateObject(camName, &transform());
        auto& cam = obj.AddComponent<engine::Camera>();
        cam.fieldOfView = mainCam->fieldOfView;
        cam.nearClipPlane = mainCam->nearClipPlane;
        cam.farClipPlane = mainCam->farClipPlane;
        cam.fogStart = mainCam->fogStart;
        cam.fogEnd = mainCam->fogEnd;
        cam.depth = mainCam->depth;
        cam.backgroundColor = background;
        // Enabled only while it renders, so the screen's frame never shows it.
        cam.SetEnabled(false);
        return engine::Ref<engine::Camera>(&cam);
    };
    whiteCam = copy("White Background Camera", engine::Color(1, 1, 1, 1));
    blackCam = copy("Black Background Camera", engine::Color(0, 0, 0, 1));

    folderName = folderBaseName;
    std::error_code ec;
    // Looks for a free name so that an earlier capture is kept: with "capture" and "capture1"
    // present the new folder is "capture2".
    for (int i = 1; fs::exists(folderName, ec); ++i)
        folderName = folderBaseName + std::to_string(i);
    if (!fs::create_directories(folderName, ec)) {
        engine::Log::Error("Cannot make the capture folder " + folderName + ": " + ec.message() +
                           "; nothing is captured");
        done = true;
        finished_ = true;
        return;
    }
    screenWidth = engine::Application::screenWidth();
    screenHeight = engine::Application::screenHeight();
    textureBlack = engine::RgbaImage(screenWidth, screenHeight);
    textureWhite = engine::RgbaImage(screenWidth, screenHeight);
    textureTransparentBackground = engine::RgbaImage(screenWidth, screenHeight);
    originalTimescaleTime = engine::Time::timeScale();
    // Read before the rate is changed below, as Finish and OnDestroy put this value back.
    originalCaptureFramerate = engine::Time::captureFramerate();
    engine::Time::SetCaptureFramerate(frameRate);
}

void TransparentBackgroundShooter::LateUpdate() {
    if (!done) StartRoutine(Capture());
}

bool TransparentBackgroundShooter::RenderWith(engine::Camera& cam, engine::RgbaImage& into) {
    cam.SetEnabled(true);
    const bool ok = engine().GetService<engine::RenderWorld>().RenderCamera(cam, into);
    cam.SetEnabled(false);
    return ok;
}

engine::Routine TransparentBackgroundShooter::Capture() {
    co_await engine::EndOfFrame();
    // The run may have ended since LateUpdate started this routine.
    if (done) co_return;
    // Checked before rendering, so the run ends one frame after its last picture: a limit of 3
    // writes files 0 to 2, and the next routine finishes.
    if (videoFrame >= framesToCapture) {
        Finish();
        co_return;
    }
    if (!blackCam || !whiteCam || !RenderWith(*blackCam, textureBlack) ||
        !RenderWith(*whiteCam, textureWhite)) {
        engine::Log::Error("Cannot render the capture cameras: no renderer draws this game");
        Finish();
        co_return;
    }
    Composite(textureBlack, textureWhite, textureTransparentBackground);
    std::string error;
    if (!engine::WritePng(FramePath(folderName, videoFrame), textureTransparentBackground,
                          &error)) {
        engine::Log::Error("Cannot save a captured frame: " + error);
        Finish();
        co_return;
    }
    // Raised only after a successful write, so it is both the number of files written and the
    // index of the next.
    ++videoFrame;
    engine::Log::Info("Rendered frame " + std::to_string(videoFrame));
}

void TransparentBackgroundShooter::Finish() {
    done = true;
    // Keeps the frame rate reset and the request to quit from happening twice.
    if (finished_) return;
    finished_ = true;
    // Said once: there is no editor to pause, so the capture ends here instead.
    engine::Log::Info("Complete! " + std::to_string(videoFrame) +
                      " videoframes rendered. File names are 0 indexed)");
    engine::Time::SetCaptureFramerate(originalCaptureFramerate);
    if (quitWhenDone) engine::Application::Quit();
}

void TransparentBackgroundShooter::OnDestroy() {
    // Stopped before the end (F11): game time runs free again.
    if (!finished_) engine::Time::SetCaptureFramerate(originalCaptureFramerate);
    // The copies sit on child objects of their own, which would stay on the main camera if only
    // this component went. The references are empty when creation stopped before making them.
    for (auto* cam : {whiteCam.Get(), blackCam.Get()})
        if (cam != nullptr) engine().Destroy(cam->sceneObject());
}

void TransparentBackgroundShooter::Reflect(engine::Reflector<TransparentBackgroundShooter>& r) {
    using C = TransparentBackgroundShooter;
    r.Field("folderBaseName", &C::folderBaseName);
    r.Field("frameRate", &C::frameRate);
    r.Field("framesToCapture", &C::framesToCapture);
    r.Field("folderName", &C::folderName);
    r.Field("quitWhenDone", &C::quitWhenDone);
}

ENGINE_REFLECT(TransparentBackgroundShooter)
