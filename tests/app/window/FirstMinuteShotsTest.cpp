// Level 1 drawn in a real window on a virtual X server, at its start, in the middle of a coin
// stream and on the win screen, each frame read back as the F12 key saves it and looked at:
// many colours, the jar where the camera sees it (its glass rim at the start, coins in it later),
// coins in flight, and the screens' labels drawn as outlined text where they stand. The run is
// stepped at a fixed 1/60 s with a scripted finger, so it is the same on every machine; the frames
// between the shots are stepped without drawing. Needs a display; skipped otherwise.
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "app/Boot.h"
#include "engine/camera/Camera.h"
#include "engine/core/Engine.h"
#include "engine/input/InputBackend.h"
#include "engine/input/TouchInputSystem.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderWorld.h"
#include "engine/render/gl/GlRenderer.h"
#include "engine/render/gl/Window.h"
#include "engine/text/Text3D.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "game/player/Coin.h"
#include "game/player/FanusController.h"
#include "game/player/PlayerController.h"
#include "game/tools/DesktopControls.h"
#include "game/track/WorkTableObject.h"
#include "template/controllers/GameController.h"
#include "template/controllers/LevelController.h"
#include "template/managers/GameManager.h"
#include "template/managers/LevelManager.h"

namespace {

namespace fs = std::filesystem;
using TamselTemplate::Controllers::GameController;

struct Box {
    int x0, y0, x1, y1;  // image pixels, y from the top, x1 and y1 excluded
};

// Counts over a box of a frame.
struct Census {
    int pixels = 0;
    int colours = 0;  // distinct colours at 4 bits a channel
    int matching = 0;
};

template <class Match>
Census Count(const engine::RgbaImage& f, Box b, Match match) {
    Census c;
    std::set<int> colours;
    b = {std::max(b.x0, 0), std::max(b.y0, 0), std::min(b.x1, f.width), std::min(b.y1, f.height)};
    for (int y = b.y0; y < b.y1; ++y) {
        for (int x = b.x0; x < b.x1; ++x) {
            const uint8_t* p = &f.pixels[(static_cast<size_t>(y) * f.width + x) * 4];
            ++c.pixels;
            colours.insert((p[0] >> 4) << 8 | (p[1] >> 4) << 4 | (p[2] >> 4));
            c.matching += match(p[0], p[1], p[2]);
        }
    }
    c.colours = static_cast<int>(colours.size());
    return c;
}

bool Near(uint8_t r, uint8_t g, uint8_t b, const engine::Color& c, int tolerance) {
    return std::abs(r - c.r * 255) <= tolerance && std::abs(g - c.g * 255) <= tolerance &&
           std::abs(b - c.b * 255) <= tolerance;
}

// A lit gold coin: warm yellow, well above its blue.
bool Gold(uint8_t r, uint8_t g, uint8_t b) {
    return r > 170 && g > 120 && b < 120 && r > b + 90 && g > b + 50;
}

bool None(uint8_t, uint8_t, uint8_t) {
    return false;
}
// The meadow: green well above red and blue.
bool Meadow(uint8_t r, uint8_t g, uint8_t b) {
    return g > r + 20 && g > b + 40;
}
// The lit road: a pale lilac.
bool Road(uint8_t r, uint8_t g, uint8_t b) {
    return b > 200 && b > r + 10 && r > 150 && std::abs(r - g) < 20;
}
// The jar's glass over what lies behind it, tinted towards its cold blue, and its white rim.
bool Glass(uint8_t r, uint8_t g, uint8_t b) {
    return (r >= 245 && g >= 245 && b >= 245) || (b >= 200 && g >= r + 4 && r >= 150) ||
           (g >= r + 8 && b > r && b < g + 30);  // the meadow seen through it, tinted blue
}
// A coin, bright or seen through glass or in shade: gold to bronze.
bool CoinColour(uint8_t r, uint8_t g, uint8_t b) {
    return r > 110 && r > g + 15 && g > b + 25;
}

struct FirstMinuteShots : ::testing::Test {
    engine::Engine e{engine::EngineOptions{.consoleLog = false}};
    std::unique_ptr<engine::gl::Window> window;
    engine::ScriptedInput* finger = nullptr;
    GameController* gc = nullptr;
    // Of this process: another checkout may take its shots at the same time.
    const fs::path out =
        fs::path(::testing::TempDir()) / ("fanus_first_minute-" + std::to_string(::getpid()));
    const std::string save = (out / "save.db").string();

