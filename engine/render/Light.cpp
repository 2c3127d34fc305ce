/*
 * Keeps the light registered with RenderWorld while enabled and builds, on request, a settings
 * copy aimed along the transform.
 */
#include "engine/render/Light.h"

#include "engine/core/Engine.h"

namespace engine {

DirectionalLight Light::Settings() const {
    DirectionalLight s = settings;
    s.direction = transform().forward();
    return s;
}

void Light::OnEnable() {
    engine().GetService<RenderWorld>().Add(*this);
}

void Light::OnDisable() {
    if (auto* w = engine().FindService<RenderWorld>()) w->Remove(*this);
}

}  // namespace engine
