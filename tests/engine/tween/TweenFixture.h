#pragma once
// A quiet engine with recorded log lines and one object to tween.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenManager.h"

namespace tweentest {

class TweenFixture : public ::testing::Test {
protected:
    engine::Engine engine{engine::EngineOptions{.consoleLog = false}};
    engine::RecordingSink& log = engine.log.AddSink<engine::RecordingSink>();
    engine::SceneObject& obj = engine.CreateObject("Mover");
    engine::Transform& tr = obj.transform();

    // Binary-exact steps keep the expected values exact.
    void Frames(int n, double dt = 0.25) {
        for (int i = 0; i < n; ++i) engine.Step(dt);
    }
};

}  // namespace tweentest
