#pragma once
// Removes its object on its first frame in a debug build (one made without NDEBUG) or inside the
// authoring tools, each as its flag allows: release-only content.
#include "engine/core/Component.h"
#include "engine/data/ReflectFwd.h"

namespace TamselTemplate::Helper {

class DestroyOnDebug : public engine::Component {
public:
    static void Reflect(engine::Reflector<DestroyOnDebug>& r);

    bool destroyOnEditor = true;
    bool destroyOnDebug = true;

    void Start() override;
};

}  // namespace TamselTemplate::Helper
