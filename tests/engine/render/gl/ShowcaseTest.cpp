// The game's look, drawn from the data folder: the showcase scene places one of each model
// template with the game's sky, light and UI styles. With FANUS_SHOWCASE_DIR set the frames are
// also written there as PNG files, to be looked at.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/camera/Camera.h"
#include "engine/core/Engine.h"
#include "engine/data/AssetDatabase.h"
#include "engine/data/SceneManager.h"
#include "engine/render/Animator.h"
#include "engine/render/RenderWorld.h"
#include "engine/render/RunCycle.h"
#include "engine/render/gl/GlRenderer.h"
#include "engine/text/Text3D.h"
#include "tests/engine/render/gl/SharedWindow.h"

namespace engine::gl {
namespace {

class ShowcaseTest : public ::testing::Test {
protected:
    void SetUp() override {
        window = SharedWindow();
        ASSERT_NE(window, nullptr);
        std::string error;
        ASSERT_TRUE(e.GetService<GlRenderer>().Attach(*window, &error)) << error;
        e.GetService<AssetDatabase>().SetRoot(FANUS_SOURCE_DIR "/data");
        auto& scenes = e.GetService<SceneManager>();
        scenes.SetBuildList({"scenes/showcase.json"});
        std::vector<DataError> errors;
        ASSERT_TRUE(scenes.LoadScene(0, errors));
        for (const auto& x : errors) ADD_FAILURE() << x.ToString();
        camera = Camera::main();
        ASSERT_NE(camera, nullptr);
    }
    RgbaImage Frame(const std::string& shotName) {
        e.Step(1.0 / 60.0);
        RgbaImage img;
        EXPECT_TRUE(e.GetService<RenderWorld>().ReadFrame(img));
        if (const char* dir = std::getenv("FANUS_SHOWCASE_DIR"); dir != nullptr && *dir != '\0') {
            std::string error;
            EXPECT_TRUE(WritePng(std::string(dir) + "/" + shotName + ".png", img, &error)) << error;
        }
        return img;
    }
    // The pixel under a world point.
    Color At(const RgbaImage& img, const Vec3& world) const {
        const Vec3 s = camera->WorldToScreenPoint(world);
        return img.At(static_cast<int>(s.x), img.height - 1 - static_cast<int>(s.y));
    }
    Transform& Find(const char* name) {
        SceneObject* o = e.Find(name);
        EXPECT_NE(o, nullptr) << name;
        return o->transform();
    }

    Engine e{EngineOptions{.consoleLog = false}};
    Window* window = nullptr;
    Camera* camera = nullptr;
};

std::string Str(const Color& c) {
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) +
           ")";
}

TEST_F(ShowcaseTest, TheRunnerViewReadsAsTheGame) {
    // The character runs at its reference speed for a third of a second.
    SceneObject* character = e.Find("Character");
    ASSERT_NE(character, nullptr);
    character->GetComponentInChildren<Animator>()->SetFloat("_speed", 1.0f);
    for (int i = 0; i < 20; ++i) e.Step(1.0 / 60.0);
    const RgbaImage img = Frame("runner_view");
    EXPECT_GT(std::fabs(character->GetComponentInChildren<RunCycle>()->LegAngle()), 5.0f);

    // Sky: the top row is the sky's top colour, lighter towards the horizon.
    const Color top = img.At(270, 1);
    EXPECT_NEAR(top.r, 0x7E / 255.0f, 0.03f) << Str(top);
    EXPECT_NEAR(top.b, 0xF8 / 255.0f, 0.03f) << Str(top);
    // The coin on the first table: gold at its middle (yellow, warm), darker than its highlight.
    const Color coin = At(img, Find("SmallCoin").position() + Vec3(0, 0.03f, 0));
    EXPECT_GT(coin.r, 0.8f) << Str(coin);
    EXPECT_GT(coin.g, 0.6f) << Str(coin);
    EXPECT_LT(coin.b, coin.r - 0.3f) << Str(coin);
}

TEST_F(ShowcaseTest, TheModelsUpClose) {
    camera->transform().SetPosition({33, 1.9f, -1.6f});
    camera->transform().LookAt(Vec3(33, 0.6f, 2.2f));
    const RgbaImage img = Frame("models_jars");
    const Color coin = At(img, Find("LineupCoin").position());
    EXPECT_GT(coin.r, 0.8f) << Str(coin);
    camera->transform().SetPosition({50, 2.8f, -2.4f});
    camera->transform().LookAt(Vec3(50, 0.6f, 2.8f));
    Frame("models_track");
}

}  // namespace
}  // namespace engine::gl
