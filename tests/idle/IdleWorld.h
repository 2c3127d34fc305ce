#pragma once
// A small idle area built in code for the idle tests: a quiet engine with its log and analytics
// recorded, the game controller and game manager, the joystick on a screen canvas (a centre 100
// pixels wide), and the character with its movement, its money stack and the stack's grid (the
// grid's defaults: 3 x 3 x 3 cells of 1 unit, at the character's origin).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/input/InputBackend.h"
#include "engine/input/TouchInput.h"
#include "engine/input/TouchInputSystem.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/services/Analytics.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "idle/CollectableMoney.h"
#include "idle/IdleMovementController.h"
#include "idle/JoystickController.h"
#include "idle/MoneyStack.h"
#include "template/controllers/GameController.h"
#include "template/helper/Grid3D.h"
#include "template/managers/GameManager.h"

namespace idletest {

using ActionIdleMovement::CollectableMoney;
using ActionIdleMovement::IdleMovementController;
using ActionIdleMovement::JoystickController;
using ActionIdleMovement::MoneyStack;
using engine::Vec2;
using engine::Vec3;
using TamselTemplate::Controllers::GameController;
using TamselTemplate::Helper::Grid3D;
using TamselTemplate::Managers::GameManager;

constexpr double kDt = 1.0 / 60.0;

struct IdleWorld : ::testing::Test {
    engine::Engine engine{engine::EngineOptions{.consoleLog = false}};
    engine::RecordingSink& log = engine.log.AddSink<engine::RecordingSink>();
    engine::RecordingAnalytics& analytics = engine.GetService<engine::AnalyticsService>().Record();
    GameController& game = [this]() -> GameController& {
        engine.CreateObject("TouchInput").AddComponent<engine::TouchInput>();
        engine::Engine::CreationBatch batch(engine);
        auto& g = engine.CreateObject("GameController").AddComponent<GameController>();
        g.autoStart = false;
        return g;
    }();
    GameManager& money = engine.CreateObject("GameManager").AddComponent<GameManager>();
    JoystickController& joystick = [this]() -> JoystickController& {
        auto& canvas = engine.CreateObject("Canvas");
        canvas.AddComponent<engine::Canvas>();
        auto rect = [&](const char* name, float width) -> engine::RectTransform& {
            auto& rt = engine.CreateObject(name, &canvas.transform())
                           .AddComponent<engine::RectTransform>();
            rt.SetSizeDelta({width, width});
            return rt;
        };
        engine::Engine::CreationBatch batch(engine);
        auto& j = engine.CreateObject("Joystick").AddComponent<JoystickController>();
        j.center = &rect("Centre", 100.0f);
        j.knob = &rect("Knob", 40.0f);
        return j;
    }();
    engine::SceneObject& character = [this]() -> engine::SceneObject& {
        auto& c = engine.CreateObject("Character");
        c.SetTag("Player");
        auto& body = c.AddComponent<engine::Rigidbody>();
        body.isKinematic = true;
        body.useGravity = false;
        auto& box = c.AddComponent<engine::BoxCollider>();
        box.isTrigger = true;
        box.size = {0.8f, 1.8f, 0.8f};
        box.center = {0.0f, 0.9f, 0.0f};
        c.AddComponent<IdleMovementController>();
        return c;
    }();
    Grid3D& grid = engine.CreateObject("Grid", &character.transform()).AddComponent<Grid3D>();
    MoneyStack& stack = [this]() -> MoneyStack& {
        auto& s = character.AddComponent<MoneyStack>();
        s.Grid = &grid;
        return s;
    }();
    IdleMovementController& mover = *character.GetComponent<IdleMovementController>();
    engine::BoxCollider& characterCollider = *character.GetComponent<engine::BoxCollider>();

    void Frames(int n, double dt = kDt) {
        for (int i = 0; i < n; ++i) engine.Step(dt);
    }
    // Steps until t seconds of frames have passed.
    void Seconds(double t, double dt = kDt) { Frames(static_cast<int>(t / dt + 0.5), dt); }

    engine::ScriptedInput& Input() {
        return *engine.GetService<engine::TouchInputSystem>().scripted();
    }
    // One frame with the finger's event in it.
    void Down(Vec2 at, int finger = 0, double dt = kDt) {
        Input().Down(finger, at);
        Frames(1, dt);
    }
    void Drag(Vec2 at, int finger = 0, double dt = kDt) {
        Input().Move(finger, at);
        Frames(1, dt);
    }
    void Up(Vec2 at, int finger = 0) {
        Input().Up(finger, at);
        Frames(1);
    }

    // A bill lying at a world position, with a trigger a little larger than its note.
    CollectableMoney& Bill(Vec3 at, const std::string& name = "Bill") {
        auto& b = engine.CreateObject(name);
        b.transform().SetPosition(at);
        auto& box = b.AddComponent<engine::BoxCollider>();
        box.isTrigger = true;
        box.size = {0.8f, 0.4f, 0.4f};
        return b.AddComponent<CollectableMoney>();
    }
    // Puts a bill on the back as the character's touch would.
    CollectableMoney& PickUp(Vec3 at = Vec3(0.0f)) {
        CollectableMoney& b = Bill(at);
        b.OnTriggerEnter(characterCollider);
        return b;
    }

    Vec3 Local(const engine::SceneObject& o) const { return o.transform().localPosition(); }
    std::vector<std::string> Lines(engine::LogLevel level) const {
        std::vector<std::string> out;
        for (const auto& e : log.entries())
            if (e.level == level) out.push_back(e.text);
        return out;
    }
    std::vector<std::string> Errors() const { return Lines(engine::LogLevel::Error); }
};

inline void ExpectVec(const Vec3& actual, const Vec3& expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

}  // namespace idletest
