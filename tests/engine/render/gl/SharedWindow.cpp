/*
 * Opens one window through a googletest global environment, which owns it until its TearDown, and
 * hands tests a plain pointer they must not delete.
 */
#include "tests/engine/render/gl/SharedWindow.h"

#include <gtest/gtest.h>

namespace engine::gl {
namespace {

class WindowEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        WindowOptions o;
        o.title = "render test";
        o.resizable = false;
        o.vsync = false;
        window = Window::Open(o, &error);
    }
    void TearDown() override { window.reset(); }
    std::unique_ptr<Window> window;
    std::string error;
};
WindowEnvironment* gWindows =
    static_cast<WindowEnvironment*>(::testing::AddGlobalTestEnvironment(new WindowEnvironment));

}  // namespace

Window* SharedWindow() {
    // ADD_FAILURE records the failure and carries on, so the caller still gets null and must check
    // for it.
    if (!gWindows->window) ADD_FAILURE() << gWindows->error;
    return gWindows->window.get();
}

std::string Str(const Color& c) {
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) +
           ")";
}

}  // namespace engine::gl
