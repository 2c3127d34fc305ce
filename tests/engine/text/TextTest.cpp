/*
 * Checks the two text components, one for the world and one for the canvas, as scene data drives
 * them. The fixture registers a scene held in a string and Load builds its objects, which the
 * tests then find by name. From there they compare fields, copy components through JSON and call
 * SetText by reflection. The last test needs no scene and reads JSON into a new component.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/data/AssetDatabase.h"
#include "engine/data/Reflect.h"
#include "engine/data/SceneManager.h"
#include "engine/text/ScreenText.h"
#include "engine/text/Text3D.h"

namespace engine {
namespace {

// A world sign and a canvas label, as a scene file gives them.
const char* kScene = R"({"objects": [
  {"name": "Sign", "components": [{"type": "Text3D", "text": "x2", "color": [1, 0, 0],
    "fontSize": 2, "alignment": "LowerLeft"}]},
  {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "Wallet", "components": [{"type": "RectTransform", "sizeDelta": [200, 50]},
      {"type": "ScreenText", "text": "100 $", "color": [0.25, 0.5, 1, 0.5], "fontSize": 24,
       "alignment": "UpperRight", "raycastTarget": false}]}]}
]})";

// The members e and log are initialised before the constructor body uses e, although they stand
// below it. The log refers into e and so must follow it.
class TextTest : public ::testing::Test {
protected:
    TextTest() {
        e.GetService<AssetDatabase>().AddFile("scenes/text.json", kScene);
        e.GetService<SceneManager>().SetBuildList({"scenes/text.json"});
    }
    // Loads index 0, the only entry of the build list. Every data error becomes a test failure
    // with its own text, so callers need to assert only the result.
    bool Load() {
        std::vector<DataError> errors;
        const bool ok = e.GetService<SceneManager>().LoadScene(0, errors);
        for (const auto& x : errors) ADD_FAILURE() << x.ToString();
        return ok;
    }
    Engine e{EngineOptions{.consoleLog = false}};
    RecordingSink& log = e.log.AddSink<RecordingSink>();
};

TEST_F(TextTest, BothTextsComeFromDataAndWriteBackTheSameFields) {
    ASSERT_TRUE(Load());
    auto* sign = e.Find("Sign")->GetComponent<Text3D>();
    auto* wallet = e.Find("Wallet")->GetComponent<ScreenText>();
    ASSERT_NE(sign, nullptr);
    ASSERT_NE(wallet, nullptr);
    EXPECT_EQ(sign->text, "x2");
    // The scene gives three numbers for this colour, so the alpha of 1 is filled in; the label
    // gives four.
    EXPECT_EQ(sign->color, Color(1, 0, 0, 1));
    EXPECT_EQ(sign->fontSize, 2.0f);
    EXPECT_EQ(sign->alignment, TextAnchor::LowerLeft);
    // The label is a graphic: its colour and hit flag come from the graphic's fields.
    EXPECT_EQ(wallet->text, "100 $");
    EXPECT_EQ(wallet->color, Color(0.25f, 0.5f, 1, 0.5f));
    EXPECT_EQ(wallet->fontSize, 24.0f);
    EXPECT_EQ(wallet->alignment, TextAnchor::UpperRight);
    EXPECT_FALSE(wallet->raycastTarget);

    auto& signCopy = e.CreateObject("SignCopy").AddComponent<Text3D>();
    auto& walletCopy = e.CreateObject("WalletCopy").AddComponent<ScreenText>();
    std::string error;
    // The copies start as new components, so equal output below means the values went through the
    // JSON.
    ASSERT_TRUE(FromJson(ToJson(*sign), signCopy, &error)) << error;
    ASSERT_TRUE(FromJson(ToJson(*wallet), walletCopy, &error)) << error;
    EXPECT_EQ(ToJson(signCopy), ToJson(*sign));
    EXPECT_EQ(ToJson(walletCopy), ToJson(*wallet));
    // Compared directly as well: if ToJson left the colour out, the two JSON texts would still
    // agree.
    EXPECT_EQ(walletCopy.color, wallet->color);
}

TEST_F(TextTest, DataCallsSetTextWithTheTextItPasses) {
    ASSERT_TRUE(Load());
    for (const char* type : {"Text3D", "ScreenText"}) {
        const ComponentType* t = TypeRegistry::Instance().Find(type);
        ASSERT_NE(t, nullptr) << type;
        const MethodInfo* set = t->FindMethod("SetText");
        ASSERT_NE(set, nullptr) << type;
        EXPECT_EQ(set->arg, ArgKind::String) << type;
        // FindOn looks the component up through its registered type, so each type is paired with
        // the object that carries it.
        Component* c = t->FindOn(*e.Find(std::string(type) == "Text3D" ? "Sign" : "Wallet"));
        ASSERT_NE(c, nullptr) << type;
        EXPECT_TRUE(set->call(*c, MethodArg(std::string("x3"))));
        // The refused call must also leave the text alone, which the checks for x3 after the loop
        // confirm.
        EXPECT_FALSE(set->call(*c, MethodArg(3.5f))) << "a number is no text";
    }
    EXPECT_EQ(e.Find("Sign")->GetComponent<Text3D>()->text, "x3");
    EXPECT_EQ(e.Find("Wallet")->GetComponent<ScreenText>()->text, "x3");
}

TEST_F(TextTest, AnUnknownAlignmentIsReportedAndTheTextKeepsItsOwn) {
    auto& sign = e.CreateObject("Sign").AddComponent<Text3D>();
    std::string error;
    // A false result does not mean that nothing was applied: the bad key is skipped and the good
    // one takes effect.
    EXPECT_FALSE(FromJson(R"({"alignment": "Centre", "text": "kept"})", sign, &error));
    EXPECT_EQ(error,
              "/alignment: unknown TextAnchor value \"Centre\" (expected one of UpperLeft, "
              "UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, "
              "LowerCenter, LowerRight)");
    // The component is new, so this is its default alignment.
    EXPECT_EQ(sign.alignment, TextAnchor::MiddleCenter);
    EXPECT_EQ(sign.text, "kept");  // the other keys are still read
}

}  // namespace
}  // namespace engine
