#pragma once
// Keeps the engine's time scale at timeScale: any other change is undone on the next frame.
#include "engine/core/Component.h"
#include "engine/data/ReflectFwd.h"

namespace TamselTemplate::Helper {

class TimeGod : public engine::Component {
public:
    static void Reflect(engine::Reflector<TimeGod>& r);

    float timeScale = 1.0f;
    float tolerance = 1e-4f;

    void Update() override;
};

}  // namespace TamselTemplate::Helper
