#pragma once
// A quiet engine for the toolkit's tests, with its log recorded and helpers for small scenes.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Engine.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"

namespace toolkittest {

using engine::Vec3;

struct ToolkitWorld : ::testing::Test {
    engine::Engine engine{engine::EngineOptions{.consoleLog = false}};
    engine::RecordingSink& log = engine.log.AddSink<engine::RecordingSink>();

    void Frames(int n, double dt = 1.0 / 60.0) {
        for (int i = 0; i < n; ++i) engine.Step(dt);
    }
    engine::SceneObject& Object(const std::string& name, Vec3 position = Vec3(0.0f),
                                engine::SceneObject* parent = nullptr) {
        engine::SceneObject& o =
            engine.CreateObject(name, parent != nullptr ? &parent->transform() : nullptr);
        o.transform().SetPosition(position);
        return o;
    }
    // A unit box that moves with its transform and sets off triggers.
    engine::BoxCollider& Mover(engine::SceneObject& o) {
        auto& rb = o.AddComponent<engine::Rigidbody>();
        rb.isKinematic = true;
        rb.useGravity = false;
        return o.AddComponent<engine::BoxCollider>();
    }
    int Errors(std::string_view text) const {
        int n = 0;
        for (const auto& e : log.entries())
            if (e.level == engine::LogLevel::Error && e.text == text) ++n;
        return n;
    }
};

}  // namespace toolkittest
