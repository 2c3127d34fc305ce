#pragma once
// A coiled spring on the track: the first stacked table (other than the constant table) that
// touches it is catapulted off the track with its coins; the spring then compresses, shrinks away
// and is gone.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/data/DataCheck.h"
#include "engine/tween/Ease.h"

namespace engine {
template <class T>
class Reflector;
class MeshRenderer;
}  // namespace engine

class SpringObstacle : public engine::Component, public engine::DataChecked {
public:
    static void Reflect(engine::Reflector<SpringObstacle>& r);

    // The model whose blend shape shows the compression.
    engine::Ref<engine::MeshRenderer> _springModel;
    int blendId = 0;
    float springDuration = 0.75f;
    engine::Ease ease = engine::Ease::OutBounce;
    bool _isTriggered = false;
    // Its x part pushes along the spring's own right axis; y and z are world up and forward.
    engine::Vec3 tableForce{0.0f};
    float coinForce = 100.0f;
    // Spin about world forward, mirrored with the spring's right axis.
    float torqueForce = 0.0f;

    // Compresses the model, then ScaleDownAndDestroy.
    void Bounce();
    void ScaleDownAndDestroy();

    void Start() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void CheckData(std::vector<std::string>& problems) const override;

private:
    bool _forceTurned = false;
};
