#include "engine/audio/sdl/AudioMixer.h"

#include <algorithm>
#include <cmath>

namespace engine {

AudioMixer::Voice* AudioMixer::Find(VoiceId id) {
    auto it =
        std::find_if(voices_.begin(), voices_.end(), [id](const Voice& v) { return v.id == id; });
    return it == voices_.end() ? nullptr : &*it;
}

AudioMixer::AudioMixer(int sampleRate) : sampleRate_(sampleRate) {
    voices_.reserve(kVoicesReserved);
}

void AudioMixer::Start(VoiceId id, const AudioClipPtr& clip, const VoiceSettings& settings) {
    // The audio system renders clips before it starts them; an unrendered one has no sound.
    if (!clip || clip->renderedSamples().empty()) return;
    if (Voice* v = Find(id)) {
        *v = Voice{id, clip, settings};
        return;
    }
    voices_.push_back(Voice{id, clip, settings});
}

void AudioMixer::Change(VoiceId id, const VoiceSettings& settings) {
    if (Voice* v = Find(id)) {
        // A voice held at its end plays on when it is made to loop.
        if (settings.loop && v->finished) {
            v->finished = false;
            v->position = 0;
        }
        v->settings = settings;
    }
}

void AudioMixer::Stop(VoiceId id) {
    std::erase_if(voices_, [id](const Voice& v) { return v.id == id; });
}

void AudioMixer::Mix(float* out, int frames, int channels) {
    const size_t total = static_cast<size_t>(frames) * static_cast<size_t>(channels);
    std::fill(out, out + total, 0.0f);
    for (Voice& v : voices_) {
        if (v.finished || v.settings.volume <= 0.0f || v.settings.pitch <= 0.0f) continue;
        const std::vector<float>& s = v.clip->renderedSamples();
        const auto count = static_cast<double>(s.size());
        const double step =
            static_cast<double>(v.clip->frequency()) * v.settings.pitch / sampleRate_;
        const float gain = v.settings.volume;
        for (int f = 0; f < frames; ++f) {
            if (v.position >= count) {
                if (!v.settings.loop) {
                    v.finished = true;
                    break;
                }
                v.position = std::fmod(v.position, count);
            }
            const auto i = static_cast<size_t>(v.position);
            const float t = static_cast<float>(v.position - static_cast<double>(i));
            // Past the last sample a looping clip reads its start, a one-off fades to silence.
            const float next = i + 1 < s.size() ? s[i + 1] : (v.settings.loop ? s[0] : 0.0f);
            const float sample = (s[i] + (next - s[i]) * t) * gain;
            float* frame = out + static_cast<size_t>(f) * static_cast<size_t>(channels);
            for (int c = 0; c < channels; ++c) frame[c] += sample;
            v.position += step;
        }
    }
    for (size_t i = 0; i < total; ++i) out[i] = Limit(out[i] * listenerVolume_);
}

float AudioMixer::Limit(float x) {
    // Up to the knee the mix passes untouched; above it, overlapping clips bend smoothly towards
    // full scale instead of being cut flat, which is what makes a hard clip sound harsh.
    const float a = std::fabs(x);
    if (a <= kKnee) return x;
    const float bent = kKnee + (1.0f - kKnee) * std::tanh((a - kKnee) / (1.0f - kKnee));
    return std::copysign(bent, x);
}

}  // namespace engine
