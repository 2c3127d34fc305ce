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
    auto& source = sceneObject().AddComponent<engine::AudioSource>();
    source.clip = clip;
    source.Play();
    engine().Destroy(source, clip->length() + 1.0f);
}

void SoundController::CreateSoundEffectAt(const std::string& clipPath) {
    // Switched off: not even the file is looked up.
    if (!isOn) return;
    if (engine::AudioClipPtr clip = engine::AudioClip::Load(clipPath)) CreateSoundEffect(clip);
}

void SoundController::PlayEffect(const engine::AudioClipPtr& clip) {
    if (!clip) return;
    if (auto sounds = Instance()) sounds->CreateSoundEffect(clip);
}

bool SoundController::EffectsOn() {
    auto sounds = Instance();
    return !sounds || sounds->isOn;
}

bool SoundController::IsClipPlaying(const engine::AudioClipPtr& clip) const {
    for (const engine::AudioSource* s : sceneObject().GetComponents<engine::AudioSource>()) {
        if (s->clip == clip) return true;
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
