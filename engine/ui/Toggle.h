#pragma once
// An on/off switch. A press that comes up over it flips the value; every change of the value
// raises onValueChanged with the new value. The graphic is shown only while on.
#include "engine/data/DesignerEvent.h"
#include "engine/ui/Selectable.h"

namespace engine {

template <class T>
class Reflector;

class Toggle : public Selectable {
public:
    static void Reflect(Reflector<Toggle>& r);

    DesignerEvent<bool> onValueChanged;
    // The check mark, active only while on; may be empty.
    Ref<Graphic> graphic;

    void OnEnable() override;

    bool isOn() const { return isOn_; }
    // Raises onValueChanged when the value changes.
    void SetIsOn(bool on);
    void SetIsOnWithoutNotify(bool on);

protected:
    void Activate() override { SetIsOn(!isOn_); }

private:
    void ShowGraphic() const;
    bool isOn_ = true;
};

}  // namespace engine
