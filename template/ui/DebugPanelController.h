#pragma once
// Developer panel: a level-number field and buttons to wipe the save, step the field and jump.
#include <optional>
#include "engine/data/ReflectFwd.h"

#include "engine/core/Engine.h"

namespace engine {
class Label;
}
namespace TamselTemplate::Controllers {
class GameController;
}
namespace TamselTemplate::Managers {
class LevelManager;
}

namespace TamselTemplate::UI {

class DebugPanelController : public engine::Component {
public:
    static void Reflect(engine::Reflector<DebugPanelController>& r);
    // Holds the 0-based level index as decimal text.
    engine::Ref<engine::Label> debugLevelLabel;

    void Start() override;
    void ResetGameData();
    void IncreaseDebugLevelField();
    void DecreaseDebugLevelField();
    void GoDebugLevelField();

private:
    std::optional<int> FieldValue() const;
    void SetField(int value);
    engine::Ref<Controllers::GameController> gameController_;
    engine::Ref<Managers::LevelManager> levelManager_;
};

}  // namespace TamselTemplate::UI
