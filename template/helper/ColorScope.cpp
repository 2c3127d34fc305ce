/*
 * Saves and restores the global gizmo colour around a scope.
 */
#include "template/helper/ColorScope.h"

#include "engine/render/Gizmos.h"

namespace TamselTemplate::Helper {

ColorScope::ColorScope(const engine::Color& color) : oldColor(engine::Gizmos::color()) {
    const float sq = color.r * color.r + color.g * color.g + color.b * color.b + color.a * color.a;
    // Alpha counts too, so opaque black (0, 0, 0, 1) sums to 1 and is applied.
    if (sq >= 1e-10f) engine::Gizmos::SetColor(color);
}

ColorScope::~ColorScope() {
    engine::Gizmos::SetColor(oldColor);
}

}  // namespace TamselTemplate::Helper
