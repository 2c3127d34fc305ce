#pragma once
// On a camera: draws the camera's image blurred, through a horizontal pass into a texture of its
// size and a vertical pass onto the screen; the UI over it stays sharp. radius is read every frame,
// so a tween can fade the blur in and out; disabling the component draws the camera sharp again.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/data/ReflectFwd.h"

namespace engine {
class Camera;
}

class PostprocessingBlur : public engine::Component {
public:
    static void Reflect(engine::Reflector<PostprocessingBlur>& r);

    // How far the blur spreads, in screen pixels (twice the Gaussian's standard deviation; drawn
    // at 64 at most); 0 draws the camera sharp.
    float radius = 4.0f;

    void OnEnable() override;
    void LateUpdate() override;
    void OnDisable() override;

private:
    void Apply();

    engine::Ref<engine::Camera> camera_;
    float applied_ = 0.0f;
};
