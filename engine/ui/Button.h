#pragma once
// A pressable button. onClick is raised when a finger goes down and comes up over it while it is
// interactable; Click() raises it from code.
#include "engine/data/DesignerEvent.h"
#include "engine/ui/Selectable.h"

namespace engine {

template <class T>
class Reflector;

class Button : public Selectable {
public:
    static void Reflect(Reflector<Button>& r);

    DesignerEvent<> onClick;

    void Click();

protected:
    void Activate() override { Click(); }
};

}  // namespace engine
