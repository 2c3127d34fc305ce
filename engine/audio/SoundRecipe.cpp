/*
 * Turns a JSON object into a sound recipe and checks that its values are in range. FromJson reads
 * the kind first, since that decides which other keys are required, then the wave, the numbers and
 * the seed, and hands the filled recipe to Validate. The first problem ends the reading and is the
 * only one reported, as a message that quotes the offending value or names the missing key.
 */
#include "engine/audio/SoundRecipe.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include <fmt/format.h>

namespace engine {

namespace {

bool Finite(float v) {
    return std::isfinite(v);
}

// Reads an optional number key; false (with error set) when present but not a usable number.
bool ReadNumber(const nlohmann::json& j, const char* key, float& out, bool required,
                std::string& error) {
    auto it = j.find(key);
    if (it == j.end()) {
        if (required) error = fmt::format("sound recipe: \"{}\" is missing", key);
        // A missing optional key is a success that leaves out untouched, so the recipe's default
        // stands.
        return !required;
    }
    // A key that is present must hold a number even when it is optional; null is refused as well.
    if (!it->is_number()) {
        error = fmt::format("sound recipe: \"{}\" must be a number, got {}", key, it->dump());
        return false;
    }
    out = it->get<float>();
    return true;
}

}  // namespace

// Returns the first problem found, or an empty string when there is none. Finite is tested along
// with each range because NaN compares false with everything: without it, a NaN length would pass
// the test for 0 or less.
std::string SoundRecipe::Validate() const {
    auto bad = [](const char* key, float v, const char* want) {
        return fmt::format("sound recipe: \"{}\" must be {}, got {}", key, want, v);
    };
    if (!Finite(length) || length <= 0) return bad("length", length, "greater than 0");
    // The limit itself is allowed.
    if (length > kMaxLength)
        return bad("length", length, fmt::format("at most {}", kMaxLength).c_str());
    // Frequencies are checked only for the kinds that need them, so a noise recipe passes whatever
    // its frequency fields hold, and a tone whatever its endFrequency holds.
    if (kind != SoundKind::Noise) {
        if (!Finite(frequency) || frequency <= 0)
            return bad("frequency", frequency, "greater than 0");
    }
    if (kind == SoundKind::Chirp) {
        if (!Finite(endFrequency) || endFrequency <= 0)
            return bad("endFrequency", endFrequency, "greater than 0");
    }
    if (!Finite(volume) || volume < 0 || volume > 1)
        return bad("volume", volume, "between 0 and 1");
    if (!Finite(attack) || attack < 0) return bad("attack", attack, "0 or more");
    if (!Finite(release) || release < 0) return bad("release", release, "0 or more");
    return {};
}

std::optional<SoundRecipe> SoundRecipe::FromJson(const nlohmann::json& j, std::string& error) {
    // Cleared first, so a message from an earlier call does not survive into this one.
    error.clear();
    if (!j.is_object()) {
        error = fmt::format("sound recipe: expected an object, got {}", j.dump());
        return std::nullopt;
    }
    SoundRecipe r;
    auto kind = j.find("kind");
    if (kind == j.end()) {
        error = "sound recipe: \"kind\" is missing";
        return std::nullopt;
    }
    // A kind that is not a string matches none of the names and ends in the error below, which
    // prints the JSON as given: "kind": 3 reports "got 3".
    const std::string k = kind->is_string() ? kind->get<std::string>() : std::string();
    if (k == "tone") {
        r.kind = SoundKind::Tone;
    } else if (k == "chirp") {
        r.kind = SoundKind::Chirp;
    } else if (k == "noise") {
        r.kind = SoundKind::Noise;
    } else {
        error =
            fmt::format("sound recipe: \"kind\" must be \"tone\", \"chirp\" or \"noise\", got {}",
                        kind->dump());
        return std::nullopt;
    }
    // Optional, but a wave that is given must be a known name, even for noise.
    if (auto w = j.find("wave"); w != j.end()) {
        const std::string ws = w->is_string() ? w->get<std::string>() : std::string();
        if (ws == "sine") {
            r.wave = Waveform::Sine;
        } else if (ws == "square") {
            r.wave = Waveform::Square;
        } else if (ws == "triangle") {
            r.wave = Waveform::Triangle;
        } else if (ws == "saw") {
            r.wave = Waveform::Saw;
        } else {
            error = fmt::format(
                "sound recipe: \"wave\" must be \"sine\", \"square\", \"triangle\" or \"saw\", got "
                "{}",
                w->dump());
            return std::nullopt;
        }
    }
    const bool tonal = r.kind != SoundKind::Noise;
    // The chain stops at the first key that fails, so error holds that key's message. Noise may
    // leave out "frequency" and only a chirp must give "endFrequency", yet either one is still
    // read when present.
    if (!ReadNumber(j, "length", r.length, true, error) ||
        !ReadNumber(j, "frequency", r.frequency, tonal, error) ||
        !ReadNumber(j, "endFrequency", r.endFrequency, r.kind == SoundKind::Chirp, error) ||
        !ReadNumber(j, "volume", r.volume, false, error) ||
        !ReadNumber(j, "attack", r.attack, false, error) ||
        !ReadNumber(j, "release", r.release, false, error)) {
        return std::nullopt;
    }
    if (auto s = j.find("seed"); s != j.end()) {
        // A whole number can be stored as signed or unsigned, so both forms are accepted as long
        // as the value is not negative. -1 and 2.5 are refused, and so is 2.0, which is stored as
        // a floating-point number.
        if (!s->is_number_unsigned() && !(s->is_number_integer() && s->get<int64_t>() >= 0)) {
            error = fmt::format(
                "sound recipe: \"seed\" must be a whole number of 0 or more, got {}", s->dump());
            return std::nullopt;
        }
        // Keeps the low 32 bits, so 4294967297 gives the seed 1.
        r.seed = static_cast<uint32_t>(s->get<uint64_t>());
    }
    // Ranges are checked last, on the complete recipe, because which limits apply depends on its
    // kind. An empty result leaves error empty on success.
    error = r.Validate();
    if (!error.empty()) return std::nullopt;
    return r;
}

}  // namespace engine
