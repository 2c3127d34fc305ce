#pragma once
// Sits on a fanus glass and asks for a soft haptic whenever a coin hits it.
#include "engine/core/Component.h"

namespace engine {
template <class T>
class Reflector;
struct Collision;
}  // namespace engine
namespace TamselTemplate::Data {
class RemoteParameters;
}

class FanusHapticDetector : public engine::Component {
public:
    static void Reflect(engine::Reflector<FanusHapticDetector>& r);

    // Collision contacts need a body: a kinematic one is added when the object has none.
    void OnCreate() override;
    // The same ahead of time, for a copy built inactive before play.
    void EnsureBody();
    void Start() override;
    void OnCollisionEnter(const engine::Collision& collision) override;

private:
    engine::Ref<TamselTemplate::Data::RemoteParameters> _remoteParameters;
};
