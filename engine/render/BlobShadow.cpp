/*
 * Keeps a blob shadow listed with the render world while enabled and works out its size.
 */
#include "engine/render/BlobShadow.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/render/RenderWorld.h"

namespace engine {

float BlobShadow::WorldRadius() const {
    const Vec3 s = transform().lossyScale();
    // Height plays no part: radius 0.5 at scale (2, 5, -3) gives 1.5.
    return radius * std::max(std::fabs(s.x), std::fabs(s.z));
}

void BlobShadow::OnEnable() {
    engine().GetService<RenderWorld>().Add(*this);
}

void BlobShadow::OnDisable() {
    if (auto* w = engine().FindService<RenderWorld>()) w->Remove(*this);
}

}  // namespace engine
