#pragma once
// Lets the rig on its object follow only a share of its target's sideways motion: with ratio 0.25
// the rig moves a quarter of the runner's sideways displacement and keeps looking a quarter of the
// way. Takes the rig's follow target when gameplay starts.
#include "engine/core/Component.h"

namespace engine {
template <class T>
class Reflector;
class Transform;
class VirtualCamera;
}  // namespace engine

namespace TamselTemplate::Controllers {

class GameController;

class CameraRatioAligner : public engine::Component {
public:
    static void Reflect(engine::Reflector<CameraRatioAligner>& r);

    // Share of the target's sideways motion the rig follows (1 all, 0 none).
    float ratio = 1.0f;
    engine::Ref<engine::Transform> aim;

    void SetAim(engine::Transform* newAim) { aim = newAim; }
    float initialX() const { return initialX_; }

    void GameStarted();
    void Start() override;
    void Update() override;

private:
    float initialX_ = 0.0f;
    engine::Ref<engine::VirtualCamera> rig_;
    engine::Ref<GameController> gameController_;
};

}  // namespace TamselTemplate::Controllers
