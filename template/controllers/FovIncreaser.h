#pragma once
// Animates the field of view of the rig on its object on request (the front stack widens the view
// as tables join). A new request starts another tween without stopping a running one.
#include "template/helper/Singleton.h"

namespace engine {
template <class T>
class Reflector;
class VirtualCamera;
}  // namespace engine

namespace TamselTemplate::Controllers {

class FovIncreaser : public Helper::Singleton<FovIncreaser> {
public:
    static void Reflect(engine::Reflector<FovIncreaser>& r);

    float changeDuration = 0.5f;

    float currentValue() const { return currentValue_; }
    // Tweens the rig's lens from its present field of view to amount degrees.
    void SetFOVAmount(float amount);

private:
    float currentValue_ = 0.0f;
};

}  // namespace TamselTemplate::Controllers
