#pragma once
// One-shot sound effects of the game, with an on/off switch (not saved: every start has sound).
// Each effect plays on an idle audio source of this object, held busy until 1 s after the clip's
// end. The sources are made at creation, so that an effect in play takes nothing from the heap;
// more are added only while every one is busy.
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Ref.h"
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
    // True from an effect's start of clip until 1 s after its end (whether it still sounds or not).
    bool IsClipPlaying(const engine::AudioClipPtr& clip) const;
    void SwitchSound(bool on);

    // Sources made at creation.
    static constexpr size_t kPooledSources = 8;

    void OnCreate() override;

private:
    struct Voice {
        engine::Ref<engine::AudioSource> source;
        double freeAt = 0;  // game time from which the source may take another effect
    };
    // A voice whose source is idle; a new one when every source is busy.
    Voice& IdleVoice();
    engine::Ref<engine::AudioSource> NewSource();

    std::vector<Voice> voices_;
};

}  // namespace TamselTemplate::Helper
