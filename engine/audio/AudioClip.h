#pragma once
// A mono sound in memory (samples in [-1, 1]). Clips are shared: sources and playing voices hold
// them by shared pointer, so a clip lives as long as anything still plays it.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/data/FieldTraits.h"
#include "engine/data/SoundRecipe.h"

namespace engine {

class AudioClip {
public:
    AudioClip(std::string name, std::vector<float> samples, int sampleRate);

    const std::string& name() const { return name_; }
    const std::vector<float>& samples() const { return samples_; }
    int frequency() const { return sampleRate_; }
    int sampleCount() const { return static_cast<int>(samples_.size()); }
    // Seconds.
    float length() const { return length_; }
    // The recipe it was made from, when it was.
    const std::optional<SoundRecipe>& recipe() const { return recipe_; }
    // The data file it was read from; empty when given inline or made in code.
    const std::string& path() const { return path_; }

    // Empty when the recipe can be played, else what is wrong with it.
    static std::string CheckRecipe(const SoundRecipe& recipe);
    // The clip a recipe describes: a sine tone, a sine sweep or white noise, faded in and out so
    // it neither starts nor ends with a click. The recipe must pass CheckRecipe.
    static std::shared_ptr<AudioClip> Synthesize(const SoundRecipe& recipe, std::string name,
                                                 int sampleRate = kDefaultSampleRate);
    // Reads a recipe object ("kind" and "length" required, "frequency" for tones and chirps,
    // "endFrequency" for chirps) and synthesises it; on bad data logs an error naming the clip
    // and returns null.
    static std::shared_ptr<AudioClip> FromRecipeJson(const Json& recipe, std::string name,
                                                     int sampleRate = kDefaultSampleRate);
    static constexpr int kDefaultSampleRate = 22050;
    static constexpr float kMaxLength = 30.0f;

private:
    std::string name_;
    std::vector<float> samples_;
    int sampleRate_;
    float length_;
    std::optional<SoundRecipe> recipe_;
    std::string path_;
    friend struct FieldTraits<std::shared_ptr<const AudioClip>>;
};

using AudioClipPtr = std::shared_ptr<const AudioClip>;

// A clip field in data: a sound recipe given inline, or the path of a file holding one, or null.
// Clips named by the same path are one clip (per engine), as sources compare clips.
template <>
struct FieldTraits<AudioClipPtr> {
    static Json Write(const AudioClipPtr& v, const WriteContext& w);
    static void Read(AudioClipPtr& v, const Json& j, ReadContext& c);
    static void Remap(AudioClipPtr&, const Remapper&) {}
};

}  // namespace engine
