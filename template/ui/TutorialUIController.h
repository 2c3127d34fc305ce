#pragma once
// Shown at gameplay start on levels whose record asks for it.
#include "engine/core/Component.h"
#include "engine/data/ReflectFwd.h"
#include "template/ui/UIElement.h"

namespace TamselTemplate::UI {

class TutorialUIController : public UIElement {
public:
    static void Reflect(engine::Reflector<TutorialUIController>& r);
    void Initialize() override;
    void GameStarted();
};

}  // namespace TamselTemplate::UI
