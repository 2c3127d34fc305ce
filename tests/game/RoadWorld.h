/*
 * Builds an engine and a minimal game scene in code, then lets a test drive it step by step and
 * read back what the game did. The constructor creates and wires the objects; time moves when a
 * test calls Frames or Seconds, which both end in engine.Step. A typical test adds its own objects
 * with Object or Place, calls StartLevel, steps some frames, and then looks at the game's fields
 * or at the log, haptics, analytics and audio recorders. The engine member holds the scene and
 * services, and the pointers and references beside it are borrowed from it, so they must not
 * outlive the world.
 */
#pragma once
// A small road for the game tests: a quiet engine with its log, haptics and analytics recorded, the
// managers, a level root and the player character (runner, front stack, player controller) built in
// code, and the templates of tests/game/fixtures/road.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/AudioOutput.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/data/AssetDatabase.h"
#include "engine/data/Instantiate.h"
#include "engine/data/Template.h"
#include "engine/input/TouchInput.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/services/Analytics.h"
#include "engine/services/Haptics.h"
#include "game/player/PlayerController.h"
#include "game/track/FrontStackController.h"
#include "template/controllers/GameController.h"
#include "template/controllers/HapticTimerController.h"
#include "template/controllers/LevelController.h"
#include "template/controllers/SimpleRunnerController.h"
#include "template/managers/GameManager.h"
#include "template/managers/LevelManager.h"

namespace roadtest {

using TamselTemplate::Controllers::GameController;
using TamselTemplate::Controllers::LevelController;
using TamselTemplate::Controllers::SimpleRunnerController;
using TamselTemplate::Managers::GameManager;
using TamselTemplate::Managers::LevelManager;

constexpr double kDt = 1.0 / 60.0;

struct RoadWorld {
    // Must stay the first member: the references below are initialised from it in declaration
    // order, and it is destroyed after them.
    engine::Engine engine{engine::EngineOptions{.consoleLog = false}};
    engine::RecordingSink& log = engine.log.AddSink<engine::RecordingSink>();
    engine::RecordingHaptics& haptics = engine.GetService<engine::Haptics>().Record();
    engine::RecordingAnalytics& analytics = engine.GetService<engine::AnalyticsService>().Record();
    // The reference is taken before the move, because SetOutput takes over the pointer and out is
    // empty afterwards. It then serves Sounds, which reads the recorded calls through it.
    engine::RecordingAudioOutput& audio = [this]() -> engine::RecordingAudioOutput& {
        auto out = std::make_unique<engine::RecordingAudioOutput>();
        auto& ref = *out;
        engine.GetService<engine::AudioSystem>().SetOutput(std::move(out));
        return ref;
    }();
    GameController* game = nullptr;
    GameManager* gameManager = nullptr;
    LevelManager* levels = nullptr;
    LevelController* level = nullptr;
    // This and the three pointers below stay null in a world built with withPlayer false, so such
    // a test must not touch them.
    engine::SceneObject* playerObject = nullptr;
    PlayerController* player = nullptr;
    FrontStackController* stack = nullptr;
    SimpleRunnerController* runner = nullptr;

    // With the player unless told otherwise; nothing runs until the first frame.
    explicit RoadWorld(bool withPlayer = true) {
        engine.application.version = "1.0";
        engine.GetService<engine::AssetDatabase>().SetRoot(FANUS_SOURCE_DIR
                                                           "/tests/game/fixtures/road");
        // The batch lives until the constructor returns, so it also spans BuildPlayer and the
        // fields that are set after each AddComponent.
        engine::Engine::CreationBatch batch(engine);
        Object("TouchInput").AddComponent<engine::TouchInput>();
        game = &Object("GameController").AddComponent<GameController>();
        // The test decides when gameplay begins, through StartLevel or its own StartGame call.
        game->autoStart = false;
        Object("Haptics").AddComponent<TamselTemplate::Controllers::HapticTimerController>();
        gameManager = &Object("GameManager").AddComponent<GameManager>();
        // Three jars that differ in name and value capacity, all made from the same template.
        // Tests that need another capacity change these entries before the level starts.
        for (int cap : {20, 60, 200}) {
            TamselTemplate::Data::FanusData entry;
            entry.Name = "Jar " + std::to_string(cap);
            entry.Template = Load("templates/fanus.json");
            entry.ValueCapacity = cap;
            entry.NumberOfMoneyCapacity = 50;
            gameManager->FanusDatas.push_back(entry);
        }
        levels = &Object("LevelManager").AddComponent<LevelManager>();
        // Nothing is loaded by the manager itself: it gets one empty level entry, and the level
        // object built here is handed to it as the active one.
        levels->AutoLoad = false;
        levels->Levels.push_back({});
        level = &Object("Level", &levels->sceneObject()).AddComponent<LevelController>();
        levels->ActiveLevelController = level;
        if (withPlayer) BuildPlayer();
    }

