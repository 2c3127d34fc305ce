/*
 * OnCreate looks up the three kinds of text component once, and UpdateText writes to the first one
 * found, so OnCreate has to run before any text is set.
 */
#include "template/ui/TextController.h"

#include "engine/data/Reflect.h"
#include "engine/text/ScreenText.h"
#include "engine/text/Text3D.h"
#include "engine/ui/Label.h"

namespace TamselTemplate::UI {

void TextController::OnCreate() {
    label_ = GetComponent<engine::Label>();
    text3D_ = GetComponent<engine::Text3D>();
    screenText_ = GetComponent<engine::ScreenText>();
}

void TextController::UpdateText(const std::string& text) {
    // Built afresh from the bare text on each call, so the prefix never piles up: "x", "12" and
    // "!" give "x12!".
    const std::string full = prefix + text + suffix;
    if (label_) {
        label_->text = full;
    } else if (text3D_) {
        text3D_->text = full;
    } else if (screenText_) {
        screenText_->text = full;
    } else {
        engine::Log::Error("There are no any text component on this object!");
    }
}

void TextController::Reflect(engine::Reflector<TextController>& r) {
    using C = TextController;
    r.Field("prefix", &C::prefix);
    r.Field("suffix", &C::suffix);
}

}  // namespace TamselTemplate::UI

ENGINE_REFLECT(TamselTemplate::UI::TextController)
