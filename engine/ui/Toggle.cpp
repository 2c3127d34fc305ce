/*
 * Keeps the toggle's value and its check mark in step, whether the value comes from a press, from
 * code or through reflection.
 */
#include "engine/ui/Toggle.h"

#include "engine/data/Reflect.h"
#include "engine/ui/Graphic.h"

namespace engine {

void Toggle::OnEnable() {
    ShowGraphic();
}

void Toggle::SetIsOn(bool on) {
    if (on == isOn_) return;
    isOn_ = on;
    // The graphic is switched before the event, so handlers find it already matching the new
    // value.
    ShowGraphic();
    onValueChanged.Invoke(on);
}

void Toggle::SetIsOnWithoutNotify(bool on) {
    isOn_ = on;
    ShowGraphic();
}

void Toggle::ShowGraphic() const {
    if (Graphic* g = graphic.Get()) g->SetEnabled(isOn_);
}

void Toggle::Reflect(Reflector<Toggle>& r) {
    r.Base<Selectable>();
    // Setting the property through reflection raises no event, unlike calling SetIsOn by name.
    r.Property("isOn", &Toggle::isOn, &Toggle::SetIsOnWithoutNotify);
    r.Field("graphic", &Toggle::graphic);
    r.Field("onValueChanged", &Toggle::onValueChanged);
    r.Method("SetIsOn", &Toggle::SetIsOn);
}

}  // namespace engine

ENGINE_REFLECT(engine::Toggle)
