/*
 * Initialize fetches the shared managers, then walks the sub-panels and hides the UI objects;
 * SetActive later walks the same tree to show or hide it. Initialize has to come before SetActive,
 * which otherwise logs an error and changes nothing. The element's own object stays active
 * throughout, and only the objects in uiObjects are switched.
 */
#include "template/ui/UIElement.h"

#include "engine/data/Reflect.h"
#include "engine/ui/RectTransform.h"
#include "template/controllers/GameController.h"
#include "template/managers/LevelManager.h"
#include "template/ui/UIManager.h"

namespace TamselTemplate::UI {

void UIElement::Start() {
    // Initialising comes first because SetActive refuses an uninitialised element. With
    // activateOnStart alone, something else, such as UIManager::Start, must have initialised it by
    // now.
    if (initOnStart) Initialize();
    if (activateOnStart) SetActive(true);
}

void UIElement::Initialize() {
    // A panel directly below the UIManager is initialised from there, so setting initOnStart on it
    // as well makes the later call end here.
    if (isInitialized_) {
        engine::Log::Error(sceneObject().name +
                           " is already initialized. It is being tried to be initialized more "
                           "than once which may cause unpredictable issue.");
        return;
    }
    // Set before the sub-panels are visited, so a tree that loops back to this element stops at
    // the check above.
    isInitialized_ = true;
    uiManager_ = UIManager::Request();
    gameController_ = Controllers::GameController::Request();
    levelManager_ = Managers::LevelManager::Request();
    sceneObject().SetActive(true);
    for (auto& sub : subUIElements) {
        if (sub) sub->Initialize();
    }
    for (auto& obj : uiObjects) {
        if (obj) obj->sceneObject().SetActive(false);
    }
}

void UIElement::SetActive(bool activate) {
    if (!isInitialized_) {
        engine::Log::Error("UI Element " + sceneObject().name +
                           " couldn't be activated or deactivated because it is not initialized "
                           "yet.");
        return;
    }
    for (auto& sub : subUIElements) {
        if (!sub) continue;
        // Hiding reaches every sub-panel, while showing skips those with activateWithParent off,
        // which keep their current state.
        if (!activate) {
            sub->SetActive(false);
        } else if (sub->activateWithParent) {
            sub->SetActive(true);
        }
    }
    for (auto& obj : uiObjects) {
        if (obj) obj->sceneObject().SetActive(activate);
    }
    // Updated last, so IsActive() still gives the old state while the sub-panels are being
    // switched.
    isActive_ = activate;
}

// Needs no earlier Initialize and leaves both state flags alone.
void UIElement::PrepareForBuild() {
    sceneObject().SetActive(true);
    for (auto& obj : uiObjects) {
        if (obj) obj->sceneObject().SetActive(false);
    }
    for (auto& sub : subUIElements) {
        if (sub) sub->PrepareForBuild();
    }
}

void UIElement::Reflect(engine::Reflector<UIElement>& r) {
    using C = UIElement;
    r.Field("uiObjects", &C::uiObjects);
    r.Field("subUIElements", &C::subUIElements);
    r.Field("initOnStart", &C::initOnStart);
    r.Field("activateOnStart", &C::activateOnStart);
    r.Field("activateWithParent", &C::activateWithParent);
    r.Method("Initialize", &C::Initialize);
    r.Method("Activate", &C::Activate);
    r.Method("Deactivate", &C::Deactivate);
    r.Method("PrepareForBuild", &C::PrepareForBuild);
}

}  // namespace TamselTemplate::UI

ENGINE_REFLECT(TamselTemplate::UI::UIElement)
