#pragma once
// The sound button: mutes or unmutes everything the game plays through the global listener
// volume, and shows the matching icon. Every start begins with sound on; nothing is saved.
#include "engine/core/Component.h"
#include "engine/data/ReflectFwd.h"

namespace TamselTemplate::Helper {

class SoundIconToggler : public engine::Component {
public:
    static void Reflect(engine::Reflector<SoundIconToggler>& r);

    engine::Ref<engine::SceneObject> onIcon;
    engine::Ref<engine::SceneObject> offIcon;

    void Start() override;
    // The button's handler: full volume and the on icon unless the volume is exactly 1, else
    // silence and the off icon.
    void SetAudioListenerOnOff();
};

}  // namespace TamselTemplate::Helper
