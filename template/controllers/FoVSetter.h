#pragma once
// Exposes the tuned in-game field of view beside a rig; changes nothing at run time.
#include "engine/core/Component.h"

namespace engine {
template <class T>
class Reflector;
class VirtualCamera;
}  // namespace engine

namespace TamselTemplate::Controllers {

class FoVSetter : public engine::Component {
public:
    static void Reflect(engine::Reflector<FoVSetter>& r);

    // The tuning record's in-game field of view (65 without a record).
    float fov() const;
    engine::VirtualCamera* rig() const { return rig_.Get(); }

    void Start() override;

private:
    engine::Ref<engine::VirtualCamera> rig_;
};

}  // namespace TamselTemplate::Controllers
