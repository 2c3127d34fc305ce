#pragma once
// Mixes the playing voices into interleaved float frames: each clip resampled to the device rate
// by its pitch (linear interpolation), scaled by its volume and the listener volume, looped or
// held silent at its end until the voice is stopped. Not thread-safe: the SDL output locks the
// device around every call. Mix never allocates or frees, so it may run on the audio thread.
#include <vector>

#include "engine/audio/AudioOutput.h"

namespace engine {

class AudioMixer {
public:
    explicit AudioMixer(int sampleRate) : sampleRate_(sampleRate) {}

    void Start(VoiceId id, const AudioClipPtr& clip, const VoiceSettings& settings);
    void Change(VoiceId id, const VoiceSettings& settings);
    void Stop(VoiceId id);
    void SetListenerVolume(float volume) { listenerVolume_ = volume; }

    // Writes frames * channels samples (the same signal on every channel), clamped to [-1, 1].
    void Mix(float* out, int frames, int channels);

    int sampleRate() const { return sampleRate_; }
    size_t voiceCount() const { return voices_.size(); }

private:
    struct Voice {
        VoiceId id;
        AudioClipPtr clip;
        VoiceSettings settings;
        double position = 0;  // in clip samples
        bool finished = false;
    };
    Voice* Find(VoiceId id);

    int sampleRate_;
    float listenerVolume_ = 1.0f;
    std::vector<Voice> voices_;
};

}  // namespace engine
