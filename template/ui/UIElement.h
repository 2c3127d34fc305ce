#pragma once
// Base of every panel: shows and hides its UI objects, drives a tree of sub-panels, and refuses to
// be switched before it has been initialised.
#include <vector>
#include "engine/data/ReflectFwd.h"

#include "engine/core/Engine.h"

namespace engine {
class RectTransform;
}
namespace TamselTemplate::Controllers {
class GameController;
}
namespace TamselTemplate::Managers {
class LevelManager;
}

namespace TamselTemplate::UI {

class UIManager;

class UIElement : public engine::Component {
public:
    static void Reflect(engine::Reflector<UIElement>& r);
    // UI objects activated or deactivated according to the activation of the element.
    std::vector<engine::Ref<engine::RectTransform>> uiObjects;
    std::vector<engine::Ref<UIElement>> subUIElements;
    bool initOnStart = false;
    bool activateOnStart = false;
    bool activateWithParent = true;

    bool isInitialized() const { return isInitialized_; }
    bool IsActive() const { return isActive_; }

    void Start() override;
    virtual void Initialize();
    void Activate() { SetActive(true); }
    void Deactivate() { SetActive(false); }
    virtual void SetActive(bool activate);
    // The state the element's tree is saved in: own object active, UI objects hidden.
    virtual void PrepareForBuild();

protected:
    engine::Ref<Managers::LevelManager> levelManager_;
    engine::Ref<UIManager> uiManager_;
    engine::Ref<Controllers::GameController> gameController_;

private:
    bool isInitialized_ = false;
    bool isActive_ = false;
};

}  // namespace TamselTemplate::UI
