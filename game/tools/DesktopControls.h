#pragma once
// The desktop's stand-ins for what a phone gives the player, read from the keys: Escape pauses
// and resumes (time scale 0, the remembered scale restored, "Paused" across the window and "Tap
// to resume" under it), as a lost window focus pauses and a touch resumes; F switches between the
// window and the full screen, F12 saves the frame to screenshots/ in the user data folder, and F11
// starts a capture of every frame into captures/ there and stops it. Debug builds show the frame
// rate in the top left corner. A pause or a lost window focus is told to the analytics, which then
// write what they buffer, as the game may not come back. fanus play puts it in the game scene; the
// scenes do not. It stays across scene loads, so the keys work in every scene the game goes to.
#include <string>

#include "engine/core/Component.h"
#include "engine/data/ReflectFwd.h"

namespace engine {
class Engine;
}
class TransparentBackgroundShooter;

class DesktopControls : public engine::Component {
public:
    static void Reflect(engine::Reflector<DesktopControls>& r);

    bool paused() const { return paused_; }
    void SetPaused(bool paused);

    // Reads the frame just drawn back and writes it to path as a PNG; false, with an error
    // logged, when no frame was drawn or the file cannot be written.
    static bool SaveFrame(engine::Engine& e, const std::string& path);
    // A new file name in screenshots/ of the user data folder, by the local time.
    static std::string ScreenshotPath();

    // Starts capturing every frame of the main camera into a new folder based on folder: frames
    // of them (no end when 0), asking the program to quit after the last when quitWhenDone.
    // Empty, with an error logged, when the scene has no main camera.
    engine::Ref<TransparentBackgroundShooter> StartCapture(const std::string& folder, int frames,
                                                           bool quitWhenDone);
    // Stops the running capture, else starts one in captures/ of the user data folder.
    void ToggleCapture();

    // Frames a second over the last half second of real time, as the debug builds show it.
    int frameRate() const { return frameRate_; }

    void OnCreate() override;
    void Update() override;
    void OnGUI() override;
    void OnDestroy() override;

private:
    // After the frame is drawn.
    engine::Routine SaveAtEndOfFrame(std::string path);

    engine::Ref<TransparentBackgroundShooter> capture_;
    bool paused_ = false;
    float scaleBeforePause_ = 1.0f;
    bool away_ = false;
    bool focused_ = true;
    int frameRate_ = 0;
    int framesCounted_ = 0;
    float countedSeconds_ = 0.0f;
    std::string frameRateText_;
};
