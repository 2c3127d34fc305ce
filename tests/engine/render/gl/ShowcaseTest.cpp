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
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderWorld.h"
#include "engine/render/RunCycle.h"
#include "engine/render/gl/GlRenderer.h"
#include "engine/text/Text3D.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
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

float Brightness(const Color& c) {
    return (c.r + c.g + c.b) / 3.0f;
}

// The pixel at screen coordinates with y up.
Color Pixel(const RgbaImage& img, float x, float y) {
    return img.At(static_cast<int>(x), img.height - 1 - static_cast<int>(y));
}

// Pixels of a screen rectangle (y up) that pass a test.
template <class F>
int Count(const RgbaImage& img, const Rect& r, F&& pass) {
    int n = 0;
    for (int y = static_cast<int>(r.y); y < static_cast<int>(r.yMax()); ++y) {
        for (int x = static_cast<int>(r.x); x < static_cast<int>(r.xMax()); ++x)
            n += pass(Pixel(img, static_cast<float>(x), static_cast<float>(y))) ? 1 : 0;
    }
    return n;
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
    EXPECT_GT(img.At(10, 150).r, top.r + 0.1f) << Str(img.At(10, 150));
    // The coin on the first table: gold at its middle (yellow, warm).
    const Color coin = At(img, Find("SmallCoin").position() + Vec3(0, 0.03f, 0));
    EXPECT_GT(coin.r, 0.8f) << Str(coin);
    EXPECT_GT(coin.g, 0.6f) << Str(coin);
    EXPECT_LT(coin.b, coin.r - 0.3f) << Str(coin);
    // The runner's blob shadow darkens the track beside its feet, and the track away from it is
    // its own light lavender.
    const Vec3 feet = Find("Character").position();
    const Color shadow = At(img, feet + Vec3(0.25f, 0, -0.15f));
    const Color track = At(img, feet + Vec3(1.4f, 0, 0));
    EXPECT_GT(Brightness(track), 0.8f) << Str(track);
    EXPECT_LT(Brightness(shadow), Brightness(track) - 0.1f) << Str(shadow);
}

TEST_F(ShowcaseTest, ButtonsAreRoundedWithADarkerEdgeAndNumbersOutlined) {
    const RgbaImage img = Frame("ui");
    const Rect button = Find("Button").GetComponent<RectTransform>()->ScreenRect();
    const Color face = Pixel(img, button.center().x, button.yMax() - 20);
    const Color edge = Pixel(img, button.center().x, button.y + 4);
    const Color corner = Pixel(img, button.x + 3, button.yMax() - 3);
    const Color side = Pixel(img, button.x + 3, button.center().y);
    EXPECT_GT(face.g, 0.7f) << Str(face);
    EXPECT_LT(face.r, 0.3f) << Str(face);
    EXPECT_LT(edge.g, face.g - 0.15f) << Str(edge);  // the darker band along the bottom
    EXPECT_GT(edge.g, edge.r + 0.2f) << Str(edge);   // still green
    EXPECT_TRUE(std::fabs(side.g - face.g) < 0.05f) << Str(side);
    EXPECT_GT(corner.r, face.r + 0.3f) << Str(corner);  // the corner is cut round: no green there

    // The money number: light yellow letters ringed with dark pixels, which go with the outline.
    const Rect money = Find("LevelMoney").GetComponent<RectTransform>()->ScreenRect();
    auto dark = [](const Color& c) { return Brightness(c) < 0.3f; };
    auto fill = [](const Color& c) { return c.r > 0.9f && c.g > 0.8f && c.b > 0.4f && c.b < 0.7f; };
    const int outlined = Count(img, money, dark);
    EXPECT_GT(Count(img, money, fill), 300);
    EXPECT_GT(outlined, 300);
    Find("LevelMoney").GetComponent<Label>()->outlineWidth = 0;
    EXPECT_LT(Count(Frame("ui_no_outline"), money, dark), outlined / 10);
}

TEST_F(ShowcaseTest, TheJarIsSeeThroughAndTheModelsUpClose) {
    camera->transform().SetPosition({33, 1.9f, -1.6f});
    camera->transform().LookAt(Vec3(33, 0.6f, 2.2f));
    const RgbaImage img = Frame("models_jars");
    const Color coin = At(img, Find("LineupCoin").position());
    EXPECT_GT(coin.r, 0.8f) << Str(coin);
    // Through the middle of the biggest jar the stage behind shows, only a little tinted.
    Transform& jar = Find("LineupJar4");
    const Vec3 through = jar.position() + Vec3(0.2f, 0.75f, 0);
    const Color withGlass = At(img, through);
    jar.Find("Visual/Glass")->GetComponent<MeshRenderer>()->SetEnabled(false);
    const Color without = At(Frame("models_jars_no_glass"), through);
    const float tint = std::fabs(withGlass.r - without.r) + std::fabs(withGlass.g - without.g) +
                       std::fabs(withGlass.b - without.b);
    EXPECT_GT(tint, 0.01f) << Str(withGlass) << " " << Str(without);
    EXPECT_LT(tint, 0.3f) << Str(withGlass) << " " << Str(without);

    camera->transform().SetPosition({50, 2.8f, -2.4f});
    camera->transform().LookAt(Vec3(50, 0.6f, 2.8f));
    Frame("models_track");
}

}  // namespace
}  // namespace engine::gl
