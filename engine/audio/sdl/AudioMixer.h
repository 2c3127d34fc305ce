#pragma once
// Mixes the playing voices into interleaved float frames: each clip resampled to the device rate
// by its pitch (linear interpolation), scaled by its volume and the listener volume, looped or
// held silent at its end until the voice is stopped; the sum passes a soft limiter. Not
// thread-safe: the SDL output locks the device around every call. Mix never allocates or frees,
// so it may run on the audio thread; Start allocates only past kVoicesReserved voices.
#include <vector>

#include "engine/audio/AudioOutput.h"

namespace engine {

class AudioMixer {
public:
    explicit AudioMixer(int sampleRate);

    void Start(VoiceId id, const AudioClipPtr& clip, const VoiceSettings& settings);
    void Change(VoiceId id, const VoiceSettings& settings);
    void Stop(VoiceId id);
    void SetListenerVolume(float volume) { listenerVolume_ = volume; }

    // Writes frames * channels samples (the same signal on every channel), within [-1, 1].
    void Mix(float* out, int frames, int channels);
    // The limiter: x itself up to the knee, then a smooth bend that never passes full scale.
    static float Limit(float x);
    static constexpr float kKnee = 0.8f;
    static constexpr size_t kVoicesReserved = 64;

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
