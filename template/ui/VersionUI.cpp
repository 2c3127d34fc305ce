/*
 * In a development build Start writes the version into the label on this object; in other builds
 * it destroys the object.
 */
#include "template/ui/VersionUI.h"

#include "engine/core/Application.h"
#include "engine/data/Reflect.h"
#include "engine/ui/Label.h"

namespace TamselTemplate::UI {

void VersionUI::Start() {
    if (!engine::Application::isDevelopmentBuild()) {
        engine().Destroy(sceneObject());
        // The object is on its way out, so its label is left alone.
        return;
    }
    if (auto* label = GetComponent<engine::Label>()) {
        label->text = "v " + engine::Application::version();
    }
}

void VersionUI::Reflect(engine::Reflector<VersionUI>& r) {
    (void)r;
}

}  // namespace TamselTemplate::UI

ENGINE_REFLECT(TamselTemplate::UI::VersionUI)
