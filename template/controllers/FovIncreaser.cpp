/*
 * Moves the lens of the camera rig on the same object to a requested field of view with a tween
 * that keeps its running value in currentValue_.
 */
#include "template/controllers/FovIncreaser.h"

#include "engine/camera/VirtualCamera.h"
#include "engine/data/Reflect.h"
#include "engine/tween/Tween.h"

namespace TamselTemplate::Controllers {

void FovIncreaser::SetFOVAmount(float amount) {
    auto* rig = GetComponent<engine::VirtualCamera>();
    if (rig == nullptr) {
        engine::Log::Warning("FovIncreaser on '" + name() + "' has no camera rig");
        return;
    }
    // Copied before the tween is made, because the tween's getter reads currentValue_ and not the
    // lens.
    currentValue_ = rig->lens.fieldOfView;
    engine::Ref<engine::VirtualCamera> lens = rig;
    engine::tween::ToFloat(
        *this, [this] { return currentValue_; },
        [this, lens](float v) {
            currentValue_ = v;
            // The rig is looked up again on each step, so the lens is skipped once the rig is
            // gone.
            if (auto* r = lens.Get()) r->lens.fieldOfView = v;
        },
        amount, changeDuration);
}

void FovIncreaser::Reflect(engine::Reflector<FovIncreaser>& r) {
    r.Field("changeDuration", &FovIncreaser::changeDuration, engine::NonNegative);
    r.Method("SetFOVAmount", &FovIncreaser::SetFOVAmount);
}

}  // namespace TamselTemplate::Controllers

ENGINE_REFLECT(TamselTemplate::Controllers::FovIncreaser)
