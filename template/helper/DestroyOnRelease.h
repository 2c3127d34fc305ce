#pragma once
// Removes its object on creation unless this is a debug build (one made without NDEBUG):
// debug-only content.
#include "engine/core/Component.h"
#include "engine/data/ReflectFwd.h"

namespace TamselTemplate::Helper {

class DestroyOnRelease : public engine::Component {
public:
    static void Reflect(engine::Reflector<DestroyOnRelease>& r);
    void OnCreate() override;
};

}  // namespace TamselTemplate::Helper
