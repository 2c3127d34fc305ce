/*
 * Start initialises the UIElement on each direct child and then looks up the canvas. Deeper panels
 * are reached through their parent's subUIElements, not from here.
 */
#include "template/ui/UIManager.h"

#include "engine/data/Reflect.h"
#include "engine/ui/RectTransform.h"
#include "template/ui/UIElement.h"

namespace TamselTemplate::UI {

engine::RectTransform* UIManager::rectTransform() const {
    return GetComponent<engine::RectTransform>();
}

void UIManager::Start() {
    // A copy: initialising a panel may change the child list.
    std::vector<engine::Ref<engine::SceneObject>> children;
    for (engine::Transform* child : transform().children()) {
        children.emplace_back(&child->sceneObject());
    }
    for (auto& child : children) {
        // An earlier panel's Initialize may have removed this child.
        if (!child) continue;
        if (UIElement* element = child->GetComponent<UIElement>()) element->Initialize();
    }
    // Assigned after the panels are initialised, so their Initialize must not count on it.
    mainCanvas = GetComponent<engine::Canvas>();
}

void UIManager::Reflect(engine::Reflector<UIManager>& r) {
    (void)r;
}

}  // namespace TamselTemplate::UI

ENGINE_REFLECT(TamselTemplate::UI::UIManager)
