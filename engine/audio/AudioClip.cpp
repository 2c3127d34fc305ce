#include "engine/audio/AudioClip.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/data/AssetFields.h"

namespace engine {

AudioClip::AudioClip(std::string name, std::vector<float> samples, int sampleRate)
    : name_(std::move(name)),
      samples_(std::move(samples)),
      sampleRate_(sampleRate > 0 ? sampleRate : kDefaultSampleRate),
      length_(static_cast<float>(samples_.size()) / static_cast<float>(sampleRate_)) {}

std::string AudioClip::CheckRecipe(const SoundRecipe& r) {
    auto bad = [](const char* key, float v, const std::string& want) {
        return fmt::format("sound recipe: \"{}\" must be {}, got {}", key, want, v);
    };
    if (!std::isfinite(r.length) || r.length <= 0) return bad("length", r.length, "greater than 0");
    if (r.length > kMaxLength)
        return bad("length", r.length, fmt::format("at most {}", kMaxLength));
    if (r.kind != SoundKind::Noise && (!std::isfinite(r.frequency) || r.frequency <= 0))
        return bad("frequency", r.frequency, "greater than 0");
    if (r.kind == SoundKind::Chirp && (!std::isfinite(r.endFrequency) || r.endFrequency <= 0))
        return bad("endFrequency", r.endFrequency, "greater than 0");
    if (!std::isfinite(r.volume) || r.volume < 0 || r.volume > 1)
        return bad("volume", r.volume, "between 0 and 1");
    return {};
}

std::shared_ptr<AudioClip> AudioClip::Synthesize(const SoundRecipe& r, std::string name,
                                                 int sampleRate) {
    constexpr double kTwoPi = 6.283185307179586;
    if (sampleRate <= 0) sampleRate = kDefaultSampleRate;
    const auto count = static_cast<size_t>(std::lround(double(r.length) * sampleRate));
    std::vector<float> out(count);
    // 5 ms in, up to 50 ms out (a quarter of a short clip).
    const double attack = std::max(1.0, 0.005 * sampleRate);
    const double release = std::max(1.0, std::min(0.05, r.length * 0.25) * sampleRate);
    uint32_t noise = 0x9e3779b9u;  // xorshift: the same burst every time
    double phase = 0;
    for (size_t i = 0; i < count; ++i) {
        const double t = double(i) / sampleRate;
        double v;
        if (r.kind == SoundKind::Noise) {
            noise ^= noise << 13;
            noise ^= noise >> 17;
            noise ^= noise << 5;
            v = noise / 4294967295.0 * 2.0 - 1.0;
        } else {
            double f = r.frequency;
            if (r.kind == SoundKind::Chirp)
                f += (double(r.endFrequency) - r.frequency) * t / r.length;
            v = std::sin(kTwoPi * phase);
            phase += f / sampleRate;
            phase -= std::floor(phase);
        }
        const double fadeIn = std::min(1.0, (double(i) + 1) / attack);
        const double fadeOut = std::min(1.0, double(count - i) / release);
        out[i] = static_cast<float>(v * r.volume * fadeIn * fadeOut);
    }
    auto clip = std::make_shared<AudioClip>(std::move(name), std::move(out), sampleRate);
    clip->recipe_ = r;
    return clip;
}

namespace {

// The recipe in j, read and checked; errors go to c.
std::optional<SoundRecipe> ReadRecipe(const Json& j, ReadContext& c) {
    if (!j.is_object()) {
        c.Error(fmt::format("sound recipe: expected an object, got {}", j.dump()));
        return std::nullopt;
    }
    for (const char* key : {"kind", "length"}) {
        if (!j.contains(key)) {
            c.Error(fmt::format("sound recipe: \"{}\" is missing", key));
            return std::nullopt;
        }
    }
    SoundRecipe r;
    const size_t before = c.errors.size();
    FieldTraits<SoundRecipe>::Read(r, j, c);
    if (c.errors.size() != before) return std::nullopt;
    if (r.kind != SoundKind::Noise && !j.contains("frequency")) {
        c.Error("sound recipe: \"frequency\" is missing");
        return std::nullopt;
    }
    if (r.kind == SoundKind::Chirp && !j.contains("endFrequency")) {
        c.Error("sound recipe: \"endFrequency\" is missing");
        return std::nullopt;
    }
    if (std::string problem = AudioClip::CheckRecipe(r); !problem.empty()) {
        c.Error(problem);
        return std::nullopt;
    }
    return r;
}

}  // namespace

std::shared_ptr<AudioClip> AudioClip::FromRecipeJson(const Json& recipe, std::string name,
                                                     int sampleRate) {
    ReadContext c;
    c.file = name;
    std::optional<SoundRecipe> r = ReadRecipe(recipe, c);
    if (!r) {
        Log::Error("Clip \"{}\": {}", name, c.errors.empty() ? "bad recipe" : c.errors[0].message);
        return nullptr;
    }
    return Synthesize(*r, std::move(name), sampleRate);
}

Json FieldTraits<AudioClipPtr>::Write(const AudioClipPtr& v, const WriteContext& w) {
    if (!v) return nullptr;
    if (!v->path().empty()) return v->path();
    if (v->recipe()) return FieldTraits<SoundRecipe>::Write(*v->recipe(), w);
    return nullptr;  // made in code: nothing data could rebuild it from
}

void FieldTraits<AudioClipPtr>::Read(AudioClipPtr& v, const Json& j, ReadContext& c) {
    if (j.is_null()) {
        v = nullptr;
        return;
    }
    const std::string path = j.is_string() ? j.get<std::string>() : std::string();
    AudioSystem* audio = nullptr;
    if (Engine* e = Engine::CurrentOrNull()) audio = &e->GetService<AudioSystem>();
    if (audio != nullptr && !path.empty()) {
        if (AudioClipPtr cached = audio->CachedClip(path)) {
            v = cached;
            return;
        }
    }
    ReadAssetRecord(j, c, [&](const Json& doc, ReadContext& inner) {
        std::optional<SoundRecipe> r = ReadRecipe(doc, inner);
        if (!r) return;
        auto clip = AudioClip::Synthesize(*r, path.empty() ? "inline sound" : path);
        clip->path_ = path;
        v = clip;
        if (audio != nullptr && !path.empty()) audio->CacheClip(path, clip);
    });
}

}  // namespace engine
