#pragma once
// A pressable button. onClick is raised when a finger goes down and comes up over it while it is
// interactable; Click() raises it from code.
#include "engine/core/Event.h"
#include "engine/ui/Selectable.h"

namespace engine {

class Button : public Selectable {
public:
    Event<> onClick;

    void Click();

protected:
    void Activate() override { Click(); }
};

}  // namespace engine
