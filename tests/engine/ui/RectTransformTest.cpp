/*
 * Checks the arithmetic that turns anchors, pivot, size delta and anchored position into pixel
 * rectangles, with y growing upwards from the lower left corner. The tests hang elements on the
 * fixture's 540 x 960 root canvas and compare screen rectangles, local sizes and positions read
 * back. Some go the other way and set a world position or a final size, then read the anchored
 * values derived from it. The last one covers the fill amount of an image.
 */
#include <gtest/gtest.h>

#include "UiFixture.h"

namespace engine {
namespace {

using RectTransformTest = UiFixture;

void ExpectRect(const Rect& got, const Rect& want) {
    EXPECT_NEAR(got.x, want.x, 1e-3f);
    EXPECT_NEAR(got.y, want.y, 1e-3f);
    EXPECT_NEAR(got.width, want.width, 1e-3f);
    EXPECT_NEAR(got.height, want.height, 1e-3f);
}

TEST_F(RectTransformTest, TheRootCanvasCoversTheScreen) {
    ui().Elements();
    ExpectRect(canvas_->rectTransform().ScreenRect(), {0, 0, 540, 960});
    engine_.application.screenWidth = 600;  // a resized window
    // The new width is read after a step has run, and the canvas then follows it from 540 to 600
    // while the height stays.
    engine_.Step(0.02);
    ExpectRect(canvas_->rectTransform().ScreenRect(), {0, 0, 600, 960});
}

TEST_F(RectTransformTest, ScreenRectsFollowAnchorsPivotsAndSizes) {
    struct Case {
        const char* name;
        Layout layout;
        Rect want;
    };
    // Size is the anchor span plus sizeDelta, and the pivot lands on the anchor point plus
    // position. For the bottom bar the width is 540 - 20 = 520, and its pivot at x 270 puts the
    // left edge at 270 - 260 = 10. For the left half the height is 960 - 60 = 900, and its top at
    // 960 - 30 = 930 puts the lower edge at 30.
    const Case cases[] = {
        {"centred", {{.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {100, 50}, {0, 0}}, {220, 455, 100, 50}},
        {"centred, moved",
         {{.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {100, 50}, {30, -40}},
         {250, 415, 100, 50}},
        {"stretched over the screen",
         {{0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {0, 0}},
         {0, 0, 540, 960}},
        {"bottom bar with margins",
         {{0, 0}, {1, 0}, {.5f, 0}, {-20, 100}, {0, 10}},
         {10, 10, 520, 100}},
        {"upper right corner", {{1, 1}, {1, 1}, {1, 1}, {80, 40}, {-10, -10}}, {450, 910, 80, 40}},
        {"pivot at lower left",
         {{.5f, .5f}, {.5f, .5f}, {0, 0}, {100, 100}, {0, 0}},
         {270, 480, 100, 100}},
        {"left half, pivot at top",
         {{0, 0}, {.5f, 1}, {.5f, 1}, {0, -60}, {0, -30}},
         {0, 30, 270, 900}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto& img = Element(c.name, c.layout);
        RectTransform& rt = *img.rectTransform();
        ExpectRect(rt.ScreenRect(), c.want);
        EXPECT_NEAR(rt.rect().width, c.want.width, 1e-3f);
        EXPECT_NEAR(rt.rect().height, c.want.height, 1e-3f);
        EXPECT_NEAR(rt.anchoredPosition().x, c.layout.position.x, 1e-3f);
        EXPECT_NEAR(rt.anchoredPosition().y, c.layout.position.y, 1e-3f);
    }
}

TEST_F(RectTransformTest, NestedRectanglesAreLaidInTheirParent) {
    // A panel inset by 20 px on every side, and a child filling its upper half.
    auto& panel = Element("Panel", {{0, 0}, {1, 1}, {.5f, .5f}, {-40, -40}, {0, 0}});
    auto& child = Element("Child", {{0, .5f}, {1, 1}, {0, 0}, {0, 0}, {0, 0}}, &panel.transform());
    ExpectRect(panel.rectTransform()->ScreenRect(), {20, 20, 500, 920});
    ExpectRect(child.rectTransform()->ScreenRect(), {20, 480, 500, 460});

    // Scaling the panel about its centre scales the child with it.
    panel.transform().SetLocalScale({0.5f, 0.5f, 1});
    // The panel's centre is (270, 480). The child's left edge moves from 20 to 270 - 250 / 2 =
    // 145, while its lower edge already lies on the centre line and stays at 480.
    ExpectRect(child.rectTransform()->ScreenRect(), {145, 480, 250, 230});
}

TEST_F(RectTransformTest, WorldPositionsAreScreenPixelsOnTheCanvas) {
    auto& knob = Element("Knob", {{0, 0}, {0, 0}, {.5f, .5f}, {50, 50}, {0, 0}});
    ui().Elements();  // the canvas is laid on the screen
    knob.transform().SetPosition({300, 700, 0});
    // Both anchors sit at the canvas origin, so the anchored position equals the pixel position;
    // other anchors would shift it.
    EXPECT_EQ(knob.rectTransform()->anchoredPosition(), Vec2(300, 700));
    ExpectRect(knob.rectTransform()->ScreenRect(), {275, 675, 50, 50});

    knob.rectTransform()->SetAnchoredPosition({10, 20});
    EXPECT_EQ(knob.transform().position(), Vec3(10, 20, 0));
}

TEST_F(RectTransformTest, SetSizeAccountsForStretchedAnchors) {
    auto& bar = Element("Bar", {{0, 0}, {1, 0}, {.5f, .5f}, {0, 10}, {0, 0}});
    bar.rectTransform()->SetSize({300, 40});
    // Across x the anchors already span 540, so a width of 300 needs a delta of -240. In y they
    // coincide, so the delta is the height itself.
    EXPECT_EQ(bar.rectTransform()->sizeDelta(), Vec2(300 - 540, 40));
    EXPECT_NEAR(bar.rectTransform()->rect().width, 300, 1e-3f);
}

TEST_F(RectTransformTest, ImageFillIsReadWithinZeroToOne) {
    auto& img = Element("Fill", {});
    EXPECT_EQ(img.FillFraction(), 1.0f);  // a simple image is drawn whole
    img.type = ImageType::Filled;
    // Pairs of the amount set and the fraction read: values beyond the range are clamped to its
    // ends, and NaN reads as 0.
    const std::pair<float, float> cases[] = {{0.25f, 0.25f}, {-1, 0}, {2, 1}, {NAN, 0}};
    for (auto [amount, want] : cases) {
        img.fillAmount = amount;
        EXPECT_EQ(img.FillFraction(), want) << amount;
    }
}

}  // namespace
}  // namespace engine
