/*
 * Static accessors over the ApplicationState of the engine that is current on the calling thread.
 */
#include "engine/core/Application.h"

#include "engine/core/Engine.h"

#ifndef FANUS_VERSION
// Used when the build defines no version of its own.
#define FANUS_VERSION "0.0.0"
#endif

namespace engine {

// Needs no engine; the Engine constructor copies it into application.version.
const char* BuildVersion() {
    return FANUS_VERSION;
}

// Engine::Current() throws when the thread has no engine, so one must exist before the accessors
// below are used.
static ApplicationState& A() {
    return Engine::Current().application;
}

const std::string& Application::version() {
    return A().version;
}
int Application::targetFrameRate() {
    return A().targetFrameRate;
}
void Application::SetTargetFrameRate(int fps) {
    A().targetFrameRate = fps;
}
int Application::vSyncCount() {
    return A().vSyncCount;
}
void Application::SetVSyncCount(int c) {
    A().vSyncCount = c;
}
ScreenOrientation Application::orientation() {
    return A().orientation;
}
void Application::SetOrientation(ScreenOrientation o) {
    A().orientation = o;
}
int Application::screenWidth() {
    return A().screenWidth;
}
int Application::screenHeight() {
    return A().screenHeight;
}
void Application::SetScreenSize(int w, int h) {
    A().screenWidth = w;
    A().screenHeight = h;
}
const std::string& Application::platform() {
    return A().platform;
}
bool Application::isEditor() {
    return A().isEditor;
}
void Application::SetEditor(bool e) {
    A().isEditor = e;
}
bool Application::isPlaying() {
    return A().isPlaying;
}
bool Application::isDevelopmentBuild() {
    return A().isDevelopmentBuild;
}
void Application::SetDevelopmentBuild(bool d) {
    A().isDevelopmentBuild = d;
}
bool Application::isDebugBuild() {
    return A().isDebugBuild;
}
// Raises a flag and returns: the frame under way runs on, and whoever drives the frames has to
// read quitRequested().
void Application::Quit() {
    A().quitRequested = true;
}
bool Application::quitRequested() {
    return A().quitRequested;
}

bool Application::isFocused() {
    return A().focused;
}

}  // namespace engine
