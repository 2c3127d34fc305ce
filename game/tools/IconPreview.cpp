/*
 * Creates one child object per icon path when the component is created, each with an image showing
 * that sprite; the index in its name follows the list order.
 */
#include "game/tools/IconPreview.h"

#include "engine/core/Engine.h"
#include "engine/data/Reflect.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

void IconPreview::OnCreate() {
    for (size_t i = 0; i < icons.size(); ++i) {
        engine::SceneObject& obj = engine().CreateObject("icon" + std::to_string(i), &transform());
        obj.AddComponent<engine::RectTransform>();
        obj.AddComponent<engine::Image>().sprite = icons[i];
    }
}

void IconPreview::Reflect(engine::Reflector<IconPreview>& r) {
    r.Field("icons", &IconPreview::icons);
}

ENGINE_REFLECT(IconPreview)
