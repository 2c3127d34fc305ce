#pragma once
// What the leak check of a sanitizer build needs from a program that opens a window. The D-Bus, X
// and GL driver libraries keep a few allocations until the process ends, none of them ours: the
// program carries suppressions for them (LeakCheck.cpp), so a leak report at exit is one of ours.

namespace engine::gl {

// Keeps every library loaded now mapped until exit. The GL driver is unloaded when the window
// closes, and a leak in an unloaded module shows as unknown and matches no suppression. Called by
// Window::Open once the driver is loaded.
void PinLoadedLibraries();

}  // namespace engine::gl