    void SetUp() override {
        if (!engine::gl::HasDisplay()) GTEST_SKIP() << "needs a display";
        engine::gl::WindowOptions wo;
        wo.vsync = false;
        wo.resizable = false;
        std::string error;
        window = engine::gl::Window::Open(wo, &error);
        ASSERT_TRUE(window) << error;
        fs::remove_all(out);
        fs::create_directories(out);
        ASSERT_TRUE(
            fanus::app::Boot(e, {.dataDir = FANUS_SOURCE_DIR "/data", .savePath = save}, error))
            << error;
        finger = e.GetService<engine::TouchInputSystem>().scripted();
        gc = e.FindObjectOfType<GameController>();
        ASSERT_TRUE(finger && gc);
    }
    void TearDown() override {
        e.GetService<engine::gl::GlRenderer>().Detach();
        // The shots of a failed run are kept to be looked at.
        if (HasFailure())
            std::printf("the shots are in %s\n", out.c_str());
        else
            fs::remove_all(out);
    }
    // One frame of the game, not drawn.
    void Step() { e.Step(1.0 / 60.0); }
    // One frame drawn into the window, read back and kept as name.png beside the test's save.
    engine::RgbaImage Shot(const std::string& name) {
        auto& renderer = e.GetService<engine::gl::GlRenderer>();
        std::string error;
        EXPECT_TRUE(renderer.Attach(*window, &error)) << error;
        Step();
        engine::RgbaImage frame;
        EXPECT_TRUE(e.GetService<engine::RenderWorld>().ReadFrame(frame));
        EXPECT_TRUE(DesktopControls::SaveFrame(e, (out / (name + ".png")).string()));
        window->Present();
        renderer.Detach();
        EXPECT_EQ(frame.width, 540);
        EXPECT_EQ(frame.height, 960);
        return frame;
    }
    // The part of a box whose pixels match.
    template <class Match>
    static double Share(const engine::RgbaImage& f, Box b, Match match) {
        const Census c = Count(f, b, match);
        return c.pixels > 0 ? static_cast<double>(c.matching) / c.pixels : 0.0;
    }
    // The box of the screen, in image pixels, that a UI element's rectangle covers.
    Box RectBox(const std::string& path) {
        engine::Transform* t = e.Find("Canvas")->transform().Find(path);
        EXPECT_TRUE(t != nullptr) << "no label at Canvas/" << path;
        if (t == nullptr) return {0, 0, 0, 0};
        // The canvas is the 540x960 screen.
        const engine::Rect r = t->sceneObject().GetComponent<engine::RectTransform>()->ScreenRect();
        return {static_cast<int>(r.x), static_cast<int>(960 - r.yMax()), static_cast<int>(r.xMax()),
                static_cast<int>(960 - r.y)};
    }
    // The label's own text drawn in its rectangle: letters of its colour inside their outline,
    // neither of them a solid block.
    void ExpectText(const engine::RgbaImage& f, const std::string& path, double least = 0.04) {
        auto* label =
            e.Find("Canvas")->transform().Find(path)->sceneObject().GetComponent<engine::Label>();
        ASSERT_TRUE(label != nullptr) << path;
        const Box box = RectBox(path);
        const Census fill = Count(f, box, [&](uint8_t r, uint8_t g, uint8_t b) {
            return Near(r, g, b, label->color, 40);
        });
        const Census outline = Count(f, box, [&](uint8_t r, uint8_t g, uint8_t b) {
            return Near(r, g, b, label->outlineColor, 40);
        });
        ASSERT_GT(fill.pixels, 0) << path;
        const double f1 = static_cast<double>(fill.matching) / fill.pixels;
        const double f2 = static_cast<double>(outline.matching) / outline.pixels;
        EXPECT_GT(f1, least) << path << " \"" << label->text << "\": too few letter pixels";
        EXPECT_GT(f2, least) << path << " \"" << label->text << "\": too few outline pixels";
        EXPECT_LT(f1 + f2, 0.9) << path << ": a solid block, not text";
    }
    // A jar's box on the screen: around the centres of its meshes (they stand on its axis, from
    // its foot to its lid), as wide as it is tall.
    static Box JarBox(const engine::Component& jar) {
        const engine::Camera* cam = engine::Camera::main();
        float top = 1e9f, bottom = -1e9f, x = 0.0f;
        int n = 0;
        for (auto* m : jar.sceneObject().GetComponentsInChildren<engine::MeshRenderer>()) {
            const engine::Vec3 p = cam->WorldToScreenPoint(m->transform().position());
            top = std::min(top, 960.0f - p.y);
            bottom = std::max(bottom, 960.0f - p.y);
            x += p.x;
            ++n;
        }
        EXPECT_GT(n, 2) << "the jar has no meshes";
        if (n == 0) return {0, 0, 0, 0};
        x /= static_cast<float>(n);
        const float half = std::max((bottom - top) * 0.5f, 10.0f);
        return {static_cast<int>(x - half), static_cast<int>(top - 6), static_cast<int>(x + half),
                static_cast<int>(bottom + 6)};
    }
};

TEST_F(FirstMinuteShots, LevelOneStartMidRunAndWinScreenShowTheJarTheCoinsAndTheLabels) {
    const Box all{0, 0, 540, 960};

    // The level-start screen, once the loading screen has faded: the road between the meadows
    // under its labels.
    while (!gc->IsGameStarted && e.time.time < 1.5) Step();
    const engine::RgbaImage start = Shot("start");
    EXPECT_GT(Count(start, all, None).colours, 300) << "a flat picture";
    ExpectText(start, "LevelStartUI/LevelStartView/LevelLabel");
    ExpectText(start, "LevelStartUI/LevelStartView/TapToPlay");
    ExpectText(start, "WalletLabel", 0.02);
    EXPECT_GT(Share(start, {0, 150, 60, 850}, Meadow), 0.3) << "the meadow beside the road";
    EXPECT_GT(Share(start, {120, 400, 220, 470}, Road), 0.6) << "the road ahead";

    // A finger that goes down starts the level and sweeps; shot once coins hop along the stack.
    const engine::Vec2 at{270.0f, 300.0f};
    finger->Down(0, at);
    Step();
    ASSERT_TRUE(gc->IsGameStarted);
    auto flying = [&] {
        int n = 0;
        for (Coin* c : e.FindObjectsOfType<Coin>()) n += c->isJumping;
        return n;
    };
    const double started = e.time.time;
    auto sweep = [&] {
        const double t = e.time.time - started;
        finger->Move(0, {at.x + 150.0f * static_cast<float>(std::sin(t * 2.0)), at.y});
        Step();
    };
    auto& money = *e.FindObjectOfType<TamselTemplate::Managers::GameManager>();
    while ((flying() < 6 || money.LevelMoney() < 8) && e.time.time - started < 10.0) sweep();
    ASSERT_GE(flying(), 6) << "no coin stream within 10 s";
    ASSERT_GE(money.LevelMoney(), 8) << "no coins in the jar within 10 s";
    const engine::RgbaImage mid = Shot("mid");
    EXPECT_GT(Count(mid, all, None).colours, 300);
    // Below the level money, which is gold too.
    EXPECT_GT(Count(mid, {0, 200, 540, 960}, Gold).matching, 600) << "coins in flight";
    const Box jar = JarBox(*PlayerController::Instance()->fanusController);
    EXPECT_GT(Count(mid, jar, Glass).matching, 200) << "the jar's glass and rim";
    EXPECT_GT(Count(mid, jar, Gold).matching, 300) << "coins in the jar";
    ExpectText(mid, "InGameUI/InGameView/LevelMoneyLabel", 0.025);
    ExpectText(mid, "InGameUI/InGameView/LevelLabel");

    // Driven to the finish, the level is won; the win screen's title and its money.
    bool won = false;
    gc->OnGameWin.Subscribe(gc, [&] { won = true; });
    while (!won && e.time.time - started < 60.0) sweep();
    finger->Up(0, at);
    ASSERT_TRUE(won) << "level 1 not won within a minute";
    for (int i = 0; i < 90; ++i) Step();
    const engine::RgbaImage win = Shot("win");
    EXPECT_GT(Count(win, all, None).colours, 150);
    // The level's money poured into the jar on display.
    auto* level =
        e.FindObjectOfType<TamselTemplate::Managers::LevelManager>()->ActiveLevelController.Get();
    ASSERT_TRUE(level && level->nextLevelFanus);
    const Box shown = JarBox(*level->nextLevelFanus);
    EXPECT_GT(Count(win, shown, Glass).matching, 150) << "the display jar's glass and rim";
    EXPECT_GT(Count(win, shown, CoinColour).matching, 150) << "coins in the display jar";
    ExpectText(win, "LevelEndUI/LevelEndView/WinPanel/Title");
    ExpectText(win, "LevelEndUI/LevelEndView/WinPanel/LevelMoney");
    EXPECT_GT(Count(win, RectBox("LevelEndUI/LevelEndView/WinPanel/ConvertButton"),
                    [](uint8_t r, uint8_t g, uint8_t b) { return r > 200 && g > 120 && b < 90; })
                  .matching,
              2000)
        << "the orange CONVERT button";

    // The money card covers the world whole: a bright 3D text standing behind it leaves the card
    // as it was (within its rounded corners).
    const Box card = RectBox("LevelEndUI/LevelEndView/WinPanel/MoneyCard");
    const Box inside{card.x0 + 28, card.y0 + 28, card.x1 - 28, card.y1 - 28};
    const engine::Camera* cam = engine::Camera::main();
    ASSERT_NE(cam, nullptr);
    const engine::Ray ray =
        cam->ScreenPointToRay({(card.x0 + card.x1) * 0.5f, 960.0f - (card.y0 + card.y1) * 0.5f});
    auto& board = e.CreateObject("BrightBoard", &level->transform());
    board.transform().SetPosition(ray.GetPoint(6.0f));
    board.transform().SetRotation(cam->transform().rotation());
    auto& text = board.AddComponent<engine::Text3D>();
    text.text = "WWWWWW";
    text.fontSize = 1.0f;
    const engine::RgbaImage behind = Shot("win_text_behind");
    int changed = 0;
    for (int y = inside.y0; y < inside.y1; ++y) {
        for (int x = inside.x0; x < inside.x1; ++x) {
            const size_t i = (static_cast<size_t>(y) * 540 + x) * 4;
            for (int c = 0; c < 3; ++c)
                if (std::abs(win.pixels[i + c] - behind.pixels[i + c]) > 6) {
                    ++changed;
                    break;
                }
        }
    }
    EXPECT_EQ(changed, 0) << "pixels of the money card changed by a 3D text behind it";
}

}  // namespace
