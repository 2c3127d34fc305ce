#include "engine/audio/AudioClip.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/audio/SoundRecipe.h"
#include "engine/core/Log.h"

namespace engine {

AudioClip::AudioClip(std::string name, std::vector<float> samples, int sampleRate)
    : name_(std::move(name)),
      samples_(std::move(samples)),
      sampleRate_(sampleRate > 0 ? sampleRate : kDefaultSampleRate),
      length_(static_cast<float>(samples_.size()) / static_cast<float>(sampleRate_)) {}

namespace {

constexpr double kTwoPi = 6.283185307179586;

float Wave(Waveform w, double phase) {  // phase in cycles
    double f = phase - std::floor(phase);
    switch (w) {
        case Waveform::Sine:
            return static_cast<float>(std::sin(kTwoPi * f));
        case Waveform::Square:
            return f < 0.5 ? 1.0f : -1.0f;
        case Waveform::Triangle:
            return static_cast<float>(f < 0.5 ? 4 * f - 1 : 3 - 4 * f);
        case Waveform::Saw:
            return static_cast<float>(2 * f - 1);
    }
    return 0;
}

}  // namespace

std::shared_ptr<AudioClip> AudioClip::Synthesize(const SoundRecipe& r, std::string name,
                                                 int sampleRate) {
    if (sampleRate <= 0) sampleRate = kDefaultSampleRate;
    const auto count = static_cast<size_t>(std::lround(double(r.length) * sampleRate));
    std::vector<float> out(count);
    const double attack = std::max(1.0, double(r.attack) * sampleRate);
    const double release = std::max(1.0, double(r.release) * sampleRate);
    uint32_t noise = r.seed != 0 ? r.seed : 1;
    double phase = 0;
    for (size_t i = 0; i < count; ++i) {
        const double t = double(i) / sampleRate;
        float v;
        if (r.kind == SoundKind::Noise) {
            noise ^= noise << 13;  // xorshift: repeatable without the engine's generator
            noise ^= noise >> 17;
            noise ^= noise << 5;
            v = static_cast<float>(noise / 4294967295.0 * 2.0 - 1.0);
        } else {
            double f = r.frequency;
            if (r.kind == SoundKind::Chirp)
                f += (double(r.endFrequency) - r.frequency) * t / r.length;
            v = Wave(r.wave, phase);
            phase += f / sampleRate;
        }
        const double fadeIn = std::min(1.0, (double(i) + 1) / attack);
        const double fadeOut = std::min(1.0, double(count - i) / release);
        out[i] = static_cast<float>(v * r.volume * fadeIn * fadeOut);
    }
    return std::make_shared<AudioClip>(std::move(name), std::move(out), sampleRate);
}

std::shared_ptr<AudioClip> AudioClip::FromRecipeJson(const nlohmann::json& recipe, std::string name,
                                                     int sampleRate) {
    std::string error;
    std::optional<SoundRecipe> r = SoundRecipe::FromJson(recipe, error);
    if (!r) {
        Log::Error("Clip \"{}\": {}", name, error);
        return nullptr;
    }
    return Synthesize(*r, std::move(name), sampleRate);
}

}  // namespace engine
