#pragma once
// Removes its object on its first frame when the game runs on Android (never on the desktop).
#include "engine/core/Component.h"
#include "engine/data/ReflectFwd.h"

namespace TamselTemplate::Helper {

class DestroyOnAndroid : public engine::Component {
public:
    static void Reflect(engine::Reflector<DestroyOnAndroid>& r);
    void Start() override;
};

}  // namespace TamselTemplate::Helper
