#pragma once
// The drawables of an engine (enabled mesh renderers and particle effects, in enable order),
// the light, and the frame read-back of whichever renderer is attached. Made on first use.
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Service.h"
#include "engine/render/RgbaImage.h"

namespace engine {

class MeshRenderer;
class ParticleEffect;

struct DirectionalLight {
    // The direction the light travels in.
    Vec3 direction = math::Normalize(Vec3{-0.3f, -1.0f, 0.5f});
    Color color = Color::White();
    float intensity = 1.0f;
    Color ambient{0.45f, 0.45f, 0.5f, 1.0f};
    // A dark disc under each shadow-casting mesh, on the plane y = shadowPlaneY.
    bool blobShadows = true;
    float shadowPlaneY = 0.0f;
};

// A drawing backend (the OpenGL renderer) reached without including it.
class FrameSource {
public:
    virtual ~FrameSource() = default;
    // The last drawn frame, top row first; false when nothing was drawn.
    virtual bool ReadFrame(RgbaImage& out) = 0;
};

class RenderWorld final : public Service {
public:
    explicit RenderWorld(Engine& e) : Service(e) {}

    DirectionalLight light;

    const std::vector<MeshRenderer*>& meshRenderers() const { return meshes_; }
    const std::vector<ParticleEffect*>& particleEffects() const { return particles_; }
    void Add(MeshRenderer& m);
    void Remove(MeshRenderer& m);
    void Add(ParticleEffect& p);
    void Remove(ParticleEffect& p);

    // Null when no renderer is attached (headless runs).
    FrameSource* frameSource() const { return frameSource_; }
    void SetFrameSource(FrameSource* s) { frameSource_ = s; }
    // Reads the last frame back; false (image untouched) when headless.
    bool ReadFrame(RgbaImage& out) const {
        return frameSource_ != nullptr && frameSource_->ReadFrame(out);
    }

private:
    std::vector<MeshRenderer*> meshes_;
    std::vector<ParticleEffect*> particles_;
    FrameSource* frameSource_ = nullptr;
};

}  // namespace engine
