#pragma once
// Two panels that grow from the screen edges until they meet in the middle of the canvas the
// curtain lies in, and shrink back; the level manager swaps the level while they are closed.
#include "engine/core/Engine.h"
#include "engine/data/ReflectFwd.h"
#include "template/helper/Singleton.h"
#include "template/helper/TamselCallback.h"

namespace engine {
class RectTransform;
}

namespace TamselTemplate::Controllers {

class CurtainController : public Helper::Singleton<CurtainController> {
public:
    static void Reflect(engine::Reflector<CurtainController>& r);
    engine::Ref<engine::RectTransform> leftCurtain;
    engine::Ref<engine::RectTransform> rightCurtain;
    float curtainAnimDuration = 0.5f;
    float curtainLevelLoadDuration = 0.5f;

    bool curtainsOpened() const { return curtainsOpened_; }

    // Animates closed, then calls callback (may be empty); at once when already closed.
    void CloseCurtain(Helper::TamselCallback callback);
    // After delay seconds animates open, then calls callback; at once when already open.
    void OpenCurtain(Helper::TamselCallback callback, float delay);
    // Closed without animation and without callback.
    void CloseCurtainDirectly();

    void Start() override;

private:
    engine::Routine StartUp();
    float HalfCanvasWidth() const;
    void SetWidth(engine::RectTransform& panel, float width);

    bool curtainsOpened_ = true;
    // The rectangle of the root canvas the curtain lies in (the main canvas), found on the first
    // frame; its width is the width the panels close to.
    engine::Ref<engine::RectTransform> canvas_;
};

}  // namespace TamselTemplate::Controllers
