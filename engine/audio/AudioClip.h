#pragma once
// A mono sound in memory (samples in [-1, 1]). Clips are shared: sources and playing voices hold
// them by shared pointer, so a clip lives as long as anything still plays it.
//
// A clip made from a sound recipe or a music score (engine/data/SoundRecipe.h) knows its length
// at once and renders its samples when they are first needed: the audio system renders clips
// as they are loaded when its output plays sound, and a run without a device renders none.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/data/FieldTraitsFwd.h"
#include "engine/data/SoundRecipe.h"

namespace engine {

class AudioClip {
public:
    // Samples made in code, rendered already.
    AudioClip(std::string name, std::vector<float> samples, int sampleRate);

    const std::string& name() const { return name_; }
    // Renders first when the clip has not been rendered yet. Engine thread only.
    const std::vector<float>& samples() const;
    // The samples as they stand: empty until rendered. Safe on the audio thread once rendered.
    const std::vector<float>& renderedSamples() const { return samples_; }
    bool rendered() const { return rendered_; }
    // Renders the recipe or score now, if not done yet. Engine thread only.
    void Render() const;
    int frequency() const { return sampleRate_; }
    int sampleCount() const { return sampleCount_; }
    // Seconds.
    float length() const { return length_; }
    // The recipe or score it is made from, when it is.
    const std::optional<SoundRecipe>& recipe() const { return recipe_; }
    const std::optional<MusicScore>& score() const { return score_; }
    // The data file it was read from; empty when given inline or made in code.
    const std::string& path() const { return path_; }

    // Empty when the recipe can be played, else what is wrong with it.
    static std::string CheckRecipe(const SoundRecipe& recipe);
    // The clip of a recipe or score that passes its check, not rendered yet.
    static std::shared_ptr<AudioClip> FromRecipe(const SoundRecipe& recipe, std::string name,
                                                 int sampleRate = kDefaultSampleRate);
    static std::shared_ptr<AudioClip> FromScore(const MusicScore& score, std::string name,
                                                int sampleRate = kDefaultSampleRate);
    // The clip a recipe describes, rendered. The recipe must pass CheckRecipe.
    static std::shared_ptr<AudioClip> Synthesize(const SoundRecipe& recipe, std::string name,
                                                 int sampleRate = kDefaultSampleRate);
    // Reads a recipe or a score object (a score has "tracks"); on bad data logs an error naming
    // the clip and returns null. Not rendered yet.
    static std::shared_ptr<AudioClip> FromRecipeJson(const Json& recipe, std::string name,
                                                     int sampleRate = kDefaultSampleRate);
    // Adds to errors what is wrong with the recipe or score of a data file (nothing when it can be
    // played), placed in file.
    static void Check(const Json& recipe, const std::string& file, std::vector<DataError>& errors);
    // The clip of the data file at path (relative to the data folder) through the current
    // engine's clips, read on first use; null, with the problem logged, when it cannot be read.
    static std::shared_ptr<const AudioClip> Load(const std::string& path);

    // The output device's rate, so clips play without resampling at pitch 1.
    static constexpr int kDefaultSampleRate = 44100;
    static constexpr float kMaxLength = kMaxSoundLength;

private:
    // A clip of a recipe or score, rendered later.
    AudioClip(std::string name, double seconds, int sampleRate);

    std::string name_;
    mutable std::vector<float> samples_;
    mutable bool rendered_ = false;
    int sampleRate_;
    int sampleCount_;
    float length_;
    std::optional<SoundRecipe> recipe_;
    std::optional<MusicScore> score_;
    std::string path_;
    friend struct FieldTraits<std::shared_ptr<const AudioClip>>;
};

using AudioClipPtr = std::shared_ptr<const AudioClip>;

// A clip field in data: a sound recipe or a music score given inline, or the path of a file
// holding one, or null. Clips named by the same path are one clip (per engine), as sources compare
// clips; equal inline recipes are one clip too.
template <>
struct FieldTraits<AudioClipPtr> {
    static Json Write(const AudioClipPtr& v, const WriteContext& w);
    static void Read(AudioClipPtr& v, const Json& j, ReadContext& c);
    static void Remap(AudioClipPtr&, const Remapper&) {}
};

}  // namespace engine
