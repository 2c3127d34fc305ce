// The UI keeps its layout between frames and works it out again only when something it depends
// on changed: each change below must reach hit-testing at once, with no explicit invalidation,
// and leave the elements exactly as a layout from scratch would.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "UiFixture.h"
#include "engine/ui/Label.h"

namespace engine {
namespace {

class LayoutUpdateTest : public UiFixture {
public:
    // A panel filling the left half of the screen (x 0 to 270) and a button in it, stretched
    // across it less 170 px and standing on its left edge: 100 x 100 at x 0 to 100, y 430 to 530.
    LayoutUpdateTest() {
        panel_ =
            &Element("Panel", {.anchorMin = {0, 0}, .anchorMax = {0.5f, 1}, .sizeDelta = {0, 0}});
        button_ = &Element("Button",
                           {.anchorMin = {0, 0.5f},
                            .anchorMax = {1, 0.5f},
                            .pivot = {0, 0.5f},
                            .sizeDelta = {-170, 100}},
                           &panel_->transform());
        engine_.Step(0.02);
    }
    Graphic* At(Vec2 p) { return ui().Raycast(p); }
    // The elements now, compared field by field with a layout from scratch.
    void ExpectAsFromScratch() {
        const std::vector<PlacedGraphic> kept = ui().Elements();
        ui().Invalidate();
        const std::vector<PlacedGraphic>& fresh = ui().Elements();
        ASSERT_EQ(kept.size(), fresh.size());
        for (size_t i = 0; i < kept.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(kept[i].graphic, fresh[i].graphic);
            EXPECT_EQ(kept[i].canvas, fresh[i].canvas);
            EXPECT_EQ(kept[i].rootCanvas, fresh[i].rootCanvas);
            EXPECT_EQ(kept[i].local, fresh[i].local);
            EXPECT_EQ(kept[i].origin, fresh[i].origin);
            EXPECT_EQ(kept[i].invX, fresh[i].invX);
            EXPECT_EQ(kept[i].invY, fresh[i].invY);
            EXPECT_EQ(kept[i].screen, fresh[i].screen);
        }
    }
    RectTransform& panel() { return *panel_->rectTransform(); }
    Engine& engine() { return engine_; }
    RectTransform& button() { return *button_->rectTransform(); }
    Image* panel_;
    Image* button_;
};

TEST_F(LayoutUpdateTest, ASteadyFrameNeitherRebuildsNorLaysOut) {
    const uint64_t rebuilds = ui().rebuildCount(), layouts = ui().relayoutCount();
    for (int i = 0; i < 10; ++i) engine_.Step(0.02);
    EXPECT_EQ(At({50, 480}), button_);
    button_->color = Color::Red();  // drawn differently, laid out the same
    button_->raycastTarget = false;
    EXPECT_EQ(At({50, 480}), panel_);
    engine_.Step(0.02);
    EXPECT_EQ(ui().rebuildCount(), rebuilds);
    EXPECT_EQ(ui().relayoutCount(), layouts);
}

struct Change {
    const char* name;
    std::function<void(LayoutUpdateTest&)> make;
    Vec2 point;  // where the button lies after the change and not before
};

void PrintTo(const Change& c, std::ostream* os) {
    *os << c.name;
}

class LayoutChangeTest : public LayoutUpdateTest, public ::testing::WithParamInterface<Change> {};

TEST_P(LayoutChangeTest, ReachesHitTestingAtOnceAsALayoutFromScratch) {
    const Change& c = GetParam();
    EXPECT_NE(At(c.point), button_);
    c.make(*this);
    EXPECT_EQ(At(c.point), button_);
    ExpectAsFromScratch();
    engine_.Step(0.02);
    EXPECT_EQ(At(c.point), button_);
}

const Change kChanges[] = {
    // The panel's anchors widen it to 540 px, and the button stretched across it to 370.
    Change{"ParentAnchors",
           [](LayoutUpdateTest& w) {
               w.panel().SetAnchorMax({1, 1});
           },
           {300, 480}},
    Change{"ParentSize",
           [](LayoutUpdateTest& w) {
               w.panel().SetSizeDelta({200, 0});
           },
           {250, 480}},
    Change{"Pivot",
           [](LayoutUpdateTest& w) {
               w.button().SetPivot({0, 0});
           },
           {50, 560}},
    Change{"Size",
           [](LayoutUpdateTest& w) {
               w.button().SetSizeDelta({-170, 300});
           },
           {50, 600}},
    Change{"AnchoredPosition",
           [](LayoutUpdateTest& w) {
               w.button().SetAnchoredPosition({0, 200});
           },
           {50, 700}},
    Change{"ParentAnchoredPosition",
           [](LayoutUpdateTest& w) {
               w.panel().SetAnchoredPosition({100, 0});
           },
           {150, 480}},
    // Scaled about the panel's centre (135, 480), the button spans x -135 to 65, y 380 to 580.
    Change{"ParentScale",
           [](LayoutUpdateTest& w) {
               w.panel_->transform().SetLocalScale({2, 2, 1});
           },
           {-100, 400}},
    // Turned about the same centre, it stands at x 85 to 185, y 345 to 445.
    Change{"ParentTurn",
           [](LayoutUpdateTest& w) {
               w.panel_->transform().SetLocalEulerAngles({0, 0, 90});
           },
           {150, 380}},
    // The canvas is 1080 wide and centred at 540: the panel's centre is at 405 and the button
    // spans x 270 to 640.
    Change{"ScreenSize",
           [](LayoutUpdateTest& w) { w.engine().application.screenWidth = 1080; },
           {600, 480}}};

std::string ChangeName(const ::testing::TestParamInfo<Change>& param) {
    return param.param.name;
}

INSTANTIATE_TEST_SUITE_P(LayoutUpdateTest, LayoutChangeTest, ::testing::ValuesIn(kChanges),
                         ChangeName);

TEST_F(LayoutUpdateTest, ActivatingMovingAndAddingElementsChangesWhatIsHit) {
    panel_->sceneObject().SetActive(false);
    EXPECT_EQ(At({50, 480}), nullptr);
    panel_->sceneObject().SetActive(true);  // its elements join hit-testing
    EXPECT_EQ(At({50, 480}), button_);
    ExpectAsFromScratch();

    // A cover laid over the button, then moved behind it among its siblings.
    Image& cover =
        Element("Cover", {.sizeDelta = {60, 60}, .position = {-85, 0}}, &panel_->transform());
    EXPECT_EQ(At({50, 480}), &cover);
    cover.transform().SetAsFirstSibling();
    EXPECT_EQ(At({50, 480}), button_);
    ExpectAsFromScratch();

    // Moved under the right half's panel, the button stretches across that one: x 270 to 370.
    Image& right =
        Element("Right", {.anchorMin = {0.5f, 0}, .anchorMax = {1, 1}, .sizeDelta = {0, 0}});
    button_->transform().SetParent(&right.transform(), false);
    EXPECT_EQ(At({320, 480}), button_);
    EXPECT_EQ(At({50, 480}), &cover);
    ExpectAsFromScratch();

    // A caption added to the button lies over it; a second canvas over both until it sorts below.
    Label& caption = Element<Label>("Caption", {.sizeDelta = {20, 20}}, &button_->transform());
    EXPECT_EQ(At({320, 480}), &caption);
    Canvas& over = engine_.CreateObject("Over").AddComponent<Canvas>();
    Image& veil = Element("Veil", {.sizeDelta = {540, 960}}, &over.transform());
    EXPECT_EQ(At({320, 480}), &veil);
    over.sortingOrder = -1;
    EXPECT_EQ(At({320, 480}), &caption);
    ExpectAsFromScratch();
}

TEST_F(LayoutUpdateTest, RectanglesReadInCodeAreUpToDate) {
    EXPECT_EQ(panel().rect(), (Rect{-135, -480, 270, 960}));
    EXPECT_EQ(button().rect(), (Rect{0, -50, 100, 100}));
    panel().SetSizeDelta({-70, 0});  // the child's rectangle follows its parent's at once
    EXPECT_EQ(button().rect(), (Rect{0, -50, 30, 100}));
    EXPECT_EQ(button().ScreenRect(), (Rect{0, 430, 30, 100}));  // where its transform keeps it
    button().SetAnchorMax({1, 1});
    EXPECT_EQ(button().rect(), (Rect{0, -290, 30, 580}));  // up to the panel's top, 100 more
}

}  // namespace
}  // namespace engine
