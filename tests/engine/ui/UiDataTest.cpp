/*
 * Loads a whole start screen from JSON and plays it through the same services a game uses. The
 * scene text goes into the AssetDatabase under a path, the SceneManager loads it by its index in
 * the build list, and the components built from it are then inspected. Scripted touches drive a
 * button and a toggle to show that the references and the click action written in the data work on
 * live objects.
 */
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/data/AssetDatabase.h"
#include "engine/data/Reflect.h"
#include "engine/data/SceneManager.h"
#include "engine/input/TouchInput.h"
#include "engine/input/TouchInputSystem.h"
#include "engine/text/ScreenText.h"
#include "engine/text/Text3D.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Toggle.h"

namespace engine {
namespace {

// A start screen as a designer writes it: a button that retitles a label, a toggle starting off.
constexpr const char* kScene = R"({"objects": [
  {"name": "Touch", "components": [{"type": "TouchInput"}]},
  {"name": "Canvas", "components": [{"type": "RectTransform"}, {"type": "Canvas"}], "children": [
    {"id": "title", "name": "Title", "components": [
      {"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1],
       "sizeDelta": [0, 80], "anchoredPosition": [0, -20]},
      {"type": "Label", "text": "Ready", "fontSize": 40, "alignment": "UpperCenter",
       "color": [1, 0.5, 0, 1]}]},
    {"name": "Play", "components": [
      {"type": "RectTransform", "sizeDelta": [200, 100]},
      {"type": "Image", "color": [0, 1, 0, 1]},
      {"type": "Button", "onClick": [
        {"target": {"ref": "title"}, "component": "Label", "method": "SetText", "argument": "Go"}]}]},
    {"id": "box", "name": "Sound", "components": [
      {"type": "RectTransform", "sizeDelta": [60, 60], "anchoredPosition": [0, -300]},
      {"type": "Image"},
      {"type": "Toggle", "isOn": false, "graphic": {"ref": "check"}}],
     "children": [{"id": "check", "name": "Check", "components": [
       {"type": "RectTransform", "sizeDelta": [40, 40]}, {"type": "Image", "raycastTarget": false}]}]}
  ]},
  {"name": "Sign", "components": [{"type": "Text3D", "text": "x2", "fontSize": 2}]}
]})";

TEST(UiDataTest, AScreenFromDataLaysOutClicksAndToggles) {
    Engine e(EngineOptions{.consoleLog = false});
    // The sink is added before the scene is loaded, so the error count at the end covers loading
    // as well as play.
    auto& log = e.log.AddSink<RecordingSink>();
    e.GetService<AssetDatabase>().AddFile("scenes/start.json", kScene);
    e.GetService<SceneManager>().SetBuildList({"scenes/start.json"});
    std::vector<DataError> errors;
    ASSERT_TRUE(e.GetService<SceneManager>().LoadScene(0, errors));
    for (const auto& x : errors) ADD_FAILURE() << x.ToString();

    Label* title = e.Find("Canvas")->transform().Find("Title")->sceneObject().GetComponent<Label>();
    ASSERT_NE(title, nullptr);
    // The title stretches across the top: its upper edge is at 960 - 20 = 940, and a height of 80
    // puts the lower edge at 860.
    const Rect r = title->rectTransform()->ScreenRect();
    EXPECT_EQ(r, (Rect{0, 860, 540, 80}));
    EXPECT_EQ(title->alignment, TextAnchor::UpperCenter);
    EXPECT_EQ(title->color, Color(1, 0.5f, 0, 1));

    Toggle* toggle =
        e.Find("Canvas")->transform().Find("Sound")->sceneObject().GetComponent<Toggle>();
    ASSERT_NE(toggle, nullptr);
    EXPECT_FALSE(toggle->isOn());
    // No step has run yet, so the check mark is already hidden by loading a toggle that starts
    // off.
    EXPECT_FALSE(toggle->graphic->enabled());

    ScriptedInput& in = *e.GetService<TouchInputSystem>().scripted();
    // The centre of the Play button. Press and release get a step each, so the input is seen as
    // two separate frames, and the label is read after the release.
    in.Down(0, {270, 480});
    e.Step(0.02);
    in.Up(0, {270, 480});
    e.Step(0.02);
    EXPECT_EQ(title->text, "Go");

    // The Sound box is centred 300 below the middle, at 480 - 300 = 180. The check mark lies over
    // the same point but is no raycast target, so the touch is meant for the box beneath it.
    in.Down(0, {270, 180});
    e.Step(0.02);
    in.Up(0, {270, 180});
    e.Step(0.02);
    EXPECT_TRUE(toggle->isOn());
    EXPECT_TRUE(toggle->graphic->enabled());

    EXPECT_EQ(e.Find("Sign")->GetComponent<Text3D>()->text, "x2");
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

}  // namespace
}  // namespace engine
