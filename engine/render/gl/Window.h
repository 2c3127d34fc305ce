#pragma once
// The SDL2 window with its OpenGL 3.3 core context. One per process; SDL is shut down with it.
#include <memory>
#include <string>

#include "engine/render/RgbaImage.h"
#include "engine/render/gl/GlFunctions.h"

struct SDL_Window;

namespace engine::gl {

struct WindowOptions {
    std::string title = "Fanus Run";
    int width = 540;
    int height = 960;
    bool fullscreen = false;
    bool resizable = true;
    // Not shown on screen (tests, capture runs).
    bool hidden = false;
    // Drawn through SDL's offscreen driver, which needs no display (a capture run without one).
    bool offscreen = false;
    bool vsync = true;
};

class Window {
public:
    // Null, with the reason in error, when no window or context can be made.
    static std::unique_ptr<Window> Open(const WindowOptions& options, std::string* error);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Size of the drawable area in pixels.
    int width() const;
    int height() const;
    const Functions& gl() const { return gl_; }
    SDL_Window* sdlWindow() const { return window_; }
    // The SDL video driver in use ("x11", "wayland", "offscreen"...).
    std::string driver() const;
    std::string rendererName() const;
    void Present();
    void MakeCurrent();
    // The window's icon in the title bar and the task switcher; false for an empty image.
    bool SetIcon(const RgbaImage& icon);
    // Whether the window fills the screen now.
    bool fullScreen() const;
    // Fills the screen (the desktop's resolution, no mode change) or goes back to the window.
    void SetFullScreen(bool fullScreen);

private:
    Window() = default;
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    Functions gl_;
    // The size to go back to from the full screen.
    int windowedWidth_ = 0, windowedHeight_ = 0;
};

// Whether a desktop display is reachable (DISPLAY or WAYLAND_DISPLAY set); without one SDL can
// still draw through its offscreen driver.
bool HasDisplay();

}  // namespace engine::gl
