#pragma once
// Plays a clip on its object. Volume, pitch and mute may be changed at any time and reach the
// playing voices (one-shots included) on the next frame. Destroying or disabling the source, or
// deactivating its object, stops everything it plays.
#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"

namespace engine {

template <class T>
class Reflector;

class AudioSource : public Component {
public:
    static void Reflect(Reflector<AudioSource>& r);

    AudioClipPtr clip;
    float volume = 1.0f;
    float pitch = 1.0f;
    bool loop = false;
    bool mute = false;
    bool playOnAwake = true;

    void OnEnable() override;
    void OnDisable() override;

    // Restarts the clip from its beginning; a warning and nothing more without a clip.
    void Play();
    // Plays a clip once beside the main clip, at volume x volumeScale; overlapping shots allowed.
    void PlayOneShot(const AudioClipPtr& shot, float volumeScale = 1.0f);
    // Stops the main clip and every one-shot.
    void Stop();
    // True while the main clip or any one-shot still plays.
    bool isPlaying() const;
    // Seconds into the main clip; 0 when it is not playing.
    float time() const;

private:
    friend class AudioSystem;
    uint32_t mainVoice_ = 0;
};

// The global listener volume of the current engine: every voice is heard at this factor.
class AudioListener {
public:
    static float volume();
    static void SetVolume(float v);
};

}  // namespace engine
