#pragma once
// The level-end screen with its win and fail panels and the buttons that go on.
#include "engine/core/Component.h"
#include "engine/data/ReflectFwd.h"
#include "template/ui/UIElement.h"

namespace TamselTemplate::UI {

class LevelEndUIController : public UIElement {
public:
    static void Reflect(engine::Reflector<LevelEndUIController>& r);
    engine::Ref<engine::SceneObject> levelFailPanel;
    engine::Ref<engine::SceneObject> levelWinPanel;

    void Initialize() override;
    void SetActive(bool activate) override;
    void PrepareForBuild() override;
    void LevelWin();
    void LevelFailed();
    void NextLevel();
    void RestartLevel();

private:
    void HidePanels();
};

}  // namespace TamselTemplate::UI
