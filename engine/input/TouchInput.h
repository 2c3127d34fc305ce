#pragma once
// The central touch-input component. While none is enabled on an active object, the finger
// notifications reach no one (fingers are still tracked). The static accessors reach the current
// engine's TouchInputSystem.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/input/Finger.h"

namespace engine {

class TouchInputSystem;
template <class T>
class Reflector;

class TouchInput : public Component {
public:
    static Event<const Finger&>& OnFingerDown();
    static Event<const Finger&>& OnFingerUpdate();
    static Event<const Finger&>& OnFingerUp();
    static const std::vector<Finger>& Fingers();
    static TouchInputSystem& System();

    static void Reflect(Reflector<TouchInput>& r);

    void OnEnable() override;
    void OnDisable() override;

private:
    bool counted_ = false;
};

}  // namespace engine
