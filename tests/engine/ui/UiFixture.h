#pragma once
// A 540 x 960 screen with one root canvas and helpers to hang elements on it.
#include <gtest/gtest.h>

#include <string_view>

#include "engine/core/Engine.h"
#include "engine/core/Transform.h"
#include "engine/input/TouchInput.h"
#include "engine/input/TouchInputSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"

namespace engine {

class UiFixture : public ::testing::Test {
protected:
    UiFixture() : engine_(EngineOptions{.consoleLog = false}) {
        log_ = &engine_.log.AddSink<RecordingSink>();
        engine_.application.screenWidth = 540;
        engine_.application.screenHeight = 960;
        canvas_ = &engine_.CreateObject("Canvas").AddComponent<Canvas>();
    }

    struct Layout {
        Vec2 anchorMin{0.5f}, anchorMax{0.5f}, pivot{0.5f}, sizeDelta{100, 100}, position{0, 0};
    };
    // An element with a RectTransform laid out as given, under parent (the canvas by default).
    template <class G = Image>
    G& Element(std::string_view name, const Layout& l, Transform* parent = nullptr) {
        SceneObject& o = engine_.CreateObject(name, parent ? parent : &canvas_->transform());
        auto& rt = o.AddComponent<RectTransform>();
        rt.SetAnchorMin(l.anchorMin);
        rt.SetAnchorMax(l.anchorMax);
        rt.SetPivot(l.pivot);
        rt.SetSizeDelta(l.sizeDelta);
        rt.SetAnchoredPosition(l.position);
        return o.AddComponent<G>();
    }
    UISystem& ui() { return engine_.GetService<UISystem>(); }

    Engine engine_;
    RecordingSink* log_;
    Canvas* canvas_;
};

}  // namespace engine
