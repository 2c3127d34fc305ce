#pragma once
// Shows the application version in development builds only.
#include "engine/core/Engine.h"
#include "engine/data/ReflectFwd.h"

namespace TamselTemplate::UI {

class VersionUI : public engine::Component {
public:
    static void Reflect(engine::Reflector<VersionUI>& r);
    void Start() override;
};

}  // namespace TamselTemplate::UI
