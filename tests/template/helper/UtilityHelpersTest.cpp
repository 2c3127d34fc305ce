// The contact and utility helpers: the spreader's pacing, the proximity probe, build-dependent
// removal, the debug colour scope and the static utilities.
#include <gtest/gtest.h>

#include "ToolkitWorld.h"
#include "engine/render/Gizmos.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "template/helper/ColliderChecker.h"
#include "template/helper/ColorScope.h"
#include "template/helper/DestroyOnAndroid.h"
#include "template/helper/DestroyOnDebug.h"
#include "template/helper/DestroyOnRelease.h"
#include "template/helper/MultiCommandPerFrame.h"
#include "template/helper/Utils.h"

namespace toolkittest {
namespace {

using namespace TamselTemplate::Helper;

// 10 commands in at most 1 s, never faster than one per 0.05 s: one every 0.05 s, done after
// 0.5 s, each index once and in order.
TEST_F(ToolkitWorld, SpreaderPacesItsCommandsOverItsTime) {
    std::vector<std::pair<int, double>> runs;
    int completed = 0;
    // The budget allows 1.0 s / 10 = 0.1 s per command, but the smaller 0.05 s given as the last
    // argument becomes the period.
    auto& spreader = MultiCommandPerFrame::Create(
        [&](int i) { runs.emplace_back(i, engine.time.time); }, 10, 1.0f, 0.05f);
    EXPECT_EQ(spreader.sceneObject().name, "multi_command");
    EXPECT_FLOAT_EQ(spreader.commandPeriod(), 0.05f);
    spreader.OnCommandsCompleted.Subscribe(&spreader, [&] { ++completed; });
    // The spreader destroys its own object when done, so its end has to be watched through a Ref;
    // the plain reference must not be used after the frames below.
    engine::Ref<engine::SceneObject> obj = &spreader.sceneObject();
    // 60 frames of 0.01 s make 0.6 s, enough for the 0.5 s of commands and the removal.
    Frames(60, 0.01);
    ASSERT_EQ(runs.size(), 10u);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(runs[i].first, i);
        // A command runs in the first frame at or after its due time, so it may be off by about
        // one 0.01 s frame.
        EXPECT_NEAR(runs[i].second, 0.05 * (i + 1), 0.0101) << "command " << i;
    }
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(obj) << "the spreader removes itself";
    ASSERT_FALSE(log.entries().empty());
    const std::string& last = log.entries().back().text;
    // rfind with position 0 tests whether the text starts with this prefix. The prefix is 23
    // characters long, which is where the number is read from below.
    EXPECT_EQ(last.rfind("Total time of commands ", 0), 0u) << last;
    EXPECT_NEAR(std::stof(last.substr(23)), 0.5f, 0.02f);
}

// Long frames run several commands at once; the budget bounds the period from above.
TEST_F(ToolkitWorld, SpreaderRunsSeveralCommandsInALongFrame) {
    std::vector<int> perFrame;
    int count = 0;
    // Here the budget decides: 0.3 s / 6 = 0.05 s is smaller than the 1.0 s given.
    auto& spreader = MultiCommandPerFrame::Create([&](int) { ++count; }, 6, 0.3f, 1.0f);
    EXPECT_FLOAT_EQ(spreader.commandPeriod(), 0.05f);
    for (int f = 0; f < 4; ++f) {
        const int before = count;
        engine.Step(0.125);
        perFrame.push_back(count - before);
    }
    // Leftover time carries over. The first 0.125 s covers two periods and leaves 0.025 s; with
    // the next 0.125 s that is 0.15 s, or three periods. The third frame has time for two but only
    // the sixth command is left, and the fourth has nothing to do.
    EXPECT_EQ(perFrame, (std::vector<int>{2, 3, 1, 0}));
}

TEST_F(ToolkitWorld, ColliderCheckerSeesCollidersOnItsLayersOnly) {
    auto& wall = Object("Wall", {0, 0, 3});
    wall.AddComponent<engine::BoxCollider>();
    wall.SetLayer(8);
    auto& probe = Object("Probe", {0, 0, 0});
    auto& checker = probe.AddComponent<ColliderChecker>();
    // The field is a bit mask, not a layer number: bit 8 stands for the wall's layer 8.
    checker.colliderLayer = 1u << 8;
    checker.checkRadius = 1.0f;
    Frames(2, 0.02);
    EXPECT_FALSE(checker.isThereCollider);
    // The wall is centred at z = 3. From z = 0 the probe's radius of 1 reaches only z = 1; from z
    // = 2 it reaches the wall.
    probe.transform().SetPosition({0, 0, 2});
    Frames(2, 0.02);
    EXPECT_TRUE(checker.isThereCollider);
    // The probe stays in reach and only the mask changes, so the flag must be worked out afresh
    // and not just latched once true.
    checker.colliderLayer = 1u << 9;
    Frames(1, 0.02);
    EXPECT_FALSE(checker.isThereCollider);

    auto& gizmos = engine.GetService<engine::GizmoWorld>();
    // Shapes are gathered on request. Exactly one is expected, drawn at the probe's current
    // position and not where it started.
    gizmos.Collect();
    ASSERT_EQ(gizmos.shapes().size(), 1u);
    EXPECT_EQ(gizmos.shapes()[0].center, Vec3(0, 0, 2));
    EXPECT_EQ(gizmos.shapes()[0].color, engine::Color(1.0f, 235.0f / 255.0f, 4.0f / 255.0f, 1.0f));
}

// Android is never this desktop build; debug builds are those made without NDEBUG.
TEST_F(ToolkitWorld, SelfRemovalFollowsPlatformBuildAndEditor) {
    // One row holds the application's settings and which of the three objects must be gone after a
    // frame.
    struct Case {
        const char* label;
        const char* platform;
        bool debugBuild;
        bool editor;
        bool androidGone, debugGone, releaseGone;
    };
    // The Android component goes by the platform alone. The debug one removes its object in a
    // debug build or in the editor, and the release one in a non-debug build or in the editor, so
    // the authoring row loses both although its debug flag is off.
    const Case cases[] = {
        {"desktop release", "Linux", false, false, false, false, true},
        {"desktop debug", "Linux", true, false, false, true, false},
        {"authoring tools", "Linux", false, true, false, true, true},
        {"android release", "Android", false, false, true, false, true},
    };
    for (const Case& c : cases) {
        engine.application.platform = c.platform;
        engine.application.isDebugBuild = c.debugBuild;
        engine.application.isEditor = c.editor;
        engine::Ref<engine::SceneObject> a = &Object("A");
        a->AddComponent<DestroyOnAndroid>();
        engine::Ref<engine::SceneObject> d = &Object("D");
        d->AddComponent<DestroyOnDebug>();
        engine::Ref<engine::SceneObject> r = &Object("R");
        r->AddComponent<DestroyOnRelease>();
        Frames(1);
        EXPECT_EQ(!a, c.androidGone) << c.label;
        EXPECT_EQ(!d, c.debugGone) << c.label;
        EXPECT_EQ(!r, c.releaseGone) << c.label;
        // Refs to removed objects yield null and are skipped. The survivors are destroyed so that
        // the next row starts without them.
        for (auto* o : {a.Get(), d.Get(), r.Get()})
            if (o != nullptr) engine.DestroyImmediate(*o);
    }
}

TEST_F(ToolkitWorld, DestroyOnDebugKeepsItsObjectWhenItsFlagsAreOff) {
    engine.application.isDebugBuild = true;
    engine.application.isEditor = true;
    engine::Ref<engine::SceneObject> o = &Object("Kept");
    auto& d = o->AddComponent<DestroyOnDebug>();
    // Both conditions for removal hold, the debug build and the editor, and each has its own flag,
    // so both must be off to keep the object.
    d.destroyOnDebug = false;
    d.destroyOnEditor = false;
    Frames(1);
    EXPECT_TRUE(o);
}

TEST_F(ToolkitWorld, ColorScopeSetsAndRestoresTheGizmoColour) {
    // The gizmo colour is shared state, so green serves as the outer value that the red scope has
    // to put back when it ends.
    engine::Gizmos::SetColor(engine::Color::Green());
    {
        ColorScope scope(engine::Color::Red());
        EXPECT_EQ(engine::Gizmos::color(), engine::Color::Red());
        {
            ColorScope clear(engine::Color(0, 0, 0, 0));  // all zeros: keeps red
            EXPECT_EQ(engine::Gizmos::color(), engine::Color::Red());
        }
        EXPECT_EQ(engine::Gizmos::color(), engine::Color::Red());
    }
    EXPECT_EQ(engine::Gizmos::color(), engine::Color::Green());
}

TEST_F(ToolkitWorld, UtilsNumbers) {
    struct Clamp {
        float angle, min, max, want;
    };
    // At most one full turn is added or removed before clamping: -400 becomes -40, and 400 becomes
    // 40 and is cut to 30. -800 becomes -440, not -80, because the range down to -720 already
    // holds it.
    for (const Clamp& c : {Clamp{-400, -90, 90, -40}, Clamp{400, 0, 30, 30},
                           Clamp{-800, -720, 0, -440}, Clamp{45, 0, 90, 45}, Clamp{-10, 0, 90, 0}})
        EXPECT_FLOAT_EQ(Utils::ClampAngle(c.angle, c.min, c.max), c.want) << c.angle;
    EXPECT_FLOAT_EQ(Utils::Remap(5, 0, 10, 100, 200), 150);
    // Values outside the source range are not clamped: -1 lies half a range below 0, which maps to
    // half of 10 below 0.
    EXPECT_FLOAT_EQ(Utils::Remap(-1, 0, 2, 0, 10), -5);

    const Vec3 a{0, 0, 0}, b{10, 20, -30};
    // The results are random, so each property is checked over many draws.
    for (int i = 0; i < 50; ++i) {
        const Vec3 p = Utils::GetRandomVector3Between(a, b);
        // The x axis runs from 0 to 10, so x / 10 recovers the fraction that the other axes must
        // share.
        const float t = p.x / 10.0f;
        EXPECT_GE(t, 0.0f);
        EXPECT_LE(t, 1.0f);
        EXPECT_NEAR(p.y, 20 * t, 1e-4f) << "one fraction for every axis";
        EXPECT_NEAR(p.z, -30 * t, 1e-4f);
        // The last two arguments limit the fraction: 0.25 to 0.5 of the way keeps x between 2.5
        // and 5, and y is twice x as before.
        const Vec3 q = Utils::GetRandomVector3Between(a, b, 0.25f, 0.5f);
        EXPECT_GE(q.x, 2.5f - 1e-4f);
        EXPECT_LE(q.x, 5.0f + 1e-4f);
        EXPECT_NEAR(q.y, q.x * 2, 1e-3f);
        const engine::Bounds box{{1, 2, 3}, {1, 0.5f, 2}};
        const Vec3 r = Utils::RandomPointInBounds(box);
        EXPECT_TRUE(box.Contains(r));
        const engine::Color c = Utils::RandomColor();
        EXPECT_TRUE(c.r >= 0 && c.r <= 1 && c.g >= 0 && c.g <= 1 && c.b >= 0 && c.b <= 1);
        EXPECT_EQ(c.a, 1.0f);
    }
}

TEST_F(ToolkitWorld, UtilsObjectsAndMaterials) {
    Utils& u = Utils::Request();
    EXPECT_EQ(u.sceneObject().name, "tamsel_miscellaneous");
    EXPECT_EQ(&Utils::Request(), &u);

    // Depth first: a tagged grandchild is found when no child carries the tag; the parent itself
    // is never tested.
    auto& root = Object("Root");
    root.SetTag("Goal");
    auto& first = Object("First", {}, &root);
    auto& deep = Object("Deep", {}, &first);
    auto& second = Object("Second", {}, &root);
    deep.SetTag("Goal");
    second.SetTag("Goal");
    // Second is nearer to the root, but First's whole branch is searched before it, so Deep wins.
    // The root carries the tag too and is passed over.
    EXPECT_EQ(Utils::FindObjectInChildWithTag(root.transform(), "Goal"), &deep);
    EXPECT_EQ(Utils::FindObjectInChildWithTag(root.transform(), "None"), nullptr);

    engine::Material m;
    m.transparent = false;
    m.EnableKeyword("_ALPHABLEND_ON");
    m.renderQueue = 3000;
    // The transparent flag is off, so the keyword and the render queue set above are what make the
    // material count as transparent. The conversion therefore has to undo more than the flag.
    ASSERT_TRUE(m.IsTransparent());
    Utils::ChangeMaterialToOpaque(m);
    EXPECT_FALSE(m.IsTransparent());
    EXPECT_EQ(m.GetInt("_ZWrite"), 1);
    EXPECT_EQ(m.renderQueue, -1);

    engine::SceneObject& cube = Utils::TestPosition({1, 2, 3});
    EXPECT_EQ(cube.name, "TestObject");
    EXPECT_EQ(cube.transform().position(), Vec3(1, 2, 3));
    ASSERT_NE(cube.GetComponent<engine::MeshRenderer>(), nullptr);
    EXPECT_EQ(cube.GetComponent<engine::MeshRenderer>()->mesh, engine::PrimitiveType::Cube);
}

}  // namespace
}  // namespace toolkittest
