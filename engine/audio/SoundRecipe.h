#pragma once
// How a clip is synthesised: a tone, a chirp (a tone sweeping between two frequencies) or a noise
// burst, with its length and a short fade in and out so it starts and ends without a click.
#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace engine {

enum class SoundKind { Tone, Chirp, Noise };
enum class Waveform { Sine, Square, Triangle, Saw };

struct SoundRecipe {
    SoundKind kind = SoundKind::Tone;
    Waveform wave = Waveform::Sine;
    float length = 0.2f;          // seconds, > 0 and at most kMaxLength
    float frequency = 440.0f;     // Hz; the start of a chirp
    float endFrequency = 880.0f;  // Hz; chirps only
    float volume = 1.0f;          // [0, 1]
    float attack = 0.005f;        // seconds of fade in
    float release = 0.05f;        // seconds of fade out
    uint32_t seed = 1;            // noise only

    static constexpr float kMaxLength = 30.0f;

    // Empty when usable, else what is wrong.
    std::string Validate() const;
    // Reads {"kind": "tone"|"chirp"|"noise", "length": s, "frequency": hz, "endFrequency": hz,
    // "wave": "sine"|"square"|"triangle"|"saw", "volume", "attack", "release", "seed"}.
    // "kind" and "length" are required, "frequency" for tones and chirps, "endFrequency" for
    // chirps. On failure returns nothing and sets error.
    static std::optional<SoundRecipe> FromJson(const nlohmann::json& j, std::string& error);
};

}  // namespace engine
