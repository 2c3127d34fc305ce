#pragma once
// Starts the second analytics service on its first frame; nothing more.
#include "engine/core/Component.h"
#include "engine/data/ReflectFwd.h"

namespace TamselTemplate::SDK {

class GA_Manager : public engine::Component {
public:
    static void Reflect(engine::Reflector<GA_Manager>& r);
    void Start() override;
};

}  // namespace TamselTemplate::SDK
