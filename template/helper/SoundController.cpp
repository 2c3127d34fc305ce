/*
 * Sends each effect to a voice, which pairs an audio source with the game time until which it is
 * held. A request passes the on/off switch, then the clip and duplicate checks, and only then
 * takes a voice from the pool that OnCreate fills. The static calls reach the controller through
 * the singleton slot and cope with a scene that has none.
 */
#include "template/helper/SoundController.h"

#include "engine/audio/AudioSource.h"
#include "engine/data/Reflect.h"

namespace TamselTemplate::Helper {

void SoundController::CreateSoundEffect(const engine::AudioClipPtr& clip) {
    if (!isOn) return;
    if (!clip) {
        engine::Log::Warning("SoundController.CreateSoundEffect was given no clip");
        return;
    }
    if (!enableDuplicateClips && IsClipPlaying(clip)) return;
    Voice& voice = IdleVoice();
    voice.source->clip = clip;
    voice.source->Play();
    // Game time decides when the voice is free, not the source's own state: a 2 s clip started at
    // time 10 holds it until 13.
    voice.freeAt = engine().time.time + clip->length() + 1.0;
}

void SoundController::OnCreate() {
    voices_.reserve(kPooledSources);
    for (size_t i = 0; i < kPooledSources; ++i) voices_.push_back({NewSource(), 0.0});
}

engine::Ref<engine::AudioSource> SoundController::NewSource() {
    auto& source = sceneObject().AddComponent<engine::AudioSource>();
    source.playOnAwake = false;
    return engine::Ref<engine::AudioSource>(source);
}

SoundController::Voice& SoundController::IdleVoice() {
    const double now = engine().time.time;
    for (Voice& v : voices_) {
        if (v.source && v.freeAt <= now) return v;
    }
    // A source destroyed from outside gives its place to a new one.
    for (Voice& v : voices_) {
        if (!v.source) {
            v.source = NewSource();
            return v;
        }
    }
    // The pool keeps the added voice for later effects. The returned reference holds only until
    // voices_ grows again, so use it at once.
    return voices_.emplace_back(Voice{NewSource(), 0.0});
}

void SoundController::CreateSoundEffectAt(const std::string& clipPath) {
    // Switched off: not even the file is looked up.
    if (!isOn) return;
    if (engine::AudioClipPtr clip = engine::AudioClip::Load(clipPath)) CreateSoundEffect(clip);
}

void SoundController::PlayEffect(const engine::AudioClipPtr& clip) {
    // Leaves before CreateSoundEffect, which would warn about the missing clip.
    if (!clip) return;
    if (auto sounds = Instance()) sounds->CreateSoundEffect(clip);
}

bool SoundController::EffectsOn() {
    auto sounds = Instance();
    return !sounds || sounds->isOn;
}

bool SoundController::IsClipPlaying(const engine::AudioClipPtr& clip) const {
    const double now = engine().time.time;
    for (const Voice& v : voices_) {
        if (v.source && v.freeAt > now && v.source->clip == clip) return true;
    }
    return false;
}

void SoundController::SwitchSound(bool on) {
    isOn = on;
}

void SoundController::Reflect(engine::Reflector<SoundController>& r) {
    r.Field("enableDuplicateClips", &SoundController::enableDuplicateClips);
    r.Field("isOn", &SoundController::isOn);
    r.Method("CreateSoundEffect", &SoundController::CreateSoundEffectAt);
    r.Method("SwitchSound", &SoundController::SwitchSound);
}

}  // namespace TamselTemplate::Helper

ENGINE_REFLECT(TamselTemplate::Helper::SoundController)
