/*
 * Declares a text controller that follows the level: Start subscribes, and Show is the handler.
 */
#pragma once
// A label showing the level number (index + 1).
#include "engine/core/Component.h"
#include "engine/data/ReflectFwd.h"
#include "template/ui/TextController.h"

namespace TamselTemplate::Controllers {
class GameController;
}

namespace TamselTemplate::UI {

class LevelText : public TextController {
public:
    static void Reflect(engine::Reflector<LevelText>& r);
    void Start() override;

private:
    void Show(int levelIndex);
    // Requested in Start; if it is empty, nothing is subscribed and Show is not called.
    engine::Ref<Controllers::GameController> gameController_;
};

}  // namespace TamselTemplate::UI
