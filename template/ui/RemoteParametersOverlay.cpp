/*
 * On each GUI pass OnGUI checks debug mode, then the record, then the text, and draws only when
 * all three are there. Text builds the listing from the record alone, so it can be called without
 * a GUI.
 */
#include "template/ui/RemoteParametersOverlay.h"

#include "engine/core/Application.h"
#include "engine/data/Reflect.h"
#include "template/controllers/GameController.h"
#include "template/data/RemoteParameters.h"

namespace TamselTemplate::UI {

std::string RemoteParametersOverlay::Text(const Data::RemoteParameters& params) {
    // Returning before the heading is added is what lets OnGUI skip drawing for a record with no
    // entries.
    if (params.RemoteConfigData.empty()) return {};
    std::string text = "---------------------------------------\nRemote Parameters: ";
    // An entry "speed" with value "3" adds a new line reading "speed: 3".
    for (const auto& [key, value] : params.RemoteConfigData) text += "\n" + key + ": " + value;
    return text;
}

void RemoteParametersOverlay::OnGUI() {
    if (!Controllers::GameController::IsDebugMode()) return;
    auto params = Data::RemoteParameters::Instance();
    if (!params) return;
    const std::string text = Text(*params);
    if (text.empty()) return;
    Controllers::GameController::DrawOverlayLabel(
        text, 0.0f, 50.0f, float(engine::Application::screenWidth()),
        float(engine::Application::screenHeight()), Controllers::OverlayAlign::UpperRight);
}

void RemoteParametersOverlay::Reflect(engine::Reflector<RemoteParametersOverlay>& r) {
    (void)r;
}

}  // namespace TamselTemplate::UI

ENGINE_REFLECT(TamselTemplate::UI::RemoteParametersOverlay)
