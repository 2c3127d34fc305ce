/*
 * Declares a UIElement that adds only its event subscriptions, made in Initialize; showing and
 * hiding stay with the base class.
 */
#pragma once
// Shown while gameplay runs.
#include "engine/core/Component.h"
#include "engine/data/ReflectFwd.h"
#include "template/ui/UIElement.h"

namespace TamselTemplate::UI {

class InGameUIController : public UIElement {
public:
    static void Reflect(engine::Reflector<InGameUIController>& r);
    void Initialize() override;
};

}  // namespace TamselTemplate::UI
