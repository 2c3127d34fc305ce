#pragma once
// Base of the UI elements a finger presses: a press that goes down and comes up over the same
// interactable element activates it. The pressed flag is for drawing.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {

template <class T>
class Reflector;

class Graphic;

class Selectable : public Component {
public:
    static void Reflect(Reflector<Selectable>& r);

    bool interactable = true;
    // The graphic that stands for the element; defaults to the graphic on the same object.
    Ref<Graphic> targetGraphic;

    void OnCreate() override;
    void OnDisable() override;

    bool pressed() const { return pressed_; }
    // Interactable, enabled and on an active object.
    bool IsInteractable() const;

protected:
    friend class UISystem;
    // A press that came up over this element.
    virtual void Activate() = 0;

private:
    bool pressed_ = false;
};

}  // namespace engine
