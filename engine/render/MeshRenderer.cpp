#include "engine/render/MeshRenderer.h"

#include "engine/core/Engine.h"
#include "engine/render/RenderWorld.h"

namespace engine {

void MeshRenderer::OnEnable() {
    engine().GetService<RenderWorld>().Add(*this);
}

void MeshRenderer::OnDisable() {
    if (auto* w = engine().FindService<RenderWorld>()) w->Remove(*this);
}

void MeshRenderer::SetBlendShapeWeight(int index, float weight) {
    if (index < 0 || index >= kMaxBlendShapes) {
        Log::Warning("MeshRenderer '{}': blend shape index {} is out of range 0..{}", name(), index,
                     kMaxBlendShapes - 1);
        return;
    }
    if (static_cast<size_t>(index) >= weights_.size())
        weights_.resize(static_cast<size_t>(index) + 1, 0.0f);
    weights_[static_cast<size_t>(index)] = weight;
}

float MeshRenderer::GetBlendShapeWeight(int index) const {
    if (index < 0 || static_cast<size_t>(index) >= weights_.size()) return 0.0f;
    return weights_[static_cast<size_t>(index)];
}

float MeshRenderer::SquashFactor() const {
    float total = 0.0f;
    for (float w : weights_) total += w;
    // Out-bounce and similar eases overshoot 100 a little; never let the mesh invert.
    const float factor =
        1.0f - math::Clamp01(blendShapeSquash) * math::Clamp(total, 0.0f, 100.0f) / 100.0f;
    return std::max(factor, 0.01f);
}

Mat4 MeshRenderer::DrawMatrix() const {
    const Mat4 world = transform().localToWorldMatrix();
    const float f = SquashFactor();
    if (f >= 1.0f) return world;
    const Vec3 axis = math::Normalize(blendShapeAxis);
    if (math::SqrMagnitude(axis) == 0.0f) return world;
    // Scale by f along the axis, keeping the mesh's lowest point along it in place.
    const Mesh& m = GetMesh();
    float base = 0.0f;
    bool first = true;
    for (const Vec3& p :
         {m.boundsMin, m.boundsMax, Vec3(m.boundsMin.x, m.boundsMax.y, m.boundsMin.z),
          Vec3(m.boundsMax.x, m.boundsMin.y, m.boundsMax.z)}) {
        const float d = math::Dot(p, axis);
        if (first || d < base) base = d;
        first = false;
    }
    Mat4 squash(1.0f);
    // S = I + (f - 1) a a^T, then move the base plane back: + (1 - f) base a.
    for (int c = 0; c < 3; ++c) {
        for (int r = 0; r < 3; ++r) squash[c][r] += (f - 1.0f) * axis[r] * axis[c];
    }
    squash[3] = Vec4(axis * ((1.0f - f) * base), 1.0f);
    return world * squash;
}

}  // namespace engine
