#pragma once
// One-shot sound effects of the game, with an on/off switch (not saved: every start has sound).
// Each effect plays on its own new audio source on this object, removed 1 s after the clip's
// end; the sources are never reused.
#include <string>

#include "engine/audio/AudioClip.h"
#include "template/helper/Singleton.h"

namespace TamselTemplate::Helper {

class SoundController : public Singleton<SoundController> {
public:
    static void Reflect(engine::Reflector<SoundController>& r);

    // Lets a clip start while the same clip is still on a source here.
    bool enableDuplicateClips = false;
    // New effects start only while on; switching off lets running ones finish.
    bool isOn = true;

    // Plays clip once, unless switched off or (without duplicates) the clip is on a source here
    // already. No clip: a warning and nothing more.
    void CreateSoundEffect(const engine::AudioClipPtr& clip);
    // The same for the clip of a data file, as designer-bound events name clips by path.
    void CreateSoundEffectAt(const std::string& clipPath);
    // CreateSoundEffect on the scene's sound controller; nothing without one or without a clip,
    // so that the game's moments can name a sound that a scene may leave out.
    static void PlayEffect(const engine::AudioClipPtr& clip);
    // True while the effects may sound: switched on, or no controller to switch them.
    static bool EffectsOn();
    // True while any audio source on this object holds clip (playing or not).
    bool IsClipPlaying(const engine::AudioClipPtr& clip) const;
    void SwitchSound(bool on);
};

}  // namespace TamselTemplate::Helper
