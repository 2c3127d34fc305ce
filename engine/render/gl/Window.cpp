/*
 * Opens an SDL window with an OpenGL 3.3 core context, loads the GL entry points through it and
 * tears it all down again. Open builds the object in stages, and each stage relies on the one
 * before: video, attributes, window, context, functions. A failure at any stage after video has
 * started drops the half-built Window, whose destructor releases just what was made. The other
 * methods work on the window and context that Open left behind.
 */
#include "engine/render/gl/Window.h"

#include <SDL.h>

#include <cstdlib>

#include "engine/render/gl/LeakCheck.h"

namespace engine::gl {

// Looks up each entry of the function list by its name with "gl" in front and stops at the first
// one not found, leaving the later pointers unset. Needs a current context, since SDL's lookup
// depends on one.
bool Functions::Load(const char** missing) {
#define FANUS_GL_LOAD(type, name)                                     \
    name = reinterpret_cast<type>(SDL_GL_GetProcAddress("gl" #name)); \
    if (name == nullptr) {                                            \
        if (missing) *missing = "gl" #name;                           \
        return false;                                                 \
    }
    FANUS_GL_FUNCTIONS(FANUS_GL_LOAD)
#undef FANUS_GL_LOAD
    return true;
}

bool HasDisplay() {
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    return (x != nullptr && *x != '\0') || (w != nullptr && *w != '\0');
}

std::unique_ptr<Window> Window::Open(const WindowOptions& options, std::string* error) {
    auto fail = [&](const std::string& what) {
        if (error) *error = what + ": " + SDL_GetError();
        return nullptr;
    };
    // The hint is read when the video subsystem starts, so it has to come first.
    if (options.offscreen) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return fail("cannot start SDL video");
    // SDL applies these attributes when it creates the window and the context; set later they
    // would not affect this window.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    flags |= options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;

    // Made only after video has started, so the SDL_QuitSubSystem in the destructor matches one
    // successful start.
    std::unique_ptr<Window> w(new Window());
    w->window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                  SDL_WINDOWPOS_CENTERED, options.width, options.height, flags);
    if (w->window_ == nullptr) return fail("cannot open the window");
    // Creating the context also makes it current, which the swap interval and the loading of
    // functions below both need.
    w->context_ = SDL_GL_CreateContext(w->window_);
    if (w->context_ == nullptr) return fail("cannot make an OpenGL 3.3 core context");
    SDL_GL_SetSwapInterval(options.vsync ? 1 : 0);
    const char* missing = nullptr;
    if (!w->gl_.Load(&missing)) {
        if (error) *error = std::string("OpenGL entry point missing: ") + (missing ? missing : "?");
        return nullptr;
    }
    PinLoadedLibraries();
    return w;
}

// The context goes before its window and the subsystem last. The null checks serve an Open that
// failed halfway.
Window::~Window() {
    if (context_ != nullptr) SDL_GL_DeleteContext(context_);
    if (window_ != nullptr) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// Asks for the drawable size, as high-DPI windows are allowed: a 540-wide window at scale 2 can
// have 1080 pixels.
int Window::width() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return w;
}

int Window::height() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return h;
}

std::string Window::driver() const {
    const char* d = SDL_GetCurrentVideoDriver();
    return d ? d : "";
}

std::string Window::rendererName() const {
    const GLubyte* s = gl_.GetString ? gl_.GetString(GL_RENDERER) : nullptr;
    return s ? reinterpret_cast<const char*>(s) : "";
}

void Window::Present() {
    SDL_GL_SwapWindow(window_);
}
void Window::MakeCurrent() {
    SDL_GL_MakeCurrent(window_, context_);
}

bool Window::SetIcon(const RgbaImage& icon) {
    // The pixels must be exactly four bytes each with no row padding: a 64 by 64 icon needs 16384
    // bytes. The cast makes the product run in size_t rather than int.
    if (icon.empty() || icon.pixels.size() != static_cast<size_t>(icon.width) * icon.height * 4)
        return false;
    // SDL copies the pixels; the surface only borrows them for the call.
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(icon.pixels.data()), icon.width,
                                           icon.height, 32, icon.width * 4, SDL_PIXELFORMAT_RGBA32);
    if (surface == nullptr) return false;
    SDL_SetWindowIcon(window_, surface);
    SDL_FreeSurface(surface);
    return true;
}

bool Window::fullScreen() const {
    return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
}

void Window::SetFullScreen(bool fullScreen) {
    // Returning early also protects the saved size: a second request for full screen would
    // otherwise store the full screen's size as the windowed one. A window opened in full screen
    // has no saved size, so leaving it sets none.
    if (fullScreen == this->fullScreen()) return;
    if (fullScreen) SDL_GetWindowSize(window_, &windowedWidth_, &windowedHeight_);
    SDL_SetWindowFullscreen(window_, fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    // Without a window manager to restore it, SDL would keep the full screen's size.
    if (!fullScreen && windowedWidth_ > 0)
        SDL_SetWindowSize(window_, windowedWidth_, windowedHeight_);
}

}  // namespace engine::gl
