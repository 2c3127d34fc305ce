#pragma once
// On a camera: renders every frame twice, over black and over white, and saves it as a PNG whose
// alpha is the coverage recovered from the two ("{folder}/{frame:04} shot.png", from 0000), into
// a new folder each run. Game time advances by exactly 1 / frameRate per frame meanwhile.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/data/ReflectFwd.h"
#include "engine/render/RgbaImage.h"

namespace engine {
class Camera;
}

class TransparentBackgroundShooter : public engine::Component {
public:
    static void Reflect(engine::Reflector<TransparentBackgroundShooter>& r);

    // "A folder will be created with this base name in your project root"
    std::string folderBaseName = "Screenshots";
    // "How many frames should be captured per second of game time"
    int frameRate = 24;
    // "How many frames should be captured before quitting"
    int framesToCapture = 24;
    // The folder in use: folderBaseName, or it followed by 1, 2, 3 ... when taken.
    std::string folderName;
    // Ask the program to quit once every frame is captured (command-line captures).
    bool quitWhenDone = false;

    int videoFrame = 0;
    bool done = false;
    int screenWidth = 0;
    int screenHeight = 0;

    // Coverage and colour from a frame over black and over white (same size): alpha =
    // black.red - white.red + 1; colour = black / alpha, and (0, 0, 0, 0) where alpha is 0.
    static void Composite(const engine::RgbaImage& black, const engine::RgbaImage& white,
                          engine::RgbaImage& out);
    // The file of frame n in folder.
    static std::string FramePath(const std::string& folder, int n);

    void OnCreate() override;
    void LateUpdate() override;
    void OnDestroy() override;

private:
    engine::Routine Capture();
    bool RenderWith(engine::Camera& cam, engine::RgbaImage& into);
    void Finish();

    engine::Ref<engine::Camera> mainCam;
    engine::Ref<engine::Camera> whiteCam;
    engine::Ref<engine::Camera> blackCam;
    float originalTimescaleTime = 1.0f;
    int originalCaptureFramerate = 0;
    bool finished_ = false;
    engine::RgbaImage textureBlack;
    engine::RgbaImage textureWhite;
    engine::RgbaImage textureTransparentBackground;
};
