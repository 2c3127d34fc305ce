#pragma once
// Removes its object on creation unless this is a debug build (one made without NDEBUG):
// debug-only content.
#include "engine/data/Reflect.h"

namespace TamselTemplate::Helper {

class DestroyOnRelease : public engine::Component {
public:
    static void Reflect(engine::Reflector<DestroyOnRelease>& r);
    void OnCreate() override;
};

}  // namespace TamselTemplate::Helper
