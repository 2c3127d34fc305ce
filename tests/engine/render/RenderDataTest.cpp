#include <gtest/gtest.h>

#include "engine/camera/Camera.h"
#include "engine/camera/CameraBrain.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/core/Engine.h"
#include "engine/data/AssetDatabase.h"
#include "engine/data/SceneManager.h"
#include "engine/render/MeshRenderer.h"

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

class RenderDataTest : public ::testing::Test {
protected:
    Engine e{EngineOptions{.consoleLog = false}};
    std::vector<DataError> errors;

    bool Load(const std::string& scene) {
        auto& assets = e.GetService<AssetDatabase>();
        assets.AddFile("materials/track.json", R"({"color": [0.6, 0.6, 0.6, 1]})");
        assets.AddFile("scenes/s.json", scene);
        e.GetService<SceneManager>().SetBuildList({"scenes/s.json"});
        return e.GetService<SceneManager>().LoadScene(0, errors);
    }
};

TEST_F(RenderDataTest, CamerasRigsAndMeshesComeFromData) {
    ASSERT_TRUE(Load(kScene));
    for (const auto& x : errors) ADD_FAILURE() << x.ToString();

    Camera* cam = Camera::main();
    ASSERT_NE(cam, nullptr);
    EXPECT_EQ(cam->fieldOfView, 50.0f);
    EXPECT_EQ(cam->backgroundColor, Color(0.5f, 0.7f, 1, 1));
    EXPECT_EQ(cam->sceneObject().GetComponent<CameraBrain>()->defaultBlend.style,
              CameraBlendDefinition::Style::Cut);

    auto* rig = e.Find("Rig")->GetComponent<VirtualCamera>();
    SceneObject* track = e.Find("Track");
    EXPECT_EQ(rig->priority, 20);
    EXPECT_EQ(rig->follow.Get(), &track->transform());
    EXPECT_EQ(rig->lens.fieldOfView, 45.0f);
    EXPECT_EQ(rig->body.binding, RigBody::Binding::TargetLocal);
    EXPECT_EQ(rig->body.followOffset, Vec3(0, 8, -12));

    auto* mesh = track->GetComponent<MeshRenderer>();
    EXPECT_EQ(mesh->material.color, Color(0.6f, 0.6f, 0.6f, 1));
    EXPECT_FALSE(mesh->castShadows);
    auto* jar = e.Find("Jar")->GetComponent<MeshRenderer>();
    EXPECT_EQ(jar->mesh, PrimitiveType::GlassCylinder);
    EXPECT_TRUE(jar->material.IsTransparent());
    EXPECT_EQ(jar->material.renderQueue, 3000);

    // The first late tick puts the camera on the rig's pose.
    e.Step(0.02);
    EXPECT_NEAR(cam->fieldOfView, 45.0f, 1e-4);
}

TEST_F(RenderDataTest, BadValuesAreRefusedWithTheirReason) {
    struct Case {
        const char* components;
        const char* reason;
    } cases[] = {
        {R"({"type": "MeshRenderer", "mesh": "Donut"})", "Donut"},
        {R"({"type": "MeshRenderer", "material": {"color": "red"}})", "expected"},
        {R"({"type": "MeshRenderer", "material": "materials/none.json"})",
         "missing file 'materials/none.json'"},
        {R"({"type": "VirtualCamera", "body": {"binding": "Sideways"}})", "Sideways"},
    };
    for (const Case& c : cases) {
        errors.clear();
        EXPECT_FALSE(Load(std::string(R"({"objects": [{"name": "X", "components": [)") +
                          c.components + "]}]}"))
            << c.components;
        bool named = false;
        for (const auto& x : errors) named |= x.ToString().find(c.reason) != std::string::npos;
        EXPECT_TRUE(named) << c.components << " should say " << c.reason;
    }
}

}  // namespace
}  // namespace engine
