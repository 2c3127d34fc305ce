#include "engine/ui/Overlay.h"

#include "engine/core/Engine.h"

namespace engine {

Overlay::Overlay(Engine& e) : Service(e, ServiceOrder::Overlay), createdFrame_(e.time.frameCount) {}

void Overlay::OnBeginOverlay() {
    labels_.clear();
    inPass_ = true;
    sawPass_ = true;
}

void Overlay::OnRender() {
    inPass_ = false;
}

void Overlay::Label(const Rect& rect, std::string_view text, const GUIStyle& style) {
    // Made by this frame's first label, the overlay missed the start of the pass it is in.
    bool firstPass = !sawPass_ && createdFrame_ == engine().time.frameCount;
    if (!inPass_ && !firstPass) {
        if (!warned_) {
            Log::Warning("GUI.Label outside the overlay pass is ignored: \"{}\"", text);
            warned_ = true;
        }
        return;
    }
    labels_.push_back({rect, std::string(text), style.alignment, style.fontSize, style.textColor});
}

void GUI::Label(const Rect& rect, std::string_view text, const GUIStyle& style) {
    Engine::Current().GetService<Overlay>().Label(rect, text, style);
}

}  // namespace engine
