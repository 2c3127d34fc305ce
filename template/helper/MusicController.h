#pragma once
// Plays the looping music of the current scene (by build index) and can mute it; the mute is
// not saved. One per scene: a later controller loses its component on creation and its object
// stays. Not kept across scene loads.
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/data/ReflectFwd.h"

namespace TamselTemplate::Helper {

class MusicController : public engine::Component {
public:
    static void Reflect(engine::Reflector<MusicController>& r);

    struct SceneMusic {
        int sceneIndex = 0;
        engine::AudioClipPtr musicClip;
        bool operator==(const SceneMusic&) const = default;
        static void Reflect(engine::RecordReflector<SceneMusic>& r);
    };

    // Which clip belongs to which scene; for a scene named twice the later entry plays.
    std::vector<SceneMusic> sceneMusics;
    // Music not muted.
    bool isOn = true;
    // The music player, added on the first frame; empty before.
    engine::Ref<engine::AudioSource> _musicSource;

    // The live controller; logs an error and returns empty when there is none.
    static engine::Ref<MusicController> Request();
    // Sets isOn and mutes or unmutes the music (once the player exists, from the first frame).
    void SwitchSound(bool on);

    void OnCreate() override;
    void Start() override;

private:
    // The live controller's slot in the engine (empty once it is destroyed).
    static size_t Slot();
};

}  // namespace TamselTemplate::Helper
