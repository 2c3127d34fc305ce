#pragma once
// Root of the main canvas: initialises the panels directly below it.
#include "engine/core/Component.h"
#include "engine/data/ReflectFwd.h"
#include "engine/ui/Canvas.h"
#include "template/helper/Singleton.h"

namespace engine {
class RectTransform;
}

namespace TamselTemplate::UI {

class UIManager : public Helper::Singleton<UIManager> {
public:
    static void Reflect(engine::Reflector<UIManager>& r);
    engine::Ref<engine::Canvas> mainCanvas;

    // The canvas rectangle (this object's); null when the object has none.
    engine::RectTransform* rectTransform() const;

    void Start() override;
};

}  // namespace TamselTemplate::UI
