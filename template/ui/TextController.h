#pragma once
// Writes prefix + text + suffix into whichever text component its object carries.
#include <string>
#include "engine/data/ReflectFwd.h"

#include "engine/core/Engine.h"
#include "template/helper/TextTarget.h"

namespace engine {
class Label;
class Text3D;
class ScreenText;
}  // namespace engine

namespace TamselTemplate::UI {

class TextController : public engine::Component, public Helper::TextTarget {
public:
    static void Reflect(engine::Reflector<TextController>& r);
    std::string prefix;
    std::string suffix;

    void OnCreate() override;
    // The first present of label, 3D text, screen text receives the text.
    void UpdateText(const std::string& text) override;

protected:
    engine::Ref<engine::Label> label_;
    engine::Ref<engine::Text3D> text3D_;
    engine::Ref<engine::ScreenText> screenText_;
};

}  // namespace TamselTemplate::UI