    void BuildPlayer() {
        engine::SceneObject& p = Object("Player");
        p.SetTag("Player");
        p.SetLayer(8);
        auto& body = p.AddComponent<engine::Rigidbody>();
        body.isKinematic = true;
        body.useGravity = false;
        auto& trigger = p.AddComponent<engine::BoxCollider>();
        trigger.isTrigger = true;
        // With the centre at 0.9 and a height of 1.8, the box reaches from the player's origin, y
        // 0, up to y 1.8.
        trigger.size = {0.8f, 1.8f, 0.8f};
        trigger.center = {0, 0.9f, 0};
        p.AddComponent<engine::AudioSource>().playOnAwake = false;
        runner = &p.AddComponent<SimpleRunnerController>();
        runner->movementRange = 3.0f;
        stack = &p.AddComponent<FrontStackController>();
        stack->followDistance = 1.5f;
        stack->playerConstantTable = Load("templates/constant_table.json");
        player = &p.AddComponent<PlayerController>();
        playerObject = &p;
    }

    engine::SceneObject& Object(const std::string& name, engine::SceneObject* parent = nullptr) {
        return engine.CreateObject(name, parent ? &parent->transform() : nullptr);
    }
    engine::Template Load(const std::string& path) {
        // A missing or broken template is reported as a test failure with its path, and the test
        // carries on with what Load returned.
        engine::Template t = engine::Template::Load(path);
        EXPECT_TRUE(t) << path;
        return t;
    }
    // A copy of the fixture template under the level root at position.
    engine::SceneObject& Place(const std::string& path, engine::Vec3 position) {
        // The copy is parented first and then moved with SetPosition, so the position is a world
        // position whatever the transform of the level root.
        engine::SceneObject* o = engine::Instantiate(Load(path), &level->transform());
        EXPECT_NE(o, nullptr) << path;
        o->transform().SetPosition(position);
        return *o;
    }
    template <class T>
    T& Place(const std::string& path, engine::Vec3 position) {
        T* c = Place(path, position).GetComponent<T>();
        EXPECT_NE(c, nullptr) << path;
        return *c;
    }

    void Frames(int n, double dt = kDt) {
        for (int i = 0; i < n; ++i) engine.Step(dt);
    }
    // Rounds to the nearest whole frame. Adding 0.5 before the cast keeps a quotient that falls
    // just under a whole number from losing a frame: 0.25 s at 60 frames a second gives 15 frames,
    // not 14.
    void Seconds(double t, double dt = kDt) { Frames(static_cast<int>(t / dt + 0.5), dt); }
    // First frame, the new-level announcement (the player resets), then the game starts.
    void StartLevel() {
        // The frames come before the event so that components have started by the time it is
        // raised, and the announcement comes before StartGame so that the player's reset cannot
        // undo a started game.
        Frames(2);
        game->OnNewLevelLoaded.Invoke();
        game->StartGame();
    }

    // Warnings other than those of the managers this small world leaves out.
    std::vector<std::string> Warnings() const {
        std::vector<std::string> out;
        // rfind with position 0 matches only at the start of the line, so it tests for a prefix
        // without searching the rest. The funnel message has to match as a whole.
        for (const auto& l : Lines(engine::LogLevel::Warning)) {
            if (l.rfind("There is no instance of", 0) == 0 ||
                l.rfind("There is no FovIncreaser", 0) == 0 || l == "No remote funnel!")
                continue;
            out.push_back(l);
        }
        return out;
    }
    std::vector<std::string> Lines(engine::LogLevel level) const {
        std::vector<std::string> out;
        for (const auto& e : log.entries())
            if (e.level == level) out.push_back(e.text);
        return out;
    }
    // A short silent clip named name.
    static engine::AudioClipPtr Clip(const std::string& name) {
        // 220 zero samples at 22050 a second last about 10 ms when read as one channel.
        return std::make_shared<engine::AudioClip>(name, std::vector<float>(220, 0.0f), 22050);
    }
    // Voices started with the clip named clip.
    int Sounds(const std::string& clip) const {
        int n = 0;
        // The comparison is a bool added as 0 or 1, so n counts the Start calls of this clip and
        // skips other kinds of call.
        for (const auto& c : audio.calls)
            n += c.kind == engine::RecordingAudioOutput::Call::Kind::Start && c.clip == clip;
        return n;
    }
    int Played(engine::HapticPreset p) const {
        int n = 0;
        for (auto h : haptics.played) n += h == p ? 1 : 0;
        return n;
    }
};

}  // namespace roadtest
