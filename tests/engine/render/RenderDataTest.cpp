/*
 * Loads scenes written as JSON and checks that their values arrive in the components, the cameras
 * and the world's light. The scene and a shared material are handed to the asset database as text,
 * then the scene manager loads the scene by its build index and collects errors in a list. Good
 * scenes must load with an empty list; bad ones must be refused with a message that names the
 * cause. Most checks run before any step, so they see the loaded values as they were set.
 */
#include <gtest/gtest.h>

#include "engine/camera/Camera.h"
#include "engine/camera/CameraBrain.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/core/Engine.h"
#include "engine/data/AssetDatabase.h"
#include "engine/data/SceneManager.h"
#include "engine/render/BlobShadow.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleEffect.h"
#include "engine/render/RenderWorld.h"
#include "engine/render/RunCycle.h"
#include "engine/text/Text3D.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"

namespace engine {
namespace {

// A camera filming a rig that follows a track piece whose material is a shared file.
constexpr const char* kScene = R"({"objects": [
  {"name": "Main Camera", "tag": "MainCamera", "components": [
    {"type": "Camera", "fieldOfView": 50, "backgroundColor": [0.5, 0.7, 1, 1]},
    {"type": "CameraBrain", "defaultBlend": {"style": "Cut"}}]},
  {"name": "Rig", "components": [{"type": "VirtualCamera", "priority": 20,
    "follow": {"ref": "track"}, "lookAt": {"ref": "track"}, "lens": {"fieldOfView": 45},
    "body": {"followOffset": [0, 8, -12], "binding": "TargetLocal", "damping": [0, 0, 0]}}]},
  {"id": "track", "name": "Track", "components": [
    {"type": "MeshRenderer", "mesh": "Cube", "material": "materials/track.json",
     "castShadows": false}]},
  {"name": "Jar", "components": [{"type": "MeshRenderer", "mesh": "GlassCylinder",
    "material": {"color": [1, 1, 1, 0.3], "transparent": true, "renderQueue": 3000}}]}
]})";

// Holds a fresh engine for each test and the error list that its loads write to.
class RenderDataTest : public ::testing::Test {
protected:
    Engine e{EngineOptions{.consoleLog = false}};
    std::vector<DataError> errors;

    // Registers the material before loading, because the scene refers to it by path. The scene is
    // the only entry in the build list, hence index 0. A second call puts new text under the same
    // path, which lets one test load several scenes in turn.
    bool Load(const std::string& scene) {
        auto& assets = e.GetService<AssetDatabase>();
        assets.AddFile("materials/track.json", R"({"color": [0.6, 0.6, 0.6, 1]})");
        assets.AddFile("scenes/s.json", scene);
        e.GetService<SceneManager>().SetBuildList({"scenes/s.json"});
        return e.GetService<SceneManager>().LoadScene(0, errors);
    }
};

// Covers references between objects, a material taken from a file, one written in place, and the
// hand-over from a rig to the camera.
TEST_F(RenderDataTest, CamerasRigsAndMeshesComeFromData) {
    // Stops the test on failure, as the lines below use the found objects without checking for
    // null.
    ASSERT_TRUE(Load(kScene));
    // Reports each message in full, so a load that succeeds but still complains fails the test
    // too.
    for (const auto& x : errors) ADD_FAILURE() << x.ToString();

    Camera* cam = Camera::main();
    ASSERT_NE(cam, nullptr);
    // Read before the first step, after which the rig's lens replaces this value.
    EXPECT_EQ(cam->fieldOfView, 50.0f);
    EXPECT_EQ(cam->backgroundColor, Color(0.5f, 0.7f, 1, 1));
    EXPECT_EQ(cam->sceneObject().GetComponent<CameraBrain>()->defaultBlend.style,
              CameraBlendDefinition::Style::Cut);

    auto* rig = e.Find("Rig")->GetComponent<VirtualCamera>();
    SceneObject* track = e.Find("Track");
    EXPECT_EQ(rig->priority, 20);
    // The rig comes before the track in the scene text, so references must be resolved after all
    // the objects exist. The lookup goes by the id "track", while Find uses the name "Track".
    EXPECT_EQ(rig->follow.Get(), &track->transform());
    EXPECT_EQ(rig->lens.fieldOfView, 45.0f);
    EXPECT_EQ(rig->body.binding, RigBody::Binding::TargetLocal);
    EXPECT_EQ(rig->body.followOffset, Vec3(0, 8, -12));

    auto* mesh = track->GetComponent<MeshRenderer>();
    // This color is written in materials/track.json and not in the scene, so it proves that the
    // file was read.
    EXPECT_EQ(mesh->material.color, Color(0.6f, 0.6f, 0.6f, 1));
    EXPECT_FALSE(mesh->castShadows);
    auto* jar = e.Find("Jar")->GetComponent<MeshRenderer>();
    EXPECT_EQ(jar->mesh, PrimitiveType::GlassCylinder);
    EXPECT_TRUE(jar->material.IsTransparent());
    EXPECT_EQ(jar->material.renderQueue, 3000);

    // The first late tick puts the camera on the rig's pose.
    e.Step(0.02);
    // The camera's own 50 gives way to the rig's 45 in a single step because the default blend is
    // a cut; a gradual blend would still be on its way.
    EXPECT_NEAR(cam->fieldOfView, 45.0f, 1e-4);
}

