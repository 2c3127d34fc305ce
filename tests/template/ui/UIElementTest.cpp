/*
 * Tests how UI elements are initialised, shown and hidden, and how text components pass values to
 * labels. Panels are built in a small scene, driven either by direct calls or by running one
 * frame, and then checked through the active flag of the view object beneath each element. Error
 * handling is checked by comparing the whole logged error list, so an extra message fails a test
 * just as a missing one does. GoogleTest builds a new fixture for each test, so scene and log are
 * not shared between them.
 */
#include <gtest/gtest.h>

#include "engine/text/Text3D.h"
#include "engine/ui/Label.h"
#include "template/ui/LevelText.h"
#include "template/ui/MoneyText.h"
#include "template/ui/UIElement.h"
#include "tests/template/FlowWorld.h"

namespace {

using flowtest::FlowWorld;
using TamselTemplate::UI::UIElement;
using Strings = std::vector<std::string>;

// Holds plain pointers to objects living in the fixture's world, so the copies made by the
// brace-list loops below refer to the same scene objects.
struct Panel {
    UIElement* element;
    engine::SceneObject* shown;  // its one UI object
};

struct UIElementTest : ::testing::Test {
    FlowWorld w;
    // A panel under parent with one UI object; fields set before creation.
    Panel Make(const std::string& name, engine::SceneObject* parent, bool withParent = true,
               bool initOnStart = false) {
        // Stays open until Make returns, after the last field is written; closing it earlier would
        // let creation run with default settings.
        engine::Engine::CreationBatch batch(w.engine);
        auto& obj = w.Object(name, parent);
        auto& e = obj.AddComponent<UIElement>();
        auto& shown = w.Object(name + "/view", &obj);
        e.uiObjects.push_back(&shown.AddComponent<engine::RectTransform>());
        e.activateWithParent = withParent;
        e.initOnStart = initOnStart;
        return {&e, &shown};
    }
};

TEST_F(UIElementTest, InitialisationAndActivationRules) {
    Panel parent = Make("Parent", nullptr);
    Panel follows = Make("Follows", &parent.element->sceneObject());
    Panel stays = Make("Stays", &parent.element->sceneObject(), false);
    // Must be linked before Initialize, since the parent reaches its children through this list.
    parent.element->subUIElements = {follows.element, stays.element};

    parent.element->Activate();
    EXPECT_EQ(w.Errors(), (Strings{"UI Element Parent couldn't be activated or deactivated "
                                   "because it is not initialized yet."}));
    // Without clearing, the exact comparison after the second Initialize would also find this
    // first message.
    w.log.Clear();

    // Switched off by hand so that the next check proves Initialize turns the element's own object
    // back on.
    parent.element->sceneObject().SetActive(false);
    parent.element->Initialize();
    EXPECT_TRUE(parent.element->sceneObject().activeSelf());
    for (const Panel& p : {parent, follows, stays}) {
        EXPECT_TRUE(p.element->isInitialized());
        EXPECT_FALSE(p.shown->activeSelf());
        EXPECT_FALSE(p.element->IsActive());
    }

    parent.element->Activate();
    EXPECT_TRUE(parent.shown->activeSelf());
    EXPECT_TRUE(follows.shown->activeSelf());
    EXPECT_FALSE(stays.shown->activeSelf());  // not activated with its parent

    // Shown separately so that hiding it proves something: Deactivate reaches this child although
    // Activate skipped it.
    stays.element->Activate();
    parent.element->Deactivate();
    for (const Panel& p : {parent, follows, stays}) EXPECT_FALSE(p.shown->activeSelf());
    EXPECT_TRUE(parent.element->sceneObject().activeSelf());  // its own object is not switched

    // Already initialised through the parent, so this direct call counts as the second.
    follows.element->Initialize();
    EXPECT_EQ(w.Errors(), (Strings{"Follows is already initialized. It is being tried to be "
                                   "initialized more than once which may cause unpredictable "
                                   "issue."}));

    // Makes the parent and follower views visible again, giving PrepareForBuild something to hide.
    parent.element->Activate();
    parent.element->PrepareForBuild();
    for (const Panel& p : {parent, follows, stays}) {
        EXPECT_TRUE(p.element->sceneObject().activeSelf());
        EXPECT_FALSE(p.shown->activeSelf());
    }
}

TEST_F(UIElementTest, TheManagerInitialisesItsDirectChildren) {
    auto& canvas = w.Canvas();
    Panel managed = Make("Managed", &canvas.sceneObject());
    // With initOnStart set, this direct child is initialised by itself and by the manager, which
    // gives exactly one error.
    Panel twice = Make("Twice", &canvas.sceneObject(), true, true);
    auto& holder = w.Object("Holder", &canvas.sceneObject());  // no element: skipped
    Panel deep = Make("Deep", &holder);
    w.Frames(1);
    EXPECT_TRUE(managed.element->isInitialized());
    EXPECT_TRUE(twice.element->isInitialized());
    EXPECT_FALSE(deep.element->isInitialized());
    EXPECT_EQ(w.Errors(), (Strings{"Twice is already initialized. It is being tried to be "
                                   "initialized more than once which may cause unpredictable "
                                   "issue."}));
    EXPECT_EQ(canvas.mainCanvas.Get(), canvas.GetComponent<engine::Canvas>());
}

TEST_F(UIElementTest, TextGoesToTheFirstPresentComponent) {
    auto& both = w.Object("Both");
    auto& label = both.AddComponent<engine::Label>();
    auto& text3D = both.AddComponent<engine::Text3D>();
    // A marker value that would reveal a write to the second component.
    text3D.text = "untouched";
    auto& tc = both.AddComponent<TamselTemplate::UI::TextController>();
    tc.prefix = "<";
    tc.suffix = ">";
    tc.UpdateText("7");
    EXPECT_EQ(label.text, "<7>");
    EXPECT_EQ(text3D.text, "untouched");

    auto& only3D = w.Object("Only3D");
    auto& t = only3D.AddComponent<engine::Text3D>();
    // With no prefix or suffix set, the text arrives unchanged.
    only3D.AddComponent<TamselTemplate::UI::TextController>().UpdateText("x");
    EXPECT_EQ(t.text, "x");

    w.Object("Bare").AddComponent<TamselTemplate::UI::TextController>().UpdateText("x");
    EXPECT_EQ(w.Errors(), (Strings{"There are no any text component on this object!"}));
}

TEST_F(UIElementTest, MoneyAndLevelLabelsFollowTheirEvents) {
    w.Input();
    auto& gc = w.Controller([](auto& g) { g.autoStart = false; });
    auto& gm = w.Object("GameManager").AddComponent<TamselTemplate::Managers::GameManager>();
    auto label = [&](const char* name) -> engine::Label& {
        return w.Object(name).AddComponent<engine::Label>();
    };
    auto& walletLabel = label("Wallet");
    auto& wallet = walletLabel.sceneObject().AddComponent<TamselTemplate::UI::MoneyText>();
    wallet.prefix = "$";
    auto& levelMoneyLabel = label("LevelMoney");
    levelMoneyLabel.sceneObject().AddComponent<TamselTemplate::UI::MoneyText>().type =
        TamselTemplate::UI::MoneyText::Types::LevelMoney;
    auto& levelLabel = label("Level");
    levelLabel.sceneObject().AddComponent<TamselTemplate::UI::LevelText>().prefix = "Level ";
    // Type and prefixes are set before this first frame, which fills in the starting values.
    w.Frames(1);
    EXPECT_EQ(walletLabel.text, "$0");
    EXPECT_EQ(levelMoneyLabel.text, "0");
    EXPECT_EQ(levelLabel.text, "Level 1");

    // No frame runs after these calls, so the labels must change through the events themselves.
    // The amounts show plain formatting: 0 + 1234567 becomes "$1234567" without separators, and -5
    // keeps its sign.
    gc.EarnMoney(1234567);
    gm.SetLevelMoney(-5);
    gc.IncreaseLevel();
    EXPECT_EQ(walletLabel.text, "$1234567");
    EXPECT_EQ(levelMoneyLabel.text, "-5");
    EXPECT_EQ(levelLabel.text, "Level 2");

    // Removed labels unsubscribe.
    w.engine.DestroyImmediate(walletLabel.sceneObject());
    // The level money label still exists here, so zero also shows that it does not listen to this
    // event.
    EXPECT_EQ(gc.OnMoneyChanged.size(), 0u);
}

}  // namespace
