#pragma once
// A mono sound in memory (samples in [-1, 1]). Clips are shared: sources and playing voices hold
// them by shared pointer, so a clip lives as long as anything still plays it.
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace engine {

struct SoundRecipe;

class AudioClip {
public:
    AudioClip(std::string name, std::vector<float> samples, int sampleRate);

    const std::string& name() const { return name_; }
    const std::vector<float>& samples() const { return samples_; }
    int frequency() const { return sampleRate_; }
    int sampleCount() const { return static_cast<int>(samples_.size()); }
    // Seconds.
    float length() const { return length_; }

    // The clip a recipe describes; the recipe must be valid (see SoundRecipe::Validate).
    static std::shared_ptr<AudioClip> Synthesize(const SoundRecipe& recipe, std::string name,
                                                 int sampleRate = kDefaultSampleRate);
    // Reads and synthesises a recipe; on bad data logs an error naming the clip and returns null.
    static std::shared_ptr<AudioClip> FromRecipeJson(const nlohmann::json& recipe, std::string name,
                                                     int sampleRate = kDefaultSampleRate);
    static constexpr int kDefaultSampleRate = 22050;

private:
    std::string name_;
    std::vector<float> samples_;
    int sampleRate_;
    float length_;
};

using AudioClipPtr = std::shared_ptr<const AudioClip>;

}  // namespace engine
