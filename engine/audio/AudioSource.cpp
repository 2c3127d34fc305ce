/*
 * Lets a component play one main clip and any number of one-shots beside it. The voices themselves
 * live in the AudioSystem; the source keeps only the id of its main voice, where 0 means none.
 * Starting a sound needs a clip and an active, enabled source. The AudioSystem reads the public
 * settings from the source each frame, so changing them needs no call here.
 */
#include "engine/audio/AudioSource.h"

#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/data/Reflect.h"

namespace engine {

void AudioSource::OnEnable() {
    // Runs each time the source is enabled, not just the first. The clip test avoids the warning
    // that Play logs without one.
    if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() {
    if (AudioSystem* a = engine().FindService<AudioSystem>()) a->StopAll(*this);
    mainVoice_ = 0;
}

void AudioSource::Play() {
    if (!clip) {
        Log::Warning("AudioSource on {} has no clip to play", name());
        return;
    }
    if (!isActiveAndEnabled()) {
        Log::Warning("AudioSource on {} cannot play while disabled or inactive", name());
        return;
    }
    AudioSystem& a = engine().GetService<AudioSystem>();
    // Only the previous main voice is stopped; one-shots play on.
    if (mainVoice_ != 0) a.StopVoice(mainVoice_);
    mainVoice_ = a.Start(*this, clip, 1.0f, false);
}

void AudioSource::PlayOneShot(const AudioClipPtr& shot, float volumeScale) {
    if (!shot) {
        Log::Warning("AudioSource.PlayOneShot on {} was given no clip", name());
        return;
    }
    if (!isActiveAndEnabled()) {
        Log::Warning("AudioSource on {} cannot play while disabled or inactive", name());
        return;
    }
    // The id is not kept, so a one-shot cannot be stopped alone, only together with everything
    // else by StopAll.
    engine().GetService<AudioSystem>().Start(*this, shot, volumeScale, true);
}

void AudioSource::Stop() {
    if (AudioSystem* a = engine().FindService<AudioSystem>()) a->StopAll(*this);
    mainVoice_ = 0;
}

bool AudioSource::isPlaying() const {
    const AudioSystem* a = engine().FindService<AudioSystem>();
    return a != nullptr && a->IsPlaying(*this);
}

float AudioSource::time() const {
    const AudioSystem* a = engine().FindService<AudioSystem>();
    // An id of 0 finds no voice, which gives the 0 seconds for a source that is not playing.
    const AudioSystem::Voice* v = a ? a->FindVoice(mainVoice_) : nullptr;
    return v ? static_cast<float>(v->position) : 0.0f;
}

float AudioListener::volume() {
    return Engine::Current().GetService<AudioSystem>().listenerVolume();
}

void AudioListener::SetVolume(float v) {
    Engine::Current().GetService<AudioSystem>().SetListenerVolume(v);
}

// mainVoice_ stays out because it is only meaningful while its voice is running.
void AudioSource::Reflect(Reflector<AudioSource>& r) {
    r.Field("clip", &AudioSource::clip);
    r.Field("volume", &AudioSource::volume);
    r.Field("pitch", &AudioSource::pitch);
    r.Field("loop", &AudioSource::loop);
    r.Field("mute", &AudioSource::mute);
    r.Field("playOnAwake", &AudioSource::playOnAwake);
    r.Method("Play", &AudioSource::Play);
    r.Method("Stop", &AudioSource::Stop);
}

}  // namespace engine

ENGINE_REFLECT(engine::AudioSource)
