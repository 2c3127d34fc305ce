#pragma once
// The drawables of an engine (enabled mesh renderers, particle effects and blob shadows, in enable
// order), the light, and the frame read-back of whichever renderer is attached. Made on first use.
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Service.h"
#include "engine/render/RgbaImage.h"

namespace engine {

class BlobShadow;
class Light;
class Camera;
class MeshRenderer;
class ParticleEffect;

template <class R>
class RecordReflector;

struct DirectionalLight {
    // Files carry every field but the direction (a Light component takes it from its transform).
    static void Reflect(RecordReflector<DirectionalLight>& r);

    // The direction the light travels in.
    Vec3 direction = math::Normalize(Vec3{-0.3f, -1.0f, 0.5f});
    Color color = Color::White();
    float intensity = 1.0f;
    // The ambient of every surface, or with hemisphereAmbient of those facing up, blending to
    // groundAmbient for those facing down.
    Color ambient{0.45f, 0.45f, 0.5f, 1.0f};
    bool hemisphereAmbient = false;
    Color groundAmbient{0.45f, 0.45f, 0.5f, 1.0f};
    // A soft dark disc under each shadow-casting mesh and blob shadow, on the plane
    // y = shadowPlaneY, as opaque as shadowStrength at its middle.
    bool blobShadows = true;
    float shadowPlaneY = 0.0f;
    float shadowStrength = 0.3f;
    // Above 0: a shadow fades with its caster's height, to a third at this height and above.
    float shadowFadeHeight = 0.0f;
};

// A drawing backend (the OpenGL renderer) reached without including it.
class FrameSource {
public:
    virtual ~FrameSource() = default;
    // The last drawn frame, top row first; false when nothing was drawn.
    virtual bool ReadFrame(RgbaImage& out) = 0;
    // The 3D view of cam alone (no UI), cleared to its background colour, at the screen's size,
    // top row first, drawn aside so the screen's frame is untouched; false when it cannot draw.
    virtual bool RenderCamera(Camera& cam, RgbaImage& out) = 0;
};

class RenderWorld final : public Service {
public:
    explicit RenderWorld(Engine& e) : Service(e, ServiceOrder::Render) {}

    // The lists keep room for every drawable that exists, enabled or not (a pool's waiting
    // copies, a level's hidden parts), so that showing them never grows a list in play.
    void OnEndOfFrame() override;

    // Drawn with while no Light component is enabled.
    DirectionalLight light;
    // A line the window shows across the middle over everything, the rest dimmed (e.g.
    // "Paused"); empty shows nothing. Headless runs keep it unseen.
    std::string statusText;
    // A smaller line under statusText (e.g. how to go on); shown only with it.
    std::string statusHint;
    // The first enabled Light component's settings, else light.
    DirectionalLight CurrentLight() const;

    const std::vector<MeshRenderer*>& meshRenderers() const { return meshes_; }
    const std::vector<ParticleEffect*>& particleEffects() const { return particles_; }
    const std::vector<BlobShadow*>& blobShadows() const { return shadows_; }
    void Add(MeshRenderer& m);
    void Remove(MeshRenderer& m);
    void Add(ParticleEffect& p);
    void Remove(ParticleEffect& p);
    void Add(BlobShadow& s);
    void Remove(BlobShadow& s);
    void Add(Light& l);
    void Remove(Light& l);

    // A camera with a blur radius above 0 is drawn through a Gaussian blur of that many screen
    // pixels (its UI is not); 0 or less draws it sharp again.
    void SetBlur(Camera& cam, float radius);
    // The blur radius of cam; 0 when it has none. A frame without blurs pays one empty check.
    float BlurRadius(const Camera& cam) const;

    // Null when no renderer is attached (headless runs).
    FrameSource* frameSource() const { return frameSource_; }
    void SetFrameSource(FrameSource* s) { frameSource_ = s; }
    // Reads the last frame back; false (image untouched) when headless.
    bool ReadFrame(RgbaImage& out) const {
        return frameSource_ != nullptr && frameSource_->ReadFrame(out);
    }
    // Renders cam into out (see FrameSource::RenderCamera); false when headless.
    bool RenderCamera(Camera& cam, RgbaImage& out) const {
        return frameSource_ != nullptr && frameSource_->RenderCamera(cam, out);
    }

private:
    std::vector<MeshRenderer*> meshes_;
    std::vector<ParticleEffect*> particles_;
    std::vector<BlobShadow*> shadows_;
    std::vector<Light*> lights_;
    struct Blur {
        Ref<Camera> camera;
        float radius;
    };
    std::vector<Blur> blurs_;
    FrameSource* frameSource_ = nullptr;
};

}  // namespace engine
