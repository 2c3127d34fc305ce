#pragma once
// The immediate-mode overlay: during the overlay pass (components' OnGUI) code adds labels; the
// labels of the frame stay readable, by the renderer and by tests, until the next overlay pass.
// Overlay rectangles are in screen pixels with the origin at the upper left corner, y down.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Service.h"
#include "engine/ui/Rect.h"

namespace engine {

struct GUIStyle {
    TextAnchor alignment = TextAnchor::UpperLeft;
    int fontSize = 0;  // 0: the renderer's default size
    Color textColor = Color::White();
};

struct OverlayLabel {
    Rect rect;
    std::string text;
    TextAnchor alignment = TextAnchor::UpperLeft;
    int fontSize = 0;
    Color color = Color::White();
};

class Overlay : public Service {
public:
    explicit Overlay(Engine& e);

    // Outside the overlay pass the label is dropped with a warning.
    void Label(const Rect& rect, std::string_view text, const GUIStyle& style);
    const std::vector<OverlayLabel>& labels() const { return labels_; }
    bool inPass() const { return inPass_; }

    void OnBeginOverlay() override;
    void OnRender() override;

private:
    std::vector<OverlayLabel> labels_;
    bool inPass_ = false;
    bool sawPass_ = false;
    int64_t createdFrame_ = 0;  // made by the first label of a pass it did not see begin
    bool warned_ = false;
};

// Static entry points for OnGUI code, reaching the current engine's overlay.
class GUI {
public:
    static void Label(const Rect& rect, std::string_view text, const GUIStyle& style = {});
};

}  // namespace engine
