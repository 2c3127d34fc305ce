#pragma once
// A small world for the flow tests: a quiet engine with its log, haptics and analytics recorded
// and helpers that build the managers in code.
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/input/TouchInput.h"
#include "engine/input/TouchInputSystem.h"
#include "engine/services/Analytics.h"
#include "engine/services/Haptics.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "template/controllers/CurtainController.h"
#include "template/controllers/GameController.h"
#include "template/data/RemoteParameters.h"
#include "template/managers/GameManager.h"
#include "template/managers/LevelManager.h"
#include "template/ui/UIManager.h"

namespace flowtest {

struct FlowWorld {
    engine::Engine engine{engine::EngineOptions{.consoleLog = false}};
    engine::RecordingSink& log = engine.log.AddSink<engine::RecordingSink>();
    engine::RecordingHaptics& haptics = engine.GetService<engine::Haptics>().Record();
    engine::RecordingAnalytics& analytics = engine.GetService<engine::AnalyticsService>().Record();

    FlowWorld() { engine.application.version = "1.0"; }

    void Frames(int n, double dt = 1.0 / 60.0) {
        for (int i = 0; i < n; ++i) engine.Step(dt);
    }
    // Steps until t seconds of frames have passed.
    void Seconds(double t, double dt = 1.0 / 60.0) { Frames(static_cast<int>(t / dt + 0.5), dt); }

    engine::SceneObject& Object(const std::string& name, engine::SceneObject* parent = nullptr) {
        return engine.CreateObject(name, parent ? &parent->transform() : nullptr);
    }
    engine::TouchInput& Input() { return Object("TouchInput").AddComponent<engine::TouchInput>(); }
    // A game controller whose fields are set before its creation step runs.
    template <class Setup>
    TamselTemplate::Controllers::GameController& Controller(Setup&& setup) {
        engine::Engine::CreationBatch batch(engine);
        auto& gc =
            Object("GameController").AddComponent<TamselTemplate::Controllers::GameController>();
        setup(gc);
        return gc;
    }
    TamselTemplate::Controllers::GameController& Controller() {
        return Controller([](auto&) {});
    }
    TamselTemplate::Data::RemoteParameters& Params() {
        return Object("RemoteParameters").AddComponent<TamselTemplate::Data::RemoteParameters>();
    }

    // The main canvas with the UI manager; the curtain's panels below it when asked.
    TamselTemplate::UI::UIManager& Canvas() {
        auto& obj = Object("Canvas");
        obj.AddComponent<engine::Canvas>();
        return obj.AddComponent<TamselTemplate::UI::UIManager>();
    }
    TamselTemplate::Controllers::CurtainController& Curtain(TamselTemplate::UI::UIManager& canvas) {
        auto panel = [&](const char* name, float anchorX) -> engine::RectTransform& {
            auto& p = Object(name, &canvas.sceneObject());
            auto& rt = p.AddComponent<engine::RectTransform>();
            rt.SetAnchorMin({anchorX, 0.0f});
            rt.SetAnchorMax({anchorX, 1.0f});
            rt.SetPivot({anchorX, 0.5f});
            rt.SetSizeDelta({0.0f, 0.0f});
            return rt;
        };
        engine::Engine::CreationBatch batch(engine);
        auto& c = Object("Curtain", &canvas.sceneObject())
                      .AddComponent<TamselTemplate::Controllers::CurtainController>();
        c.leftCurtain = &panel("Left", 0.0f);
        c.rightCurtain = &panel("Right", 1.0f);
        return c;
    }
    // A level manager with records named "L0", "L1", ... (no level objects).
    TamselTemplate::Managers::LevelManager& Levels(int count) {
        engine::Engine::CreationBatch batch(engine);
        auto& lm = Object("LevelManager").AddComponent<TamselTemplate::Managers::LevelManager>();
        for (int i = 0; i < count; ++i) {
            TamselTemplate::Data::LevelData d;
            // Appended, not "L" + to_string(i): GCC 12 at -O3 warns falsely of an overlapping
            // copy (-Wrestrict) in that form.
            d.levelName = "L";
            d.levelName += std::to_string(i);
            d.price = 10 * (i + 1);
            lm.Levels.push_back(d);
        }
        return lm;
    }

    std::vector<std::string> Errors() const { return Lines(engine::LogLevel::Error); }
    std::vector<std::string> Lines(engine::LogLevel level) const {
        std::vector<std::string> out;
        for (const auto& e : log.entries())
            if (e.level == level) out.push_back(e.text);
        return out;
    }
    // "call" or "call:arg" of every analytics call, in order.
    std::vector<std::string> AnalyticsCalls() const {
        std::vector<std::string> out;
        for (const auto& c : analytics.calls) {
            std::string s = c.call;
            if (c.args.contains("level")) s += ":" + c.args["level"].dump();
            if (c.args.contains("name")) {
                s += ":" + c.args["name"].get<std::string>() + "=" + c.args["value"].dump();
            }
            out.push_back(s);
        }
        return out;
    }
};

}  // namespace flowtest
