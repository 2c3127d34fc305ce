#pragma once
// Application facts and settings of the current engine.
#include <string>

namespace engine {

enum class ScreenOrientation {
    Portrait,
    PortraitUpsideDown,
    LandscapeLeft,
    LandscapeRight,
    AutoRotation
};

#ifdef NDEBUG
inline constexpr bool kDebugBuild = false;
#else
inline constexpr bool kDebugBuild = true;
#endif

struct ApplicationState {
    std::string version;  // the project's version
    int targetFrameRate = -1;
    int vSyncCount = 1;
    ScreenOrientation orientation = ScreenOrientation::Portrait;
    int screenWidth = 540;
    int screenHeight = 960;
    std::string platform = "Linux";
    bool isEditor = false;
    // False while edit-time tools run over data (fanus bake): nothing of the game runs then.
    bool isPlaying = true;
    bool isDevelopmentBuild = false;
    // Builds without NDEBUG are debug builds; tests may set either.
    bool isDebugBuild = kDebugBuild;
    bool quitRequested = false;
    // False while the window has lost the keyboard focus (set by the platform backend).
    bool focused = true;
    // Whether the window fills the screen; the platform backend makes the window follow a change.
    bool fullScreen = false;
};

class Application {
public:
    static const std::string& version();
    static int targetFrameRate();
    static void SetTargetFrameRate(int fps);
    static int vSyncCount();
    static void SetVSyncCount(int count);
    static ScreenOrientation orientation();
    static void SetOrientation(ScreenOrientation o);
    static int screenWidth();
    static int screenHeight();
    static void SetScreenSize(int width, int height);
    static const std::string& platform();
    static bool isEditor();
    static void SetEditor(bool editor);
    static bool isPlaying();
    static bool isDevelopmentBuild();
    static void SetDevelopmentBuild(bool dev);
    // True in builds made without NDEBUG (unless changed for a test).
    static bool isDebugBuild();
    static void Quit();
    static bool quitRequested();
    static bool isFocused();
};

// The version the build was made with.
const char* BuildVersion();

}  // namespace engine
