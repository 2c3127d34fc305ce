/*
 * Checks which graphic a screen point hits, and how touches on those graphics become button clicks
 * and toggle changes. The first fixture places two overlapping squares and asks the UI directly
 * through Raycast, so its tests mostly need no engine step. The second drives the whole path
 * instead: scripted finger events go in, engine steps process them, and listeners record what the
 * controls report. Points are in screen units with y growing upwards, and elements placed without
 * an offset are centred at (270, 480).
 */
#include <gtest/gtest.h>

#include <vector>

#include "UiFixture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/ui/Toggle.h"

namespace engine {
namespace {

class HitTestTest : public UiFixture {
protected:
    // Two overlapping 200 x 200 squares: back centred at (270, 480), front 100 px to the right.
    HitTestTest() {
        // Creation order matters: the front is made second, so it is the later sibling and wins
        // where the squares overlap, x 270 to 370.
        back_ = &Element("Back", {.sizeDelta = {200, 200}});
        front_ = &Element("Front", {.sizeDelta = {200, 200}, .position = {100, 0}});
    }
    Graphic* At(float x, float y) { return ui().Raycast({x, y}); }
    Image* back_;
    Image* front_;
};

TEST_F(HitTestTest, TheTopmostTouchTakingElementIsHit) {
    struct Case {
        Vec2 point;
        Graphic* want;
    };
    const Case cases[] = {
        {{200, 480}, back_},    // only the back
        {{300, 480}, front_},   // both: the later sibling lies on top
        {{460, 480}, front_},   // only the front
        {{170, 380}, back_},    // the back's lower left corner, edges included
        {{169, 480}, nullptr},  // just outside
        {{300, 700}, nullptr},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(At(c.point.x, c.point.y), c.want) << c.point.x << ", " << c.point.y;
    }
}

TEST_F(HitTestTest, ElementsThatAreOffOrDoNotTakeTouchesAreSkipped) {
    // Each way of taking the front out is undone before the next is tried, so every check sees one
    // cause alone.
    front_->raycastTarget = false;
    EXPECT_EQ(At(300, 480), back_);
    front_->raycastTarget = true;

    front_->SetEnabled(false);
    EXPECT_EQ(At(300, 480), back_);
    front_->SetEnabled(true);

    front_->sceneObject().SetActive(false);
    EXPECT_EQ(At(300, 480), back_);
    front_->sceneObject().SetActive(true);

    // Destruction comes last because it can't be undone and front_ must not be used afterwards. At
    // (460, 480) only the front was present, so nothing is left to hit.
    engine_.DestroyImmediate(front_->sceneObject());
    EXPECT_EQ(At(300, 480), back_);
    EXPECT_EQ(At(460, 480), nullptr);
}

TEST_F(HitTestTest, AnInactiveOrDisabledCanvasHitsNothing) {
    canvas_->SetEnabled(false);
    EXPECT_EQ(At(300, 480), nullptr);
    canvas_->SetEnabled(true);
    canvas_->sceneObject().SetActive(false);
    EXPECT_EQ(At(300, 480), nullptr);
    // Naming the inactive canvas directly also gives no hit, and the log must hold a warning about
    // it.
    EXPECT_EQ(ui().Raycast(*canvas_, {300, 480}), nullptr);
    EXPECT_TRUE(
        log_->Contains(LogLevel::Warning, "Hit-test on the inactive canvas Canvas hits nothing"));
    canvas_->sceneObject().SetActive(true);
    EXPECT_EQ(ui().Raycast(*canvas_, {300, 480}), front_);
}

TEST_F(HitTestTest, CanvasesStackBySortingOrder) {
    Canvas& over = engine_.CreateObject("Over").AddComponent<Canvas>();
    // The cover spans x 275 to 325, so (300, 480) lies on it and on both squares of the first
    // canvas.
    auto& cover = Element("Cover", {.sizeDelta = {50, 50}, .position = {30, 0}}, &over.transform());
    EXPECT_EQ(At(300, 480), &cover);
    over.sortingOrder = -1;  // now below the first canvas
    ui().Invalidate();
    EXPECT_EQ(At(300, 480), front_);
}

TEST_F(HitTestTest, RotatedAndScaledElementsAreHitInTheirOwnShape) {
    // The front would otherwise cover several of the points probed below, such as (405, 480).
    engine_.DestroyImmediate(front_->sceneObject());
    // A 200 x 200 square turned 45 degrees: a diamond reaching 141 px from its centre.
    back_->transform().SetLocalEulerAngles({0, 0, 45});
    ui().Invalidate();
    // The diamond holds points whose x and y distances from the centre add up to at most about
    // 141: 135 + 0 is inside, 95 + 95 = 190 is not.
    EXPECT_EQ(At(270 + 135, 480), back_);
    EXPECT_EQ(At(270 + 95, 480 + 95), nullptr);  // inside the unrotated square, outside the diamond
    back_->transform().SetLocalEulerAngles({0, 0, 0});
    // Half extents become 50 across and 200 up, so 60 to the side misses while 40 across and 190
    // up hits.
    back_->transform().SetLocalScale({0.5f, 2, 1});
    ui().Invalidate();
    EXPECT_EQ(At(270 + 60, 480), nullptr);
    EXPECT_EQ(At(270 + 40, 480 + 190), back_);
    back_->transform().SetLocalScale({0, 1, 1});  // squashed flat
    ui().Invalidate();
    EXPECT_EQ(At(270, 480), nullptr);
}

TEST_F(HitTestTest, FingersAreOverUIOnlyWhenTheyGoDownOnAnElementThatTakesTouches) {
    engine_.CreateObject("Touch").AddComponent<TouchInput>();
    std::vector<bool> over;
    TouchInput::OnFingerDown().Subscribe([&](const Finger& f) { over.push_back(f.startedOverUI); });
    ScriptedInput& in = *engine_.GetService<TouchInputSystem>().scripted();
    // The second finger lands where only the front lies, so with the front ignoring touches it
    // counts as off the UI, like the third in the empty corner.
    front_->raycastTarget = false;
    const Vec2 points[] = {{200, 480}, {460, 480}, {10, 10}};
    for (int i = 0; i < 3; ++i) in.Down(i, points[i]);
    engine_.Step(0.02);
    // Comparing the whole vector also checks that each finger reports once, in the order the
    // fingers went down.
    EXPECT_EQ(over, (std::vector<bool>{true, false, false}));
}

class ClickTest : public UiFixture {
protected:
    ClickTest() {
        engine_.CreateObject("Touch").AddComponent<TouchInput>();
        input_ = engine_.GetService<TouchInputSystem>().scripted();
        Image& img = Element("Button", {.sizeDelta = {200, 100}});
        button_ = &img.sceneObject().AddComponent<Button>();
        button_->onClick.AddListener([this] { ++clicks_; });
        // The button's caption lies over its image and takes touches too.
        label_ = &Element<Label>("Caption", {.sizeDelta = {180, 80}}, &img.transform());
    }
    // Down and up are stepped separately so that the press is processed before its release. Finger
    // 1 is used for every press, and the last step leaves a frame with no new input before it goes
    // down again.
    void Press(Vec2 down, Vec2 up) {
        input_->Down(1, down);
        engine_.Step(0.02);
        input_->Up(1, up);
        engine_.Step(0.02);
        engine_.Step(0.02);
    }
    ScriptedInput* input_;
    Button* button_;
    Label* label_;
    int clicks_ = 0;
};

TEST_F(ClickTest, APressThatStartsAndEndsOnTheButtonClicksIt) {
    struct Case {
        const char* name;
        Vec2 down, up;
        int clicks;
    };
    // The caption spans x 180 to 360 and the image x 170 to 370, so x 175 and 365 touch the image
    // alone.
    const Case cases[] = {
        {"on the caption", {270, 480}, {280, 470}, 1},
        {"on the button's rim", {175, 440}, {365, 520}, 1},
        {"dragged off", {270, 480}, {270, 700}, 0},
        {"dragged on", {270, 700}, {270, 480}, 0},
    };
    for (const Case& c : cases) {
        clicks_ = 0;
        Press(c.down, c.up);
        EXPECT_EQ(clicks_, c.clicks) << c.name;
    }
}

TEST_F(ClickTest, ANonInteractableOrHiddenButtonDoesNotClick) {
    button_->interactable = false;
    Press({270, 480}, {270, 480});
    EXPECT_EQ(clicks_, 0);
    EXPECT_FALSE(button_->pressed());

    // Made uninteractable while held down.
    button_->interactable = true;
    input_->Down(1, {270, 480});
    engine_.Step(0.02);
    EXPECT_TRUE(button_->pressed());
    // Here the object is deactivated under a held finger: the release must neither click nor leave
    // the button pressed. The count has not been reset, so zero covers both halves of the test.
    button_->sceneObject().SetActive(false);
    input_->Up(1, {270, 480});
    engine_.Step(0.02);
    EXPECT_EQ(clicks_, 0);
    EXPECT_FALSE(button_->pressed());
}

TEST_F(ClickTest, UIClicksDoNotDependOnTheTouchInputComponent) {
    // Only the component is disabled; the button must still get its press from the same scripted
    // input.
    engine_.FindObjectOfType<TouchInput>()->SetEnabled(false);
    Press({270, 480}, {270, 480});
    EXPECT_EQ(clicks_, 1);
}

TEST_F(ClickTest, AToggleFlipsOnAPressAndReportsEveryChange) {
    Image& box = Element("Toggle", {.sizeDelta = {50, 50}, .position = {0, 300}});
    Image& check = Element("Check", {.sizeDelta = {40, 40}}, &box.transform());
    Toggle& t = box.sceneObject().AddComponent<Toggle>();
    t.graphic = &check;
    std::vector<bool> changes;
    t.onValueChanged.AddListener([&](bool v) { changes.push_back(v); });

    // The toggle starts on, so the first press lands on the check mark and turns it off. That
    // disables the check mark, and the second press lands on the box beneath.
    Press({270, 780}, {270, 780});
    EXPECT_FALSE(t.isOn());
    EXPECT_FALSE(check.enabled());
    Press({270, 780}, {270, 780});
    t.SetIsOn(true);  // no change, no event
    // The silent setter adds nothing to the recorded changes but must still hide the check mark.
    t.SetIsOnWithoutNotify(false);
    EXPECT_EQ(changes, (std::vector<bool>{false, true}));
    EXPECT_FALSE(check.enabled());
}

}  // namespace
}  // namespace engine