// The look of a scene is data: the sky, the sun, a run cycle wired to its limbs, outlined text and
// a rounded button.
TEST_F(RenderDataTest, TheLookComesFromData) {
    // Objects nest through "children", and the runner refers to a leg that is declared later as
    // its own child.
    ASSERT_TRUE(Load(R"({"objects": [
      {"name": "Main Camera", "tag": "MainCamera", "components": [{"type": "Camera",
        "backgroundColor": [0.5, 0.8, 1, 1], "skyGradient": true, "horizonColor": [0.8, 0.9, 1, 1],
        "fogStart": 40, "fogEnd": 120}]},
      {"name": "Sun", "components": [{"type": "Light", "settings": {"intensity": 0.6,
        "hemisphereAmbient": true, "groundAmbient": [0.4, 0.3, 0.3, 1], "shadowStrength": 0.25,
        "shadowFadeHeight": 3}}]},
      {"name": "Runner", "components": [{"type": "Animator"}, {"type": "RunCycle",
        "leftLeg": {"ref": "legL"}, "stepsPerSecond": 3, "bobHeight": 0.1},
        {"type": "BlobShadow", "radius": 0.4, "strength": 0.5}],
       "children": [{"id": "legL", "name": "LegL"}]},
      {"name": "Sparks", "components": [{"type": "ParticleEffect", "burstCount": 12, "loop": false,
        "endSizeScale": 0.2, "speedVariation": 0.5}]},
      {"name": "Sign", "components": [{"type": "Text3D", "text": "x2", "outlineWidth": 0.12}]},
      {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "Button", "components": [{"type": "Image", "cornerRadius": 30, "edgeHeight": 10,
          "edgeShade": 0.6}]},
        {"name": "Money", "components": [{"type": "Label", "text": "85",
          "outlineColor": [0, 0, 0, 1], "outlineWidth": 0.15}]}]}
    ]})"));
    for (const auto& x : errors) ADD_FAILURE() << x.ToString();
    const Camera* cam = Camera::main();
    ASSERT_NE(cam, nullptr);
    EXPECT_TRUE(cam->skyGradient);
    EXPECT_EQ(cam->horizonColor, Color(0.8f, 0.9f, 1, 1));
    EXPECT_EQ(cam->fogEnd, 120.0f);
    // Asks the world and not the Light component, which shows that a loaded light has joined the
    // world without a step.
    const DirectionalLight light = e.GetService<RenderWorld>().CurrentLight();
    EXPECT_FLOAT_EQ(light.intensity, 0.6f);
    EXPECT_TRUE(light.hemisphereAmbient);
    EXPECT_FLOAT_EQ(light.shadowFadeHeight, 3.0f);
    SceneObject* runner = e.Find("Runner");
    auto* cycle = runner->GetComponent<RunCycle>();
    EXPECT_EQ(cycle->leftLeg.Get(), &e.Find("LegL")->transform());
    EXPECT_FLOAT_EQ(cycle->stepsPerSecond, 3.0f);
    // The scene leaves this out, so it checks the default: the animator parameter that the cycle
    // reads its speed from.
    EXPECT_EQ(cycle->speedParameter, "_speed");
    EXPECT_FLOAT_EQ(runner->GetComponent<BlobShadow>()->strength, 0.5f);
    auto* fx = e.Find("Sparks")->GetComponent<ParticleEffect>();
    EXPECT_EQ(fx->burstCount, 12);
    EXPECT_FLOAT_EQ(fx->endSizeScale, 0.2f);
    EXPECT_FLOAT_EQ(e.Find("Sign")->GetComponent<Text3D>()->outlineWidth, 0.12f);
    auto* button = e.Find("Button")->GetComponent<Image>();
    EXPECT_FLOAT_EQ(button->cornerRadius, 30.0f);
    EXPECT_FLOAT_EQ(button->edgeHeight, 10.0f);
    EXPECT_FLOAT_EQ(button->edgeShade, 0.6f);
    EXPECT_EQ(e.Find("Money")->GetComponent<Label>()->outlineColor, Color::Black());
}

TEST_F(RenderDataTest, BadValuesAreRefusedWithTheirReason) {
    // Each case breaks one thing: an unknown mesh name, a value of the wrong type, a file that was
    // never added, and an unknown name inside a nested object.
    struct Case {
        // JSON for one component, placed as it is into the list of a single object.
        const char* components;
        // A part of the message, so the wording around it may change without breaking the test.
        const char* reason;
    } cases[] = {
        {R"({"type": "MeshRenderer", "mesh": "Donut"})", "Donut"},
        {R"({"type": "MeshRenderer", "material": {"color": "red"}})", "expected"},
        {R"({"type": "MeshRenderer", "material": "materials/none.json"})",
         "missing file 'materials/none.json'"},
        {R"({"type": "VirtualCamera", "body": {"binding": "Sideways"}})", "Sideways"},
    };
    for (const Case& c : cases) {
        // Without this, a message left by an earlier case could supply the reason for the next.
        errors.clear();
        EXPECT_FALSE(Load(std::string(R"({"objects": [{"name": "X", "components": [)") +
                          c.components + "]}]}"))
            << c.components;
        bool named = false;
        // One bad value may bring several messages, so it is enough that one of them holds the
        // reason.
        for (const auto& x : errors) named |= x.ToString().find(c.reason) != std::string::npos;
        EXPECT_TRUE(named) << c.components << " should say " << c.reason;
    }
}

}  // namespace
}  // namespace engine
