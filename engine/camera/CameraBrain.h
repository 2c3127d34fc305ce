#pragma once
// Sits on a camera: every late tick it takes the rig of highest priority (among equals the one
// that was live most recently) and gives the camera that rig's pose, blending position,
// rotation and field of view over the blend time when the live rig changes.
#include "engine/camera/VirtualCamera.h"
#include "engine/core/Component.h"

namespace engine {

class Camera;

struct CameraBlendDefinition {
    static void Reflect(RecordReflector<CameraBlendDefinition>& r);
    enum class Style { Cut, EaseInOut, Linear };
    Style style = Style::EaseInOut;
    float time = 0.5f;  // seconds
};

class CameraBrain : public Component {
public:
    static void Reflect(Reflector<CameraBrain>& r);

    CameraBlendDefinition defaultBlend;
    // Blend and damp on unscaled time (the rigs keep moving while the game is paused).
    bool ignoreTimeScale = false;

    // Null when no rig is enabled.
    VirtualCamera* ActiveVirtualCamera() const { return live_.Get(); }
    bool IsBlending() const { return blending_; }
    // Progress of the running blend in [0, 1] (1 when not blending).
    float BlendProgress() const;
    // The pose given to the camera at the last late tick.
    const CameraState& output() const { return output_; }
    Camera* OutputCamera() const;

    // Picks and blends for a frame of dt seconds; called by the camera system after the rigs.
    void ManualUpdate(float dt);

    void OnEnable() override;
    void OnDisable() override;

private:
    VirtualCamera* Choose() const;
    void Apply();

    Ref<VirtualCamera> live_;
    Ref<VirtualCamera> from_;  // empty when blending from a frozen pose
    CameraState fromState_;
    CameraState output_;
    bool blending_ = false;
    float blendElapsed_ = 0.0f;
    float blendDuration_ = 0.0f;
    CameraBlendDefinition::Style blendStyle_ = CameraBlendDefinition::Style::EaseInOut;
};

}  // namespace engine
