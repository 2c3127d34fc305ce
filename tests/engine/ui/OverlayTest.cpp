/*
 * Checks how GUI.Label calls are collected for drawing. A component issues two labels from OnGUI,
 * and the engine's Overlay service holds what the latest pass produced, so the list neither grows
 * from frame to frame nor outlives a pass without labels. A label issued between steps never
 * enters the list and leaves a warning in the log.
 */
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "engine/ui/Overlay.h"

namespace engine {
namespace {

class Hud : public Component {
public:
    int frames = 0;
    void OnGUI() override {
        ++frames;
        GUIStyle style{TextAnchor::LowerCenter, 19, Color(0, 0, 0.5f, 1)};
        GUI::Label({0, 912, 540, 19.2f}, "v 1.0", style);
        style.alignment = TextAnchor::UpperRight;
        GUI::Label({0, 0, 540, 19}, "frame " + std::to_string(frames), style);
    }
};

using OverlayTest = UiFixture;

TEST_F(OverlayTest, TheLabelsOfAFrameAreKeptUntilTheNextPass) {
    auto& hud = engine_.CreateObject("Hud").AddComponent<Hud>();
    engine_.Step(0.02);  // the overlay service is made by the first label
    engine_.Step(0.02);
    const auto& labels = engine_.GetService<Overlay>().labels();
    // Two steps issued four labels, but the list holds the two of the second step, hence "frame 2"
    // below.
    ASSERT_EQ(labels.size(), 2u);
    EXPECT_EQ(labels[0].text, "v 1.0");
    EXPECT_EQ(labels[0].rect, (Rect{0, 912, 540, 19.2f}));
    EXPECT_EQ(labels[0].alignment, TextAnchor::LowerCenter);
    EXPECT_EQ(labels[0].fontSize, 19);
    EXPECT_EQ(labels[0].color, Color(0, 0, 0.5f, 1));
    EXPECT_EQ(labels[1].text, "frame 2");
    EXPECT_EQ(labels[1].alignment, TextAnchor::UpperRight);

    hud.SetEnabled(false);
    engine_.Step(0.02);
    EXPECT_TRUE(labels.empty());
}

TEST_F(OverlayTest, LabelsOutsideTheOverlayPassAreDroppedWithAWarning) {
    engine_.GetService<Overlay>();
    engine_.Step(0.02);
    GUI::Label({0, 0, 10, 10}, "stray");
    GUI::Label({0, 0, 10, 10}, "stray again");
    EXPECT_TRUE(engine_.GetService<Overlay>().labels().empty());
    // Two stray calls give one warning, which quotes the first text.
    EXPECT_EQ(log_->Count(LogLevel::Warning), 1);
    EXPECT_TRUE(log_->Contains(LogLevel::Warning,
                               "GUI.Label outside the overlay pass is ignored: \"stray\""));
}

}  // namespace
}  // namespace engine
